#!/bin/sh
# Pictures of the program as a user sees it, to check its drawing by eye:
# the main window, the style menu that the add-on pops up with "Ask" saved,
# and the About alert, at 96 dpi and at 192 dpi (the X resource Xft.dpi),
# as PNG files NAME-DPI.png in DIRECTORY (default build/screenshots).
# docs/screenshots/ holds the pictures made so. It runs on a private X server
# of its own (gui/xsession.sh), whose resources it may change, so that the
# pictures do not depend on the desktop it is started from. BIN names the
# directory of the built programs (default build/bin), HELPERS that of the
# platform's helpers (default build/lib/tailwright).
#
#     tests/gui/screenshots.sh [DIRECTORY]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ -z "${TW_SCREENSHOTS_SESSION:-}" ]; then
	TW_SCREENSHOTS_SESSION=1 exec "$here/xsession.sh" "$here/screenshots.sh" "$@"
fi
out=$(mkdir -p "${1:-$top/build/screenshots}" && cd "${1:-$top/build/screenshots}" && pwd)
bin=$(cd "${BIN:-$top/build/bin}" && pwd)
helpers=$(cd "${HELPERS:-$top/build/lib/tailwright}" && pwd)
# The real ImageMagick, not a stand-in that may come first on PATH.
import=/usr/bin/import
convert=/usr/bin/convert

work=$(mktemp -d)
program=
cleanup() {
	[ -n "$program" ] && kill "$program" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$work/settings" "$work/runtime"
XDG_CONFIG_HOME="$work/settings"
XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME XDG_RUNTIME_DIR

# Polls a condition for up to ten seconds.
wait_for() {
	tries=0
	until eval "$1"; do
		tries=$((tries + 1))
		[ $tries -le 100 ] || { echo "$0: timed out waiting for: $1" >&2; exit 1; }
		sleep 0.1
	done
}

windows() {
	xdotool search --onlyvisible --name '^Tailwright$' 2>/dev/null || true
}

# A part of the screen as NAME-$dpi.png: shoot_area NAME X Y WIDTH HEIGHT
shoot_area() {
	"$import" -window root "$work/screen.png"
	"$convert" "$work/screen.png" -crop "$4x$5+$2+$3" +repage -strip "$out/$1-$dpi.png"
	echo "$out/$1-$dpi.png"
}

# The part of the screen around a window's content, its frame included:
# shoot NAME X Y WIDTH HEIGHT
shoot() {
	shoot_area "$1" $(($2 - 10)) $(($3 - 30)) $(($4 + 20)) $(($5 + 40))
}

# The content area of a window on the screen, as X Y WIDTH HEIGHT.
geometry_of() {
	info=$(xwininfo -id "$1")
	X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
	Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
	WIDTH=$(echo "$info" | sed -n 's/.*Width: *//p')
	HEIGHT=$(echo "$info" | sed -n 's/.*Height: *//p')
}

# Every picture at one resolution: shoot_all DPI. The window's spots are in
# its units, $scale pixels each.
shoot_all() {
	dpi=$1
	scale=$((dpi / 96))
	xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
	rm -f "$XDG_CONFIG_HOME/Quenlow.Tailwright"

	"$bin/Tailwright" >/dev/null &
	program=$!
	wait_for '[ -n "$(windows)" ]'
	main=$(windows)
	geometry_of "$main"
	# Let the first frame be drawn.
	sleep 0.5
	shoot window "$X" "$Y" "$WIDTH" "$HEIGHT"
	mainX=$X
	mainY=$Y
	mainWidth=$WIDTH
	mainHeight=$HEIGHT

	# "Ask" saves style 3 for the add-on.
	xdotool mousemove $((mainX + 20 * scale)) $((mainY + 75 * scale)) click 1
	wait_for '[ -s "$XDG_CONFIG_HOME/Quenlow.Tailwright" ]'
	sleep 0.3
	shoot window-ask "$mainX" "$mainY" "$mainWidth" "$mainHeight"

	cp "$top/samples/holiday.jpg" "$work/holiday.jpg"
	# Away from the main window, at either scale.
	xdotool mousemove 160 640
	"$helpers/addon-host" "$helpers/libtailwright-addon.so" "$work/holiday.jpg" >/dev/null &
	host=$!
	wait_for 'xwininfo -root -children | grep -q "+160+640 *$"'
	sleep 0.3
	line=$(xwininfo -root -children | grep "+160+640 *$" | head -n 1)
	size=$(echo "$line" | sed 's/.* \([0-9]*x[0-9]*\)+160+640 .*/\1/')
	shoot_area menu 160 640 "${size%x*}" "${size#*x}"
	xdotool key Escape
	wait "$host"

	xdotool mousemove $((mainX + 117 * scale)) $((mainY + 72 * scale)) click 1
	wait_for '[ "$(windows | wc -l)" -ge 2 ]'
	alert=$(windows | grep -v "^$main\$" | head -n 1)
	sleep 0.5
	geometry_of "$alert"
	shoot alert "$X" "$Y" "$WIDTH" "$HEIGHT"
	# "Godspeed" stands in the alert's right-bottom corner.
	xdotool mousemove $((X + WIDTH - 20 * scale)) $((Y + HEIGHT - 20 * scale)) click 1
	wait_for '[ "$(windows | wc -l)" -eq 1 ]'

	kill "$program"
	wait "$program" 2>/dev/null || true
	program=
}

shoot_all 96
shoot_all 192
