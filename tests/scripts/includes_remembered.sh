#!/usr/bin/env bash
# zefra-check-includes --remember skips a file whose compile passed while what the compile reads is
# the same, and compiles it again when its text, a header it includes or its flags change; a refusal
# is never remembered. Run on a copy of the checker's fixture, one batch of First, Second and Third.
#   includes_remembered.sh <zefra-check-includes> <fixture folder> <compiler>
set -uo pipefail
checker="${1:?usage: $0 <zefra-check-includes> <fixture folder> <compiler>}"
fixture="${2:?usage: $0 <zefra-check-includes> <fixture folder> <compiler>}"
compiler="${3:?usage: $0 <zefra-check-includes> <fixture folder> <compiler>}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/build"
cp -r "$fixture/lib" "$work/src/lib"
batch="$work/build/unity_0_cxx.cxx"
for f in First Second Third; do echo "#include \"$work/src/lib/$f.cpp\""; done > "$batch"
commands() {
    echo "[{\"directory\": \"$work/build\", \"file\": \"$batch\", \"arguments\": [\"$compiler\", \"-std=c++20\", $1\"-I$work/src\", \"-o\", \"unity_0_cxx.cxx.o\", \"-c\", \"$batch\"]}]" > "$work/build/commands.json"
}
commands ""

failures=0
step=0
# expect <files compiled> <unchanged> <refused (0: it passes)>
expect() {
    step=$((step + 1))
    local out
    out="$("$checker" "$work/src" "$work/build/commands.json" --remember "$work/passed" 2>&1)"
    local rc=$? want=1
    [ "$3" = 0 ] && want=0
    if [ "$rc" != "$want" ] || ! grep -q "^includes: compiled $1 files on their own, $2 unchanged since they passed" <<<"$out" \
        || { [ "$3" != 0 ] && ! grep -q "^includes: $3 file(s) include less than they use" <<<"$out"; }; then
        echo "step $step: expected $1 compiled, $2 unchanged, $3 refused (exit $want); exit $rc:"
        echo "$out"
        failures=$((failures + 1))
    fi
}
# Second.cpp, Third.cpp, Lonely.h refused; Fine.h passes and is remembered.
expect 4 0 3
expect 3 1 3
# Second.cpp mended: compiled once, then remembered.
sed -i '1i #include "lib/Helper.h"' "$work/src/lib/Second.cpp"
expect 3 1 2
expect 2 2 2
# The header Second.cpp includes no longer includes what it uses: Second.cpp is compiled again.
sed -i '/#include <string>/d' "$work/src/lib/Helper.h"
expect 3 1 3
# Other flags: nothing passed under them before.
commands '"-DOTHER_FLAGS", '
expect 4 0 3
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "a remembered pass stands only while the compile would read the same"
