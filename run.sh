#!/usr/bin/env bash
# Installs what the game needs, builds it and plays: a window where there is a display, a short
# headless demo where there is none. Extra arguments go to discwalk.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target discwalk

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  exec ./build/app/discwalk
fi
if [ $# -eq 0 ]; then
  exec ./build/app/discwalk --headless --demo
fi
exec ./build/app/discwalk "$@"
