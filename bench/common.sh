# Helpers of bench/throughput.sh and bench/memory.sh, sourced once they have
# set $root, their temporary directory.

die()
{
	echo "${0##*/}: $*" >&2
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
