#!/bin/sh
# HandleRefs on jobs of 1,000, 10,000 and 100,000 refs (style 1, nothing to
# change): the time per file should stay flat, and the memory grow by no more
# than the message.   bench/run-job.sh [build]
set -eu
. "$(dirname "$0")/common.sh"
bench_setup job "${1:-build}" bench/job-bench
for count in 1000 10000 100000; do
	mkdir "$root/$count"
	"$build/bench/job-bench" "$root/$count" "$count"
	rm -rf "$root/$count"
done
