#!/usr/bin/env bash
# Installs, builds and starts the configurator connected to the bundled device
# simulator: scripts/run.sh [BUILD_DIR]
#
# On a machine without a display the window is shown on a virtual X display
# with a small window manager (the window gets its frame and close button),
# offered by a VNC server on this machine's loopback address only, with a
# password made for the run. The VNC port is KORVAN_VNC_PORT (default 5900) or,
# when another server has it, the next free one of the ten from there; an
# x11vnc that fails on a free port ends the run (see its log).
# Closing the window, Ctrl-C, SIGINT, SIGTERM or SIGHUP (a closed ssh session)
# ends the run and everything it started. The logs of the run stay in
# BUILD_DIR/run-logs (the last ten runs).
# KORVAN_RUN_PREBUILT=1 starts the programs already built in BUILD_DIR/bin
# without installing or building anything.
set -euo pipefail
# Started in the background of another script, the shell inherits SIGINT
# ignored and could not trap it: start again with its default action, so that
# SIGINT ends the run there too.
if (( 0x$(awk '/^SigIgn:/ { print $2 }' /proc/$$/status) & 0x2 )); then
  exec env --default-signal=INT "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
bin="$build/bin"

if [ "${KORVAN_RUN_PREBUILT:-0}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  # Only what this script starts; scripts/test.sh builds the rest.
  KORVAN_BUILD_TARGETS="KorvanGsm3Config korvan-devsim korvan_default_tables" "$root/scripts/build.sh" "$build"
fi
for p in KorvanGsm3Config korvan-devsim; do
  if [ ! -x "$bin/$p" ]; then
    echo "run: программа $bin/$p не собрана" >&2
    exit 1
  fi
done

logs="$build/run-logs/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$logs"
# shellcheck disable=SC2012 # names without blanks, made above
ls -1dt "$build"/run-logs/*/ | tail -n +11 | xargs -r rm -rf
state=$(mktemp -d)
link="$state/ttyKorvan"
helpers=()  # started in this order, ended in the reverse one
app=""

cleanup() {
  trap - EXIT INT TERM HUP
  # A simulator that ended already (Ctrl-C reaches it too) has closed its input.
  trap '' PIPE
  set +e
  if [ -n "$app" ]; then
    kill -TERM "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  if [ -n "${SIM[1]-}" ]; then echo quit >&"${SIM[1]}" 2>/dev/null; fi
  if [ -n "${SIM_PID-}" ]; then wait "$SIM_PID" 2>/dev/null; fi
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
    kill -TERM "${helpers[i]}" 2>/dev/null
    wait "${helpers[i]}" 2>/dev/null
  done
  rm -rf "$state"
}
# A signal ends the run the same way, then ends the script by that signal.
on_signal() {
  cleanup
  kill -s "$1" $$
}
trap cleanup EXIT
trap 'on_signal INT' INT
trap 'on_signal TERM' TERM
trap 'on_signal HUP' HUP

coproc SIM { exec "$bin/korvan-devsim" --link "$link" --state-dir "$state/device" 2>"$logs/korvan-devsim.log"; }
read -r line <&"${SIM[0]}" || line=""
if [ "${line%% *}" != ready ]; then
  echo "run: симулятор не запустился, см. $logs/korvan-devsim.log" >&2
  exit 1
fi
echo "run: симулятор готов: $link; журналы запуска: $logs"

# Whether process PID listens on 127.0.0.1:PORT itself: x11vnc may report its
# port while another program holds it.
listens() {
  local pid=$1 address inode
  address=$(printf '0100007F:%04X' "$2")
  for inode in $(awk -v a="$address" '$2 == a && $4 == "0A" { print $10 }' /proc/net/tcp); do
    [ -e "/proc/$pid/fd" ] && ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "socket:\[$inode\]" && return 0
  done
  return 1
}

# Whether anything on this machine listens on TCP port PORT (any address,
# IPv4 or IPv6): x11vnc cannot have it then.
port_taken() {
  local hex
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
    awk -v p="$hex" '$4 == "0A" { n = split($2, a, ":"); if (a[n] == p) found = 1 } END { exit !found }'
}

# Starts x11vnc for display $n on Port; true once it listens there itself.
start_vnc() {
  local port=$1 pid
  (umask 077; printf '%s\n' "$password" >"$state/vncpass")
  # Loopback only: nothing on the network reaches the window; the password made
  # for this run keeps other users of this machine out. x11vnc reads it from a
  # private file and deletes the file.
  x11vnc -display ":$n" -localhost -noipv6 -rfbport "$port" -passwdfile "rm:$state/vncpass" -forever -shared \
    -quiet >>"$logs/x11vnc.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    if listens "$pid" "$port"; then
      helpers+=("$pid")
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  return 1
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The X server takes the first free display number itself, so runs started
  # together do not race for one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" >"$logs/Xvfb.log" 2>&1 &
  helpers+=($!)
  for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
  n=$(head -n 1 "$state/display" 2>/dev/null || true)
  if [ -z "$n" ]; then
    echo "run: виртуальный экран не запустился, см. $logs/Xvfb.log" >&2
    exit 1
  fi
  # The window manager gives the window its title bar and close button.
  DISPLAY=":$n" openbox >"$logs/openbox.log" 2>&1 &
  helpers+=($!)

  password=$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
  first=${KORVAN_VNC_PORT:-5900}
  port=""
  for ((p = first; p < first + 10; p++)); do
    port_taken "$p" && continue
    if start_vnc "$p"; then
      port=$p
      break
    fi
    # Another run may have taken the port in the meantime; else x11vnc
    # itself failed, and no other port would do better.
    if ! port_taken "$p"; then
      echo "run: x11vnc не запустился, см. $logs/x11vnc.log" >&2
      exit 1
    fi
  done
  if [ -z "$port" ]; then
    echo "run: порт занят: VNC-порты $first-$((first + 9)) заняты другими программами, задайте KORVAN_VNC_PORT" >&2
    exit 1
  fi
  [ "$port" = "$first" ] || echo "run: порт $first занят другой программой, взят свободный $port"
  cat <<EOF
run: экрана здесь нет; конфигуратор показан на виртуальном экране :$n через VNC на 127.0.0.1:$port
     (только этот компьютер). Со своего компьютера:
       ssh -L 5900:127.0.0.1:$port $(id -un)@$(hostname)
     затем откройте в программе просмотра VNC адрес localhost::5900
     (например: vncviewer localhost::5900) и введите пароль $password (он только для этого запуска).
     Чтобы завершить, закройте окно конфигуратора или нажмите здесь Ctrl-C.
EOF
  export DISPLAY=":$n"
  export QT_QPA_PLATFORM=xcb
fi

# In the background, so that a signal to this script is handled at once
# rather than after the configurator ends.
KORVAN_PORT="$link" "$bin/KorvanGsm3Config" &
app=$!
status=0
wait "$app" || status=$?
app=""
exit "$status"
