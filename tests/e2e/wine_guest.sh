#!/usr/bin/env bash
# wine_guest.sh <32-bit pulsegrid.exe> <work dir> [<X11 pulsegrid>]
#
# wine_test.sh for a kernel that cannot run 32-bit code: the same test inside the Debian guest
# of scripts/wine32-guest.sh (made first if it is not in the cache), under QEMU's emulation,
# without network. The program, the X11 program and the source tree go in on a small second
# disk; the test's output, exit code and pictures come back on it, read
# with debugfs (no mount). The guest is stopped after PULSEGRID_GUEST_SECONDS (default 2400 s),
# which fails the test; on any failure the guest's console log is shown.
set -euo pipefail

exe=$(realpath "${1:?pulsegrid.exe}")
work=${2:?work dir}
x11=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
limit=${PULSEGRID_GUEST_SECONDS:-2400}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

guest=$("$top/scripts/wine32-guest.sh" path) || fail "the test guest could not be made (see above)"

rm -rf "$work"
mkdir -p "$work/job/src"
work=$(realpath "$work")
job=$work/job
# The source tree, without its build folders (those holding a CMakeCache.txt) or history.
tar -C "$top" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$job/src" -xf - ||
  fail "cannot copy the source tree for the guest"
cp "$exe" "$job/pulsegrid.exe"
[[ -n "$x11" ]] && cp "$x11" "$job/pulsegrid"
# In the guest (sh): the X11 program runs beside Wine if its libraries are all there. The
# prefix made at the guest's first boot is copied in by wine_test.sh.
cat >"$job/run.sh" <<'EOF'
x11=""
if [ -f pulsegrid ]; then
  missing=$(ldd ./pulsegrid 2>&1 | awk '/not found/ { print $1 }' | tr '\n' ' ')
  if [ -z "$missing" ]; then
    x11=$PWD/pulsegrid
  else
    echo "Guest: the X11 program cannot run here (missing: $missing); its comparison with Wine is left out"
  fi
else
  echo "Guest: no X11 program given; its comparison with Wine is left out"
fi
# Emulated, and maybe beside other work on the host: eight times the test's deadlines (a run
# that passes takes no longer for it).
echo "Guest: the test's deadlines are eight times as long here"
PULSEGRID_WINE_PATIENCE=8 PULSEGRID_WINE_PREFIX=/opt/wine32-prefix bash src/tests/e2e/wine_test.sh pulsegrid.exe /tmp/wine32 $x11
rc=$?
if [ $rc != 0 ]; then
  echo "---- the guest's processes"
  ps -eo pid,ppid,stat,etime,time,rss,args
  echo "---- the guest kernel's last messages"
  dmesg | tail -n 20
fi
rm -rf /tmp/wine32/prefix
mkdir -p out/work
cp -r /tmp/wine32/. out/work/
exit $rc
EOF
mkfs.ext4 -q -F -d "$job" "$work/job.img" 256M >/dev/null || fail "cannot write the guest's job disk"

qemu=""
cleanup() {
  [[ -n "$qemu" ]] && kill "$qemu" 2>/dev/null || true
}
trap cleanup EXIT
console() {
  echo "---- the guest's console" >&2
  cat "$work/console.log" >&2 2>/dev/null || true
  echo "----" >&2
}

# A shared hold on the guest: a build of another recipe does not delete it while it runs.
exec 9>>"$guest.lock"
flock -s 9

echo "Guest: $guest, the test under QEMU (at most $limit s)"
start=$SECONDS
# QEMU's default CPU model: with "max" the guest kernel faults 32-bit code under emulation.
timeout -k 10 "$limit" qemu-system-x86_64 -accel tcg -m 3072 -smp 2 -display none -monitor none -nic none \
  -no-reboot -serial "file:$work/console.log" \
  -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
  -append "root=/dev/vda ro fsck.mode=skip console=ttyS0 panic=-1 quiet init=/sbin/pulsegrid-init" \
  -drive "file=$guest/root.img,if=virtio,format=raw,readonly=on" \
  -drive "file=$work/job.img,if=virtio,format=raw" &
qemu=$!
rc=0
wait "$qemu" || rc=$?
qemu=""
if ((rc == 124 || rc == 137)); then
  console
  fail "the guest did not finish within $limit s and was stopped"
fi
((rc == 0)) || { console; fail "QEMU ended with exit code $rc"; }

debugfs -R "rdump /out $work" "$work/job.img" >/dev/null 2>&1 || true
cat "$work/out/log" 2>/dev/null || true
[[ -f "$work/out/status" ]] || { console; fail "the guest ended without the test's exit code"; }
status=$(cat "$work/out/status")
echo "Guest: the test ended with exit code $status after $((SECONDS - start)) s; its files are in $work/out/work"
if [[ "$status" != 0 ]]; then
  console
  exit 1
fi
