#!/usr/bin/env bash
# Installs Wine's 32-bit loader when it is missing, for running the 32-bit Windows program:
# Debian ships it for the i386 architecture, which dpkg must know first. Without root, says how
# and fails.
set -euo pipefail

status=$(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null || true)
[[ "$status" == "install ok installed" ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: wine32:i386"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends wine32:i386 </dev/null
else
  echo "Wine's 32-bit loader is missing. Install it with:" >&2
  echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install -y --no-install-recommends wine32:i386" >&2
  exit 1
fi
