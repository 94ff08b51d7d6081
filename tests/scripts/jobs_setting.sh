#!/usr/bin/env bash
# test.sh and run.sh take their build (and test) jobs from ZEFRA_JOBS (all cores when unset or empty)
# and refuse a value that is not a whole number of jobs before they install or build anything, with
# the same words. Run on a copy of the script whose package step, cmake, ctest, nproc and built
# programs are stand-ins that log their arguments.
#   jobs_setting.sh <repository root> test.sh|run.sh
set -uo pipefail
root="${1:?usage: $0 <repository root> test.sh|run.sh}"
script="${2:?usage: $0 <repository root> test.sh|run.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/cmake" "$work/bin"
cp "$root/$script" "$work/repo/$script"
cp "$root/cmake/jobs.sh" "$work/repo/cmake/jobs.sh"
echo 'zefra_install_deps() { echo deps >> "$LOG"; }' > "$work/repo/cmake/deps.sh"
# cmake makes the build folders and, for run.sh, the programs a Release build would make.
cat > "$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >> "$LOG"
mkdir -p build build-asan build-release/src
for program in zefra zefra-setup; do
    printf '#!/bin/sh\necho "%s $*" >> "$LOG"\n' "$program" > "build-release/src/$program"
    chmod +x "build-release/src/$program"
done
STUB
printf '#!/bin/sh\necho "ctest $*" >> "$LOG"\n' > "$work/bin/ctest"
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
    # No display, so that run.sh only checks that its installation opens.
    local unset=(-u DISPLAY -u WAYLAND_DISPLAY) set=(ZEFRA_DEMO_DIR="$work/demo" PATH="$work/bin:$PATH")
    if [ "$setting" = unset ]; then
        out="$(cd "$work/repo" && env "${unset[@]}" -u ZEFRA_JOBS "${set[@]}" bash "$script" $arg 2>&1)"
    else
        out="$(cd "$work/repo" && env "${unset[@]}" "${set[@]}" ZEFRA_JOBS="$setting" bash "$script" $arg 2>&1)"
    fi
    rc=$?
    if [ "$rc" != "$code" ]; then
        echo "$script ZEFRA_JOBS=$setting $arg: exit $rc, expected $code: $out"
        failures=$((failures + 1))
    fi
    for pattern in "$@"; do
        if ! grep -qE -- "$pattern" "$LOG" <(echo "$out"); then
            echo "$script ZEFRA_JOBS=$setting $arg: nothing matches '$pattern' in: $(cat "$LOG") $out"
            failures=$((failures + 1))
        fi
    done
}
case "$script" in
    test.sh)
        expect unset "" 0 '^cmake --build build -j 6$' '^ctest --output-on-failure -j 6$'
        expect "" "" 0 '^cmake --build build -j 6$' '^ctest --output-on-failure -j 6$'
        expect 3 "" 0 '^cmake --build build -j 3$' '^ctest --output-on-failure -j 3$'
        expect 2 --sanitize 0 '^cmake --build build-asan -j 2$' '^ctest --output-on-failure -j 2$' ;;
    run.sh)
        expect unset "" 0 '^cmake --build build-release -j 6$' '^zefra --check-start$'
        expect "" "" 0 '^cmake --build build-release -j 6$'
        expect 3 "" 0 '^cmake --build build-release -j 3$' '^zefra-setup --dir .*/demo --demo$' ;;
    *) echo "usage: $0 <repository root> test.sh|run.sh" >&2; exit 2 ;;
esac
for bad in 0 -1 abc 2x " 4"; do
    expect "$bad" "" 2 "^ZEFRA_JOBS must be a whole number of jobs, 1 or more \(it is '$bad'\)$"
    if grep -qE '^(deps|cmake|ctest|zefra)' "$LOG"; then
        echo "$script ZEFRA_JOBS=$bad: went on to $(head -1 "$LOG")"
        failures=$((failures + 1))
    fi
done
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "$script takes its jobs from ZEFRA_JOBS"
