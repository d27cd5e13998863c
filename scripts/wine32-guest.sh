#!/usr/bin/env bash
# wine32-guest.sh [build | path | auto]
#
# The Debian 12 virtual machine that runs the 32-bit Windows program under Wine where this
# kernel cannot run 32-bit code itself. It is made once and kept in the user's cache:
#   ${XDG_CACHE_HOME:-~/.cache}/pulsegrid/guest-<recipe>/  root.img  vmlinuz  initrd.img
# <recipe> is a hash of the package list and of GuestVersion below, so a changed recipe makes a
# new guest. Everything comes from the package archives the host's apt already uses; the image
# is written by mkfs.ext4 -d, with no loop device and no mount. It is made in a temporary folder
# beside the cache and renamed in when complete, under a lock, so a build that is cut short is
# never used and two builds of the same recipe never run at once.
#
#   build  make the guest unless it is cached, a line for each stage (the default)
#   path   make it if needed, then print its folder
#   auto   build, but only where the guest is needed: the 32-bit Wine loader cannot run here
set -euo pipefail

# Raise on any change to how the guest is made.
readonly GuestVersion=1
readonly Suite=bookworm
# wine32 runs the program, xvfb to imagemagick drive and check it; gcc and libx11-dev build
# wine_test.sh's X helper, the mingw compiler its Windows one; the X libraries are the X11
# program's, for the comparison of the two. All with --no-install-recommends.
# PULSEGRID_GUEST_EXTRA_PACKAGES adds to the list (and so makes another guest).
readonly Packages="linux-image-amd64 initramfs-tools wine wine32:i386 xvfb xdotool x11-utils imagemagick procps
gcc libc6-dev libx11-dev gcc-mingw-w64-i686-posix libxext6 libxrandr2 libxinerama1
${PULSEGRID_GUEST_EXTRA_PACKAGES:-}"

mode=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "wine32-guest: $*" >&2
  exit 1
}

# The guest is needed where the kernel refuses the 32-bit loader (126: exec format error).
if [[ "$mode" == auto ]]; then
  rc=0
  /usr/lib/wine/wine --version >/dev/null 2>&1 || rc=$?
  ((rc == 126)) || exit 0
  command -v qemu-system-x86_64 >/dev/null || exit 0
  mode=build
fi
[[ "$mode" == build || "$mode" == path ]] || fail "unknown command $mode (build, path or auto)"

