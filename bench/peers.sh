#!/bin/sh
# Tailwright against the ordinary ways of fixing extensions, side by side:
# on a corpus of N files of every kind (make-corpus.sh) and on one of N
# source and plain text files, where detection dominates, it times
#
#   job       addon-host libtailwright-addon.so FILE...: one job, as the file manager runs it
#   cli       Tailwright style:add FILE, one process per file, from a shell loop
#   loop      a shell loop over file --extension and mv -n
#   exiftool  exiftool renaming the directory's files to their types' extensions
#   floor     bench/floor FILE...: a minimal libmagic detector through system()
#             per file, two renames and an attribute read
#
# each on a fresh copy of the corpus (the copy is not timed), ROUNDS rounds,
# the runners in a rotated order each round so that a busy machine slows
# them alike. It prints each runner's median seconds and how many times as
# fast as the loop it is (the loop's time divided by its own), with the
# targets. The detection service is the run's own (a private runtime
# directory). A benchmark: the exit status is 0 once it has run.
#
# usage: bench/peers.sh [BUILD_DIR [N [ROUNDS]]]     (default build, 600, 5)
set -eu

JOB_TARGET=1.5
TEXT_JOB_TARGET=2
CLI_TARGET=0.8

. "$(dirname "$0")/common.sh"
bench_setup peers "${1:-build}" $ENGINE $FLOOR
n=${2:-600}
rounds=${3:-5}
need_number N "$n"
need_number ROUNDS "$rounds"
bench_packages file libimage-exiftool-perl

# The corpus of every kind, and the text one drawn from a larger one.
"$here/make-corpus.sh" "$n" "$root/corpus-all" 1 >"$root/manifest-all" 2>/dev/null
"$here/make-corpus.sh" $((n * 4)) "$root/pool" 2 >"$root/manifest-pool" 2>/dev/null
mkdir "$root/corpus-text"
awk -F '\t' '$2 == "text" || $2 == "csrc" || $2 == "chdr" || $2 == "shell" { print $1 }' \
	"$root/manifest-pool" | head -n "$n" | while read -r name; do
	cp -p "$root/pool/$name" "$root/corpus-text/"
done
rm -rf "$root/pool"

# timed RUNNER: the runner on the files of the current directory, timed;
# prints its wall seconds.
timed()
{
	case $1 in
		job) measure "$addon_host" "$addon" "$PWD"/* ;;
		cli) measure sh -c "$command_line_loop" sh "$tailwright" ;;
		loop) measure sh -c "$file_loop" ;;
		exiftool) measure exiftool -q -q '-FileName<%f.$FileTypeExtension' . ;;
		floor) measure "$build/bench/floor" "$PWD"/* ;;
	esac | cut -d ' ' -f 1
}

runners="job cli loop exiftool floor"
: >"$root/times"
round=1
while [ "$round" -le "$rounds" ]; do
	# Rotated: each runner goes first in its turn.
	order=$(echo $runners | awk -v r="$round" '{ for (i = 0; i < NF; i++) printf "%s ", $((i + r - 1) % NF + 1) }')
	for corpus in all text; do
		for runner in $order; do
			fresh_copy "$root/corpus-$corpus" "$root/run"
			seconds=$(cd "$root/run" && PATH="$build/bench:$PATH" timed "$runner")
			printf '%s\t%s\t%s\n' "$corpus" "$runner" "$seconds" >>"$root/times"
		done
	done
	round=$((round + 1))
done

echo "Machine: $(describe_machine)"
echo "Corpora: $(ls "$root/corpus-all" | wc -l) files of every kind," \
	"$(ls "$root/corpus-text" | wc -l) source and plain text; $rounds rounds, median seconds."
awk -F '\t' -v job="$JOB_TARGET" -v textjob="$TEXT_JOB_TARGET" -v cli="$CLI_TARGET" "$awk_median"'
	{ t[$1, $2, ++count[$1, $2]] = $3 }
	function seconds(corpus, runner,    i, v) {
		for (i = 1; i <= count[corpus, runner]; i++) v[i] = t[corpus, runner, i]
		return median(v, count[corpus, runner])
	}
	END {
		split("job cli loop exiftool floor", runners, " ")
		for (c = 1; c <= 2; c++) {
			corpus = c == 1 ? "all" : "text"
			loop = seconds(corpus, "loop")
			printf "\n%s\n", corpus == "all" ? "Every kind of file:" : "Source and plain text:"
			for (r = 1; r <= 5; r++) {
				s = seconds(corpus, runners[r])
				printf "  %-9s %8.2f s   %5.2fx as fast as the loop\n", runners[r], s, (s > 0 ? loop / s : 0)
			}
		}
		a = seconds("all", "loop") / seconds("all", "job")
		b = seconds("text", "loop") / seconds("text", "job")
		d = seconds("all", "loop") / seconds("all", "cli")
		printf "\nTargets: job %.2fx (>= %s) %s;", a, job, verdict(a, job)
		printf " job on text %.2fx (>= %s) %s;", b, textjob, verdict(b, textjob)
		printf " command line %.2fx (>= %s) %s\n", d, cli, verdict(d, cli)
	}
	function verdict(value, target) { return value >= target ? "met" : "NOT met" }
	' "$root/times"
