#!/usr/bin/env bash
# Fuzzes every fuzz target, or the ones named, for SECONDS each (default 60):
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds the MESHLOOK_FUZZ configuration (clang, libFuzzer, every library instrumented,
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/, then runs each target
# in libFuzzer's fork mode on all cores and prints one line per target. Per target:
#   build-fuzz/fuzz/<target>/corpus   working corpus; grows from run to run, the seed
#                                     corpus in the source tree is only read
#   build-fuzz/fuzz/<target>/new      the inputs that reach code the seed corpus does
#                                     not (rebuilt after each run with -merge=1)
#   build-fuzz/fuzz/<target>/fuzz.log the run's output
#   build-fuzz/crashes/<target>/      crashing, hanging and leaking inputs
#   build-fuzz/fuzz/<target>/reports  the sanitizer report of each new one
# MESHLOOK_FUZZ_JOBS sets the number of workers and build jobs (default: every core).
# The exit status is 1 when a run found a new crash or a target did not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
jobs=${MESHLOOK_FUZZ_JOBS:-$(nproc)}

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...] | --help" >&2
  exit 2
}

help() {
  cat <<'EOF'
usage: scripts/fuzz.sh [SECONDS] [TARGET...]
       scripts/fuzz.sh --help

Builds the fuzzing configuration in build-fuzz/ (clang, libFuzzer, every library
instrumented, AddressSanitizer and UndefinedBehaviorSanitizer), installing what is
missing first, then fuzzes every fuzz target, or the TARGETs named, for SECONDS each
(default 60) on every core, and prints one line per target: executions, coverage
(cov:), new corpus entries and crashes. Per target it keeps:
  build-fuzz/fuzz/<target>/corpus    the working corpus (the seed corpus is only read)
  build-fuzz/fuzz/<target>/new       inputs that reach code the seed corpus does not
  build-fuzz/fuzz/<target>/fuzz.log  the run's output
  build-fuzz/crashes/<target>/       crashing, hanging and leaking inputs
  build-fuzz/fuzz/<target>/reports   the sanitizer report of each new one
MESHLOOK_FUZZ_JOBS=N sets the number of workers and build jobs (default: every core).
Several runs may share build-fuzz/ at once, each naming its own targets: their builds
take turns, their fuzzing runs side by side.
The exit status is 1 when a run found a new crash or a target did not run.
--help, -h prints this text; nothing is installed, built or run.
EOF
  exit 0
}

for argument in "$@"; do
  case "$argument" in -h | --help) help ;; esac
done

seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
if [ "$seconds" -lt 1 ] || ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  usage
fi
# Every argument is checked before anything is installed or built: the targets are
# the ones the source tree declares (meshlook_add_fuzz_target), so a misspelt name
# or an option fails at once, not after the whole configure. A target declared in a
# loop (fuzz_dante_routing_${kind}) stands for each name with something in its
# variable's place; the configured list checks those names exactly further on.
declared=$(grep -rhoE --include=CMakeLists.txt 'meshlook_add_fuzz_target\([A-Za-z0-9_${}]+' "$root/tests" 2>/dev/null |
  sed -E 's/.*\(//' | sort -u || true)
shown=$(sed -E 's/\$\{([A-Za-z0-9_]+)\}/<\1>/g' <<<"$declared" | tr '\n' ' ')
patterns=$(sed -E 's/\$\{[A-Za-z0-9_]+\}/[A-Za-z0-9_]+/g; s/^/^/; s/$/$/' <<<"$declared")
for t in "$@"; do
  if [[ $t == -* ]]; then
    echo "fuzz.sh: unknown option '$t'" >&2
    usage
  fi
  if [ -z "$declared" ] || ! grep -qE -- "$patterns" <<<"$t"; then
    echo "fuzz.sh: no fuzz target '$t'; there are: $shown" >&2
    exit 2
  fi
done

"$root/scripts/install-deps.sh"

# Several runs may share the folder (each on its own targets, MESHLOOK_FUZZ_JOBS=1):
# the configure and the build take turns under one lock, the fuzzing runs side by side.
mkdir -p "$build"
exec 9>"$build/.build.lock"
flock 9

# The compiler is chosen once, when the folder is first configured.
configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1
  -DMESHLOOK_FUZZ=ON -DMESHLOOK_TESTS=ON -DMESHLOOK_WERROR=OFF)
if [ ! -f "$build/CMakeCache.txt" ]; then
  configure+=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake "${configure[@]}" >/dev/null

# <name> TAB <executable> TAB <seed corpus>, written by meshlook_add_fuzz_target.
declare -A exe_of seeds_of
all=()
while IFS=$'\t' read -r name exe seeds; do
  [ -n "$name" ] || continue
  all+=("$name")
  exe_of[$name]=$exe
  seeds_of[$name]=$seeds
