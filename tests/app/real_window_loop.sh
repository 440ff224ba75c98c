#!/usr/bin/env bash
# Runs the real-window test many times in a row in each preset while two compilers keep both
# cores busy, and prints how many runs passed and failed per preset. For checking the test's
# steadiness by hand; not part of ctest or CI, since it takes many minutes.
#
#   tests/app/real_window_loop.sh [RUNS [PRESET...]]     (default: 20 runs, presets default and asan)
#
# Build the presets first: cmake --preset P && cmake --build --preset P --target u830logo
# The preset windows runs the Windows program's test under Wine, real_window_wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-20}
shift || true
presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(default asan)
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'"; exit 2; }
test_of() { if [ "$1" = windows ]; then echo real_window_wine; else echo real_window; fi; }
program_of() { if [ "$1" = windows ]; then echo u830logo.exe; else echo u830logo; fi; }
for preset in "${presets[@]}"; do
  [ -x "build/$preset/bin/$(program_of "$preset")" ] && [ -f "build/$preset/CTestTestfile.cmake" ] ||
    { echo "build/$preset has no $(program_of "$preset"); build it first (see the top of this script)"; exit 2; }
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/u830-real-window-loop.XXXXXX")
load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
}
trap stop_load EXIT

# The load: a Qt-heavy translation unit compiled over and over, without ccache, one per core.
cat >"$logs/load.cpp" <<'EOF'
#include <QtWidgets/QtWidgets>
#include <regex>
#include <map>
int Load(int argc, char** argv) {
  QApplication App(argc, argv);
  std::map<std::string, std::regex> Patterns{{"a", std::regex("a+b*")}, {"b", std::regex("[0-9]{2,}")}};
  QMessageBox Box(QMessageBox::Information, "t", QString::number(Patterns.size()));
  return Box.exec();
}
EOF
read -r -a qt_flags <<<"$(pkg-config --cflags Qt6Widgets)"
for _ in 1 2; do
  setsid bash -c 'while :; do g++ -std=c++20 -O2 -fPIC "$@" -c "$0" -o /dev/null; done' \
    "$logs/load.cpp" "${qt_flags[@]}" >/dev/null 2>&1 &
  load_pids+=("$!")
done
sleep 5
echo "load: two compilers running (load average $(cut -d' ' -f1-3 /proc/loadavg))"

summary=()
failures=0
for preset in "${presets[@]}"; do
  passed=0 failed=0
  for run in $(seq "$runs"); do
    log=$logs/$preset-$run.log
    start=$SECONDS
    rc=0
    ctest --preset "$preset" -R "^$(test_of "$preset")\$" --output-on-failure >"$log" 2>&1 || rc=$?
    # A skipped test ends ctest with 0 too; only a real pass counts.
    if [ "$rc" -eq 0 ] && grep -q "100% tests passed" "$log" && ! grep -q -e "Skipped" -e "Not Run" "$log"; then
      passed=$((passed + 1))
      echo "$preset run $run: passed in $((SECONDS - start)) s (load $(cut -d' ' -f1 /proc/loadavg))"
    else
      failed=$((failed + 1))
      echo "$preset run $run: FAILED in $((SECONDS - start)) s; log: $log"
    fi
  done
  summary+=("$preset: $passed passed / $failed failed")
  failures=$((failures + failed))
done
stop_load
printf '%s\n' "${summary[@]}"
[ "$failures" -eq 0 ] && rm -rf "$logs"
[ "$failures" -eq 0 ]
