#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the configurator.
# Packages already installed and files already built are skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"

# The configurator is a desktop program: say so plainly when there is no
# display, rather than leaving it to Qt's platform-plugin error.
no_display() {
  echo "tavroplus: $1" >&2
  echo "Start it from a desktop session, over ssh -X, or under xvfb-run:" >&2
  echo "  apt-get install --no-install-recommends xvfb xauth && xvfb-run -a bash scripts/run.sh" >&2
  exit 1
}
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    no_display "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)."
  fi
  case "$DISPLAY" in
    :*)  # a local X server listens on its socket
      n="${DISPLAY#:}"; n="${n%%.*}"
      [ -S "/tmp/.X11-unix/X$n" ] || no_display "DISPLAY=$DISPLAY is set, but no X server is running there."
      ;;
  esac
fi

# The device list, logs, archives and parameter history are kept relative to
# the working directory: the configurator runs in a data folder of its own,
# outside the source and build trees, so that a clean rebuild keeps them.
# Settings and connection files live beside the executable (build/bin).
data="${TAVRO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tavro}"
mkdir -p "$data"
# A script file named relative to the caller's folder is found from the data folder too.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
echo "tavroplus: data folder $data" >&2
cd "$data"
exec "$root/build/bin/tavroplus" "${args[@]+"${args[@]}"}"
