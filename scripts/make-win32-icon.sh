#!/bin/sh
# Draws the desktop program's icon (the drive with its gauge, as the Qt program paints it) at the
# sizes Windows asks for and writes win32/korvel-stt-gui.ico. Run it after changing the drawing;
# the icon is committed, so a build needs no ImageMagick.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none \
  -stroke '#2b3a4a' -strokewidth 10 -fill '#5b7c99' -draw 'roundrectangle 20,44 236,212 24,24' \
  -fill '#f4f6f8' -draw 'path "M 48,168 A 80,96 0 0 1 208,168 Z"' \
  -stroke '#d93b2b' -strokewidth 16 -draw 'line 128,168 180,108' \
  -stroke none -fill '#2b3a4a' -draw 'circle 128,168 128,182' \
  "$work/icon.png"
for size in 16 32 48; do convert "$work/icon.png" -resize ${size}x${size} "$work/icon-$size.png"; done
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" win32/korvel-stt-gui.ico
