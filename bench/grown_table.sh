#!/usr/bin/env bash
# The table of the jobs a person starts on a grown installation, each beside its raw statements, in
# one run of the Release benchmarks (bench/jobs_bench.cpp):
#
#     bench/grown_table.sh GROWN [RUNS] [BUILD]
#
# GROWN: a grown installation's folder (or its Zefra.mdb), only read; RUNS: runs of each job (3);
# BUILD: the Release build folder with the benchmarks (build-release). Extra benchmark flags go in
# ZEFRA_BENCH_FLAGS (--benchmark_filter=Compact). The load of the machine is printed before and after.
set -euo pipefail
grown="${1:?usage: bench/grown_table.sh GROWN [RUNS] [BUILD]}"
runs="${2:-3}"
build="${3:-build-release}"
cd "$(dirname "$0")/.."
echo "uptime before: $(uptime)"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen "$build/bench/jobs_bench" --grown="$grown" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true ${ZEFRA_BENCH_FLAGS:-}
echo "uptime after: $(uptime)"
