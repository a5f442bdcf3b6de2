#!/bin/sh
# Throughput on one corpus of N real files: the engine, as the file manager
# runs it and from its command line, side by side with two ordinary ways of
# fixing extensions and with the floor of its design. Each runs on a fresh
# copy of the corpus, from inside it, one after the other (the floor right
# after the engine), timed by /usr/bin/time:
#
#   (a) addon-host libtailwright-addon.so FILE...: all files in one job
#   (b) Tailwright style:add FILE: one process per file, from a shell loop
#   (c) a shell loop over file --extension and mv -n
#   (d) exiftool renaming the files of the directory to their types'
#       extensions, one process for the whole directory
#   (e) the floor: bench/floor FILE..., a minimal libmagic detector through
#       system() per file, two renames and an attribute read
#
# Then what one file costs in its parts (bench/cost-probe) and how long a
# fresh detector takes to name each kind of content. The figures are
# information: the exit status is 0 once it has run.
#
# usage: bench/throughput.sh [BUILD_DIR [N]]    (default build, 10000)
set -eu

SEED=1
COST_ROUNDS=1000
CATEGORY_SAMPLE=40
RATIO_TARGET=0.8

. "$(dirname "$0")/common.sh"
n=${2:-10000}
case $n in ''|*[!0-9]*|0) die "N must be a positive number" ;; esac
bench_setup throughput "${1:-build}" $ENGINE $FLOOR bench/cost-probe bench/cost-detector bench/cost-nothing
bench_packages file libimage-exiftool-perl
tab=$(printf '\t')

# Runs one contender, KEY COMMAND..., in a fresh copy of the corpus; appends
# "KEY seconds KiB renamed typed" to the results.
contender()
{
	key=$1
	shift
	fresh_copy "$root/corpus" "$root/run"
	figures=$(cd "$root/run" && measure "$@")
	echo "$key $figures $(renamed_count "$root/run") $(typed_count "$root/run")" >>"$root/results"
}

echo "Tailwright throughput: $n files, build $build, seed $SEED"
echo "machine: $(describe_machine)"
"$here/make-corpus.sh" "$n" "$root/corpus" "$SEED" >"$root/manifest"
ls "$root/corpus" >"$root/names"

# The files, named relative to the copy's directory.
cd "$root/corpus"
set -- *
cd - >/dev/null
contender a "$addon_host" "$addon" "$@"
# The floor right after the engine, so that a machine busy for a while
# weighs on their ratio as little as it can.
PATH="$build/bench:$PATH" contender e "$build/bench/floor" "$@"
contender b sh -c "$command_line_loop" sh "$tailwright"
contender c sh -c "$file_loop"
contender d exiftool -q -q -ext '*' '-FileName<%f.$FileTypeExtension' .
rm -rf "$root/run"

# The parts of one file, then a fresh detector's naming time by kind of content.
cp -r "$root/corpus" "$root/probe"
"$build/bench/cost-probe" "$COST_ROUNDS" "$root/probe" "$mimeset" >"$root/cost"
awk -F '\t' -v cap="$CATEGORY_SAMPLE" 'seen[$2]++ < cap { print $2 "\t" $1 }' "$root/manifest" |
	while IFS=$tab read -r category name; do
		echo "$category $("$build/bench/cost-detector" time "$root/corpus/$name" || true)"
	done >"$root/categories"

echo
sort "$root/results" | awk -v n="$n" '
	BEGIN {
		label["a"] = "(a) addon-host libtailwright-addon.so FILE..., one job"
		label["b"] = "(b) Tailwright style:add FILE, a process each"
		label["c"] = "(c) shell loop: file --extension, mv -n"
		label["d"] = "(d) exiftool -ext * -FileName<%f.$FileTypeExtension"
		label["e"] = "(e) the floor: bench/floor FILE..."
		printf "%-54s %9s %9s %9s %8s %6s\n", "contender", "files/s", "ms/file", "peak KiB", "renamed", "typed"
	}
	{
		printf "%-54s %9.1f %9.3f %9d %8d %6d\n", label[$1], ($2 > 0 ? n / $2 : 0), $2 * 1000 / n, $3, $4, $5
	}'


