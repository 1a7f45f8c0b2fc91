#!/bin/sh
# Runs a command and passes only when it exits with status 0 and every pattern (an extended
# regular expression) matches a line of what it printed, stdout and stderr together. CTest's
# PASS_REGULAR_EXPRESSION alone would ignore the exit status.
# usage: expect_output.sh PATTERN... -- COMMAND [ARG...]
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dw-expect-XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/patterns"
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    printf '%s\n' "$1" >>"$scratch/patterns"
    shift
done
if [ $# -lt 2 ]; then
    echo "expect_output.sh: usage: expect_output.sh PATTERN... -- COMMAND [ARG...]" >&2
    exit 2
fi
shift
"$@" >"$scratch/output" 2>&1
status=$?
cat "$scratch/output"
if [ "$status" -ne 0 ]; then
    echo "expect_output.sh: the command exited with status $status" >&2
    exit 1
fi
failed=0
while IFS= read -r pattern; do
    if ! grep -Eq -- "$pattern" "$scratch/output"; then
        echo "expect_output.sh: no line of the output matches: $pattern" >&2
        failed=1
    fi
done <"$scratch/patterns"
exit "$failed"