done <"$build/fuzz-targets.txt"

if [ $# -gt 0 ]; then
  targets=("$@")
  for t in "${targets[@]}"; do
    if [ -z "${exe_of[$t]:-}" ]; then
      echo "fuzz.sh: no fuzz target '$t'; there are: ${all[*]}" >&2
      exit 2
    fi
  done
else
  targets=("${all[@]}")
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $build/fuzz-targets.txt" >&2
  exit 1
fi

cmake --build "$build" -j "$jobs" --target "${targets[@]}"
flock -u 9

# libFuzzer reports a sanitizer error as a crash and keeps the input. Leaks are
# checked per input by libFuzzer itself.
export ASAN_OPTIONS=${ASAN_OPTIONS:-symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

count_files() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

summary=()
failed=0
for name in "${targets[@]}"; do
  exe=${exe_of[$name]}
  seeds=${seeds_of[$name]}
  work="$build/fuzz/$name"
  corpus="$work/corpus"
  crashes="$build/crashes/$name"
  log="$work/fuzz.log"
  mkdir -p "$corpus" "$crashes"
  corpus_before=$(count_files "$corpus")
  touch "$work/.started"

  echo "== $name: ${seconds}s on $jobs workers (log: ${log#"$root"/})"
  # The working corpus comes first: libFuzzer writes what it finds there and only
  # reads the seed corpus. Crashes and hangs are kept and the run goes on to the end.
  status=0
  (cd "$work" && "$exe" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$crashes/" -print_final_stats=1 \
    "$corpus" "$seeds") >"$log" 2>&1 || status=$?

  corpus_after=$(count_files "$corpus")
  mapfile -t found < <(find "$crashes" -maxdepth 1 -type f -newer "$work/.started" | sort)
  new_crashes=${#found[@]}
  # The last status line of fork mode: "#<execs>: cov: <edges> ft: <features> corp: ..."
  stats=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  execs=$(sed -nE 's/^#([0-9]+): .*/\1/p' <<<"$stats")
  cov=$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<<"$stats")
  ft=$(sed -nE 's/.* ft: ([0-9]+) .*/\1/p' <<<"$stats")
  if [ -z "$execs" ] && [ "$new_crashes" -eq 0 ]; then
    echo "fuzz.sh: $name did not run (exit $status); see $log" >&2
    tail -n 20 "$log" >&2
    summary+=("$name: did not run, see ${log#"$root"/}")
    failed=1
    continue
  fi

  # Keep apart the inputs that reach code the seed corpus does not: candidates for
  # the seed corpus. -merge=1 adds to its first folder only what adds coverage.
  merged=$(mktemp -d)
  cp "$seeds"/* "$merged"/
  "$exe" -merge=1 -timeout=10 -artifact_prefix="$crashes/" "$merged" "$corpus" >"$work/merge.log" 2>&1 || true
  rm -rf "$work/new"
  mkdir -p "$work/new"
  for f in "$merged"/*; do
    [ -e "$seeds/$(basename "$f")" ] || mv "$f" "$work/new/"
  done
  rm -rf "$merged"
  beyond_seeds=$(count_files "$work/new")

  line="$name: ${execs:-0} execs, cov: ${cov:-?}, ft: ${ft:-?}, new corpus entries: $((corpus_after - corpus_before))"
  line+=" (working corpus $corpus_after, $beyond_seeds of them reach code the $(count_files "$seeds") seeds do not),"
  line+=" crashes: $new_crashes"
  if [ "$new_crashes" -gt 0 ]; then
    failed=1
    # Fork mode logs only the first line of each report: run every new input once
    # more (the first 50) for its whole report, and tell the distinct faults apart
    # by the sanitizer's summary line.
    reports="$work/reports"
    mkdir -p "$reports"
    for f in "${found[@]:0:50}"; do
      { "$exe" -timeout=10 "$f" >"$reports/$(basename "$f").log" 2>&1 || true; } 2>/dev/null
    done
    mapfile -t faults < <(for f in "${found[@]:0:50}"; do
      grep -m1 -E '^SUMMARY: ' "$reports/$(basename "$f").log" || echo "SUMMARY: did not crash again"
    done | sed -E 's/^SUMMARY: //' | sort | uniq -c | sort -rn)
    line+=" in ${crashes#"$root"/}/, reports in ${reports#"$root"/}/"
    [ "$new_crashes" -le 50 ] || line+=" (the first 50)"
    for fault in "${faults[@]}"; do
      line+=$'\n'"    $fault"
    done
  fi
  summary+=("$line")
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
