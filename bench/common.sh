# Helpers of the benchmark scripts. Each script starts with
#     . "$(dirname "$0")/common.sh"        (in accuracy/: ../common.sh)
# which sets $here, the script's directory; a benchmark then calls
# bench_setup, a corpus maker corpus_setup.

here=$(cd "$(dirname "$0")" && pwd)

# Messages start with $me when the script sets it, else with its file name.
die()
{
	echo "${me:-${0##*/}}: $*" >&2
	exit 1
}

# Stops the script unless the value (of the name given) is a number.
need_number()
{
	case $2 in ''|*[!0-9]*) die "$1 must be a number" ;; esac
}

# The project's top directory: the first above the script's that holds the
# package lists.
project_top()
{
	(cd "$here" && while [ ! -f build-packages.txt ] && [ "$PWD" != / ]; do
		cd ..
	done && pwd)
}

# Installs those of the Debian packages named that are missing; each must be
# in bench-packages.txt or build-packages.txt, so that the lists stay whole.
bench_packages()
{
	top=$(project_top)
	for package in "$@"; do
		grep -qxF "$package" "$top/bench-packages.txt" "$top/build-packages.txt" \
			|| die "$package is in neither bench-packages.txt nor build-packages.txt"
	done
	"$top/install-packages.sh" "$@"
}

# Debian's python3, which has the modules bench-packages.txt installs,
# before one of a user's own: sets $python.
debian_python()
{
	python=/usr/bin/python3
	[ -x "$python" ] || python=$(command -v python3) || die "needs python3"
}

# The build directory, absolute, once it holds the programs named.
find_build()
{
	directory=$(cd "$1" 2>/dev/null && pwd) || die "no build directory $1"
	shift
	for program in "$@"; do
		[ -x "$directory/$program" ] || die "$directory/$program is missing: build the whole tree first"
	done
	echo "$directory"
}

# The program and those of an add-on job (addon-host loading the add-on,
# which runs mimeset), and the floor's (bench/floor running
# bench/floor-detector).
ENGINE="bin/Tailwright lib/tailwright/addon-host lib/tailwright/libtailwright-addon.so lib/tailwright/mimeset"
FLOOR="bench/floor bench/floor-detector"

# The start of every benchmark: bench_setup NAME BUILD_DIR PROGRAM... sets
# $build (find_build), $tailwright, $addon_host, $addon (the add-on) and
# $mimeset, $samples (the project's samples/) and $root, the run's directory
# /tmp/tw-NAME.*, removed at the end unless $keep is set; installs time, attr
# and util-linux, which measure(), typed_count() and the end use. Exported
# for the programs: $root/config, an empty settings directory (style 0,
# correct or add); $root/runtime and $root/state, so that the detection
# service they start and the journal they write are the run's own (the end
# waits for that service to end first); no display and no session bus, so
# that no notification of a job is measured; sorting as in C.
bench_setup()
{
	name=$1
	shift
	build=$(find_build "$@")
	tailwright=$build/bin/Tailwright
	addon_host=$build/lib/tailwright/addon-host
	addon=$build/lib/tailwright/libtailwright-addon.so
	mimeset=$build/lib/tailwright/mimeset
	samples=$(project_top)/samples
	bench_packages time attr util-linux
	root=$(mktemp -d "/tmp/tw-$name.XXXXXX")
	if [ -n "${keep:-}" ]; then
		trap 'end_detection_services "$root/runtime"' EXIT
	else
		trap 'end_detection_services "$root/runtime"; rm -rf "$root"' EXIT
	fi
	trap 'exit 1' INT TERM
	mkdir -m 700 "$root/runtime" "$root/state" "$root/config"
	unset DISPLAY DBUS_SESSION_BUS_ADDRESS
	export LC_ALL=C XDG_RUNTIME_DIR="$root/runtime" XDG_STATE_HOME="$root/state" \
		XDG_CONFIG_HOME="$root/config"
}

# Waits until no detection service of the runtime directory runs: each ends
# after a few idle seconds, and its lock file is free once it has (flock,
# util-linux).
end_detection_services()
{
	for lock in "$1"/tailwright-detector/*.lock; do
		[ -e "$lock" ] || continue
		flock -w 30 "$lock" true \
			|| echo "${me:-${0##*/}}: a detection service still runs in $1" >&2
	done
}

# The time the corpus makers' tools stamp into what they write
# (SOURCE_DATE_EPOCH), so that a seed gives the same bytes.
CORPUS_STAMP=1715947200

# The start of a corpus maker: corpus_setup OUTDIR SEED sets $OUT and $SEED
# once the seed is a number and nothing is at OUTDIR yet, and makes $work, a
# temporary directory removed at the end; sorting and times as in C and UTC,
# and CORPUS_STAMP the time of the run.
corpus_setup()
{
	OUT=$1
	SEED=$2
	need_number SEED "$SEED"
	[ ! -e "$OUT" ] || die "$OUT already exists"
	work=$(mktemp -d)
	trap 'rm -rf "$work"' EXIT
	trap 'exit 1' INT TERM
	export LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$CORPUS_STAMP
}

