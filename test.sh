#!/usr/bin/env bash
# Builds into build/ and runs every test; the benchmarks are built too (so they keep compiling), not
# run. With --sanitize: the tests with AddressSanitizer and UndefinedBehaviorSanitizer (ZEFRA_SANITIZE,
# any finding fatal) in a folder of its own, build-asan/, without the benchmarks. ZEFRA_JOBS=N caps the
# build and test jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")"

folder=build
options=(-DZEFRA_BUILD_BENCH=ON)
for arg in "$@"; do
    case "$arg" in
        --sanitize) folder=build-asan; options=(-DZEFRA_SANITIZE=ON -DZEFRA_BUILD_BENCH=OFF) ;;
        *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
    esac
done

source cmake/jobs.sh

source cmake/deps.sh
zefra_install_deps

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Nearly every compile reads the 150 MB precompiled header: its hash is kept by its inode, not taken
# again for each compile that ccache answers.
export CCACHE_INODECACHE="${CCACHE_INODECACHE:-true}"

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEFRA_WARNINGS_AS_ERRORS=ON "${options[@]}"
cmake --build "$folder" -j "$jobs"
cd "$folder"
ctest --output-on-failure -j "$jobs"
