#!/bin/sh
# The accuracy benchmark: how often the name Tailwright gives is right.
#
# It installs the build into a temporary prefix and runs the installed
# command line on copies of each file of one corpus or two: the machine's
# own files (corpus.sh) and files written by real tools (made-corpus.sh).
# Right names go through style:correct, wrong extensions (of an unrelated
# type) through style:correct, no extension through style:add, and formats
# built on a container, named as their container (a document as .zip, a
# compressed tar as .gz), through style:correct. The same copies go through
# two peers: a shell loop over `file --extension` and `mv -n`, and
# exiftool's own rename; GIO's content sniffing is asked of each file too.
# judge.py says which names are right, by the globs of the MIME database, and
# prints the tools side by side for each corpus, for both, and for the files
# whose type the database tells from their content alone, with the targets,
# the rules behind Tailwright's right names (rule-trace), Tailwright beside
# GIO, and Tailwright's misses. Last, same-types.sh checks that mimeset gives
# every file the same type through the detection service as by itself.
#
# usage: bench/accuracy/run.sh [BUILD_DIR] [SEED] [machine|made|both] [keep]
#        (default build, seed 1, both; keep leaves everything in /tmp)
# A benchmark, not a test: the exit status is 0 once it has run.
set -eu

DAMAGE_TARGET=0.5
FIX_TARGET=95

. "$(dirname "$0")/../common.sh"
build_arg=${1:-build}
[ $# -eq 0 ] || shift
seed=1
corpora="machine made"
keep=
for argument in "$@"; do
	case $argument in
		machine|made) corpora=$argument ;;
		both) corpora="machine made" ;;
		keep) keep=1 ;;
		*[!0-9]*|'') die "usage: run.sh [BUILD_DIR] [SEED] [machine|made|both] [keep]" ;;
		*) seed=$argument ;;
	esac
done
bench_setup accuracy "$build_arg" bin/Tailwright
bench_packages file libimage-exiftool-perl python3 python3-gi gir1.2-glib-2.0
debian_python
[ -z "$keep" ] || echo "run.sh: keeping $root" >&2

cmake --install "$build" --prefix "$root/prefix" >/dev/null
installed=$root/prefix/bin/Tailwright
[ -x "$installed" ] || die "the install has no bin/Tailwright"

# Both corpora are made at once.
for corpus in $corpora; do
	case $corpus in
		machine) maker=$here/corpus.sh ;;
		made) maker=$here/made-corpus.sh ;;
	esac
	"$maker" "$root/corpus-$corpus" "$seed" >"$root/manifest-$corpus" 2>"$root/maker-$corpus.log" &
done
wait
for corpus in $corpora; do
	cat "$root/maker-$corpus.log" >&2
	[ -s "$root/manifest-$corpus" ] || die "the $corpus corpus is empty"
done

# The database the names are judged by: each mime directory's globs2.
IFS=:
for directory in ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
	if [ -r "$directory/mime/globs2" ]; then
		echo "$directory/mime/globs2"
	fi
done >"$root/globs"
unset IFS
[ -s "$root/globs" ] || die "no MIME database with a globs2 file"

# Formats built on a container get a copy named as their container.
"$python" "$here/judge.py" --containers "$root" $corpora >"$root/containers"

# Each copy in a directory of its own, CORPUS-NUMBER, so that corrections may
# run at once: the engine's temporary name is one per directory. "given"
# lines of the results say the name each copy starts with.
tab=$(printf '\t')
for tool in engine loop exif; do
	for copy in right wrong missing container; do
		mkdir -p "$root/$tool/$copy"
	done
done
: >"$root/exif-container"
# copy_file COPY CORPUS NUMBER EXTENSION NAME
copy_file()
{
	for tool in engine loop exif; do
		mkdir "$root/$tool/$1/$2-$3"
		cp "$root/corpus-$2/$3.$4" "$root/$tool/$1/$2-$3/$5"
	done
	echo "$root/exif/$1/$2-$3/$5" >>"$root/exif-$1"
	printf 'given\t%s\t%s-%s\t%s\n' "$1" "$2" "$3" "$5" >>"$root/given"
	printf '%s:%s-%s\t%s\t%s\n' "$1" "$2" "$3" "$root/corpus-$2/$3.$4" "$5" >>"$root/trace-list"
}
: >"$root/given"
: >"$root/trace-list"
for corpus in $corpora; do
	while IFS=$tab read -r number extension _ _ wrong _; do
		copy_file right "$corpus" "$number" "$extension" "$number.$extension"
		copy_file wrong "$corpus" "$number" "$extension" "$number.$wrong"
		copy_file missing "$corpus" "$number" "$extension" "$number"
		printf '%s-%s\t%s\n' "$corpus" "$number" "$root/corpus-$corpus/$number.$extension" \
			>>"$root/gio-list"
	done <"$root/manifest-$corpus"
