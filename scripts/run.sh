#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the configurator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "tavroplus: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it from a desktop session, or under X forwarding (ssh -X), or with xvfb-run." >&2
  exit 1
fi
cd "$root/build/bin"
exec ./tavroplus "$@"
