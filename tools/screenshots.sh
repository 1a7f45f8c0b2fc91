#!/usr/bin/env bash
# Takes the gallery in docs/screenshots/ from scripted headless runs of the game: the loading
# scene, the splash, the welcome screen on a first launch and on a second (with the promotion
# panel), the first-launch hint, a touch, play in each of the three themes, a fever run, the
# completed screen, the rate-us popup and the failed screen. Every run starts a new player in a
# fresh data folder on the fixed frame time with seed 0, so the same build takes the same
# pictures; the times below were picked by looking at them.
#
#   tools/screenshots.sh [BUILD_DIR]     (default: build; the discwalk there must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/app/discwalk"
out=docs/screenshots
width=360  # small pictures: 360 x 640
[ -x "$bin" ] || { echo "screenshots: no $bin (build first)" >&2; exit 2; }
mkdir -p "$out"
scratch=$(mktemp -d /tmp/discwalk-gallery.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# run NAME STEPS SECONDS [SCRIPT_LINES] [discwalk options...]: a new player plays up to SECONDS
# and the frame at that time is saved as NAME.png. STEPS presses of E first move the stored level
# on, as a tester does (the theme moves on at levels 4 and 8, so 3 steps show the second theme
# and 7 the third); SCRIPT_LINES (may be empty) follow as the rest of the input script. With
# SECOND_LAUNCH=1 the player has launched the game once before (a short first run in the same
# data folder).
run() {
    local name=$1 steps=$2 at=$3 script=$4
    shift 4
    local data="$scratch/$name" lines="" i
    mkdir -p "$data"
    for ((i = 1; i <= steps; ++i)); do lines+="0.$i key E"$'\n'; done
    printf '%s%s\n' "$lines" "$script" >"$data/script.txt"
    if [ "${SECOND_LAUNCH:-0}" = 1 ]; then
        "$bin" --headless --seed 0 --data-dir "$data" --frames 2 >"$data/first.log" 2>&1 ||
            { cat "$data/first.log" >&2; exit 1; }
    fi
    "$bin" --headless --seed 0 --data-dir "$data" --window-size "$width" \
        --script "$data/script.txt" --seconds "$at" --screenshot "$at:$out/$name.png" "$@" \
        >"$data/run.log" 2>&1 || { cat "$data/run.log" >&2; exit 1; }
    echo "screenshots: $out/$name.png"
}

run loading 0 1.0 "" --scene Loading
run splash 0 0.4 ""
run welcome 0 3 ""
SECOND_LAUNCH=1 run welcome-second-launch 0 3 ""
run hint 0 4.2 "" --autoplay
run touch 0 5.0 "" --autoplay
run play-theme1 0 5.5 "" --autoplay
run play-theme2 3 5 "" --autoplay
run play-theme3 7 9 "" --autoplay
run fever 3 9 "" --autoplay
run completed 0 8.2 "" --autoplay
# The bot answers the popup on the frame after it comes up, on completing level 6.
run rate-us 5 14.6 "" --autoplay
run failed 0 5.3 "3 tap"$'\n'"4.1 tap"
