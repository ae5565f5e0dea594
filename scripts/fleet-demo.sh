#!/usr/bin/env bash
# Demonstrates fleet work without hardware: starts N simulators side by side
# (each with its own link and state folder, at 38400 baud), lists them, writes
# the default configuration to all of them at once with accounts 1001, 1002 ...
# and a read-back check, and shows the report. Further arguments go to
# korvan-cli fleet write (for example --wait-next, or --report FILE to keep it).
#   scripts/fleet-demo.sh N [fleet write options...]
# BUILD_DIR (default build) names the build tree; KORVAN_TIME_SCALE shrinks the
# waits of the simulators and korvan-cli alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${BUILD_DIR:-$root/build}/bin"
count=${1:-}
if ! [[ $count =~ ^[1-9][0-9]*$ ]]; then
  echo "использование: scripts/fleet-demo.sh N [параметры korvan-cli fleet write...]" >&2
  exit 2
fi
shift
for p in korvan-cli korvan-devsim; do
  if [ ! -x "$bin/$p" ]; then
    echo "fleet-demo: программа $bin/$p не собрана (scripts/build.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

for i in $(seq "$count"); do
  # Each simulator reads its own control pipe (unplug, plug ... for --wait-next
  # demonstrations: echo unplug > $work/control3).
  mkfifo "$work/control$i"
  "$bin/korvan-devsim" --link "$work/port$i" --state-dir "$work/device$i" --baud 38400 --account "$i" \
    <"$work/control$i" >"$work/sim$i.out" 2>"$work/sim$i.log" &
  pids+=($!)
  exec {fd}>"$work/control$i"
done
for i in $(seq "$count"); do
  for _ in $(seq 100); do grep -q ready "$work/sim$i.out" 2>/dev/null && break; sleep 0.1; done
done
echo "fleet-demo: запущено симуляторов: $count ($work/port1 ... $work/port$count)"

"$bin/korvan-cli" new "$work/site.KorvanCnf" >/dev/null
echo "\$ korvan-cli devices --ports '$work/port*'"
"$bin/korvan-cli" devices --ports "$work/port*"
report="$work/report.csv"
echo "\$ korvan-cli fleet write site.KorvanCnf --ports '$work/port*' --account-from 1001 --verify --report report.csv $*"
status=0
"$bin/korvan-cli" fleet write "$work/site.KorvanCnf" --ports "$work/port*" --account-from 1001 --verify \
  --report "$report" "$@" || status=$?
if [ -f "$report" ]; then
  echo "\$ cat report.csv"
  cat "$report"
fi
exit "$status"
