# Runs a command until it succeeds, for at most the given number of seconds: the end-to-end
# tests wait for conditions, never for a fixed time, so that a busy machine only makes them slower.
poll() {  # seconds command...
  local end=$(( SECONDS + $1 ))
  shift
  until "$@"; do
    (( SECONDS < end )) || return 1
    sleep 0.05
  done
}
