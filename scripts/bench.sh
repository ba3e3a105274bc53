#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/, a build of their own) and runs them
# all, one after another, then prints one table: benchmark, figure, the reference
# measured beside it in the same run, their ratio, and the machine's load while it
# ran. Each benchmark's whole output is kept in build-bench/bench-logs/.
#
#   sudo scripts/bench.sh            (root: the protocol benchmarks use a network namespace)
#   MESHLOOK_JOBS=N scripts/bench.sh limits the build to N jobs.
#
# Every figure is measured at production timing; CPU figures are the measured
# thread's own CPU time. A benchmark that fails, or prints no table row, is listed with
# its exit status and makes the command fail once the table is printed; its log says why.
set -euo pipefail

case "${1:-}" in
-h | --help)
  cat <<'EOF'
usage: sudo scripts/bench.sh
       scripts/bench.sh --help

Builds the benchmarks in Release in build-bench/ (a build of their own), runs them all
at production timing, one after another, and prints one table: each figure beside the
reference measured in the same run or beside its goal, their ratio, whether a goal row
meets its goal, and the machine's load. The table ends with the count of goal rows that
miss; the command fails only when a benchmark failed or printed no figures. Each
benchmark's whole output is kept in build-bench/bench-logs/.

Run it as root: the protocol benchmarks and the program benchmark use network
namespaces. MESHLOOK_JOBS=N limits the build to N jobs.
--help, -h prints this text; nothing is built or run.
EOF
  exit 0
  ;;
"") ;;
*)
  echo "usage: sudo scripts/bench.sh (it takes no arguments; --help says what it does)" >&2
  exit 2
  ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
logs="$build/bench-logs"
jobs=${MESHLOOK_JOBS:-$(nproc)}

benchmarks=(
    tests/protocol/bench/bench_protocol_codec
    tests/protocol/bench/bench_protocol_receive
    tests/protocol/bench/bench_protocol_flood
    tests/protocol/bench/bench_protocol_transfer
    tests/network/bench/bench_network_model
    tests/network/bench/bench_snapshot_file
    tests/registry/bench/bench_registry_labelfile
    tests/views/bench/bench_views_tree
    tests/views/bench/bench_views_devicelist
    tests/views/bench/bench_views_panel
    tests/views/bench/bench_views_pictures
    tests/agents/bench/bench_agents_tables
    tests/switchsettings/bench/bench_switchsettings_refresh
    tests/dante/discovery/bench/bench_dante_browse_tree
    tests/tools/bench/bench_tools_wholemap
    tests/app/bench/bench_app_program
)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMESHLOOK_TESTS=ON >/dev/null
targets=()
for b in "${benchmarks[@]}"; do targets+=("$(basename "$b")"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}" Meshlook vrmp_sim_switch bench_multicast_flooder

mkdir -p "$logs"
rows="$logs/table.tsv"
: >"$rows"
failed=0
for b in "${benchmarks[@]}"; do
    name=$(basename "$b")
    echo "== $name" >&2
    load=$(cut -d' ' -f1 /proc/loadavg)
    status=0
    (cd "$logs" && "$build/bin/$name") >"$logs/$name.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && grep -q $'^table\t' "$logs/$name.log"; then
        grep $'^table\t' "$logs/$name.log" | cut -f2- >>"$rows"
    else
        failed=1
        printf '%s: FAILED (exit %s), see bench-logs/%s.log\t-\t-\t-\t%s on %s cores\t-\n' \
            "$name" "$status" "$name" "$load" "$(nproc)" >>"$rows"
    fi
done

# A goal row says whether it meets its goal; the table ends with how many miss. Missing
# a goal is a finding, not a failure of the command: its exit status says only whether
# every benchmark ran and printed its figures.
printf '\n%-72s %-16s %-16s %-7s %-8s %s\n' benchmark figure "reference/goal" ratio verdict load
goals=0
misses=0
while IFS=$'\t' read -r what figure reference ratio machine verdict; do
    verdict=${verdict:--}
    case "$verdict" in
    meets) goals=$((goals + 1)) ;;
    MISSES) goals=$((goals + 1)); misses=$((misses + 1)) ;;
    esac
    printf '%-72s %-16s %-16s %-7s %-8s %s\n' "$what" "$figure" "$reference" "$ratio" "$verdict" "$machine"
done <"$rows"
printf '\n%d of %d goal rows miss their goal\n' "$misses" "$goals"
if [ "$failed" -ne 0 ]; then
    echo "bench: a benchmark failed or printed no figures (see the rows marked FAILED)" >&2
    exit 1
fi
