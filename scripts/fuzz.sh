#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a bounded time:
#   scripts/fuzz.sh BUILD_DIR SECONDS
# Seeds come from fuzz/corpus/NAME (kept in the repository); inputs that
# once crashed are kept in fuzz/regressions/NAME and replayed first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
secs=${2:-20}
status=0
shopt -s nullglob
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=${bin##*/fuzz_}
  work=$(mktemp -d)
  seeds=("$here/fuzz/corpus/$name")
  [ -d "${seeds[0]}" ] || seeds=()
  regress=("$here/fuzz/regressions/$name"/*)
  if [ ${#regress[@]} -gt 0 ]; then
    "$bin" "${regress[@]}" >/dev/null 2>&1 || { echo "fuzz $name: a kept input fails again"; status=1; }
  fi
  echo "fuzz $name for ${secs}s"
  if ! (cd "$work" && "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=0 "$work" "${seeds[@]}" >"$work/log" 2>&1); then
    echo "fuzz $name found a fault:"; tail -n 40 "$work/log"
    mkdir -p "$here/fuzz/found/$name"; cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$here/fuzz/found/$name"/ 2>/dev/null || true
    status=1
  fi
  rm -rf "$work"
done
exit $status
