#!/bin/sh
# Saves a PNG picture of the controls demonstration screen in each interface language, each from
# a client installation of its own whose language folder is the build tree's:
#     tests/controls/grab/grab-languages.sh [BUILD_DIR [FOLDER]]   (defaults: build/default, .)
# gives FOLDER/kvcontrols-demo-CHS.png (code page 936), -CHT.png (950) and -ENG.png (437).
set -e
build=$(cd "${1:-build/default}" && pwd)
folder=${2:-.}
cmake --build "$build" --target kvcontrols-demo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for language in 936:CHS 950:CHT 437:ENG; do
  codepage=${language%%:*}
  code=${language#*:}
  client="$work/$code/client"
  mkdir -p "$client" "$work/$code/registry"
  ln -s "$build/client/MultiLanguage" "$client/MultiLanguage"
  printf '[CodePage]\nUICodePage=%s\n' "$codepage" >"$client/TessaroC.ini"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n"ClientPath"="%s/"\n' \
    "$client" >"$work/$code/registry/Tessaro.reg"
  KV_REGISTRY="$work/$code/registry" QT_QPA_PLATFORM=offscreen \
    "$build/bin/kvcontrols-demo" --grab "$folder/kvcontrols-demo-$code.png"
done
