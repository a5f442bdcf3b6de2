# Helpers of the benchmark scripts, sourced at their start. measure() needs
# $root, the script's temporary directory.

# Messages start with $me when the script sets it, else with its file name.
die()
{
	echo "${me:-${0##*/}}: $*" >&2
	exit 1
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

# Stops the script unless each program named is on the PATH.
need_tools()
{
	for tool in "$@"; do
		command -v "$tool" >/dev/null || die "needs $tool"
	done
}

# Stops the script unless the value (of the name given) is a number.
need_number()
{
	case $2 in ''|*[!0-9]*) die "$1 must be a number" ;; esac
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

# Runs a command under /usr/bin/time; prints "seconds max-RSS-KiB". The RSS is
# that of the largest single process of the command's tree, not a sum. Its
# output goes to $root/output; its exit status is not the benchmark's.
measure()
{
	/usr/bin/time -f "%e %M" -o "$root/time" "$@" >>"$root/output" 2>&1 || true
	tail -n 1 "$root/time"
}

# Files under the directory whose type attribute holds a type, not the empty text.
typed_count()
{
	getfattr -R -m '^user\.BEOS:TYPE$' -d "$1" 2>/dev/null | grep -c '^user\.BEOS:TYPE="[^"]' || true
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

# A runtime directory of the script's own, so that the detection service the
# programs start is the script's too: made private and exported.
use_runtime_directory()
{
	mkdir -m 700 "$1"
	XDG_RUNTIME_DIR=$1
	export XDG_RUNTIME_DIR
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
