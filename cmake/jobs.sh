# Build and test jobs: all cores unless ZEFRA_JOBS caps them (a machine shared with other builds).
# Sourced by run.sh and test.sh before they install or build anything: sets jobs, or stops there on
# a value that is not a whole number of jobs.
jobs="${ZEFRA_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "ZEFRA_JOBS must be a whole number of jobs, 1 or more (it is '$jobs')" >&2
    exit 2
fi
