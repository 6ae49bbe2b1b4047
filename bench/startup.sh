#!/usr/bin/env bash
# Start-up of the real program against tarvelio-serwer on loopback: time from launch to the
# first painted main view holding quotes (goal under 0.2 s) and resident memory once idle
# (goal under 84 MB). Usage: bench/startup.sh [build folder]; runs under xvfb-run without a
# display.
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../build}" && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${TARVELIO_IN_XVFB:-}" ]; then
    TARVELIO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$build"
fi
work="$(mktemp -d)"
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/tarvelio-serwer" --port 0 >"$work/server" &
server=$!
for _ in $(seq 100); do [ -s "$work/server" ] && break; sleep 0.02; done
address="$(head -n 1 "$work/server")"
export TARVELIO_QUOTE_HOST="$address" TARVELIO_WEB_HOST="$address"
export TARVELIO_PROFILE_DIR="$work/profile" TARVELIO_DATA_DIR="$work/data"
mkdir -p "$TARVELIO_PROFILE_DIR" "$TARVELIO_DATA_DIR"
# The tip of the day would wait for the user; the benchmark measures the main view alone.
printf '[Parametrs]\nHint=0\n[Program]\nUpdate=0\n' >"$TARVELIO_PROFILE_DIR/tarvset.ini"

runs=5
times=()
for run in $(seq $runs); do
    rm -f "$work/probe"
    start=$(date +%s%3N)
    TARVELIO_STARTUP_PROBE="$work/probe" "$build/tarvelio" &
    program=$!
    for _ in $(seq 500); do [ -s "$work/probe" ] && break; sleep 0.01; done
    painted=$(cat "$work/probe")
    times+=($((painted - start)))
    if [ "$run" -eq "$runs" ]; then
        sleep 2
        rss=$(awk '/VmRSS/ {print $2}' "/proc/$program/status")
    fi
    kill -TERM $program
    wait $program || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to first painted view with quotes: median ${sorted[$((runs / 2))]} ms (runs: ${times[*]} ms; goal < 200 ms)"
echo "resident memory once idle: $((rss / 1024)) MB (goal < 84 MB)"
