#!/usr/bin/env bash
# Saves PNG pictures of the report viewer in each interface language, on the demo installation
# of the build tree (made by scripts/install-demo.sh when missing), each language from a client
# configuration of its own:
#     scripts/grab-viewer.sh [FOLDER]      (default: .)
# gives FOLDER/viewer-report-CHS.png, viewer-jobs-CHS.png, viewer-design-CHS.png (code page
# 936), and the same for CHT (950) and ENG (437). Every run stores one job of COST01 per
# language in the demo's job store.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${KV_BUILD_DIR:-$root/build/default}" && pwd)
folder=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
cmake --build "$build" --target kvviewer-grab kvdemo
KV_BUILD_DIR="$build" bash "$root/scripts/install-demo.sh"
demo=$build/demo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for language in 936:CHS 950:CHT 437:ENG; do
  codepage=${language%%:*}
  code=${language#*:}
  client="$work/$code/client"
  mkdir -p "$client" "$work/$code/registry"
  printf '[CodePage]\nUICodePage=%s\n' "$codepage" >"$client/TessaroC.ini"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n"ClientPath"="%s/"\n"ServerPath"="%s/server/"\n' \
    "$client" "$demo" >"$work/$code/registry/Tessaro.reg"
  cp "$demo/registry/Classes.reg" "$work/$code/registry/"
  KV_REGISTRY="$work/$code/registry" QT_QPA_PLATFORM=offscreen "$build/bin/kvviewer-grab" "$folder" "$code"
done
