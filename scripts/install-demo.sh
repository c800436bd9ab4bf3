#!/usr/bin/env bash
# Lays out the demo installation of the build tree in $KV_BUILD_DIR/demo (build/default/demo):
#
#   registry/Tessaro.reg    the installation key: ClientPath, ServerPath          (made once)
#   registry/Classes.reg    the ProgIDs of the outside components, pointing at the libraries
#                           built in bin/                                          (every run)
#   client/TessaroC.ini     interface code page 936, the report server on this machine, the
#                           package folder bin/                                    (made once)
#   client/MultiLanguage    the language files the build copies to the build tree's client
#   client/Log, server/Log  the alert and named logs
#   server/TessaroS.ini     the databases: SQLite files in server/Data            (made once)
#                           and the web report site's link key, 32 random bytes  (made once)
#   server/Data             KVSYS.sqlite and DEMO.sqlite, made by kvdemo          (made once)
#
# Files made once are left as they are afterwards, so changes to them are kept; remove the
# demo folder to start again. Run it after a build; scripts/run.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${KV_BUILD_DIR:-$root/build/default}" && pwd)
demo=$build/demo
bin=$build/bin

# The outside components' classes: ProgID and the library that serves it.
classes=(
  "VarlenWorkCenter.Manager VarlenWorkCenter.so"
  "ReportCounterS.dmReportCounter ReportCounterS.so"
  "InternetExplorer.Application InternetExplorer.so"
  "QueueManagerC.Class1 QueueManagerC.so"
)

mkdir -p "$demo/registry" "$demo/client/Log" "$demo/server/Data" "$demo/server/Log"

write_once() { # FILE: writes standard input to FILE unless it exists
  if [ -e "$1" ]; then cat >/dev/null; else cat >"$1"; fi
}

write_once "$demo/registry/Tessaro.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]
"ClientPath"="$demo/client/"
"ServerPath"="$demo/server/"
REG

{
  printf 'Windows Registry Editor Version 5.00\n'
  for entry in "${classes[@]}"; do
    read -r progid library <<<"$entry"
    if [ -f "$bin/$library" ]; then
      printf '\n[HKEY_CLASSES_ROOT\\%s\\InprocServer32]\n@="%s"\n' "$progid" "$bin/$library"
    fi
  done
} >"$demo/registry/Classes.reg"

write_once "$demo/client/TessaroC.ini" <<INI
[CodePage]
UICodePage=936

[Server Information]
ComputerName=127.0.0.1
ServerPort=211

[WorkDLLPath]
Package=$bin/
INI

write_once "$demo/server/TessaroS.ini" <<INI
[CodePage]
UICodePage=936

[DBE Setting]
MainDBType=SQLite
MainDBName=Data

[WorkDLLPath]
Package=$bin/
INI

# The key that signs the links to the web report site: added to a configuration without one,
# which then only its owner can read. It is never printed.
if ! grep -q '^\[WebReport\]' "$demo/server/TessaroS.ini"; then
  chmod 600 "$demo/server/TessaroS.ini"
  printf '\n[WebReport]\nLinkKey=%s\n' "$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')" >>"$demo/server/TessaroS.ini"
fi

if [ ! -e "$demo/client/MultiLanguage" ]; then
  ln -s "$build/client/MultiLanguage" "$demo/client/MultiLanguage"
fi

if [ ! -f "$demo/server/Data/KVSYS.sqlite" ]; then
  "$bin/kvdemo" --folder "$demo/server/Data" >/dev/null
fi
