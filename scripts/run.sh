#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation and starts the work centre
# on it with the report module WKOR52, with the installation's job worker beside it (any
# arguments go to workcenter: --grab FILE.png saves a picture instead of showing the window; use
# QT_QPA_PLATFORM=offscreen without a display).
#
# The login is filled in for the demo company DEMO and its administrator ADMIN. The password
# comes from $KV_PASSWORD; when that is not set, from the demo users kvdemo lists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD_DIR:-$root/build/default}

bash "$root/scripts/build.sh"
bash "$root/scripts/install-demo.sh"

if [ -z "${KV_PASSWORD+set}" ]; then
  KV_PASSWORD=$("$build/bin/kvdemo" --help | awk '$1 == "ADMIN" { print $2 }')
  export KV_PASSWORD
fi
export KV_REGISTRY=$build/demo/registry
# The portal's web service while the work centre runs, when the demo's "StartupPortal" is "Y".
"$build/bin/kvportal" --if-startup --stop-with-parent &
# The installation's job worker, unless one is working already; it goes on after the work centre.
if flock -n "$build/demo/server/Data/kvjobworker.lock" true; then
  nohup "$build/bin/kvjobworker" >/dev/null 2>&1 &
fi
exec "$build/bin/workcenter" --company DEMO --user ADMIN --program WKOR52 "$@"
