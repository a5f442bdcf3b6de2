#!/bin/sh
# Makes the second accuracy corpus: COUNT files of each kind of
# made-kinds.txt, each written by its row's command (made-file.sh: the tools
# that write the format, made-files.py, templates/ or the machine's shared
# libraries), as many at once as there are cores; then numbered in the
# table's order, each given a wrong extension with a seeded generator. The
# same seed gives the same files. A file not made is said on standard error
# and left out.
#
# usage: made-corpus.sh OUTDIR [SEED] > manifest
# Manifest lines, tab-separated, as corpus.sh writes them: number, extension,
# group (format or text), family, the wrong extension it is given, source
# (made:CASE.INDEX).
set -eu

COUNT=3

. "$(dirname "$0")/../common.sh"
[ $# -ge 1 ] || die "usage: made-corpus.sh OUTDIR [SEED]"
bench_packages imagemagick ghostscript groff-base sox ffmpeg pandoc bzip2 xz-utils zstd lz4 lzip \
	lzop 7zip zip build-essential gettext netpbm python3 python3-fonttools python3-brotli \
	python3-nbformat python3-h5py python3-cryptography squashfs-tools fonts-dejavu-core \
	fonts-urw-base35
corpus_setup "$1" "${2:-1}"
kinds=$here/made-kinds.txt
made=$work/made
mkdir "$made"

awk -v count="$COUNT" '!/^#/ && NF { for (i = 0; i < count; i++) print $1, i }' "$kinds" \
	| xargs -n 2 -P "$(nproc)" "$here/made-file.sh" "$SEED" "$made" || true

# The files in the table's order, numbered, each with a wrong extension:
# formats take the extension of a format, text formats and text that of a
# text type every other file, of another family.
for path in "$made"/*; do
	leaf=${path##*/}
	printf '%s\t%s\n' "${leaf%%.*}" "$leaf"
done >"$work/made-list"
awk -v seed="$SEED" -v count="$COUNT" "$seeded_random"'
	NR == FNR {
		if (/^#/ || !NF)
			next
		rows++; name[rows] = $1; ext[$1] = $2; kind[$1] = $3; family[$1] = $4
		if ($5 == "y" && length($2) <= 5 && $2 !~ /\./)
			pool[$3 == "text" ? "text" : "format", ++size[$3 == "text" ? "text" : "format"]] = rows
		next
	}
	{ have[$1, $2] = 1 }
	END {
		seed_random(seed)
		number = 0
		for (r = 1; r <= rows; r++) {
			c = name[r]
			for (i = 0; i < count; i++) {
				leaf = c "." i "." ext[c]
				if (!((c, leaf) in have))
					continue
				want = kind[c] == "format" || i % 2 == 0 ? "format" : "text"
				do
					w = pool[want, 1 + next_random(size[want])]
				while (family[name[w]] == family[c] || ext[name[w]] == ext[c])
				printf "%05d\t%s\t%s\t%s\t%s\tmade:%s.%d\t%s\n", number++, ext[c], \
					kind[c] == "text" ? "text" : "format", family[c], ext[name[w]], c, i, leaf
			}
		}
	}' "$kinds" "$work/made-list" >"$work/manifest"
[ -s "$work/manifest" ] || die "made no files"

mkdir -p "$OUT"
tab=$(printf '\t')
while IFS=$tab read -r number extension _ _ _ _ leaf; do
	cp -- "$made/$leaf" "$OUT/$number.$extension"
done <"$work/manifest"
cut -f 1-6 "$work/manifest"
awk -F '\t' '{ n[$2]++ } END { for (e in n) k++; printf "made-corpus.sh: %d files of %d extensions\n", NR, k }' \
	"$work/manifest" >&2
