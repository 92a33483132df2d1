#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and the
# address and undefined-behaviour sanitizers, and runs the whole test suite;
# also compiles everything in Release.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" --test
bash "$root/scripts/check-layers.sh"
build="$root/build-test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRO_WERROR=ON -DTAVRO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# The whole tree (tests and benchmarks) is compiled in Release as well, and
# not run: a configuration that does not build cannot land. The benchmarks'
# figures come from scripts/bench.sh, which uses this build.
release="$root/build-release"
cmake -S "$root" -B "$release" -DCMAKE_BUILD_TYPE=Release -DTAVRO_WERROR=ON >/dev/null
cmake --build "$release" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)"
if [ -x "$root/scripts/fuzz.sh" ] || [ -f "$root/scripts/fuzz.sh" ]; then
  bash "$root/scripts/fuzz.sh"
fi
