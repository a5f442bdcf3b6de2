#!/bin/sh
# What a large job leaves in the attribute store of volumes without
# attributes (platform/storage/AttributeStore.h): one job of FILES misnamed
# PNGs (named .jpg) through addon-host, in folders of 10,000, with every
# attribute call refused as vfat and exFAT refuse them (the platform's
# system-call seam, TAILWRIGHT_FAULTS), so that mimeset and the engine keep
# the types in the store, in the run's own runtime directory. It prints the
# job's seconds, how many files it renamed, and the store's files and size
# afterwards (du: what the runtime directory's tmpfs gives them; and their
# bytes). The build must have the fault table (the default tree does).
#
#     bench/attribute-store.sh [BUILD_DIR [FILES]]       FILES: 100000
set -eu
PART=10000

. "$(dirname "$0")/common.sh"
bench_setup attribute-store "${1:-build}" $ENGINE
files=${2:-100000}
need_number FILES "$files"

mkdir "$root/job"
part=0
while [ $((part * PART)) -lt "$files" ]; do
	left=$((files - part * PART))
	mkdir "$root/job/$part"
	copies "$samples/holiday.jpg" $((left < PART ? left : PART)) "$root/job/$part/photo" .jpg
	part=$((part + 1))
done

faults="fgetxattr=EOPNOTSUPP*,fsetxattr=EOPNOTSUPP*,fremovexattr=EOPNOTSUPP*"
seconds=$(large_job "$root/job" measure env "TAILWRIGHT_FAULTS=$faults" "$addon_host" "$addon" \
	| cut -d ' ' -f 1)
renamed=$(find "$root/job" -name '*.png' | wc -l)
store="$root/runtime/attributes"
echo "job of $files files: $seconds s, $renamed renamed"
echo "store afterwards: $(find "$store" -type f | wc -l) files" \
	"($(find "$store" -type f -name '*-*' | wc -l) nodes'), $(du -sk "$store" | cut -f 1) KiB" \
	"on its file system, $(du -sk --apparent-size "$store" | cut -f 1) KiB of bytes"
