#!/bin/sh
# Runs a command on a private X server with a window manager, as the
# interface tests do for themselves (gui/XSession.cpp): Xvfb on a free
# display number, openbox on it, DISPLAY set for the command. Both end with
# the command; its exit status is the script's.
#
#     tests/gui/xsession.sh build/bin/Tailwright
#     tests/gui/xsession.sh sh -c 'build/bin/Tailwright & sleep 2; import -window root shot.png'
set -eu

if [ $# -eq 0 ]; then
	echo "usage: $0 COMMAND [ARGUMENT...]" >&2
	exit 2
fi
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
server=
manager=
cleanup() {
	[ -n "$manager" ] && kill "$manager" 2>/dev/null
	[ -n "$server" ] && kill "$server" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
tries=0
until [ -s "$work/display" ]; do
	tries=$((tries + 1))
	[ $tries -le 100 ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
	sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

openbox --sm-disable >/dev/null 2>&1 &
manager=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
	tries=$((tries + 1))
	[ $tries -le 100 ] || { echo "$0: openbox did not start" >&2; exit 1; }
	sleep 0.1
done
# Windows mapped while openbox still starts up are never taken in.
sleep 1

status=0
"$@" || status=$?
exit $status
