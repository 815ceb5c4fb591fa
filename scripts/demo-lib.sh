# What scripts/run and scripts/screenshots share: the optimised build of the program, the
# marketplace simulator (started only when its ports do not answer yet, and stopped only when this
# script started it), and the demo store. Sourced, not run.

# The optimised build without sanitizers, in its own folder.
demo_build() {
  DEMO_BUILD=${VELQOR_RUN_BUILD_DIR:-build/run}
  cmake -S . -B "$DEMO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQOR_SANITIZE=OFF -DVELQOR_BUILD_TESTS=OFF
  cmake --build "$DEMO_BUILD" --target velqor marketsim
  DEMO_BIN="$DEMO_BUILD/bin"
}

demo_port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Starts bin/marketsim unless both its ports answer already; DEMO_SIM_PID is set when it was
# started here. Extra arguments go to the simulator.
demo_start_simulator() {
  DEMO_SIM_PID=""
  if demo_port_answers 18080 && demo_port_answers 18443; then
    echo "demo: the simulator on 127.0.0.1:18080 answers already; using it"
    return 0
  fi
  "$DEMO_BIN/marketsim" "$@" &
  DEMO_SIM_PID=$!
  for _ in $(seq 1 100); do
    demo_port_answers 18080 && return 0
    kill -0 "$DEMO_SIM_PID" 2>/dev/null || { echo "demo: the simulator did not start" >&2; return 1; }
    sleep 0.1
  done
  echo "demo: the simulator does not answer on 127.0.0.1:18080" >&2
  return 1
}

# Stops the simulator only when this script started it.
demo_stop_simulator() {
  if [ -n "${DEMO_SIM_PID:-}" ]; then
    kill "$DEMO_SIM_PID" 2>/dev/null || true
    wait "$DEMO_SIM_PID" 2>/dev/null || true
    DEMO_SIM_PID=""
  fi
}

# The store: VELQOR_STORE_ROOT when set, else the demo store below the build folder. Like a fresh
# install it has no update server of its own: the update check asks the plug-in settings' update
# host, the simulator's update site.
demo_store() {
  if [ -z "${VELQOR_STORE_ROOT:-}" ]; then
    export VELQOR_STORE_ROOT="$PWD/build/demo-store"
    mkdir -p "$VELQOR_STORE_ROOT/Config"
  fi
  echo "demo: store root $VELQOR_STORE_ROOT"
}
