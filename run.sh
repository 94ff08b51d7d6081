#!/usr/bin/env bash
# Sets up the machine, builds Release, creates the demo installation when missing and starts Zefra on it.
# ZEFRA_JOBS=N caps the build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")"
source cmake/jobs.sh
source cmake/deps.sh
zefra_install_deps

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEFRA_BUILD_TESTS=OFF -DZEFRA_BUILD_BENCH=OFF
cmake --build build-release -j "$jobs"

demo="${ZEFRA_DEMO_DIR:-$HOME/.local/share/corvantis/demo}"
if [ ! -e "$demo/registry.reg" ]; then
    mkdir -p "$(dirname "$demo")"
    ./build-release/src/zefra-setup --dir "$demo" --demo
fi
export CORVANTIS_REGISTRY="$demo/registry.reg"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: checking headless that the installation opens, then stopping."
    QT_QPA_PLATFORM=offscreen exec ./build-release/src/zefra --check-start
fi
exec ./build-release/src/zefra
