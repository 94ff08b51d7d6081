#!/usr/bin/env bash
# The table of the jobs a person starts on a grown installation, each beside its raw statements
# (bench/jobs_bench.cpp), in one run of the Release benchmarks, each job in a process of its own so
# that its peak memory is its own:
#
#     bench/grown_table.sh GROWN [RUNS] [BUILD] [FILTER]
#
# GROWN: a grown installation's folder (or its Zefra.mdb), only read; RUNS: runs of each job (3);
# BUILD: the Release build folder with the benchmarks (build-release); FILTER: the jobs to run (a
# benchmark filter, all by default). The load of the machine is printed before and after; each
# process's own output goes to stderr.
set -euo pipefail
grown="${1:?usage: bench/grown_table.sh GROWN [RUNS] [BUILD] [FILTER]}"
runs="${2:-3}"
build="${3:-build-release}"
filter="${4:-.}"
bench="$build/bench/jobs_bench"
export QT_QPA_PLATFORM=offscreen
echo "uptime before: $(uptime)"
echo "| Job | Size | Now s (min / median) | Raw s (min / median) | Ratio (min / median) | Peak MB | Runs |"
echo "|---|---|---|---|---|---|---|"
"$bench" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null | grep '^BM_' | sed 's|/.*||' | while read -r job; do
    "$bench" --grown="$grown" --benchmark_filter="^${job}/" --benchmark_repetitions="$runs" \
        --benchmark_report_aggregates_only=true --table-rows </dev/null 2>/dev/null | grep '^| ' || echo "| ${job} | failed |"
done
echo "uptime after: $(uptime)"
