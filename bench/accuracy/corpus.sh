#!/bin/sh
# Makes the accuracy corpus: for each extension of machine-kinds.txt, up to
# PER_EXTENSION files of the machine that bear it, drawn with a seeded
# generator, copied into OUTDIR as NNNNN.EXT. The same seed on the same
# machine gives the same files.
#
# Formats a stock machine holds few of are topped up from its own files with
# the tools that write them (marked "made:" in the manifest): PostScript from
# manual pages (groff), PDF and EPS from that PostScript (Ghostscript), xz,
# bzip2, zstd and tar archives of text files. Office documents and an
# installer come from the project's tests/fixtures/families (marked
# "fixture:"): a stock machine has none.
#
# usage: corpus.sh OUTDIR [SEED] > manifest
# Manifest lines, tab-separated: number, extension, group (format or text),
# family, the wrong extension it is given, source (a path, made:NAME or
# fixture:NAME).
set -eu

PER_EXTENSION=20
MADE_PER_FORMAT=12
MAX_KIB=4096

. "$(dirname "$0")/../common.sh"

[ $# -ge 1 ] || die "usage: corpus.sh OUTDIR [SEED]"
fixtures=$here/../../tests/fixtures/families
# The fonts and sounds of two packages are among the files drawn.
bench_packages groff-base ghostscript xz-utils bzip2 zstd fonts-font-awesome sound-theme-freedesktop
corpus_setup "$1" "${2:-1}"

grep -v '^#' "$here/machine-kinds.txt" >"$work/table"
# Files of the machine with an extension of the table, by name: not empty, at
# most MAX_KIB, plain path characters, sorted so the draw does not depend on
# directory order.
find /usr /etc /opt /root /var/cache -xdev -name .git -prune -o -type f \
		-size -$((MAX_KIB + 1))k -size +0c -print 2>/dev/null \
	| awk '/^[A-Za-z0-9_.\/+-]+$/' | sort \
	| awk 'NR == FNR { want[$1] = 1; next }
		{ n = split($0, part, "/"); leaf = part[n]
		  if (leaf !~ /\./) next
		  e = leaf; sub(/.*\./, "", e)
		  if (e in want) print e "\t" $0 }' "$work/table" - >"$work/found"

made()
{
	mkdir -p "$work/made"
	ls /usr/share/man/man1/*.1.gz 2>/dev/null | sort | head -n "$MADE_PER_FORMAT" >"$work/pages"
	i=0
	while read -r page; do
		base=$work/made/page$i
		if zcat "$page" | groff -man -Tps >"$base.ps" 2>/dev/null && [ -s "$base.ps" ]; then
			printf 'ps\tmade:%s\n' "$base.ps"
			gs -q -dSAFER -dBATCH -dNOPAUSE -dOmitID -sDEVICE=pdfwrite -o "$base.pdf" "$base.ps" \
				>/dev/null 2>&1 && printf 'pdf\tmade:%s\n' "$base.pdf"
			gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -dLastPage=1 \
				-o "$base.eps" "$base.ps" >/dev/null 2>&1 && printf 'eps\tmade:%s\n' "$base.eps"
		fi
		i=$((i + 1))
	done <"$work/pages"
	awk -F '\t' '$1 == "txt" { print $2 }' "$work/found" | spread "$MADE_PER_FORMAT" >"$work/texts"
	i=0
	while read -r text; do
		base=$work/made/text$i
		xz -c -6 "$text" >"$base.xz" && printf 'xz\tmade:%s\n' "$base.xz"
		bzip2 -c -9 "$text" >"$base.bz2" && printf 'bz2\tmade:%s\n' "$base.bz2"
		zstd -q -c "$text" >"$base.zst" && printf 'zst\tmade:%s\n' "$base.zst"
		tar -cf "$base.tar" -C "$(dirname "$text")" "$(basename "$text")" \
			&& printf 'tar\tmade:%s\n' "$base.tar"
		i=$((i + 1))
	done <"$work/texts"
	for fixture in "$fixtures"/*; do
		case $fixture in
			*.md) ;;
			*.xz)
				plain=$work/made/$(basename "$fixture" .xz)
				xz -dc "$fixture" >"$plain"
				printf '%s\tfixture:%s\n' "${plain##*.}" "$plain" ;;
			*) printf '%s\tfixture:%s\n' "${fixture##*.}" "$fixture" ;;
		esac
	done
}
made >>"$work/found"

# Draws up to PER_EXTENSION files of each extension, then a wrong extension
# for each, with a generator of its own (the same in every awk).
awk -F '\t' -v per="$PER_EXTENSION" -v seed="$SEED" "$seeded_random"'
	NR == FNR { split($0, f, " "); order[rows++] = f[1]; group[f[1]] = f[2]; family[f[1]] = f[3]; next }
	{ pool[$1, size[$1]++] = $2 }
	END {
		seed_random(seed)
		number = 0
		for (r = 0; r < rows; r++) {
			e = order[r]
			n = size[e]
			for (i = 0; i < n; i++)
				pick[i] = pool[e, i]
			for (i = 0; i < n && i < per; i++) {
				j = i + next_random(n - i)
				chosen = pick[j]; pick[j] = pick[i]; pick[i] = chosen
				do
					wrong = order[next_random(rows)]
				while (family[wrong] == family[e] || length(wrong) > 5 \
					|| (group[e] == "text" && group[wrong] == "text"))
				printf "%05d\t%s\t%s\t%s\t%s\t%s\n", number++, e, group[e], family[e], wrong, chosen
			}
		}
	}' "$work/table" "$work/found" >"$work/manifest"
[ -s "$work/manifest" ] || die "found no files"

mkdir -p "$OUT"
tab=$(printf '\t')
while IFS=$tab read -r number extension _ _ _ source; do
	cp -- "${source#*:}" "$OUT/$number.$extension"
done <"$work/manifest"
sed "s|$work/made/||; s|$fixtures/||" "$work/manifest"
awk -F '\t' '{ n[$2]++ } END { for (e in n) k++; printf "corpus.sh: %d files of %d extensions\n", NR, k }' \
	"$work/manifest" >&2
