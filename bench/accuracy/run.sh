#!/bin/sh
# The accuracy benchmark: how often the name Tailwright gives is right.
#
# It installs the build into a temporary prefix and runs the installed
# command line on three copies of each file of one corpus or two: the
# machine's own files (corpus.sh) and files written by real tools
# (made-corpus.sh). Right names go through style:correct, wrong extensions
# (of an unrelated type) through style:correct, no extension through
# style:add. The same copies go through two peers: a shell loop over
# `file --extension` and `mv -n`, and exiftool's own rename. judge.py says
# which names are right, by the globs of the MIME database, and prints the
# three side by side for each corpus and for both, the targets, and
# Tailwright's misses. Last, same-types.sh checks that mimeset gives every
# file the same type through the detection service as by itself.
#
# usage: bench/accuracy/run.sh [BUILD_DIR] [SEED] [machine|made|both] [keep]
#        (default build, seed 1, both; keep leaves everything in /tmp)
# A benchmark, not a test: the exit status is 0 once it has run.
set -eu

DAMAGE_TARGET=0.5
FIX_TARGET=95

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common.sh"
build=$(find_build "${1:-build}" bin/Tailwright)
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
bench_packages file attr libimage-exiftool-perl python3
# Debian's python3 before one of a user's own.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || die "needs python3"

# The detection service the installed programs start is the run's own.
bench_root accuracy ${keep:+keep}
[ -z "$keep" ] || echo "run.sh: keeping $root" >&2

cmake --install "$build" --prefix "$root/prefix" >/dev/null
tailwright=$root/prefix/bin/Tailwright
[ -x "$tailwright" ] || die "the install has no bin/Tailwright"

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

# Each copy in a directory of its own, CORPUS-NUMBER, so that corrections may
# run at once: the engine's temporary name is one per directory.
tab=$(printf '\t')
for tool in engine loop exif; do
	for copy in right wrong missing; do
		mkdir -p "$root/$tool/$copy"
	done
done
for corpus in $corpora; do
	while IFS=$tab read -r number extension _ _ wrong _; do
		for copy in right wrong missing; do
			case $copy in
				right) name=$number.$extension ;;
				wrong) name=$number.$wrong ;;
				missing) name=$number ;;
			esac
			for tool in engine loop exif; do
				mkdir "$root/$tool/$copy/$corpus-$number"
				cp "$root/corpus-$corpus/$number.$extension" "$root/$tool/$copy/$corpus-$number/$name"
			done
			echo "$root/exif/$copy/$corpus-$number/$name" >>"$root/exif-$copy"
		done
	done <"$root/manifest-$corpus"
done

# The program as a user runs it, with a MIME directory of their own that is
# empty, and nothing on the display.
mkdir "$root/data" "$root/config" "$root/said"
export TW_ROOT=$root TW_PROGRAM=$tailwright
run_engine()
{
	copy=$1
	style=$2
	ls "$root/engine/$copy" | xargs -P "$(nproc)" -I{} sh -c '
		cd "$TW_ROOT/engine/$0/$1" && env -u DISPLAY XDG_DATA_HOME="$TW_ROOT/data" \
			XDG_CONFIG_HOME="$TW_ROOT/config" "$TW_PROGRAM" "$2" "$PWD/$(ls -A)" \
			>"$TW_ROOT/said/$0-$1" 2>&1' "$copy" {} "$style"
}
run_engine right style:correct
run_engine wrong style:correct
run_engine missing style:add

# The naive loop: the first extension file(1) offers, the name kept when it
# offers none ("???"), never replacing another file.
for copy in right wrong missing; do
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
for copy in right wrong missing; do
	xargs -d '\n' -n 64 -P "$(nproc)" exiftool -q -q '-FileName<%f.$FileTypeExtension' \
		<"$root/exif-$copy" >>"$root/said/exif" 2>&1 || true
done

# What each copy is called afterwards, and libmagic's type and character set
# of each file.
for tool in engine loop exif; do
	for copy in right wrong missing; do
		(cd "$root/$tool/$copy" && find . -mindepth 2 -maxdepth 2) \
			| awk -F / -v tool="$tool" -v copy="$copy" '{ print tool "\t" copy "\t" $2 "\t" $3 }'
	done
done >"$root/results"
for corpus in $corpora; do
	cut -f 1,2 "$root/manifest-$corpus" | tr '\t' . | sed "s|^|$root/corpus-$corpus/|" \
		| xargs -d '\n' file -b --mime -- | paste "$root/manifest-$corpus" - | cut -f 1,7 \
		>"$root/magic-$corpus"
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
