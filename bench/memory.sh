#!/bin/sh
# Peak memory of one job of 1,000 files and of one job of LARGE (100,000)
# files through addon-host, as the file manager runs the add-on: a job's memory
# should grow little with its size. The files are real, copies of one corpus
# of 10,000 (make-corpus.sh) in subdirectories of 10,000 files each, so a
# job of 100,000 holds every file of the corpus ten times. Each file is corrected
# (style 0, correct or add), as in bench/throughput.sh.
#
# 100,000 paths do not fit in the usual space for arguments (a quarter of the
# stack limit, at most 6 MiB), so the jobs run with a larger stack limit and
# paths relative to the job's directory.
#
# usage: bench/memory.sh [BUILD_DIR [LARGE]]     (default build, 100000 files)
set -eu

SEED=1
CORPUS=10000
SMALL=1000
MEMORY_TARGET=2

. "$(dirname "$0")/common.sh"
bench_setup memory "${1:-build}" $ENGINE
LARGE=${2:-100000}
need_number LARGE "$LARGE"

# A job's directory: COUNT files of the corpus in subdirectories 0, 1, ...
make_job()
{
	mkdir "$root/$1"
	part=0
	while [ $((part * CORPUS)) -lt "$2" ]; do
		mkdir "$root/$1/$part"
		ls "$root/corpus" | head -n $(($2 - part * CORPUS)) |
			(cd "$root/corpus" && xargs -d '\n' cp -t "$root/$1/$part" --)
		part=$((part + 1))
	done
}

# Runs addon-host on every file of a job's directory; prints "seconds
# tree-peak-KiB own-peak-KiB". The own peak is addon-host's high-water mark,
# read from /proc every 0.2 s while it runs (it only ever grows), so growth in
# the last 0.2 s would be missed.
run_job()
{
	rm -f "$root/pid"
	large_job "$root/$1" measure sh -c 'echo $$ >"$0"; exec "$@"' "$root/pid" "$addon_host" "$addon" \
		>"$root/job" &
	job=$!
	own=0
	while kill -0 "$job" 2>/dev/null; do
		if [ -s "$root/pid" ]; then
			value=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$(cat "$root/pid")/status" \
				2>/dev/null || true)
			[ -z "$value" ] || own=$value
		fi
		sleep 0.2
	done
	wait "$job"
	echo "$(cat "$root/job") $own"
}

# How many files of a job were renamed, and how many have a type.
job_work()
{
	renamed=0
	for part in "$root/$1"/*; do
		renamed=$((renamed + $(renamed_count "$part")))
	done
	echo "$renamed $(typed_count "$root/$1")"
}

echo "Tailwright memory: jobs of $SMALL and $LARGE files, build $build, seed $SEED"
echo "machine: $(describe_machine)"
"$here/make-corpus.sh" "$CORPUS" "$root/corpus" "$SEED" >/dev/null
ls "$root/corpus" >"$root/names"
for count in $SMALL $LARGE; do
	make_job "job-$count" "$count"
	echo "$count $(run_job "job-$count") $(job_work "job-$count")" >>"$root/results"
	rm -rf "$root/job-$count"
done

# mimeset's own peak, on an untyped copy of the corpus's first file.
cp "$root/corpus/$(ls "$root/corpus" | head -n 1)" "$root/sample"
mimeset_kib=$(peak_kib "$mimeset" "$root/sample")

echo
printf '%8s %9s %9s %18s %20s %8s %7s\n' files seconds ms/file "addon-host peak" "largest process" \
	renamed typed
while read -r count seconds tree own renamed typed; do
	printf '%8d %9s %9s %14d KiB %16d KiB %8d %7d\n' "$count" "$seconds" \
		"$(divide "$seconds" "$count" 1000)" "$own" "$tree" "$renamed" "$typed"
done <"$root/results"
echo "mimeset alone peaks at $mimeset_kib KiB on the corpus's first file, more on larger ones;" \
	"the largest process is the larger of addon-host and the largest mimeset"

echo
{
	read -r small seconds small_tree small_own rest
	read -r large seconds large_tree large_own rest
	echo "target addon-host peak at $large files <= ${MEMORY_TARGET}x that at $small:" \
		"$(memory_growth "$large_own" "$small_own" "$MEMORY_TARGET")"
	echo "       largest process of the tree:" \
		"$(memory_growth "$large_tree" "$small_tree" "$MEMORY_TARGET")"
} <"$root/results"
