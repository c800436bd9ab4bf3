#!/bin/sh
# Saves a PNG picture of the controls demonstration screen.
#     tests/controls/grab/grab.sh [BUILD_DIR [FILE]]   (defaults: build/default, kvcontrols-demo.png)
set -e
build=${1:-build/default}
file=${2:-kvcontrols-demo.png}
cmake --build "$build" --target kvcontrols-demo
QT_QPA_PLATFORM=offscreen "$build/bin/kvcontrols-demo" --grab "$file"
