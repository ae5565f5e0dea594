#!/usr/bin/env bash
# Installs every Debian package the build, the programs, the tests, the
# interoperability peers, the benchmarks and the Debian package need. Safe to run again: when
# everything is present it returns at once without touching apt.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-serialport-dev qt6-translations-l10n qt6-qpa-plugins
  libpugixml-dev libudev-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lrzsz socat xvfb x11vnc openbox wmctrl x11-utils python3
  dpkg-dev file desktop-file-utils groff-base bash-completion lintian
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
