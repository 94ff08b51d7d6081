#!/usr/bin/env bash
# zefra-check-includes --launcher runs each compile through the build's compiler launcher (ccache):
# a compile that passed is answered from its cache while the compile reads the same, in another
# build folder too, and compiled again when its text, a header it includes or its flags change; a
# refusal is never kept. Run on a copy of the checker's fixture, one batch of First, Second and
# Third, with a cache of its own; what the cache did is read from its counts after each run.
#   includes_cached.sh <zefra-check-includes> <fixture folder> <compiler> <launcher>
set -uo pipefail
usage="usage: $0 <zefra-check-includes> <fixture folder> <compiler> <launcher>"
checker="${1:?$usage}"
fixture="${2:?$usage}"
compiler="${3:?$usage}"
launcher="${4:?$usage}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/cache" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_INODECACHE=true CCACHE_DEPEND=true
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_READONLY
mkdir -p "$work/src" "$work/build" "$work/other build"
cp -r "$fixture/lib" "$work/src/lib"
batch="$work/build/unity_0_cxx.cxx"
for f in First Second Third; do echo "#include \"$work/src/lib/$f.cpp\""; done > "$batch"
# commands <build folder> [extra argument]
commands() {
    echo "[{\"directory\": \"$1\", \"file\": \"$batch\", \"arguments\": [\"$compiler\", \"-std=c++20\", ${2:-}\"-I$work/src\", \"-o\", \"unity_0_cxx.cxx.o\", \"-c\", \"$batch\"]}]" > "$1/commands.json"
}
commands "$work/build"
commands "$work/other build"

failures=0
step=0
count() { "$launcher" --print-stats | awk -v name="$1" '$1 == name { print $2 }'; }
# expect <build folder> <answered from the cache> <compiled and kept> <refused>
expect() {
    step=$((step + 1))
    "$launcher" --zero-stats > /dev/null
    local out rc
    out="$(cd "$1" && "$checker" "$work/src" "$1/commands.json" --launcher "$launcher" 2>&1)"
    rc=$?
    local hits=$(( $(count direct_cache_hit) + $(count preprocessed_cache_hit) )) kept failed want=1
    kept="$(count cache_miss)"
    failed="$(count compile_failed)"
    [ "$4" = 0 ] && want=0
    if [ "$rc" != "$want" ] || [ "$hits" != "$2" ] || [ "$kept" != "$3" ] || [ "$failed" != "$4" ] \
        || ! grep -q "^includes: compiled 4 files on their own through " <<<"$out"; then
        echo "step $step: expected $2 from the cache, $3 compiled and kept, $4 refused (exit $want);"
        echo "the cache answered $hits, kept $kept, saw $failed refused; exit $rc:"
        echo "$out"
        failures=$((failures + 1))
    fi
}
# Second.cpp, Third.cpp, Lonely.h refused; Fine.h passes and is kept.
expect "$work/build" 0 1 3
expect "$work/build" 1 0 3
# Another build folder of the same sources and flags: the pass is answered there too.
expect "$work/other build" 1 0 3
# Second.cpp mended: compiled once, then answered.
sed -i '1i #include "lib/Helper.h"' "$work/src/lib/Second.cpp"
expect "$work/build" 1 1 2
expect "$work/build" 2 0 2
# The header Second.cpp includes no longer includes what it uses: Second.cpp is compiled again.
sed -i '/#include <string>/d' "$work/src/lib/Helper.h"
expect "$work/build" 1 0 3
# Other flags for the compiler (not for the preprocessor alone): nothing passed under them before.
commands "$work/build" '"-Wall", '
expect "$work/build" 0 1 3
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "a pass kept in the compile cache stands only while the compile would read the same"
