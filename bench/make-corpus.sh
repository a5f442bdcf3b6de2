#!/bin/sh
# Makes a corpus of N real files for the benchmark: copies of files found under
# /usr and /etc (images, PDFs, archives, ELF programs and libraries, text, JSON,
# XML, C, shell), a third each named with the right extension, with an
# unrelated type's extension and with none. The same seed on the same machine
# gives the same files under the same names.
#
# Formats the machine holds too few of are topped up so every run has them:
# PDFs are written here (small, valid one-page documents), xz, bzip2 and zip
# archives are made from text files of the machine.
#
# usage: make-corpus.sh N OUTDIR [SEED] > manifest
# OUTDIR must not exist. The manifest (stdout) has one line per file:
# name, category, how it is named (right, wrong, missing), source.
set -eu

MAX_KIB=256
POOL_PER_CATEGORY=300
DERIVED_PER_FORMAT=12

me=make-corpus
. "$(dirname "$0")/common.sh"

[ $# -ge 2 ] || die "usage: make-corpus.sh N OUTDIR [SEED]"
N=$1
need_number N "$N"
bench_packages file xz-utils bzip2 zip
corpus_setup "$2" "${3:-1}"
grep -v '^#' "$here/corpus-kinds.txt" >"$work/kinds"

# Candidates by name: at most MAX_KIB, not empty, plain path characters only,
# sorted so the pool does not depend on directory order; each of the kind
# of the first row its path matches.
find_candidates()
{
	find /usr /etc -xdev -type f -size -$((MAX_KIB + 1))k -size +0c 2>/dev/null \
		| awk '/^[A-Za-z0-9_.\/+-]+$/' | sort | awk -v cap="$POOL_PER_CATEGORY" '
		NR == FNR { kind[++kinds] = $1; path[kinds] = $3; next }
		{
			for (k = 1; k <= kinds && $0 !~ path[k]; k++)
				;
			if (k <= kinds)
				found[k, count[k]++] = $0
		}
		# Spread the capped pool evenly over the sorted list.
		END {
			for (k = 1; k <= kinds; k++) {
				step = count[k] > cap ? count[k] / cap : 1
				for (x = 0; x < count[k]; x += step)
					print kind[k] "\t" found[k, int(x)]
			}
		}' "$work/kinds" -
}

make_pdf()
{
	out=$1
	text="BT /F1 18 Tf 20 40 Td (Benchmark corpus page $2) Tj ET"
	printf '%%PDF-1.4\n' >"$out"
	o1=$(wc -c <"$out")
	printf '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' >>"$out"
	o2=$(wc -c <"$out")
	printf '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n' >>"$out"
	o3=$(wc -c <"$out")
	printf '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 80] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>\nendobj\n' >>"$out"
	o4=$(wc -c <"$out")
	printf '4 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "${#text}" "$text" >>"$out"
	o5=$(wc -c <"$out")
	printf '5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n' >>"$out"
	xref=$(wc -c <"$out")
	printf 'xref\n0 6\n0000000000 65535 f \n' >>"$out"
	printf '%010d 00000 n \n' "$o1" "$o2" "$o3" "$o4" "$o5" >>"$out"
	printf 'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$xref" >>"$out"
}

# Writes "category<TAB>path" lines of files made here from the text candidates.
derive_formats()
{
	mkdir -p "$work/pdf" "$work/xz" "$work/bzip2" "$work/zip"
	i=0
	while [ $i -lt "$DERIVED_PER_FORMAT" ]; do
		make_pdf "$work/pdf/page-$i.pdf" "$i"
		printf 'pdf\t%s\n' "$work/pdf/page-$i.pdf"
		i=$((i + 1))
	done
	awk -F '\t' '$1 == "text" { print $2 }' "$work/candidates" | spread "$DERIVED_PER_FORMAT" \
		>"$work/sources"
	while read -r src; do
		base=${src##*/}
		xz -c -6 "$src" >"$work/xz/$base.xz"
		printf 'xz\t%s\n' "$work/xz/$base.xz"
		bzip2 -c -9 "$src" >"$work/bzip2/$base.bz2"
		printf 'bzip2\t%s\n' "$work/bzip2/$base.bz2"
		zip -q -X -j "$work/zip/$base.zip" "$src"
		printf 'zip\t%s\n' "$work/zip/$base.zip"
	done <"$work/sources"
}

# Keeps the candidates whose content libmagic names as their category says.
verify_pool()
{
	cut -f 2 "$work/all" | xargs -d '\n' file -b --mime-type -- >"$work/types"
	paste "$work/all" "$work/types" | awk -F '\t' '
		NR == FNR { n = split($0, field, " "); for (i = 4; i <= n; i++) want[field[1]] = want[field[1]] " " field[i] " "; next }
		index(want[$1], " " $3 " ") > 0 { print $1 "\t" $2 }' "$work/kinds" -
}

# Picks N files with a generator of its own (the same in every awk) and names
# them: right, wrong and missing extensions in turn, unique by their number.
choose_files()
{
	awk -F '\t' -v n="$N" -v seed="$SEED" "$seeded_random"'
		NR == FNR { split($0, field, " "); ext[field[1]] = field[2] == "-" ? "" : field[2]; next }
		{
			if (!($1 in size))
				order[cats++] = $1
			pool[$1, size[$1]++] = $2
		}
		END {
			for (k = 0; k < cats; k++)
				named += ext[order[k]] != ""
			if (named < 2) {
				print "make-corpus: too few kinds of files for wrong extensions" > "/dev/stderr"
				exit 1
			}
			seed_random(seed)
			split("right wrong missing", modes, " ")
			for (i = 0; i < n; i++) {
				cat = order[next_random(cats)]
				src = pool[cat, next_random(size[cat])]
				mode = modes[i % 3 + 1]
				suffix = ext[cat]
				if (mode == "missing")
					suffix = ""
				else if (mode == "wrong") {
					do
						other = order[next_random(cats)]
					while (other == cat || ext[other] == "")
					suffix = ext[other]
				}
				stem = src
				sub(/.*\//, "", stem)
				sub(/\..*/, "", stem)
				gsub(/[^A-Za-z0-9_-]/, "", stem)
				name = sprintf("%05d-%s", i, substr(stem, 1, 24))
				if (suffix != "")
					name = name "." suffix
				print name "\t" cat "\t" mode "\t" src
			}
		}' "$work/kinds" -
}

find_candidates >"$work/candidates"
derive_formats >"$work/derived"
cat "$work/candidates" "$work/derived" >"$work/all"
verify_pool >"$work/pool"
[ -s "$work/pool" ] || die "found no usable files"
choose_files <"$work/pool" >"$work/manifest"

mkdir -p "$OUT"
tab=$(printf '\t')
while IFS=$tab read -r name _ _ src; do
	cp -- "$src" "$OUT/$name"
done <"$work/manifest"
sed "s|$work/|made:|" "$work/manifest"

echo "make-corpus: $N files in $OUT (seed $SEED); pool per category:" >&2
cut -f 1 "$work/pool" | sort | uniq -c | awk '{ printf " %s %d", $2, $1 } END { print "" }' >&2
