#!/bin/sh
# Runs a test program on a virtual X server under the openbox window manager, which draws a
# frame around every window, and exits with the program's exit code (77: no openbox here).
# Arguments are passed on as words (no blanks inside one).
set -eu
if [ "${1:-}" = "--inside" ]; then
    result=$2
    cd "$3"
    shift 3
    set +e
    TARVELIO_TEST_QPA=xcb "$@"
    echo $? >"$result"
    openbox --exit
    exit 0
fi
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed"; exit 77; }
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
self=$(readlink -f "$0")
result=$(mktemp)
trap 'rm -f "$result"' EXIT
echo 1 >"$result"
# openbox runs the program once it manages the screen (in its own folder, so every path is
# made absolute or given from here), and ends when told to.
xvfb-run -a -s "-screen 0 1600x1000x24" openbox --startup "$self --inside $result $(pwd) $*"
exit "$(cat "$result")"
