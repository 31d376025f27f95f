#!/usr/bin/env bash
# Plays the demo game: in a window when a display is there, otherwise headless with nem-run,
# writing a few pictures of what a player would see.
set -euo pipefail
build=${1:-build}
game="$build/demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game/nem"
fi
shots="$build/demo-shots"
mkdir -p "$shots"
echo "No display found: playing the demo headless with nem-run; pictures go to $shots/"
"$build/bin/nem-run" "$game" --until 20000 --input demo/play.input --log "$shots/log.jsonl" \
  --shot 1000="$shots/01-start.png" --shot 3000="$shots/02-title.png" \
  --shot 8000="$shots/03-story.png" --shot 15000="$shots/04-later.png"
ls "$shots"
