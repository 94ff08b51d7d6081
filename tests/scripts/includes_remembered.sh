#!/usr/bin/env bash
# zefra-check-includes does not compile again a file whose compile passed while what the compile
# reads is the same, in another build folder too, and compiles it again when its text, a header it
# includes or its flags change; a refusal is never remembered. Run on a copy of the checker's
# fixture, one batch of First, Second and Third, in either of the checker's ways: remembering in a
# folder (--remember), or, given the build's compiler launcher (ccache), through it (--launcher),
# with a cache of its own whose counts tell what it did after each run.
#   includes_remembered.sh <zefra-check-includes> <fixture folder> <compiler> [<launcher>]
set -uo pipefail
usage="usage: $0 <zefra-check-includes> <fixture folder> <compiler> [<launcher>]"
checker="${1:?$usage}"
fixture="${2:?$usage}"
compiler="${3:?$usage}"
launcher="${4:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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
if [ -n "$launcher" ]; then
    export CCACHE_DIR="$work/cache" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    export CCACHE_INODECACHE=true CCACHE_DEPEND=true
    unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_READONLY
    memory=(--launcher "$launcher")
else
    memory=(--remember "$work/passed")
fi
count() { "$launcher" --print-stats | awk -v name="$1" '$1 == name { print $2 }'; }

failures=0
step=0
# expect <build folder> <answered from memory> <compiled and passed> <refused (0: it passes)>
expect() {
    step=$((step + 1))
    [ -n "$launcher" ] && "$launcher" --zero-stats > /dev/null
    local out rc want=1 answered passed refused
    out="$(cd "$1" && "$checker" "$work/src" "$1/commands.json" "${memory[@]}" 2>&1)"
    rc=$?
    [ "$4" = 0 ] && want=0
    refused="$(sed -n 's/^includes: \([0-9]*\) file(s) include less than they use$/\1/p' <<<"$out")"
    if [ -n "$launcher" ]; then
        answered=$(( $(count direct_cache_hit) + $(count preprocessed_cache_hit) ))
        passed="$(count cache_miss)"
        [ "$(count compile_failed)" = "$4" ] || refused="cache saw $(count compile_failed)"
        grep -q "^includes: compiled 4 files on their own through " <<<"$out" || answered="?"
    else
        local compiled
        compiled="$(sed -n 's/^includes: compiled \([0-9]*\) files on their own, [0-9]* unchanged since they passed.*/\1/p' <<<"$out")"
        answered="$(sed -n 's/^includes: compiled [0-9]* files on their own, \([0-9]*\) unchanged since they passed.*/\1/p' <<<"$out")"
        passed=$(( ${compiled:-0} - ${refused:-0} ))
    fi
    if [ "$rc" != "$want" ] || [ "$answered" != "$2" ] || [ "$passed" != "$3" ] || [ "${refused:-0}" != "$4" ]; then
        echo "step $step: expected $2 answered from memory, $3 compiled and passed, $4 refused (exit $want);"
        echo "got $answered answered, $passed compiled and passed, ${refused:-0} refused; exit $rc:"
        echo "$out"
        failures=$((failures + 1))
    fi
}
# Second.cpp, Third.cpp, Lonely.h refused; Fine.h passes and is remembered.
expect "$work/build" 0 1 3
expect "$work/build" 1 0 3
# Another build folder of the same sources and flags: the pass is answered there too.
expect "$work/other build" 1 0 3
# Second.cpp mended: compiled once, then remembered.
sed -i '1i #include "lib/Helper.h"' "$work/src/lib/Second.cpp"
expect "$work/build" 1 1 2
expect "$work/build" 2 0 2
# The header Second.cpp includes no longer includes what it uses: Second.cpp is compiled again.
sed -i '/#include <cstddef>/d' "$work/src/lib/Helper.h"
expect "$work/build" 1 0 3
# Other flags for the compiler: nothing passed under them before.
commands "$work/build" '"-Wall", '
expect "$work/build" 0 1 3
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "a remembered pass stands only while the compile would read the same"
