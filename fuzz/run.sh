#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS seconds in turn, each on its seed corpus, and
# prints one table: executions, executions a second, coverage (edges and features), the corpus
# size at the end, and the findings. Inputs the fuzzer adds go to BUILD/fuzz-corpus/NAME (the
# corpus in the repository stays as it is); findings go to BUILD/fuzz-findings/NAME/.
# Usage: fuzz/run.sh BUILD SECONDS [TARGET...]   (`make fuzz-run SECONDS=N` calls it)
# The exit status is 1 when any target found something.
set -u
build=${1:?usage: run.sh BUILD SECONDS [TARGET...]}
seconds=${2:?usage: run.sh BUILD SECONDS [TARGET...]}
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/*_fuzz; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (run make fuzz first)" >&2
  exit 2
fi

rows=()
found=0
for name in "${targets[@]}"; do
  work="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  seeds="$source_dir/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=
  # A target's own libFuzzer flags, in the usual NAME.options form ("[libfuzzer]", then one
  # "flag = value" a line), follow the common ones and so take their place.
  extra=()
  if [ -f "$source_dir/fuzz/$name.options" ]; then
    while IFS='=' read -r key value; do
      key=$(echo "$key" | tr -d '[:space:]')
      value=$(echo "$value" | tr -d '[:space:]')
      [ -n "$key" ] && [ -n "$value" ] && [ "${key#[}" = "$key" ] && [ "${key#\#}" = "$key" ] &&
        extra+=("-$key=$value")
    done < "$source_dir/fuzz/$name.options"
  fi
  before=$(find "$findings" -type f | wc -l)
  echo "== $name: ${seconds}s" >&2
  # Leaks are findings too; a single input running 30 s is a hang. Inputs are cut to MAX_LEN
  # bytes while fuzzing (a long reproducer in the corpus would otherwise make every input long).
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len="${MAX_LEN:-8192}" -print_final_stats=1 \
    -artifact_prefix="$findings/" ${extra[@]+"${extra[@]}"} "$work" ${seeds:+"$seeds"} > "$log" 2>&1
  status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(grep -oE 'corp: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  after=$(find "$findings" -type f | wc -l)
  new=$((after - before))
  what=none
  if [ "$new" -gt 0 ] || [ "$status" -ne 0 ]; then
    found=1
    what="$new: $(ls -t "$findings" | head -1) (see $log)"
  fi
  rows+=("$(printf '%-22s %8s %12s %9s %7s %8s %7s  %s' "$name" "$seconds" "${execs:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$what")")
done

printf '%-22s %8s %12s %9s %7s %8s %7s  %s\n' target seconds executions exec/s edges features corpus findings
for row in "${rows[@]}"; do echo "$row"; done
exit $found
