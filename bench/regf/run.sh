#!/usr/bin/env bash
# Builds the hive reader's benchmark optimised and prints, for the corpus's largest hives, the
# time to read every key and value beside the time regfexport takes over the same files (and
# korvane-inspect, which also prints everything as JSON).
#   bench/regf/run.sh [HIVE...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-regf"
corpus="${KORVANE_CORPUS:-$root/../shared/corpus}/registry"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_regf korvane-inspect >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hives=("$@")
if [ ${#hives[@]} -eq 0 ]; then
  for name in SYSTEM_WIN_10_1709 SYSTEM_B SYSTEM SYSTEM_2; do
    xz -dc "$corpus/mkorman90__regipy/$name.xz" >"$work/$name"
    hives+=("$work/$name")
  done
  hives+=("$corpus/log2timeline__plaso/regf/UsrClass.dat" "$corpus/mkorman90__regipy/ntuser_software_partial")
fi

echo "== korvane reader: every key and value (best of 5 passes, in memory)"
"$build/bench/regf/bench_regf" "${hives[@]}"

# CPU time (user and system, so a busy machine does not skew it), wall time and peak memory of
# one run of a command, its output discarded.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/usage" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  read -r user system kb <"$work/usage"
  echo "$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%d", (u + s) * 1000 }') $(( (end - start) / 1000000 )) $kb"
}

echo
echo "== whole programs printing every key and value (CPU ms, wall ms, peak KB)"
printf "%-28s %22s %22s %8s\n" "hive" "regfexport" "korvane-inspect" "CPU x"
for hive in "${hives[@]}"; do
  read -r theirCpu theirWall theirKb < <(measure regfexport "$hive")
  read -r ourCpu ourWall ourKb < <(measure "$build/tools/inspect/korvane-inspect" regf "$hive" --no-logs)
  ratio=$(awk -v a="$theirCpu" -v b="$ourCpu" 'BEGIN { printf "%.0fx", a / (b > 0 ? b : 1) }')
  printf "%-28s %6s %7s %7s   %6s %7s %7s %8s\n" "$(basename "$hive")" "$theirCpu" "$theirWall" "$theirKb" \
    "$ourCpu" "$ourWall" "$ourKb" "$ratio"
done