key=$(printf '%s\n' "$GuestVersion" "$Suite" $Packages | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pulsegrid
guest=$cache/guest-$key

say() { [[ "$mode" == path ]] && echo "$*" >&2 || echo "$*"; }

mkdir -p "$cache"
exec 9>"$cache/guest-$key.lock"
if [[ ! -f "$guest/complete" ]]; then
  flock 9
fi
if [[ -f "$guest/complete" ]]; then
  [[ "$mode" == path ]] && echo "$guest" || say "Guest: cached in $guest"
  exit 0
fi

[[ $(id -u) -eq 0 ]] || fail "making the guest needs root (debootstrap and chroot); run: sudo $0 build"
for tool in debootstrap mkfs.ext4 qemu-system-x86_64; do
  command -v "$tool" >/dev/null || fail "$tool is missing: sudo apt-get install -y debootstrap e2fsprogs qemu-system-x86"
done

# Only this process builds this recipe now: whatever else is here was left by a cut-short build.
rm -rf "$cache/.build-$key".*
tmp=$(mktemp -d "$cache/.build-$key.XXXXXX")
root=$tmp/root
log=$tmp/build.log
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
# A stage's output goes to the log; a failure shows its end.
stage() {  # what command...
  local what=$1 start=$SECONDS
  shift
  say "Guest: $what..."
  if ! "$@" >>"$log" 2>&1; then
    echo "---- last lines of the guest build's log" >&2
    tail -n 40 "$log" >&2
    fail "$what failed"
  fi
  say "Guest: $what done ($((SECONDS - start)) s)"
}

# The host's own archives for the suite, its updates and its security fixes.
mapfile -t archives < <(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
  awk -v s="$Suite" '$2 == s || $2 == s "-updates" || $2 == s "-security"' | sort -u)
mirror=$(printf '%s\n' "${archives[@]}" | awk -v s="$Suite" '$2 == s { print $1; exit }')
[[ -n "$mirror" ]] || fail "the host's apt sources name no archive for $Suite"

say "Guest: making $guest from $mirror (several minutes, once)"
stage "debootstrap $Suite" debootstrap --variant=minbase --arch=amd64 "$Suite" "$root" "$mirror"

# The guest's apt: the host's archives and proxy, no documentation, no services started.
{
  for a in "${archives[@]}"; do echo "deb ${a% *} ${a#* } main"; done
} >"$root/etc/apt/sources.list"
apt-config dump | grep -i '::proxy' | sed 's/$/;/' >"$root/etc/apt/apt.conf.d/01proxy" || true
printf '%s\n' 'path-exclude /usr/share/doc/*' 'path-exclude /usr/share/man/*' 'path-exclude /usr/share/info/*' \
  >"$root/etc/dpkg/dpkg.cfg.d/01nodoc"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc" && mounted+=("$root/proc")

in_guest() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
lists() {
  in_guest dpkg --add-architecture i386 && in_guest apt-get update
}
stage "package lists" lists
# A name the archive does not know is a broken recipe: say which, before the long install.
unknown=()
for pkg in $Packages; do
  [[ -n $(in_guest apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)"') ]] || unknown+=("$pkg")
done
((${#unknown[@]} == 0)) || fail "the recipe names packages the archive does not have: ${unknown[*]}"
# shellcheck disable=SC2086
stage "packages" in_guest apt-get install -y --no-install-recommends $Packages
tidy() {
  in_guest apt-get clean
  rm -rf "$root"/var/lib/apt/lists/* "$root/etc/resolv.conf" "$root/usr/sbin/policy-rc.d"
}
stage "clean-up" tidy
umount "$root/proc" && mounted=()

# The guest's first process: see guest-init.
install -m 755 "$here/guest-init" "$root/sbin/pulsegrid-init"
echo pulsegrid-guest >"$root/etc/hostname"
cp "$root"/boot/vmlinuz-* "$tmp/vmlinuz"
cp "$root"/boot/initrd.img-* "$tmp/initrd.img"

image() {  # the tree and room to spare for the prefix prepared at the first boot
  local mb
  mb=$(du -sm "$root" | cut -f1)
  mkfs.ext4 -q -F -L pulsegrid -E root_owner=0:0 -d "$root" "$tmp/root.img" "$((mb + mb / 10 + 768))M" >/dev/null
  rm -rf "$root"
}
stage "disk image" image

# A 32-bit Wine prefix made once at the first boot, copied by each run: it saves the run
# wineboot's first start. The boot also proves the guest starts and runs Wine.
first_boot() {
  local job=$tmp/job
  mkdir -p "$job/out"
  cat >"$job/run.sh" <<'EOF'
export WINEPREFIX=/opt/wine32-prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine wineboot -i && /usr/lib/wine/wineserver32 -w
EOF
  mkfs.ext4 -q -F -d "$job" "$tmp/job.img" 64M >/dev/null
  timeout 900 qemu-system-x86_64 -accel tcg -m 2048 -smp 2 -display none -monitor none -nic none -no-reboot \
    -serial "file:$tmp/console.log" -kernel "$tmp/vmlinuz" -initrd "$tmp/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 panic=-1 quiet init=/sbin/pulsegrid-init" \
    -drive "file=$tmp/root.img,if=virtio,format=raw" -drive "file=$tmp/job.img,if=virtio,format=raw"
  debugfs -R "rdump /out $tmp" "$tmp/job.img" 2>/dev/null
  cat "$tmp/out/log" 2>/dev/null || true
  [[ "$(cat "$tmp/out/status" 2>/dev/null)" == 0 ]] || { cat "$tmp/console.log"; return 1; }
  rm -rf "$job" "$tmp/job.img" "$tmp/out" "$tmp/console.log"
  # Each run mounts it read-only: it must be clean.
  e2fsck -fp "$tmp/root.img" || (($? == 1))
}
stage "first boot, Wine prefix" first_boot

printf '%s\n' "version $GuestVersion" "suite $Suite" "mirror $mirror" $Packages >"$tmp/recipe"
touch "$tmp/complete"
rm -rf "$guest"
mv "$tmp" "$guest"
trap - EXIT
# Guests of other recipes: each is 4 GB. One in use (its lock held by a run) stays.
for old in "$cache"/guest-*/; do
  old=${old%/}
  [[ "$old" == "$guest" ]] && continue
  ( flock -n 8 && rm -rf "$old" ) 8>"$old.lock" || true
done
say "Guest: ready in $guest ($(du -sh "$guest" | cut -f1))"
[[ "$mode" == path ]] && echo "$guest"
exit 0
