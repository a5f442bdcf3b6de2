#!/bin/sh
# Whether mimeset gives the same types through the detection service as by
# itself, on every file of the accuracy corpora.
#
# Each file is copied twice. mimeset types one copy with a runtime directory
# of this script's own, so that it asks the service, and the other without
# one, so that it detects by itself; both run as many at once as there are
# cores, as the accuracy run does. The type attributes, exit statuses and
# messages of the two are compared file by file. It prints how many files
# agree and each one that does not; the exit status is 1 when any differs.
#
# usage: bench/accuracy/same-types.sh [BUILD_DIR [CORPUS_DIR...]]
#        (default build; without corpus directories it makes both corpora, seed 1)
set -eu

. "$(dirname "$0")/../common.sh"
bench_setup same-types "${1:-build}" lib/tailwright/mimeset lib/tailwright/tailwright-detector
[ $# -eq 0 ] || shift

if [ $# -eq 0 ]; then
	"$here/corpus.sh" "$root/corpus-machine" 1 >/dev/null 2>&1
	"$here/made-corpus.sh" "$root/corpus-made" 1 >/dev/null 2>&1
	set -- "$root/corpus-machine" "$root/corpus-made"
fi
for way in service alone; do
	mkdir "$root/$way"
	for corpus in "$@"; do
		cp -r "$corpus" "$root/$way/$(basename "$corpus")"
	done
done

# Runs mimeset on every file under the way's directory, with the runtime
# directory given (or none); one line a file: its name, the exit status, the
# type attribute in hex and what mimeset said, the path written FILE.
type_all()
{
	(cd "$root/$1" && find . -type f) | sort >"$root/names"
	XDG_RUNTIME_DIR=$2 xargs -P "$(nproc)" -I{} sh -c '
		said=$("$0" "$1" 2>&1) && status=0 || status=$?
		type=$(getfattr -e hex -n user.BEOS:TYPE --absolute-names "$1" 2>/dev/null \
			| sed -n "s/^user.BEOS:TYPE=//p")
		printf "%s\t%s\t%s\t%s\n" "$2" "$status" "${type:-none}" \
			"$(printf %s "$said" | sed "s|$1|FILE|g" | tr "\n" " ")"
		' "$mimeset" "$root/$1/{}" {} <"$root/names" | sort >"$root/said-$1"
}

type_all service "$root/runtime"
ls "$root/runtime/tailwright-detector/"*.socket >/dev/null 2>&1 || die "no detection service ran"
type_all alone ""

files=$(wc -l <"$root/said-alone")
typed=$(awk -F '\t' '$3 != "none"' "$root/said-alone" | wc -l)
if cmp -s "$root/said-service" "$root/said-alone"; then
	echo "same types: all $files files alike through the service and alone ($typed typed)"
	exit 0
fi
echo "same types: of $files files, these differ (< through the service, > alone):"
diff "$root/said-service" "$root/said-alone" || true
exit 1
