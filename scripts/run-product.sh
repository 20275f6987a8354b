#!/usr/bin/env bash
# Runs the built product: the desktop program where there is a display and it was built;
# otherwise a short demonstration of the command line on a temporary folder.
set -euo pipefail
build=${1:?usage: run-product.sh BUILD_DIR}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/ui/korvel-stt-gui" ]; then
    exec "$build/ui/korvel-stt-gui"
fi

cli="$build/cli/korvel-stt"
if [ -x "$build/ui/korvel-stt-gui" ]; then
    echo "No display: showing the command line at work instead of the desktop program."
else
    echo "Showing the command line at work (the desktop program is not part of this build)."
fi
drive=$(mktemp -d "${TMPDIR:-/tmp}/korvel-demo-XXXXXX")
trap 'rm -rf "$drive"' EXIT

echo
echo "\$ korvel-stt drives"
"$cli" drives
echo
echo "\$ korvel-stt throughput --drive $drive,cameras=16,bitrate=4096 --seconds 5"
"$cli" throughput --drive "$drive,cameras=16,bitrate=4096" --seconds 5 || true
echo
echo "\$ korvel-stt copy --source $drive --destination $drive --size-mb 64"
"$cli" copy --source "$drive" --destination "$drive" --size-mb 64 || true
