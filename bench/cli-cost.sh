#!/bin/sh
# What one command-line correction costs in two builds, side by side: each
# round corrects COUNT fresh copies of a JPEG with `Tailwright style:add`,
# in build A then in build B, each with a state directory of its own (so a
# build that journals journals there) and no session bus, as a terminal
# without a desktop has. It prints milliseconds per run for each round.
#
#     bench/cli-cost.sh BUILD_A BUILD_B [ROUNDS [COUNT]]
set -eu
me=cli-cost
. "$(dirname "$0")/common.sh"
[ $# -ge 2 ] || die "usage: bench/cli-cost.sh BUILD_A BUILD_B [ROUNDS [COUNT]]"
a=$(find_build "$1" bin/Tailwright bin/mimeset)
b=$(find_build "$2" bin/Tailwright bin/mimeset)
rounds=${3:-5}
count=${4:-200}
root=$(mktemp -d /tmp/tailwright-cli-cost-XXXXXX)
trap 'rm -rf "$root"' EXIT INT TERM
sample="$(dirname "$0")/../samples/photo.jpeg"

# run BUILD LABEL: milliseconds per correction, to three places.
run()
{
	work="$root/$2"
	rm -rf "$work"
	mkdir -p "$work/files" "$work/state" "$work/config"
	i=0
	while [ $i -lt "$count" ]; do
		cp "$sample" "$work/files/$i.jpeg"
		i=$((i + 1))
	done
	start=$(date +%s%N)
	i=0
	while [ $i -lt "$count" ]; do
		env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY XDG_STATE_HOME="$work/state" \
			XDG_CONFIG_HOME="$work/config" "$1/bin/Tailwright" style:add "$work/files/$i.jpeg" \
			>/dev/null
		i=$((i + 1))
	done
	end=$(date +%s%N)
	echo "$start $end $count" | awk '{ printf "%.3f", ($2 - $1) / 1e6 / $3 }'
}

echo "round  A ms/run  B ms/run"
round=1
while [ $round -le "$rounds" ]; do
	printf "%5d  %8s  %8s\n" "$round" "$(run "$a" a)" "$(run "$b" b)"
	round=$((round + 1))
done