done
while IFS=$tab read -r corpus number container; do
	extension=$(awk -F '\t' -v n="$number" '$1 == n { print $2 }' "$root/manifest-$corpus")
	copy_file container "$corpus" "$number" "$extension" "$number.$container"
done <"$root/containers"

# The program as a user runs it, with a MIME directory of their own that is
# empty (and, as every benchmark, empty settings and nothing on the display).
mkdir "$root/data" "$root/said"
export TW_ROOT=$root TW_PROGRAM=$installed
run_engine()
{
	copy=$1
	style=$2
	ls "$root/engine/$copy" | xargs -P "$(nproc)" -I{} sh -c '
		cd "$TW_ROOT/engine/$0/$1" && XDG_DATA_HOME="$TW_ROOT/data" "$TW_PROGRAM" "$2" "$PWD/$(ls -A)" \
			>"$TW_ROOT/said/$0-$1" 2>&1' "$copy" {} "$style"
}
run_engine right style:correct
run_engine wrong style:correct
run_engine missing style:add
run_engine container style:correct

# The naive loop: the first extension file(1) offers, the name kept when it
# offers none ("???"), never replacing another file.
for copy in right wrong missing container; do
	ls "$root/loop/$copy" | xargs -P "$(nproc)" -I{} sh -c '
		cd "$TW_ROOT/loop/$0/$1" && name=$(ls -A)
		extension=$(file -b --extension -- "$name")
		extension=${extension%%/*}
		[ "$extension" = "???" ] && exit 0
		case $name in *.*) stem=${name%.*} ;; *) stem=$name ;; esac
		mv -n -- "$name" "$stem.$extension"' "$copy" {}
done

# exiftool's own rename: the name without its last extension (%f) and the
# extension of the type it reads; a file it cannot type keeps its name. One
# perl for many files, each in its own directory.
for copy in right wrong missing container; do
	[ -s "$root/exif-$copy" ] || continue
	xargs -d '\n' -n 64 -P "$(nproc)" exiftool -q -q '-FileName<%f.$FileTypeExtension' \
		<"$root/exif-$copy" >>"$root/said/exif" 2>&1 || true
done

# What each copy is called afterwards, the type Tailwright gave each nameless
# copy, libmagic's type and character set of each file, GIO's type of each,
# and the rules that decided each of Tailwright's names.
for tool in engine loop exif; do
	for copy in right wrong missing container; do
		(cd "$root/$tool/$copy" && find . -mindepth 2 -maxdepth 2) \
			| awk -F / -v tool="$tool" -v copy="$copy" '{ print tool "\t" copy "\t" $2 "\t" $3 }'
	done
done >"$root/results"
cat "$root/given" >>"$root/results"
for directory in "$root/engine/missing"/*; do
	name=$(ls -A "$directory")
	type=$(getfattr --only-values -n user.BEOS:TYPE "$directory/$name" 2>/dev/null | tr -d '\000')
	printf '%s\t%s\n' "${directory##*/}" "$type"
done >"$root/engine-types"
for corpus in $corpora; do
	cut -f 1,2 "$root/manifest-$corpus" | tr '\t' . | sed "s|^|$root/corpus-$corpus/|" \
		| xargs -d '\n' file -b --mime -- | paste "$root/manifest-$corpus" - | cut -f 1,7 \
		>"$root/magic-$corpus"
done
"$python" "$here/gio-types.py" <"$root/gio-list" >"$root/gio"
# A build of the time before the rules' table has no rule-trace: its rules
# go untold.
if [ -x "$build/bench/rule-trace" ]; then
	env XDG_DATA_HOME="$root/data" "$build/bench/rule-trace" <"$root/trace-list" >"$root/rules"
fi

"$python" "$here/judge.py" "$root" "$DAMAGE_TARGET" "$FIX_TARGET" $corpora
echo
for corpus in $corpora; do
	echo "Corpus $corpus: $(wc -l <"$root/manifest-$corpus") files, seed $seed; sources in bench/accuracy/README.md."
done

# The detection service and mimeset alone agree on every file.
set --
for corpus in $corpora; do
	set -- "$@" "$root/corpus-$corpus"
done
"$here/same-types.sh" "$build" "$@" || true
