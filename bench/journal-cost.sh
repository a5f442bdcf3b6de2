#!/bin/sh
# What a command-line correction costs beside a journal of 1 MB and beside
# one of 1 GB: a journal is to cost a correction the same whatever it holds.
# Each journal is of the form earlier versions wrote (jobs of five renames,
# numbered upwards), as a restored or copied one is, beside the number of
# its last job that those versions kept in journal.last-job, there left by
# another journal (2): what broke them. For each size it
# prints what `tailwright-undo --list` takes beside the journal as it is
# (seconds, peak KiB), the first correction beside it (which trims it once
# it is over its bound), and the mean of COUNT corrections after it, in ms.
#
#     bench/journal-cost.sh [BUILD_DIR [COUNT]]        COUNT: 20
set -eu
. "$(dirname "$0")/common.sh"
bench_setup journal-cost "${1:-build}" bin/Tailwright bin/tailwright-undo lib/tailwright/mimeset
count=${2:-20}
need_number COUNT "$count"
mkdir "$root/files"

# make_journal BYTES FILE
make_journal()
{
	awk -v bytes="$1" 'BEGIN {
		print "tailwright-journal\t1"
		size = 21
		for (job = 1; size < bytes; job++)
			for (file = 0; file < 5; file++) {
				line = sprintf("rename\t%d\t1700000000\t1\t%d\t0\t/nowhere/%d-%d.jpeg\t/nowhere/%d-%d.jpg",
					job, file, job, file, job, file)
				print line
				size += length(line) + 1
			}
	}' >"$2"
}

# Milliseconds of one command-line correction of a fresh JPEG, number N.
correct()
{
	divide "$(correction_ns "$root/files/$1.jpeg" "$tailwright")" 1000000
}

printf '%12s  %14s  %14s  %18s  %16s\n' journal "list s" "list KiB" "first ms" "next ms (mean)"
for bytes in 1000000 1000000000; do
	make_journal "$bytes" "$root/journal"
	rm -rf "$root/state"
	mkdir -p "$root/state/tailwright"
	mv "$root/journal" "$root/state/tailwright/journal"
	echo 2 >"$root/state/tailwright/journal.last-job"
	# Written through first: the first correction's sync is not to pay for it.
	sync
	list=$(measure "$build/bin/tailwright-undo" --list)
	first=$(correct first)
	total=0
	i=0
	while [ $i -lt "$count" ]; do
		total=$(echo "$total $(correct "$i")" | awk '{ print $1 + $2 }')
		i=$((i + 1))
	done
	printf '%12s  %14s  %14s  %18s  %16s\n' "$bytes B" "${list% *}" "${list#* }" "$first" \
		"$(echo "$total $count" | awk '{ printf "%.2f", $1 / $2 }')"
	echo "  journal afterwards: $(stat -c %s "$root/state/tailwright/journal") B"
	rm -f "$root/files"/*
done
