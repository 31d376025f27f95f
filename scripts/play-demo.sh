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
"$build/bin/nem-run" "$game" --until 12000 --input demo/play.input --log "$shots/log.jsonl" \
  --shot 2000="$shots/01-title.png" --shot 4500="$shots/02-fireworks.png" \
  --shot 6500="$shots/03-memory.png" --shot 11000="$shots/04-title-again.png"
ls "$shots"
