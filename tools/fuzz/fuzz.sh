#!/usr/bin/env bash
# Runs one fuzz target: fuzz.sh BINARY REGRESSIONS SEEDS...
#   1. every kept input in REGRESSIONS once (each was a crash once; it must stay fixed);
#   2. fuzzing for DW_FUZZ_SECONDS (default 60) from the seeds and the regressions, with new
#      inputs in a scratch corpus that is removed afterwards.
# A crash, leak, sanitizer report or an input slower than 20 s fails the run; its input is kept in
# DW_FUZZ_ARTIFACTS (default: a folder next to the binary) and printed, to be fixed and added to
# REGRESSIONS.
set -euo pipefail
bin=$1 regressions=$2; shift 2
name=$(basename "$bin")
seconds=${DW_FUZZ_SECONDS:-60}
artifacts=${DW_FUZZ_ARTIFACTS:-$(dirname "$bin")/fuzz-artifacts/$name}
mkdir -p "$artifacts"
corpus=$(mktemp -d "${TMPDIR:-/tmp}/$name-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT

dict=()
[ -f "$(dirname "$0")/$name.dict" ] && dict=(-dict="$(dirname "$0")/$name.dict")
common=(-timeout=20 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts/"
        -print_final_stats=1 "${dict[@]}")

if compgen -G "$regressions/*" >/dev/null; then
  echo "$name: replaying $(ls "$regressions" | wc -l) kept input(s)"
  "$bin" "${common[@]}" -runs=0 "$regressions" 2>&1 | tail -3
fi
seeds=()
for d in "$@" "$regressions"; do [ -d "$d" ] && seeds+=("$d"); done
echo "$name: fuzzing for $seconds s"
if ! "$bin" "${common[@]}" -max_total_time="$seconds" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1; then
  tail -60 "$corpus.log"; rm -f "$corpus.log"
  echo "$name: FAILED; the input is in $artifacts"
  exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' "$corpus.log" || true
rm -f "$corpus.log"
