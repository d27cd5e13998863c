# Sourced: a private session bus for a test or the bench, with its own configuration and socket
# in a folder of the caller's and no services started on demand. Nothing of the user's is used.

# Starts it in dir; sets session_bus to its pid and session_address to its address. Fails, with
# the daemon's own words, when it does not come up within 30 s.
start_session_bus() {  # dir
  local dir=$1 _
  cat >"$dir/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  : >"$dir/session.address"
  dbus-daemon --config-file="$dir/session.conf" --nofork --print-address=3 3>"$dir/session.address" \
    2>"$dir/session.log" &
  session_bus=$!
  for _ in $(seq 600); do
    [[ -s "$dir/session.address" ]] && break
    sleep 0.05
  done
  session_address=$(head -n 1 "$dir/session.address")
  [[ -n "$session_address" ]] || { echo "the session bus did not start: $(cat "$dir/session.log")" >&2; return 1; }
}

# Whether the accessibility bus at $a11y has a connection of the process pid.
on_a11y_bus() {  # pid
  local name pid
  for name in $(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus / \
                  org.freedesktop.DBus.ListNames); do
    [[ $name == :* ]] || continue
    pid=$(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '{ print $2 }')
    [[ "$pid" == "$1" ]] && return 0
  done
  return 1
}
