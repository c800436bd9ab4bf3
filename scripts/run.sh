#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD_DIR:-$root/build/default}

bash "$root/scripts/build.sh"
exec "$build/bin/kvcontrols-demo" "$@"
