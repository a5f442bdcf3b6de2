#!/bin/sh
# What one command-line correction costs in two builds, side by side: each
# round corrects COUNT fresh copies of a JPEG with `Tailwright style:add`,
# the two builds taking turns run by run, so that a busy machine weighs on
# both alike. Each build has a state directory of its own (a build that
# journals journals there) and no session bus, as a terminal without a
# desktop has. It prints each round's mean milliseconds per correction.
#
#     bench/cli-cost.sh BUILD_A BUILD_B [ROUNDS [COUNT]]
set -eu
. "$(dirname "$0")/common.sh"
[ $# -ge 2 ] || die "usage: bench/cli-cost.sh BUILD_A BUILD_B [ROUNDS [COUNT]]"
bench_setup cli-cost "$2" bin/Tailwright lib/tailwright/mimeset
b=$tailwright
a=$(find_build "$1" bin/Tailwright lib/tailwright/mimeset)/bin/Tailwright
rounds=${3:-5}
count=${4:-300}
need_number ROUNDS "$rounds"
need_number COUNT "$count"

# correct LABEL PROGRAM N: nanoseconds that correction N of the round took.
correct()
{
	correction_ns "$root/$1/files/$3.jpeg" env XDG_STATE_HOME="$root/$1/state" "$2"
}

echo "round  A ms/run  B ms/run"
round=1
while [ $round -le "$rounds" ]; do
	rm -rf "$root/a" "$root/b"
	mkdir -p "$root/a/files" "$root/a/state" "$root/b/files" "$root/b/state"
	sumA=0
	sumB=0
	i=0
	while [ $i -lt "$count" ]; do
		sumA=$((sumA + $(correct a "$a" $i)))
		sumB=$((sumB + $(correct b "$b" $i)))
		i=$((i + 1))
	done
	echo "$round $sumA $sumB $count" | awk '{ printf "%5d  %8.3f  %8.3f\n", $1, $2 / 1e6 / $4, $3 / 1e6 / $4 }'
	round=$((round + 1))
done
