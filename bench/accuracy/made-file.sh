#!/bin/sh
# Makes one file of the made corpus: file INDEX (0, 1, ...) of the kind CASE
# of made-kinds.txt, as DIR/CASE.INDEX.EXT. It draws its words, numbers,
# colours, sizes and tone from a generator seeded with SEED, CASE and INDEX,
# and times inside files are fixed, so the same three give the same bytes.
# The row's command runs in a scratch directory of its own under set -e; a
# file it does not make, or leaves empty, is said on standard error and
# removed (exit status 1). made-corpus.sh runs it for every file of the
# table and installs what the commands use.
#
# usage: made-file.sh SEED DIR CASE INDEX
set -eu

. "$(dirname "$0")/../common.sh"
[ $# -eq 4 ] || die "usage: made-file.sh SEED DIR CASE INDEX"
SEED=$1
CASE=$3
index=$4
need_number SEED "$SEED"
need_number INDEX "$index"
me="made-file.sh $CASE.$index"
row=$(awk -v name="$CASE" '$1 == name' "$here/made-kinds.txt")
[ -n "$row" ] || die "no kind $CASE in made-kinds.txt"
read -r _ extension _ _ _ command <<EOF
$row
EOF
OUT=$2/$CASE.$index.$extension
debian_python
# Archive members, documents and pictures all get this time.
STAMP=$CORPUS_STAMP
export LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$STAMP

# The draws: a generator state of the file's own; draw LIMIT sets R to 0 to
# LIMIT - 1.
state=$(printf '%s:%s:%s' "$SEED" "$CASE" "$index" | cksum | cut -d ' ' -f 1)
state=$((state % 2147483646 + 1))
draw()
{
	state=$((state * 48271 % 2147483647))
	R=$((state % $1))
}
WORDS="amber basalt cedar delta ember fjord garnet harbor indigo juniper kestrel lagoon meadow
	nectar onyx prairie quartz raven sierra tundra umber willow"
word()
{
	draw 22
	set -- $WORDS
	shift "$R"
	WORD=$1
}
capitalised()
{
	echo "$1" | awk '{ print toupper(substr($0, 1, 1)) substr($0, 2) }'
}

# Words (W, capitalised U, upper case UP), numbers, colours, a picture's and
# a video's size, a tone's frequency and length.
word; W1=$WORD
word; W2=$WORD
while [ "$W2" = "$W1" ]; do word; W2=$WORD; done
word; W3=$WORD
U1=$(capitalised "$W1")
U2=$(capitalised "$W2")
UP1=$(echo "$W1" | tr a-z A-Z)
draw 900; N=$((R + 100))
draw 12; M=$((R + 2))
draw 256; r=$R; draw 256; g=$R; draw 256; b=$R
C1="rgb($r,$g,$b)"
C2="rgb($((255 - r)),$g,$((255 - b)))"
C3="rgb($b,$((255 - g)),$r)"
draw 8; WIDTH=$((16 + R * 8))
draw 8; HEIGHT=$((16 + R * 8))
draw 4; VW=$((64 + R * 16))
draw 3; VH=$((48 + R * 16))
draw 1000; FREQ=$((220 + R))
draw 10; DURATION=0.$((R + 5))

# The steps the commands share.

# templates/NAME with the draws in place of its @W1@, @N@, ...
fill()
{
	sed -e "s/@W1@/$W1/g; s/@W2@/$W2/g; s/@W3@/$W3/g; s/@U1@/$U1/g; s/@U2@/$U2/g" \
		-e "s/@UP1@/$UP1/g; s/@N@/$N/g; s/@M@/$M/g" "$here/templates/$1"
}
# Lines ending in CR LF, as RFC 5545 and RFC 6350 have them.
crlf()
{
	sed 's/$/\r/'
}
# LINES lines of seeded words, for the plain texts that archives hold.
prose()
{
	awk -v seed="$state" -v lines="$1" -v words="$WORDS" "$seeded_random"'
		BEGIN {
			seed_random(seed); n = split(words, word, " ")
			for (l = 0; l < lines; l++) {
				count = 4 + next_random(9); line = ""
				for (k = 0; k < count; k++)
					line = line (k ? " " : "") word[1 + next_random(n)]
				print line "."
			}
		}'
}
# COUNT rows of seeded values below a CSV header.
csv_rows()
{
	awk -v seed="$state" -v rows="$1" -v words="$WORDS" "$seeded_random"'
		BEGIN { seed_random(seed); n = split(words, w, " ")
			for (i = 1; i <= rows; i++)
				printf "%d,%s,%d,2024-05-%02d\n", i, w[1 + next_random(n)], next_random(1000), 1 + next_random(28) }'
}
# A few plain files in ./tree, stamped with STAMP, for the archives.
tree()
{
	mkdir -p tree/docs
	prose 40 >tree/README
	prose 25 >"tree/docs/$W1.txt"
	prose 60 >"tree/docs/$W2.txt"
	touch -d "@$STAMP" tree tree/docs tree/* tree/docs/*
}
tar_tree()
{
	tar --sort=name --mtime="@$STAMP" --owner=0 --group=0 --numeric-owner -C tree -cf - .
}
# A Debian package's tree in ./package.
package_tree()
{
	mkdir -p package/DEBIAN "package/usr/share/doc/$W1"
	fill deb-control >package/DEBIAN/control
	prose 10 >"package/usr/share/doc/$W1/README"
}
# The file's picture, ./base.ppm, drawn by ImageMagick; magick ARGS... then
# writes it with ImageMagick.
picture()
{
	convert -size "${WIDTH}x$HEIGHT" "xc:$C1" -fill "$C2" \
		-draw "circle $((WIDTH / 2)),$((HEIGHT / 2)) $((WIDTH / 2)),$((HEIGHT / 5))" \
		-fill "$C3" -draw "rectangle 1,1 $((WIDTH / 3)),$((HEIGHT / 3))" -depth 8 ppm:base.ppm
}
magick()
{
	picture
	convert base.ppm "$@"
}
# A manual page in PostScript by groff, then through Ghostscript.
ghostscript()
{
	fill manual-page | groff -man -Tps >page.ps
	gs -q -dSAFER -dBATCH -dNOPAUSE -dOmitID -dOmitXMP "$@" page.ps >/dev/null
}
# sox's tone in FILE, of CHANNELS (1).
tone()
{
	sox -R -D -n -r 22050 -c "${2:-1}" -b 16 "$1" synth "$DURATION" sine "$FREQ"
}
# ffmpeg without time stamps, random identifiers or encoder names, writing
# as ARGS... say: the tone (audio), or its test picture and a tone (video).
exact="-map_metadata -1 -fflags +bitexact -flags +bitexact -threads 1"
h264="-c:v libx264 -preset ultrafast -pix_fmt yuv420p"
audio()
{
	tone tone.wav 2
	ffmpeg -nostdin -v error -y -i tone.wav $exact "$@"
}
video()
{
	ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=${VW}x$VH:rate=10:duration=1" \
		-f lavfi -i "sine=frequency=$FREQ:duration=1:sample_rate=22050" $exact "$@"
}
# A library of the machine, found by its soname: file INDEX of the kind is
# the INDEX-th of the sonames given that the machine has.
library()
{
	found=0
	for soname in "$@"; do
		path=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64|x86_64|AArch64|64bit/ { print $NF; exit }')
		[ -n "$path" ] || path=$(ldconfig -p | awk -v name="$soname" '$1 == name { print $NF; exit }')
		[ -n "$path" ] || continue
		if [ "$found" -eq "$index" ]; then
			cp "$(readlink -f "$path")" "$OUT"
			return 0
		fi
		found=$((found + 1))
	done
	return 1
}
# pandoc's ZIP documents of a markdown page; pandoc stamps some members with
# the time of the run, made-files.py sets them to STAMP and nothing else.
pandoc_zip()
{
	fill markdown | pandoc -f markdown -M "title=The $W1 client" -M lang=en -o "$OUT" "$@"
	"$python" "$here/made-files.py" --restamp "$OUT"
}
# A unified diff between two versions of a C source.
unified_diff()
{
	fill c-source >old.c
	sed "s/count += /count = count + /; s/lines name/lines named/" old.c >new.c
	diff -u --label "a/src/$W1.c" --label "b/src/$W1.c" old.c new.c >"$OUT" || [ $? -eq 1 ]
}
# The writer of made-files.py of the kind's name.
python_writer()
{
	"$python" "$here/made-files.py" "$CASE" "$SEED" "$index" "$OUT"
}

# The row's command: shell of this table's own, never text from outside (the
# draws and paths reach it as variables).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scratch"
set +e
(set -e; cd "$work/scratch"; eval "$command") >"$work/log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ] || [ ! -s "$OUT" ]; then
	rm -f "$OUT"
	die "not made:" $(tail -n 2 "$work/log")
fi
