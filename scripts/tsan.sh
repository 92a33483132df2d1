#!/usr/bin/env bash
# Builds the tests of the parts that several threads use at once (ports,
# port registry, queries, settings, error handler) with ThreadSanitizer in
# build-tsan, and runs them; any report not suppressed by scripts/tsan.supp
# fails the run.
#
# Not part of scripts/test.sh: Debian's Qt is not built with ThreadSanitizer,
# and QMutex, QSemaphore, QThread start/wait and queued signal delivery do
# their synchronisation inside QtCore, out of its sight. It then reports
# races on the program's own data that those Qt objects guard (the port
# registry's map, the error handler's printer map, a query's fields read
# after QThread::wait). tsan.supp removes what lies inside Qt itself; the
# rest could only be hidden by naming the program's own functions, which
# would hide real races too. Run it against a Qt built with
# -fsanitize=thread (LD_LIBRARY_PATH pointing at it) to get a clean result.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
tests=(tst_port tst_portregistry tst_basequery tst_settings tst_errorhandler)
targets=(serilo "${tests[@]}")
export CCACHE_DISABLE=1 # file names in reports stay relative to the repository
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRO_TSAN=ON -DTAVRO_WERROR=ON >/dev/null
cmake --build "$build" -j"${TSAN_JOBS:-$(nproc)}" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
status=0
for t in "${tests[@]}"; do
  log="$build/$t.tsan.log"
  if (cd "$build" && timeout 600 "$build/bin/$t" >"$log" 2>&1); then
    echo "tsan: $t clean"
  else
    echo "tsan: $t FAILED (see $log)"
    grep -A30 "WARNING: ThreadSanitizer" "$log" | head -n 80 || tail -n 40 "$log"
    status=1
  fi
done
exit "$status"
