#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs every fuzz target, one after the other, for SECONDS each (default 60); TARGET names
# limit the run to those (getpinyin, zip_reader, updater_script, ...). FUZZ_RUNS=N stops a
# target after N inputs if that comes first.
#
# New inputs that reach new code collect in build/fuzz/fuzz/work/<target>/, beside the seeds.
# A failing input is left in build/fuzz/fuzz/failures/<target>/; once the fault is mended,
# copy it into fuzz/crashes/<target>/, where ctest replays it in the normal builds (the
# fuzzer is not given that folder: a fault not yet mended would stop every run at once).
set -euo pipefail

cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=build/fuzz/fuzz
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for bin in build/fuzz/bin/fuzz_*; do
    targets+=("${bin##*/fuzz_}")
  done
fi

common=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1)
[ -n "${FUZZ_RUNS:-}" ] && common+=(-runs="$FUZZ_RUNS")

failed=0
summary=()
for t in "${targets[@]}"; do
  bin="build/fuzz/bin/fuzz_$t"
  [ -x "$bin" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "$out/work/$t" "$out/failures/$t" "$out/logs"
  log="$out/logs/$t.log"
  # 64 KiB is far beyond any real file name, script or package header, and keeps each input
  # quick; opening files meets whole logo images and backups, 256 KiB and more.
  max_len=65536
  [ "$t" = inspect ] && max_len=524288
  args=("${common[@]}" -max_len="$max_len" -artifact_prefix="$out/failures/$t/")
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  echo "== $t: up to $seconds s (log: $log)"
  status=0
  "$bin" "${args[@]}" "$out/work/$t" "$out/seeds/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  corpus=$(find "$out/work/$t" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    verdict=ok
  else
    verdict="FAILED (exit $status), see $log and $out/failures/$t/"
    failed=1
  fi
  line=$(printf '%-16s %12s inputs %8s inputs/s %6s MiB peak %6s new inputs  %s' \
    "$t" "${runs:-?}" "${rate:-?}" "${rss:-?}" "$corpus" "$verdict")
  echo "$line"
  summary+=("$line")
done

echo
echo "== summary (${seconds} s per target)"
printf '%s\n' "${summary[@]}"
exit "$failed"
