#!/bin/sh
# The theme's icons of a build tree: one at each size a theme asks for and a
# scalable one, each drawn for its size. Where an icon is drawn for its grid,
# the page's straight edges fall on pixels: across the page, 3/8 of the way
# down, every pixel is wholly opaque or wholly transparent. A drawing scaled
# to a size it was not made for, or a smaller icon blown up, fails that, or
# shows the smaller one's blocks.
# usage: icons_test.sh BUILD-DIRECTORY
set -eu
theme=$1/share/icons/hicolor
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tailwright-icons-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
	echo "FAIL: $*"
	failures=$((failures + 1))
}

for size in 16 24 32 48 64 128; do
	icon=$theme/${size}x$size/apps/tailwright.png
	[ -f "$icon" ] || { fail "no $icon"; continue; }
	[ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "$icon is not ${size}x$size"
	row=$((size * 3 / 8))
	partial=$(convert "$icon" -alpha extract -crop "${size}x1+0+$row" +repage -format '%c' histogram:info:- \
		| grep -cv -e 'gray(0)' -e 'gray(255)' -e '#000000' -e '#FFFFFF' || true)
	[ "$partial" -eq 0 ] || fail "$icon: the page's edges are blurred in row $row"
	# Blown up from half its size: every 2 x 2 block would be one colour.
	if [ "$size" -ge 32 ]; then
		half=$((size / 2))
		convert "$icon" -sample "${half}x$half" -sample "${size}x$size" "$scratch/again.png"
		differing=$(compare -metric AE "$icon" "$scratch/again.png" null: 2>&1 || true)
		[ "$differing" != 0 ] || fail "$icon is its half size blown up"
	fi
done
scalable=$theme/scalable/apps/tailwright.svg
[ "$(identify -format '%m' "$scalable" 2>/dev/null)" = SVG ] || fail "no scalable icon at $scalable"

if [ "$failures" -ne 0 ]; then
	echo "$failures failed"
	exit 1
fi
echo "icons 16, 24, 32, 48, 64, 128 and scalable: all drawn for their size"
