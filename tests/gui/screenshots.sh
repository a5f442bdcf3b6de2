#!/bin/sh
# Pictures of the program as a user sees it, to check its drawing by eye:
# the main window, the style menu that the add-on pops up with "Ask" saved,
# and the About alert, as PNG files in DIRECTORY (default build/screenshots).
# Runs on $DISPLAY, or on a private X server (gui/xsession.sh) when there is
# none. BIN names the directory of the built programs (default build/bin).
#
#     tests/gui/screenshots.sh [DIRECTORY]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
	exec "$here/xsession.sh" "$here/screenshots.sh" "$@"
fi
out=$(mkdir -p "${1:-$top/build/screenshots}" && cd "${1:-$top/build/screenshots}" && pwd)
bin=$(cd "${BIN:-$top/build/bin}" && pwd)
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

# The part of the screen around a window's content, its frame included:
# shoot NAME X Y WIDTH HEIGHT
shoot() {
	"$import" -window root "$work/screen.png"
	"$convert" "$work/screen.png" -crop "$(($4 + 20))x$(($5 + 40))+$(($2 - 10))+$(($3 - 30))" \
		+repage "$out/$1.png"
	echo "$out/$1.png"
}

# The content area of a window on the screen, as X Y WIDTH HEIGHT.
geometry_of() {
	info=$(xwininfo -id "$1")
	X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
	Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
	WIDTH=$(echo "$info" | sed -n 's/.*Width: *//p')
	HEIGHT=$(echo "$info" | sed -n 's/.*Height: *//p')
}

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

# "Ask" saves style 3 for the add-on.
xdotool mousemove $((mainX + 20)) $((mainY + 75)) click 1
wait_for '[ -s "$XDG_CONFIG_HOME/Quenlow.Tailwright" ]'
sleep 0.3
shoot window-ask "$mainX" "$mainY" "$WIDTH" "$HEIGHT"

cp "$top/samples/holiday.jpg" "$work/holiday.jpg"
xdotool mousemove 700 400
"$bin/addon-host" "$bin/Tailwright" "$work/holiday.jpg" >/dev/null &
host=$!
wait_for 'xwininfo -root -children | grep -q "+700+400 *$"'
sleep 0.3
line=$(xwininfo -root -children | grep "+700+400 *$" | head -n 1)
size=$(echo "$line" | sed 's/.* \([0-9]*x[0-9]*\)+700+400 .*/\1/')
shoot menu 700 400 "${size%x*}" "${size#*x}"
xdotool key Escape
wait "$host"

xdotool mousemove $((mainX + 117)) $((mainY + 72)) click 1
wait_for '[ "$(windows | wc -l)" -ge 2 ]'
alert=$(windows | grep -v "^$main\$" | head -n 1)
sleep 0.5
geometry_of "$alert"
shoot alert "$X" "$Y" "$WIDTH" "$HEIGHT"
# "Godspeed" stands in the alert's right-bottom corner.
xdotool mousemove $((X + WIDTH - 20)) $((Y + HEIGHT - 20)) click 1
wait_for '[ "$(windows | wc -l)" -eq 1 ]'