echo
awk -v target="$RATIO_TARGET" '
	{ seconds[$1] = $2 }
	function ratio(ours, other) { return seconds[ours] > 0 ? seconds[other] / seconds[ours] : 0 }
	END {
		ours["a"] = "(a) addon-host"; ours["b"] = "(b) command line"
		printf "%-18s %10s %12s %12s   (throughput ratios: above 1 is faster)\n", "ours", "/ floor", "/ file loop", "/ exiftool"
		for (k = 1; k <= 2; k++) {
			key = k == 1 ? "a" : "b"
			printf "%-18s %10.2f %12.2f %12.2f\n", ours[key], ratio(key, "e"), ratio(key, "c"), ratio(key, "d")
		}
		for (k = 1; k <= 2; k++) {
			key = k == 1 ? "a" : "b"
			floor = ratio(key, "e"); fileLoop = ratio(key, "c"); exiftool = ratio(key, "d")
			printf "target %s >= %.1fx floor: %.2f, %s; faster than both anchors: %s\n", ours[key], target,
				floor, (floor >= target ? "met" : "NOT met"),
				(fileLoop > 1 && exiftool > 1 ? "met" : "NOT met")
		}
	}' "$root/results"

echo
echo "per file, ms: mean of $COST_ROUNDS rounds over the corpus, the parts timed one after the other"
awk -v n="$n" '
	FILENAME ~ /cost$/ { part[$1] = $2; next }
	{ seconds[$1] = $2 }
	function row(name, value) { printf "  %-62s %7.3f\n", name, value; return value }
	END {
		print "  the engine starts mimeset with an argument vector, no shell"
		sum = row("mimeset on a typed file: started, file opened, attribute read", part["typed"])
		sum += row("service round trip: mimeset on an untyped byte, beyond that", part["tiny"] - part["typed"])
		sum += row("detection in the service, the type written", part["mimeset"] - part["tiny"])
		sum += row("open, check, lock, unlock, close", part["open"])
		sum += row("attributes: 6 reads", part["reads"])
		sum += row("attributes: 4 writes (old name and type, each with its code)", part["writes"])
		sum += row("attributes: 4 removals (type before detection, old name after)", part["removals"])
		sum += row("renames: to the temporary name and back", part["renames"])
		row("sum of the parts", sum)
		engine = row("engine, measured in (a)", seconds["a"] * 1000 / n)
		row("engine minus the parts: its own work, and waiting", engine - sum)
		row("command line, measured in (b)", seconds["b"] * 1000 / n)
		row("command line minus engine: a process of ours per file", seconds["b"] * 1000 / n - engine)
		row("floor, measured in (e)", seconds["e"] * 1000 / n)
		print "  a detector of the floor'"'"'s kind, through system() and a shell, in a fresh process"
		row("shell: system() runs sh -c, which forks the command", part["system"] - part["nothing"])
		row("exec of a static program that does nothing", part["nothing"])
		row("dynamic loading of libc, libmagic and their libraries", part["start"] - part["nothing"])
		row("magic database: magic_open, magic_load, magic_close", part["load"] - part["start"])
		row("detection: the content named, first in a fresh process", part["detect"] - part["load"])
	}' "$root/cost" "$root/results"

echo
echo "a fresh detector naming content, microseconds (mean of up to $CATEGORY_SAMPLE files a kind):"
awk '$2 != "" { sum[$1] += $2; count[$1]++ }
	END { for (c in sum) printf "%s %.0f\n", c, sum[c] / count[c] }' "$root/categories" |
	sort -k 2,2nr | awk '{ printf "%s%s %s", (NR > 1 ? (NR % 9 == 1 ? ",\n  " : ", ") : "  "), $1, $2 } END { print "" }'
