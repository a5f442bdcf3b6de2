#!/bin/sh
# HandleRefs on jobs of 1,000, 10,000 and 100,000 refs (style 1, nothing to
# change): the time per file should stay flat, and the memory grow by no more
# than the message.   bench/run-job.sh [build]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build="${1:-build}"
for count in 1000 10000 100000; do
	directory="$(mktemp -d /tmp/tailwright-job-XXXXXX)"
	XDG_CONFIG_HOME="$directory" XDG_RUNTIME_DIR="$directory" \
		"$build/bench/job-bench" "$directory" "$count"
	end_detection_services "$directory"
	rm -rf "$directory"
done
