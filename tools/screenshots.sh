#!/usr/bin/env bash
# Takes the gallery in docs/screenshots/ from scripted headless runs of the game: the splash, the
# welcome screen, play in each of the three themes, a fever run, the completed and the failed
# screen (and the loading scene, once the content has one). Every run starts a new player in a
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

# run NAME LEVEL SECONDS [SCRIPT_LINES] [discwalk options...]: a new player who has reached LEVEL
# plays up to SECONDS, and the frame at that time is saved as NAME.png. SCRIPT_LINES (may be
# empty) is an input script for that run.
run() {
    local name=$1 level=$2 at=$3 script=$4
    shift 4
    local data="$scratch/$name"
    mkdir -p "$data"
    # The level is reached the way a tester does it: E moves the stored level on by one, in a
    # short run of its own before the pictured one.
    if ((level > 1)); then
        local i steps=""
        for ((i = 1; i < level; ++i)); do steps+="0.$i key E"$'\n'; done
        printf '%s' "$steps" >"$data/steps.txt"
        "$bin" --headless --data-dir "$data" --script "$data/steps.txt" --seconds 1 \
            >"$data/steps.log" 2>&1 || { cat "$data/steps.log" >&2; exit 1; }
    fi
    printf '%s\n' "$script" >"$data/script.txt"
    "$bin" --headless --seed 0 --data-dir "$data" --window-size "$width" \
        --script "$data/script.txt" --seconds "$at" --screenshot "$at:$out/$name.png" "$@" \
        >"$data/run.log" 2>&1 || { cat "$data/run.log" >&2; exit 1; }
    echo "screenshots: $out/$name.png"
}

# Level 4 is the first of the second theme, level 8 the first of the third.
if [ -f content/scenes/Loading.json ]; then run loading 1 0.5 "" --scene Loading; fi
run splash 1 0.4 ""
run welcome 1 3 ""
run play-theme1 1 9 "" --autoplay
run play-theme2 4 9 "" --autoplay
run play-theme3 8 9 "" --autoplay
run fever 4 30 "" --autoplay
run completed 1 8.5 "" --autoplay
run failed 1 5.6 "3 tap"$'\n'"4.1 tap"
