#!/usr/bin/env bash
# Checks that includes point one way: a file never includes a header of a
# library or folder that stands above its own. Order, lowest first:
#   genTools, guiTools, tavrocommon, tavrogroup, tavroplus | tavroarc
# and inside tavrocommon:
#   link (lines), query (queries), device, statelog (state logs), chart,
#   then the library's root (application class).
# The one allowed upward include: query files include the device object's
# header (the queries serve a device and see it only through that header).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

rank() {
  case "$1" in
    genTools/*) echo 0 ;;
    guiTools/*) echo 1 ;;
    serilo/*) echo 1 ;;
    tavrocommon/link/*) echo 10 ;;
    tavrocommon/query/*) echo 11 ;;
    tavrocommon/device/*) echo 12 ;;
    tavrocommon/statelog/*) echo 13 ;;
    tavrocommon/chart/*) echo 14 ;;
    tavrocommon/*/*) echo "unknown" ;;
    tavrocommon/*) echo 15 ;;
    tavrogroup/*) echo 20 ;;
    tavroplus/*|tavroarc/*) echo 30 ;;
    *) echo "unknown" ;;
  esac
}

status=0
while IFS= read -r file; do
  own=$(rank "$file")
  if [ "$own" = unknown ]; then
    echo "layers: $file is in a folder the order does not name"
    status=1
    continue
  fi
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    [ -f "$inc" ] || continue
    their=$(rank "$inc")
    [ "$their" = unknown ] && continue
    if [ "$their" -gt "$own" ]; then
      case "$file|$inc" in
        tavrocommon/query/*"|tavrocommon/device/qdevice.h") continue ;;
      esac
      # The two programs stand side by side: neither includes the other.
      echo "layers: $file includes $inc, which stands above it"
      status=1
    elif [ "$own" -eq 30 ] && [ "${file%%/*}" != "${inc%%/*}" ] && [ "$their" -eq 30 ]; then
      echo "layers: $file includes $inc of the other program"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- 'genTools/*' 'guiTools/*' 'serilo/*' 'tavrocommon/*' 'tavrogroup/*' 'tavroplus/*' 'tavroarc/*' | grep -E '\.(h|cpp)$')

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
