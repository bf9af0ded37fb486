#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a bounded time:
#   scripts/fuzz.sh BUILD_DIR SECONDS
# Seeds come from fuzz/corpus/NAME (kept in the repository); inputs that
# once crashed are kept in fuzz/regressions/NAME and replayed first.
# KL_FUZZ_JOBS targets (2) run at a time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
secs=${2:-20}
jobs=${KL_FUZZ_JOBS:-2}
shopt -s nullglob

run_one() {
  local bin=$1 name=${1##*/fuzz_} work
  work=$(mktemp -d)
  local seeds=() regress=("$here/fuzz/regressions/$name"/*)
  [ -d "$here/fuzz/corpus/$name" ] && seeds=("$here/fuzz/corpus/$name")
  if [ ${#regress[@]} -gt 0 ]; then
    if ! "$bin" "${regress[@]}" >"$work/regress.log" 2>&1; then
      echo "fuzz $name: a kept input fails again:"; tail -n 40 "$work/regress.log"
      rm -rf "$work"; return 1
    fi
  fi
  if ! (cd "$work" && "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=0 "$work" "${seeds[@]}" >"$work/log" 2>&1); then
    echo "fuzz $name found a fault:"; tail -n 40 "$work/log"
    mkdir -p "$here/fuzz/found/$name"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$here/fuzz/found/$name"/ 2>/dev/null || true
    rm -rf "$work"; return 1
  fi
  echo "fuzz $name: ${secs}s, no fault"
  rm -rf "$work"
}

status=0
running=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  run_one "$bin" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
