#!/bin/sh
# A window run on a virtual X display (Xvfb), as a player's desktop runs it: the window, its GL
# renderer and its sound device come up, the bot plays, and the run ends cleanly with exit 0
# (under the sanitizer build: no error and no leak report).
#   window_under_xvfb.sh DISCWALK DATA_DIR
set -u
bin=$1
data=$2
command -v Xvfb >/dev/null || { echo "window_under_xvfb: Xvfb is not installed (scripts/install-deps.sh installs it)"; exit 1; }
rm -rf "$data" && mkdir -p "$data"
# Xvfb picks a free display and writes its number on fd 3.
Xvfb -displayfd 3 -screen 0 640x1080x24 -nolisten tcp 3>"$data/display" 2>"$data/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$data/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$data/display" ] || { echo "window_under_xvfb: Xvfb did not start"; cat "$data/xvfb.log"; kill $xvfb; exit 1; }
display=:$(cat "$data/display")
env -u SDL_VIDEODRIVER -u LP_NUM_THREADS DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    "$bin" --autoplay --seconds 6 --data-dir "$data/game" >"$data/run.log" 2>&1
code=$?
kill $xvfb
wait $xvfb 2>/dev/null
cat "$data/run.log"
echo "window_under_xvfb: exit $code"
exit $code
