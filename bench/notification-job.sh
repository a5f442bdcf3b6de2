#!/bin/sh
# A job of FILES files (the corpus of make-corpus.sh) from the file
# manager's add-on (addon-host, as the file manager runs it) under a real
# notification server: dunst on a private X server and session bus of the
# run's own, with dbus-monitor writing down every call. It prints, for
# each round, the job's seconds, when its first progress notification came
# (seconds after the job began, and the files done by then), how many
# progress notifications it sent and the least time between two, and the
# length in characters of the notification of its end (summary and body).
#
#     bench/notification-job.sh [BUILD_DIR [FILES [ROUNDS [SEED]]]]
#
# It installs what it uses that is missing: Xvfb, dbus-daemon, dbus-bin,
# dunst, and what the corpus needs.
set -eu
. "$(dirname "$0")/common.sh"
bench_setup notification "${1:-build}" $ENGINE lib/tailwright/tailwright-notice
files=${2:-5000}
rounds=${3:-3}
seed=${4:-1}
need_number FILES "$files"
need_number ROUNDS "$rounds"
need_number SEED "$seed"
bench_packages xvfb dbus-daemon dbus-bin dunst file xz-utils bzip2 zip

# The desktop: X server, bus, monitor and server, ended with the run.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb $bus $monitor $server 2>/dev/null; end_detection_services "$root/runtime"; rm -rf "$root"' EXIT
bus= monitor= server=
while [ ! -s "$root/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$root/display")"
dbus-daemon --session --nofork --address="unix:path=$root/bus" --print-address=1 \
	>"$root/address" 2>/dev/null &
bus=$!
while [ ! -s "$root/address" ]; do sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/bus"
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$root/monitor" 2>&1 &
monitor=$!
printf '[global]\n    idle_threshold = 0\n' >"$root/dunstrc"
dunst -config "$root/dunstrc" >/dev/null 2>&1 &
server=$!
until dbus-send --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
	org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null \
	| grep -q 'boolean true'; do
	sleep 0.1
done

"$here/make-corpus.sh" "$files" "$root/corpus" "$seed" >/dev/null

# The Notify calls of the monitor since line $1, one a line: the call's
# time, its "value" hint or -1, and its summary and body, each a line of
# their own in the file $2.N (the N-th call).
notify_calls()
{
	awk -v from="$1" -v texts="$2" '
		NR <= from { next }
		/^method call .*member=Notify$/ {
			n++; sub(/.*time=/, ""); sub(/ .*/, ""); time[n] = $0; value[n] = -1
			strings = 0; inside = 0; next }
		n == 0 { next }
		inside { text = text "\n" $0; if ($0 ~ /"$/) { print substr(text, 1, length(text) - 1) > (texts "." n); inside = 0 } next }
		/^   string "/ {
			strings++
			if (strings == 3 || strings == 4) {
				text = substr($0, 12)
				if (text ~ /"$/) print substr(text, 1, length(text) - 1) > (texts "." n)
				else inside = 1
			}
			next }
		/string "value"/ { getline; sub(/.*int32 /, ""); value[n] = $0 }
		END { for (i = 1; i <= n; i++) print time[i], value[i] }' "$root/monitor"
}

describe_machine
printf '%5s  %8s  %14s  %10s  %9s  %11s\n' round job/s first/s done-then progress least-gap/s \
	>"$root/table"
round=1
while [ "$round" -le "$rounds" ]; do
	rm -rf "$root/texts".*
	fresh_copy "$root/corpus" "$root/files"
	from=$(wc -l <"$root/monitor")
	begin=$(date +%s.%N)
	seconds=$(measure "$addon_host" "$addon" "$root/files"/* | cut -d ' ' -f 1)
	# The helper shows the end, a moment after the job's process.
	sleep 1
	notify_calls "$from" "$root/texts" >"$root/calls"
	last=$(wc -l <"$root/calls")
	awk -v begin="$begin" '
		$2 >= 0 {
			if (!first) { first = $1; index_first = NR }
			if (previous) { gap = $1 - previous; if (!least || gap < least) least = gap }
			previous = $1; count++ }
		END { if (count) printf "%.2f %d %d %.3f\n", first - begin, index_first, count, least
			else print "- - 0 -" }' \
		"$root/calls" >"$root/progress"
	read -r first index_first count least <"$root/progress"
	# Its body: "N of FILES files".
	done=$(sed -n '2s/ .*//p' "$root/texts.$index_first" 2>/dev/null || echo 0)
	length=$(LC_ALL=C.UTF-8 wc -m <"$root/texts.$last")
	printf '%5d  %8s  %14s  %10s  %9s  %11s\n' "$round" "$seconds" "$first" "$done" "$count" \
		"$least" >>"$root/table"
	echo "round $round: the end's notification, $length characters:" >>"$root/ends"
	cat "$root/texts.$last" >>"$root/ends"
	round=$((round + 1))
	dunstctl close-all
done
cat "$root/table" "$root/ends"
