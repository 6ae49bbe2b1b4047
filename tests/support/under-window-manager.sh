#!/bin/sh
# Runs a test program on a virtual X server under the openbox window manager, which draws a
# frame around every window, and exits with the program's exit code (77: no openbox here).
set -eu
if [ "${1:-}" = "--inside" ]; then
    result=$2
    shift 2
    set +e
    TARVELIO_TEST_QPA=xcb "$@"
    echo $? >"$result"
    openbox --exit
    exit 0
fi
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed"; exit 77; }
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
result=$(mktemp)
trap 'rm -f "$result"' EXIT
echo 1 >"$result"
# openbox runs the program once it manages the screen, and ends when told to.
xvfb-run -a -s "-screen 0 1600x1000x24" openbox --startup "$0 --inside $result $*"
exit "$(cat "$result")"
