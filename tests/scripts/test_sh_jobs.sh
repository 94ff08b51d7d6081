#!/usr/bin/env bash
# test.sh takes its build and test jobs from ZEFRA_JOBS (all cores when unset or empty) and refuses a
# value that is not a whole number of jobs before it installs or builds anything. Run on a copy of
# test.sh whose package step, cmake, ctest and nproc are stand-ins that log their arguments.
#   test_sh_jobs.sh <repository root>
set -uo pipefail
root="${1:?usage: $0 <repository root>}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/cmake" "$work/bin"
cp "$root/test.sh" "$work/repo/test.sh"
echo 'zefra_install_deps() { echo deps >> "$LOG"; }' > "$work/repo/cmake/deps.sh"
for tool in cmake ctest; do
    printf '#!/bin/sh\necho "%s $*" >> "$LOG"\nmkdir -p build build-asan\n' "$tool" > "$work/bin/$tool"
done
printf '#!/bin/sh\necho 6\n' > "$work/bin/nproc"
chmod +x "$work/bin/"*

failures=0
# expect <jobs setting or "unset"> <argument> <exit code> <lines the log must hold, as one pattern each>...
expect() {
    local setting="$1" arg="$2" code="$3"
    shift 3
    export LOG="$work/log"
    : > "$LOG"
    local out rc
    if [ "$setting" = unset ]; then
        out="$(cd "$work/repo" && env -u ZEFRA_JOBS PATH="$work/bin:$PATH" bash test.sh $arg 2>&1)"
    else
        out="$(cd "$work/repo" && ZEFRA_JOBS="$setting" PATH="$work/bin:$PATH" bash test.sh $arg 2>&1)"
    fi
    rc=$?
    if [ "$rc" != "$code" ]; then
        echo "ZEFRA_JOBS=$setting $arg: exit $rc, expected $code: $out"
        failures=$((failures + 1))
    fi
    for pattern in "$@"; do
        if ! grep -qE -- "$pattern" "$LOG" <(echo "$out"); then
            echo "ZEFRA_JOBS=$setting $arg: nothing matches '$pattern' in: $(cat "$LOG") $out"
            failures=$((failures + 1))
        fi
    done
}
expect unset "" 0 '^cmake --build build -j 6$' '^ctest --output-on-failure -j 6$'
expect "" "" 0 '^cmake --build build -j 6$' '^ctest --output-on-failure -j 6$'
expect 3 "" 0 '^cmake --build build -j 3$' '^ctest --output-on-failure -j 3$'
expect 2 --sanitize 0 '^cmake --build build-asan -j 2$' '^ctest --output-on-failure -j 2$'
for bad in 0 -1 abc 2x " 4"; do
    expect "$bad" "" 2 'ZEFRA_JOBS must be a whole number of jobs'
    if grep -qE '^(deps|cmake|ctest)' "$LOG"; then
        echo "ZEFRA_JOBS=$bad: went on to $(head -1 "$LOG")"
        failures=$((failures + 1))
    fi
done
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "test.sh takes its jobs from ZEFRA_JOBS"
