#!/usr/bin/env bash
# Makes the small pictures in docs/screenshots/ from headless runs of the built game (fixed frame
# time, seed 0, a new data folder each): the loading scene, the welcome screen, play, a fever
# run and both end screens. Run from the repository root after a build:
#   tools/screenshots.sh [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build}/app/discwalk
out=docs/screenshots
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d /tmp/dw-shots-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
run() { "$exe" --headless --window-size 270 --data-dir "$(mktemp -d "$tmp/data-XXXX")" "$@" >/dev/null 2>&1; }

# The loading scene's bar, and the welcome screen waiting for its tap.
run --scene Loading --seconds 6.5 --screenshot "0.4:$out/loading.png" --screenshot "6:$out/welcome.png"
# The bot plays: a fever run on level 4, the course, and the level-completed screen.
run --scene Loading --autoplay --seconds 46.5 --screenshot "36:$out/fever.png" --screenshot "41:$out/play.png" \
    --screenshot "46:$out/completed.png"
# A tap while the swinging disc touches nothing: the level-failed screen.
printf '3.3 tap\n6.4 tap\n' >"$tmp/miss.txt"
run --scene Game --script "$tmp/miss.txt" --seconds 8 --screenshot "7.5:$out/failed.png"
ls -l "$out"
