#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/fuzz_*.cpp) with clang and the
# address and undefined-behaviour sanitizers in build-fuzz, and runs each for
# a bounded time: FUZZ_SECONDS in all (60 by default), shared between them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
total="${FUZZ_SECONDS:-60}"
mapfile -t targets < <(cd "$root/tests/fuzz" 2>/dev/null && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/deps.sh --test installs it)"; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRO_FUZZ=ON -DTAVRO_SANITIZE=ON -DTAVRO_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
per=$(( total / ${#targets[@]} ))
[ "$per" -ge 5 ] || per=5
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  # Hand-made starting inputs of a target, when it has some.
  if [ -d "$root/tests/fuzz/seeds/$t" ]; then
    cp -n "$root/tests/fuzz/seeds/$t"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "fuzz: $t for ${per}s"
  if ! (cd "$build" && "$build/bin/$t" -max_total_time="$per" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15); then
    echo "fuzz: $t FAILED"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "fuzz: all targets ran clean"
exit "$status"
