#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Packages already present are skipped; nothing is fetched when all are there.
set -euo pipefail
PKGS=(cmake make g++ pkg-config
      qtbase5-dev libqt5serialport5-dev libqcustomplot-dev libxcb1-dev
      fonts-dejavu-core qttranslations5-l10n)
if [ "${1:-}" = "--test" ]; then
  PKGS+=(libmodbus-dev clang libclang-rt-dev socat tzdata xvfb)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
