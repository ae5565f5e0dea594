#!/usr/bin/env bash
# Installs what the build needs, builds and makes the Debian package:
# scripts/package.sh [BUILD_DIR] [extra cmake args...]
# The package lands in BUILD_DIR (default build) as korvan-gsm3_<version>_<arch>.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" "$@"
cd "$build"
cpack -G DEB
