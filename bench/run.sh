#!/bin/sh
# The foundation benchmark: the engine against the floor of its design.
#
# For N = 1,000 and 10,000 real files it runs, on identical fresh copies of one
# corpus, (1) the engine as the file manager runs it, one job over all files:
# addon-host libtailwright-addon.so FILE..., and (2) the floor: one process that for each
# file renames it, runs a minimal libmagic detector through system(), reads
# the attribute and renames it back. It prints files per second and peak
# memory of both, whether the targets are met, and what one file costs in its
# parts. The figures are information: the exit status is 0 once it has run.
#
# usage: bench/run.sh [BUILD_DIR [SEED]]    (default build, seed 1)
set -eu

ITERATIONS=200
SIZES="1000 10000"
RATIO_TARGET=0.8
MEMORY_GROWTH=1.1

. "$(dirname "$0")/common.sh"
bench_setup bench "${1:-build}" $ENGINE $FLOOR
seed=${2:-1}
need_number SEED "$seed"
floor_path="$build/bench:$PATH"

# Milliseconds one run of a command costs, from a loop of ITERATIONS in one shell.
per_call_ms()
{
	start=$(now_ns)
	i=0
	while [ $i -lt "$ITERATIONS" ]; do
		"$@" >/dev/null 2>&1 || true
		i=$((i + 1))
	done
	divide "$(($(now_ns) - start))" "$ITERATIONS" 0.000001
}

# The same for a detector, run once on each file of a fresh copy of a
# directory: mimeset does nothing to a file that already has a type.
per_file_ms()
{
	fresh="$root/fresh"
	fresh_copy "$1" "$fresh"
	shift
	count=0
	start=$(now_ns)
	for copy in "$fresh"/*; do
		"$@" "$copy" >/dev/null 2>&1 || true
		count=$((count + 1))
	done
	divide "$(($(now_ns) - start))" "$count" 0.000001
}

echo "Tailwright benchmark: build $build, seed $seed, $(nproc) cores (runs are sequential)"
for n in $SIZES; do
	"$here/make-corpus.sh" "$n" "$root/corpus-$n" "$seed" >"$root/manifest-$n"
	fresh_copy "$root/corpus-$n" "$root/engine-$n"
	fresh_copy "$root/corpus-$n" "$root/floor-$n"
	ls "$root/corpus-$n" >"$root/names"

	set -- "$root/engine-$n"/*
	engine=$(measure "$addon_host" "$addon" "$@")
	set -- "$root/floor-$n"/*
	floor=$(PATH=$floor_path measure "$build/bench/floor" "$@")

	renamed=$(renamed_count "$root/engine-$n")
	echo "$n $engine $floor $(typed_count "$root/engine-$n") $(typed_count "$root/floor-$n") $renamed" \
		>>"$root/results"
	rm -rf "$root/engine-$n" "$root/floor-$n"
done

# Copies of one image of the corpus, for the per-call costs.
sample="$root/corpus-1000/$(awk -F '\t' '$2 == "png" { print $1; exit }' "$root/manifest-1000")"
mkdir "$root/images"
copies "$sample" "$ITERATIONS" "$root/images/"
shell_ms=$(per_call_ms sh -c true)
true_ms=$(per_call_ms /bin/true)
mimeset_ms=$(per_file_ms "$root/images" "$mimeset")
detector_ms=$(PATH=$floor_path per_file_ms "$root/images" floor-detector)
mimeset_corpus_ms=$(per_file_ms "$root/corpus-1000" "$mimeset")
detector_corpus_ms=$(PATH=$floor_path per_file_ms "$root/corpus-1000" floor-detector)
mimeset_kib=$(peak_kib "$mimeset" "$root/images/0")
mimeset_libraries=$(ldd "$mimeset" 2>/dev/null | wc -l)

echo
printf '%7s %15s %14s %13s %16s %15s\n' N "engine files/s" "floor files/s" "engine/floor" \
	"engine peak KiB" "floor peak KiB"
while read -r n engine_s engine_kib floor_s floor_kib rest; do
	printf '%7d %15s %14s %13s %16d %15d\n' "$n" "$(divide "$n" "$engine_s")" \
		"$(divide "$n" "$floor_s")" "$(divide "$floor_s" "$engine_s")" "$engine_kib" "$floor_kib"
done <"$root/results"

echo
awk -v target="$RATIO_TARGET" '{
	ratio = $2 > 0 ? $4 / $2 : 0
	typed = "engine typed " $6 " and renamed " $8 " of " $1 ", floor typed " $7
	printf "target throughput >= %.1fx floor at N=%d: %.2f, %s (%s)\n", target, $1, ratio,
		(ratio >= target ? "met" : "NOT met"), typed
}' "$root/results"
read -r small_n small_s small_kib rest <"$root/results"
tail -n 1 "$root/results" | {
	read -r large_n large_s large_kib rest
	echo "target peak memory at N=$large_n <= ${MEMORY_GROWTH}x N=$small_n:" \
		"$(memory_growth "$large_kib" "$small_kib" "$MEMORY_GROWTH")"
}
echo "the engine peak is its largest single process; mimeset alone peaks at $mimeset_kib KiB"

tail -n 1 "$root/results" | {
	read -r n engine_s engine_kib floor_s rest
	engine_ms=$(divide "$engine_s" "$n" 1000)
	floor_ms=$(divide "$floor_s" "$n" 1000)
	echo "per file at N=$n, ms: engine $engine_ms, floor $floor_ms," \
		"engine - floor $(awk -v a="$engine_ms" -v b="$floor_ms" 'BEGIN { printf "%.2f", a - b }');" \
		"sh -c true $shell_ms, /bin/true $true_ms; on one PNG: mimeset alone $mimeset_ms" \
		"($mimeset_libraries libraries), floor-detector alone $detector_ms," \
		"mimeset - floor-detector $(awk -v a="$mimeset_ms" -v b="$detector_ms" 'BEGIN { printf "%.2f", a - b }');" \
		"on the 1,000 files: mimeset alone $mimeset_corpus_ms, floor-detector alone $detector_corpus_ms"
}
