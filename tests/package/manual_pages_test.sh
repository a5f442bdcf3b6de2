#!/bin/sh
# Each manual page's source shows its sections with man and draws no
# warning from man --warnings or groff -ww.
# usage: manual_pages_test.sh DIRECTORY-OF-PAGES
set -eu
failures=0
count=0
for page in "$1"/*.1; do
	count=$((count + 1))
	name=$(basename "$page")
	warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
	warnings="$warnings$(groff -ww -z -man "$page" 2>&1)"
	if [ -n "$warnings" ]; then
		echo "FAIL: $name: $warnings"
		failures=$((failures + 1))
	fi
	shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
	for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" "SEE ALSO"; do
		if ! printf '%s\n' "$shown" | grep -qx "$section"; then
			echo "FAIL: $name shows no $section"
			failures=$((failures + 1))
		fi
	done
done
[ "$count" -ge 2 ] || { echo "FAIL: only $count pages in $1"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$count manual pages: all read cleanly"
