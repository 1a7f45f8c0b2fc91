#!/usr/bin/env python3
"""Writes the fuzzer's MP4 seeds: each shipped clip with its media data left out, so that the
boxes the frame times come from fit in the fuzzer's input length.
usage: mp4_seeds.py OUT_DIR CLIP..."""
import struct
import sys
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for clip in map(Path, sys.argv[2:]):
    data = clip.read_bytes()
    kept, at = b"", 0
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
        elif size == 0:
            size = len(data) - at
        if size < 8:
            sys.exit(f"mp4_seeds.py: {clip}: a broken box at {at}")
        if kind != b"mdat":
            kept += data[at:at + size]
        at += size
    (out / clip.name).write_bytes(kept)
