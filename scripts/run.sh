#!/usr/bin/env bash
# Installs, builds and starts the configurator connected to the bundled device
# simulator. On a machine without a display the window is shown on a virtual
# X display that a VNC server offers on this machine's loopback address only
# (port KORVAN_VNC_PORT, default 5900); the script says how to reach it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
bin="$build/bin"

for p in KorvanGsm3Config korvan-devsim; do
  if [ ! -x "$bin/$p" ]; then
    echo "run: $bin/$p was not built" >&2
    exit 1
  fi
done

state=$(mktemp -d)
link="$state/ttyKorvan"
helpers=()
cleanup() {
  # The simulator may have ended already (Ctrl-C reaches it too).
  if [ -n "${SIM[1]-}" ]; then echo quit >&"${SIM[1]}" 2>/dev/null || true; fi
  if [ -n "${SIM_PID-}" ]; then wait "$SIM_PID" 2>/dev/null || true; fi
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$state"
}
coproc SIM { exec "$bin/korvan-devsim" --link "$link" --state-dir "$state/device"; }
trap cleanup EXIT
read -r line <&"${SIM[0]}" || true
echo "run: simulator $line at $link"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  port=${KORVAN_VNC_PORT:-5900}
  # The first free X display number from 50 on.
  n=50
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  # Loopback only: nothing on the network reaches the window; a password made
  # for this run keeps other users of this machine out. x11vnc reads it from a
  # private file and deletes the file.
  password=$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
  (umask 077; printf '%s\n' "$password" >"$state/vncpass")
  x11vnc -display ":$n" -localhost -rfbport "$port" -passwdfile "rm:$state/vncpass" -forever -shared -quiet \
    >"$state/vnc.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
  cat <<EOF
run: no display here, so the configurator is shown through VNC on 127.0.0.1:$port
     (this machine only). From your own computer:
       ssh -L 5900:127.0.0.1:$port $(id -un)@$(hostname)
     then point a VNC viewer at localhost:5900 (for example: vncviewer localhost:5900)
     and give it the password $password (made for this run).
     Close the configurator's window or press Ctrl-C here to stop.
EOF
  export DISPLAY=":$n"
  export QT_QPA_PLATFORM=xcb
fi

KORVAN_PORT="$link" "$bin/KorvanGsm3Config"
