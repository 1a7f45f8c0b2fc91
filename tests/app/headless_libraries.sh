#!/bin/sh
# A headless run loads no window, GL, audio or video library, neither linked nor opened while it
# runs: the executable's own list (ldd) and what the loader maps in a run of a few frames, on a
# first launch and on a later one (where the cross-promotion panel plays its video at once).
# usage: headless_libraries.sh DISCWALK DATA_DIR
set -u
exe=$1
data=$2
pattern='SDL|libGL|libEGL|libOpenGL|libX11|libxcb|asound|pulse|freetype|harfbuzz|avcodec|avformat|curl'
linked=$(ldd "$exe" | grep -E "$pattern")
if [ -n "$linked" ]; then
    echo "discwalk links: $linked"
    exit 1
fi
rm -rf "$data"
for launch in first later; do
    loaded=$(LD_DEBUG=files "$exe" --headless --frames 5 --data-dir "$data" 2>&1 >/dev/null |
        grep -E 'file=[^ ]+ \[0\];  (needed|dynamically loaded)' | grep -E "file=[^ ]*($pattern)")
    if [ -n "$loaded" ]; then
        echo "a headless run ($launch launch) loads: $loaded"
        exit 1
    fi
done
echo "no window, GL, audio or video library"
