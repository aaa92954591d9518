#!/usr/bin/env bash
# Runs the randomized game-flow test for a range of seeds, one process per seed, a few at a time.
#   tests/end_to_end/gameflowseeds.sh FIRST LAST [PROCESSES] [FRAMES]
# Uses the normal build (build/release; BUILD=build/asan for the sanitizer build). Prints one line
# per seed and a summary; the exit status is non-zero when a seed finds a fault. Each seed's output
# stays in a temporary folder, named at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
first=${1:?first seed}
last=${2:?last seed}
processes=${3:-4}
frames=${4:-6000}
build=${BUILD:-build/release}
folder=$(cd "$build/tests/end_to_end" 2>/dev/null && pwd) || { echo "no $build: build first" >&2; exit 2; }
[ -x "$folder/end_to_end_tests" ] || { echo "no $folder/end_to_end_tests: build first" >&2; exit 2; }
out=$(mktemp -d "${TMPDIR:-/tmp}/gameflowseeds.XXXXXX")
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VALMORINE_HEADLESS=1 VALMORINE_FLOW_FRAMES=$frames
export folder out
run='cd "$folder" && VALMORINE_FLOW_SEED=$0 ./end_to_end_tests --gtest_filter=GameFlowSeed.FromTheEnvironment'
export run
seq "$first" "$last" | xargs -P "$processes" -I{} sh -c 'sh -c "$run" {} >"$out/seed{}.txt" 2>&1 || true'
for ((s = first; s <= last; s++)); do
  grep -h '^seed ' "$out/seed$s.txt" || echo "seed $s: no result (see $out/seed$s.txt)"
done
ok=$(cat "$out"/seed*.txt | grep -c '^seed .*: ok, ' || true)
total=$((last - first + 1))
echo "seeds $first..$last, $frames frames each: $ok of $total passed (output in $out)"
if [ "$ok" -ne "$total" ]; then
  for ((s = first; s <= last; s++)); do
    grep -q '^seed .*: ok, ' "$out/seed$s.txt" || grep -h -A40 'Failure' "$out/seed$s.txt" | head -60
  done
  exit 1
fi
