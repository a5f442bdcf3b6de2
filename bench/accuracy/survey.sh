#!/bin/sh
# Lists every type libmagic names on the machine's files and what the MIME
# database makes of it, most frequent first (see survey.cpp for the columns).
# Its "unknown" lines and the "names seen" beside them are what the table of
# libmagic-only names in tools/mimeset/MagicTypeNames.cpp is made from.
#
# usage: bench/accuracy/survey.sh [BUILD_DIR [DIRECTORY...]] > types.tsv
#        (default build, and /usr /etc /opt /root /var/cache)
set -eu
. "$(dirname "$0")/../common.sh"
build=$(find_build "${1:-build}" bench/survey)
[ $# -eq 0 ] || shift
[ $# -gt 0 ] || set -- /usr /etc /opt /root /var/cache
# Regular files up to 4 MiB, not empty; the insides of version control left out.
find "$@" -xdev -name .git -prune -o -type f -size -4097k -size +0c -print0 2>/dev/null \
	| "$build/bench/survey"
