#!/usr/bin/env bash
# Saves pictures of the WKOR52 screen, one per page (basic, advanced, system options), in each
# interface language, from the demo installation: grab-wkor52.sh [FOLDER] (default build/grabs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD_DIR:-$root/build/default}
out=${1:-$build/grabs}

bash "$root/scripts/build.sh"
bash "$root/scripts/install-demo.sh"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KV_PASSWORD=$("$build/bin/kvdemo" --help | awk '$1 == "ADMIN" { print $2 }')
export KV_PASSWORD QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A copy of the demo's registry and client folder per language, so the demo itself stays as it is.
for codepage in 936 950 437; do
  mkdir -p "$work/$codepage/registry"
  cp -r "$build/demo/client" "$work/$codepage/client"
  sed -i "s/^UICodePage=.*/UICodePage=$codepage/" "$work/$codepage/client/TessaroC.ini"
  for reg in "$build"/demo/registry/*.reg; do
    sed "s|$build/demo/client/|$work/$codepage/client/|" "$reg" > "$work/$codepage/registry/$(basename "$reg")"
  done
  script=$work/$codepage/grab.wcs
  {
    echo "login DEMO ADMIN"
    echo "open WKOR52"
    echo "grab $out/WKOR52-$codepage-basic.png"
    echo "set pgOption.ActivePage AdvanceChoice"
    echo "grab $out/WKOR52-$codepage-advanced.png"
    echo "set pgOption.ActivePage tsOption2"
    echo "grab $out/WKOR52-$codepage-system.png"
    echo "close"
  } > "$script"
  chmod 600 "$script"
  KV_REGISTRY=$work/$codepage/registry "$build/bin/workcenter" --script "$script" >/dev/null
done
echo "pictures in $out"
