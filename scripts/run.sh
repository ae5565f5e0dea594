#!/usr/bin/env bash
# Installs, builds and starts the main job: the configurator connected to the
# bundled device simulator. Until a program exists, it starts the next one
# that does and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
bin="$build/bin"

program=""
for p in KorvanGsm3Config KorvanGsm3Updater; do
  if [ -x "$bin/$p" ]; then program=$p; break; fi
done

if [ -n "$program" ] && [ -x "$bin/korvan-devsim" ]; then
  [ "$program" = KorvanGsm3Config ] || echo "run: the configurator is not built yet; starting $program instead."
  # The updater needs firmware images next to it: demonstration ones unless present.
  [ "$program" = KorvanGsm3Updater ] && python3 "$root/scripts/make-demo-firmware.py" "$bin"
  state=$(mktemp -d)
  link="$state/ttyKorvan"
  coproc SIM { exec "$bin/korvan-devsim" --link "$link" --state-dir "$state/device"; }
  read -r line <&"${SIM[0]}" || true
  trap 'echo quit >&"${SIM[1]}" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; rm -rf "$state"' EXIT
  echo "run: simulator $line at $link"
  KORVAN_PORT="$link" "$bin/$program"
  exit 0
fi

echo "run: the desktop programs are not built yet; this is what exists so far."
if [ -x "$bin/korvan-cli" ]; then
  "$bin/korvan-cli" --help
fi
(cd "$build" && ctest --output-on-failure -j "$(nproc)")
