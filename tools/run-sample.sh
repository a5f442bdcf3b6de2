#!/bin/sh
# Corrects a copy of samples/ with the built command line and shows each
# file's name before and after.
set -eu
build="${1:-build}"
program="$(cd "$build/bin" && pwd)/Tailwright"
work="$(mktemp -d /tmp/tailwright-sample-XXXXXX)"
cp -p samples/* "$work/"
echo "Correcting a copy of samples/ in $work (style:add):"
for file in $(ls "$work"); do
	before="$(ls -A "$work")"
	report="$("$program" style:add "$work/$file")"
	after="$(ls -A "$work")"
	renamed="$(printf '%s\n' "$after" | grep -vxF "$before" || true)"
	printf '  %-16s -> %s\n' "$file" "${renamed:-$file}"
	[ -z "$report" ] || printf '%s\n' "$report" | sed 's/^/      | /'
done
