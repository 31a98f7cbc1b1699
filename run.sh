#!/usr/bin/env bash
# Installs what is missing, builds Heatkeeper in Release and starts it.
# Port 1 is our Korvex II simulator, so a race can be run without a track, unless
# --real-timer is given or HEATKEEPER_PORTS names the devices; see README.md.
set -euo pipefail
cd "$(dirname "$0")"
REAL_TIMER=0
for arg in "$@"; do
  case "$arg" in
    --real-timer) REAL_TIMER=1 ;;
    *) echo "usage: ./run.sh [--real-timer]" >&2; exit 2 ;;
  esac
done

./scripts/setup
BUILD_DIR=${BUILD_DIR:-build-release}
if [ -x "$BUILD_DIR/heatkeeper" ]; then
  echo "Building Heatkeeper (only what changed since the last build)..."
else
  echo "Building Heatkeeper for the first time: this takes several minutes on a small machine..."
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHK_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

SIM_PID=""
RUNTIME_DIR=""
cleanup() {
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
  [ -n "$RUNTIME_DIR" ] && rm -rf "$RUNTIME_DIR"
  true
}
trap cleanup EXIT

# Qt wants a private runtime folder; a bare session (ssh, a container, the virtual display)
# has none and Qt says so on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  RUNTIME_DIR=$(mktemp -d /tmp/heatkeeper-runtime.XXXXXX)
  chmod 700 "$RUNTIME_DIR"
  export XDG_RUNTIME_DIR="$RUNTIME_DIR"
fi

echo "Races are kept in: ${HEATKEEPER_DATA_DIR:-$HOME/Korvex II} (set HEATKEEPER_DATA_DIR to use another folder)"

if [ "$REAL_TIMER" = 0 ] && [ -z "${HEATKEEPER_PORTS:-}" ] && [ -x "$BUILD_DIR/tools/korvex-sim/korvex-sim" ]; then
  SIM_DIR=$(mktemp -d /tmp/korvex-sim.XXXXXX)
  # The simulator keeps its settings in a fixed place, as a timer keeps them overnight.
  SIM_STATE="${XDG_STATE_HOME:-$HOME/.local/state}/heatkeeper/korvex-sim.state"
  mkdir -p "$(dirname "$SIM_STATE")"
  "$BUILD_DIR/tools/korvex-sim/korvex-sim" --link "$SIM_DIR/tty" --log "$SIM_DIR/received.log" \
    --state "$SIM_STATE" >"$SIM_DIR/sim.out" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 50); do [ -e "$SIM_DIR/tty" ] && break; sleep 0.1; done
  if [ -e "$SIM_DIR/tty" ]; then
    export HEATKEEPER_PORTS="$SIM_DIR/tty"
    echo "Korvex II simulator on port 1 ($SIM_DIR/tty); bytes it receives: $SIM_DIR/received.log"
    echo "The simulator's settings are kept in $SIM_STATE"
  else
    echo "The Korvex II simulator did not start; Heatkeeper looks for a real timer:" >&2
    cat "$SIM_DIR/sim.out" >&2
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running Heatkeeper under a virtual display (Xvfb)."
  xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/heatkeeper"
else
  "$BUILD_DIR/heatkeeper"
fi
