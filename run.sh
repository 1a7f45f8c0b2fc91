#!/usr/bin/env bash
# Installs what the game needs, builds it and plays: a window where there is a display; where
# there is none, the bot plays the first three levels headless and the run's summary is printed.
# Extra arguments go to discwalk (`./run.sh --headless --demo` runs the start-up demo).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target discwalk

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  exec ./build/app/discwalk
fi
if [ $# -eq 0 ]; then
  exec ./build/app/discwalk --headless --autoplay --levels 3
fi
exec ./build/app/discwalk "$@"
