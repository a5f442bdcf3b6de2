#!/bin/sh
# Corrects a copy of samples/ with the built command line and shows each
# file's name before and after, with what the program said, in the byte
# order of the names. Where the copy lies goes to standard error, so that
# standard output is the same on every run (tests/sample/expected-run.txt).
set -eu
root="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
program="$(cd "$build/bin" && pwd)/Tailwright"
work="$(mktemp -d "${TMPDIR:-/tmp}/tailwright-sample-XXXXXX")"
cp -p "$root"/samples/* "$work/"
echo "Correcting a copy of samples/ (style:add):"
for file in $(LC_ALL=C ls "$work"); do
	before="$(LC_ALL=C ls -A "$work")"
	report="$("$program" style:add "$work/$file")"
	after="$(LC_ALL=C ls -A "$work")"
	renamed="$(printf '%s\n' "$after" | grep -vxF "$before" || true)"
	printf '  %-16s -> %s\n' "$file" "${renamed:-$file}"
	[ -z "$report" ] || printf '%s\n' "$report" | sed 's/^/      | /'
done
echo "The corrected copy is in $work." >&2
