#!/usr/bin/env bash
# Builds into build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
zefra_install_deps

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEFRA_WARNINGS_AS_ERRORS=ON -DZEFRA_BUILD_BENCH=OFF
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs"
