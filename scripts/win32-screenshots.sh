#!/bin/sh
# Photographs every dialog of the Windows desktop program under Wine's X11 driver on a virtual
# screen: build/windows/screenshots/<dialog>.png. For looking at, not for asserting. Needs a
# Windows build with tests (it runs korvel_win32_gallery.exe) and xvfb, xdotool, imagemagick.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/windows}
out=$build/screenshots
mkdir -p "$out"

display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
# A prefix of its own, as the tests' prefix uses the null driver.
export DISPLAY=$display WINEPREFIX=$PWD/$build/wine-x11 WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
sleep 1
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }

shoot() {
  dialog=$1 caption=$2 settle=$3
  wine "$build/bin/korvel_win32_gallery.exe" "$dialog" >/dev/null 2>&1 &
  gallery=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1)
  sleep "$settle"
  import -window "$window" "$out/$dialog.png"
  kill "$gallery" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  echo "$out/$dialog.png"
}

shoot about "About" 1
shoot main "Korvel Storage Throughput Test" 2
shoot driveConfig "Drive Configuration" 1
shoot validation "Validating Drives For Test" 2
shoot testResult "Test Result" 3
shoot recordingCheck "Recording Check" 3
shoot fileCopy "Test Result" 5
