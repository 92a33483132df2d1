#!/usr/bin/env bash
# Builds the tree in Release in build-release and runs the benchmarks
# (tests/bench/bench_*.cpp), each printing its figures; with names given
# (bench_arcdraw ...) only those. The machine's load is printed first:
# figures taken beside other work are not comparable.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
if [ $# -gt 0 ]; then
  benches=("$@")
else
  mapfile -t benches < <(cd "$root/tests/bench" && ls bench_*.cpp | sed 's/\.cpp$//')
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRO_WERROR=ON >/dev/null
# The benchmarks that read over a port load the port library at run time.
cmake --build "$build" -j"$(nproc)" --target serilo "${benches[@]}"
export QT_QPA_PLATFORM=offscreen
echo "load:$(uptime)"
for b in "${benches[@]}"; do
  echo "== $b"
  (cd "$build" && "$build/bin/$b")
done
