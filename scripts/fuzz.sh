#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each one (or those named) for
# the given time on a fresh working corpus copied from its seeds, then reports every crash, hang,
# leak and out-of-memory with the input that caused it.
#
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
#   SECONDS   how long each target runs (default 60); 300 is the five-minute run
#   TARGET    fuzz_IniFile or IniFile, ...; all targets when none is named
# Settings (environment):
#   KV_FUZZ_JOBS      targets running at the same time (default 4)
#   KV_FUZZ_MAX_LEN   largest input in bytes (default 4096)
#   KV_FUZZ_TIMEOUT   seconds one input may run before it counts as a hang (default 25)
#   KV_FUZZ_RSS_MB    memory a target may use before it counts as out of memory (default 2048)
#
# Each target's run lands in build/fuzz/runs/<target>/: corpus/ (the working corpus, made afresh
# from fuzz/corpus/<Subject>/ each run), artifacts/ (the inputs of findings) and log.txt.
# Reproduce a finding with: build/fuzz/bin/fuzz_<Subject> <artifact>
# Exit status: 0 when no target found anything, 1 when any did, 2 for a bad command line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${1:-60}
if [ $# -gt 0 ]; then
  shift
fi
jobs=${KV_FUZZ_JOBS:-4}
max_len=${KV_FUZZ_MAX_LEN:-4096}
timeout=${KV_FUZZ_TIMEOUT:-25}
rss_mb=${KV_FUZZ_RSS_MB:-2048}

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz.sh: the time must be a number of seconds, not '$seconds'" >&2
  exit 2
fi

targets=()
if [ $# -eq 0 ]; then
  for source in "$root"/fuzz/*Fuzz.cpp; do
    subject=$(basename "$source" Fuzz.cpp)
    targets+=("fuzz_$subject")
  done
else
  for name in "$@"; do
    subject=${name#fuzz_}
    if [ ! -f "$root/fuzz/${subject}Fuzz.cpp" ]; then
      echo "fuzz.sh: no target '$name' (there is no fuzz/${subject}Fuzz.cpp)" >&2
      exit 2
    fi
    targets+=("fuzz_$subject")
  done
fi

bash "$root/scripts/install-deps.sh" fuzz
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKV_BUILD_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target for the whole time; libFuzzer stops at its first finding.
run_target() {
  local target=$1 subject=${1#fuzz_}
  local run=$build/runs/$target
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  if [ -d "$root/fuzz/corpus/$subject" ]; then
    cp -r "$root/fuzz/corpus/$subject/." "$run/corpus/"
  fi
  local options=(-max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout"
                 -rss_limit_mb="$rss_mb" -artifact_prefix="$run/artifacts/" -print_final_stats=1)
  if [ -f "$root/fuzz/dict/$subject.dict" ]; then
    options+=(-dict="$root/fuzz/dict/$subject.dict")
  fi
  # A target stuck beyond its own limits is stopped well after the time it was given.
  timeout --signal=KILL $((seconds + timeout + 120)) \
    "$build/bin/$target" "${options[@]}" "$run/corpus" >"$run/log.txt" 2>&1 || true
}

# What a run's log says: a finding's kind, or "ok" when the run went its whole time.
finding_of() {
  local log=$1
  if grep -q "ERROR: libFuzzer: timeout" "$log"; then echo hang
  elif grep -q "ERROR: LeakSanitizer" "$log"; then echo leak
  elif grep -q "ERROR: libFuzzer: out-of-memory" "$log"; then echo out-of-memory
  elif grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: libFuzzer: deadly signal|Invariant broken|ERROR: libFuzzer: fuzz target exited" "$log"; then echo crash
  elif grep -q "^Done [0-9]* runs" "$log"; then echo ok
  else echo "no result (see the log)"
  fi
}

stat_of() {
  sed -n "s/^stat::$2: *//p" "$1" | tail -1
}

echo "Running ${#targets[@]} target(s) for ${seconds}s each, $jobs at a time ..."
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

found=0
printf '\n%-20s %-14s %12s %8s %8s %8s\n' target result executions cov features corpus
for target in "${targets[@]}"; do
  log=$build/runs/$target/log.txt
  result=$(finding_of "$log")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")
  features=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")
  corpus=$(find "$build/runs/$target/corpus" -type f | wc -l)
  printf '%-20s %-14s %12s %8s %8s %8s\n' "$target" "$result" "$(stat_of "$log" number_of_executed_units)" \
    "${cov:--}" "${features:--}" "$corpus"
  [ "$result" = ok ] || found=1
done

for target in "${targets[@]}"; do
  log=$build/runs/$target/log.txt
  result=$(finding_of "$log")
  [ "$result" = ok ] && continue
  echo
  echo "== $target: $result"
  grep -m1 -E "ERROR:|runtime error:|Invariant broken" "$log" || true
  grep -m12 -E '^ +#[0-9]+ ' "$log" || true
  if [ "$result" = hang ]; then
    artifacts=$(sed -n 's/.*Test unit written to \(.*timeout-.*\)$/\1/p' "$log")
  else
    artifacts=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")
  fi
  for artifact in $artifacts; do
    echo "input: $artifact"
    echo "reproduce: $build/bin/$target $artifact"
  done
  echo "log: $log"
done
exit "$found"