# Up to N of the lines of stdin, spread evenly over them, in their order.
spread()
{
	awk -v want="$1" '
		{ line[NR] = $0 }
		END { step = NR > want ? NR / want : 1; for (x = 1; x <= NR; x += step) print line[int(x)] }'
}

# Awk functions of a seeded generator of its own, exact in every awk, so that
# a seed draws the same everywhere: seed_random(seed) first, then each
# next_random(limit) gives 0 to limit - 1.
seeded_random='
	function seed_random(seed,    k)
	{
		state = seed % 2147483646 + 1
		for (k = 0; k < 8; k++)
			next_random(1)
	}
	function next_random(limit)
	{
		state = (state * 48271) % 2147483647
		return state % limit
	}'

# An awk function: median(v, n), the median of v[1] to v[n], which it sorts.
awk_median='
	function median(v, n,    i, j, t)
	{
		for (i = 2; i <= n; i++)
			for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
				t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
			}
		return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
	}'

now_ns()
{
	date +%s%N
}

# Runs a command under /usr/bin/time; prints "seconds max-RSS-KiB". The RSS is
# that of the largest single process of the command's tree, not a sum. Its
# output goes to $root/output; its exit status is not the benchmark's.
measure()
{
	/usr/bin/time -f "%e %M" -o "$root/time" "$@" >>"$root/output" 2>&1 || true
	tail -n 1 "$root/time"
}

# The peak KiB alone of measure().
peak_kib()
{
	measure "$@" | cut -d ' ' -f 2
}

# Whether memory grew no more than FACTOR times: memory_growth LARGE SMALL
# FACTOR (peaks in KiB) prints "LARGE / SMALL KiB = RATIO, met" or ", NOT met".
memory_growth()
{
	awk -v large="$1" -v small="$2" -v factor="$3" 'BEGIN {
		printf "%d / %d KiB = %.2f, %s", large, small, (small > 0 ? large / small : 0),
			(small > 0 && large <= factor * small ? "met" : "NOT met") }'
}

# a * scale / b with two decimals, 0 when b is 0.
divide()
{
	awk -v a="$1" -v b="$2" -v scale="${3:-1}" 'BEGIN { printf "%.2f", (b > 0 ? a * scale / b : 0) }'
}

# The machine, for the header of a run's figures.
describe_machine()
{
	model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
	echo "$(nproc) cores ($model), $(uname -sr), load average $(cut -d ' ' -f 1-3 /proc/loadavg)," \
		"$(date -u '+%Y-%m-%d %H:%M UTC')"
}

# How many files of the directory bear a name that $root/names, the sorted
# names of the corpus, does not hold.
renamed_count()
{
	ls "$1" | comm -13 "$root/names" - | wc -l
}

# Files under the directory whose type attribute holds a type, not the empty text.
typed_count()
{
	getfattr -R -m '^user\.BEOS:TYPE$' -d "$1" 2>/dev/null | grep -c '^user\.BEOS:TYPE="[^"]' || true
}

# copies FILE COUNT PREFIX [SUFFIX]: COUNT copies of FILE, named PREFIX, their
# number (0, 1, ...) and SUFFIX.
copies()
{
	i=0
	while [ "$i" -lt "$2" ]; do
		cp "$1" "$3$i${4:-}"
		i=$((i + 1))
	done
}

# fresh_copy FROM TO: TO made afresh as a copy of the directory FROM (no
# attributes, times kept).
fresh_copy()
{
	rm -rf "$2"
	cp -rp "$1" "$2"
}

# large_job DIR COMMAND...: the command, from DIR, with every file of DIR's
# folders (*/*) after its words, and room on the stack for their paths: the
# arguments may take a quarter of the stack limit, and 100,000 paths take
# more than the 2 MiB the usual 8 MiB gives.
large_job()
{
	(
		cd "$1"
		shift
		ulimit -s 65536
		"$@" */*
	)
}

# Nanoseconds one command-line correction takes: correction_ns FILE
# COMMAND... runs COMMAND style:add FILE on a fresh copy of samples/photo.jpeg
# at FILE.
correction_ns()
{
	cp "$samples/photo.jpeg" "$1"
	corrected=$1
	shift
	start=$(now_ns)
	"$@" style:add "$corrected" >/dev/null
	echo $(($(now_ns) - start))
}

# The ordinary ways of fixing extensions the benchmarks compare with, as
# `sh -c` scripts run in the corpus' directory. The command line, a
# process per file (the program named once as $1, so the loop costs what a
# user's loop costs):
command_line_loop='program=$1; for f in *; do "$program" style:add "$f"; done'
# file(1)'s first extension and mv -n; "???" when it knows none:
file_loop='for f in *; do
	extension=$(file -b --extension -- "$f")
	extension=${extension%%/*}
	case $extension in "???"|"") continue ;; esac
	[ "${f%.*}.$extension" = "$f" ] || mv -n -- "$f" "${f%.*}.$extension"
done'
