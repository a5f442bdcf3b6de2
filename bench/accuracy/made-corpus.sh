#!/bin/sh
# Makes the second accuracy corpus: files written by the tools that write
# each format (ImageMagick, netpbm, Ghostscript, groff, sox, ffmpeg, pandoc,
# the compressors, tar, 7-Zip, zip, ar, dpkg-deb, msgfmt, diff, a C
# compiler) or by made-files.py (Python's zipfile, tarfile, sqlite3,
# py_compile, mailbox, fontTools, nbformat, h5py, cryptography and
# mksquashfs, or the formats' headers as they lie), text written from the
# templates below, and
# shared libraries copied from the machine. COUNT files a case (a row of the
# table), each with drawings of its own from a seeded generator: the same
# seed gives the same files.
#
# usage: made-corpus.sh OUTDIR [SEED] > manifest
# Manifest lines, tab-separated, as corpus.sh writes them: number, extension,
# group (format or text), family, the wrong extension it is given, source
# (made:CASE.INDEX).
set -eu

COUNT=3
# Archive members, documents and pictures all get this time.
STAMP=1715947200

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common.sh"

[ $# -ge 1 ] || die "usage: made-corpus.sh OUTDIR [SEED]"
bench_packages imagemagick ghostscript groff-base sox ffmpeg pandoc bzip2 xz-utils zstd lz4 lzip \
	lzop 7zip zip build-essential gettext netpbm python3 python3-fonttools python3-brotli \
	python3-nbformat python3-h5py python3-cryptography squashfs-tools \
	fonts-dejavu-core fonts-urw-base35 fonts-font-awesome sound-theme-freedesktop
# Debian's python3, which has fontTools, before one of a user's own.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || die "needs python3"

corpus_setup "$1" "${2:-1}"
export SOURCE_DATE_EPOCH=$STAMP
made=$work/made
mkdir "$made" "$work/scratch"

# Case, extension, kind, family, whether the extension may be another file's
# wrong one, maker (sh: make_CASE below; py: made-files.py). Kinds: format;
# sigtext, a text format with a signature (group format, but half of its
# wrong names are a text type's extension); text (source and configuration).
# Wrong names take a format's extension of another family, or a text type's
# of another family, of at most five characters and no dot inside.
cat >"$work/table" <<'EOF'
png-magick png format image y sh
png-netpbm png format image y sh
jpg-magick jpg format image y sh
jpeg-netpbm jpeg format image y sh
gif-magick gif format image y sh
gif-netpbm gif format image y sh
tiff-magick tiff format image y sh
tif-netpbm tif format image y sh
webp-magick webp format image y sh
bmp-magick bmp format image y sh
bmp-netpbm bmp format image y sh
ico-magick ico format image y sh
ico-netpbm ico format image y sh
dds-magick dds format image y sh
ras-magick ras format image y sh
ras-netpbm ras format image y sh
iff-netpbm iff format image y sh
ilbm-netpbm ilbm format image y sh
pcx-magick pcx format image y sh
psd-magick psd format image y sh
tga-netpbm tga format image y sh
ppm-netpbm ppm format image y sh
pgm-netpbm pgm format image y sh
pbm-netpbm pbm format image y sh
xpm-magick xpm sigtext image y sh
xpm-netpbm xpm sigtext image y sh
xbm-netpbm xbm sigtext image y sh
svg-declared svg sigtext vector y sh
svg-comment svg sigtext vector y sh
svg-bare svg sigtext vector y sh
eps-netpbm eps sigtext postscript y sh
ps-groff ps sigtext postscript y sh
eps-gs eps sigtext postscript y sh
pdf-gs pdf format pdf y sh
wav-sox wav format audio y sh
aiff-sox aiff format audio y sh
aifc-sox aifc format audio y sh
au-sox au format audio y sh
voc-sox voc format audio y sh
flac-ffmpeg flac format audio y sh
mp3-ffmpeg mp3 format audio y sh
mp2-ffmpeg mp2 format audio y sh
ogg-ffmpeg ogg format audio y sh
opus-ffmpeg opus format audio y sh
oga-ffmpeg oga format audio y sh
ac3-ffmpeg ac3 format audio y sh
aac-ffmpeg aac format audio y sh
m4a-ffmpeg m4a format audio y sh
m4r-ffmpeg m4r format audio y sh
mka-ffmpeg mka format audio y sh
wma-ffmpeg wma format audio y sh
mov-ffmpeg mov format video y sh
mp4-ffmpeg mp4 format video y sh
m4v-ffmpeg m4v format video y sh
mkv-ffmpeg mkv format video y sh
webm-ffmpeg webm format video y sh
wmv-ffmpeg wmv format video y sh
ts-ffmpeg ts format video n sh
m2ts-ffmpeg m2ts format video y sh
avi-ffmpeg avi format video y sh
mpg-ffmpeg mpg format video y sh
flv-ffmpeg flv format video y sh
3gp-ffmpeg 3gp format video y sh
ogv-ffmpeg ogv format video y sh
zip-zip zip format zip y sh
jar-tool jar format zip y py
jar-manifest jar format zip y py
jar-plain jar format zip y py
apk apk format zip y py
epub-pandoc epub format zip y sh
epub-zipfile epub format zip y py
odt-pandoc odt format zip y sh
odt-zipfile odt format zip y py
ods ods format zip y py
kra kra format zip y py
stw stw format zip y py
sxw sxw format zip y py
docx-pandoc docx format zip y sh
docx-zipfile docx format zip y py
xlsx xlsx format zip y py
pptx-pandoc pptx format zip y sh
pptx-zipfile pptx format zip y py
ppsx ppsx format zip y py
gz-gzip gz format gzip y sh
bz2-bzip2 bz2 format bzip2 y sh
xz-xz xz format xz y sh
zst-zstd zst format zstd y sh
lz4-lz4 lz4 format lz4 y sh
lzo-lzop lzo format lzop y sh
lz-lzip lz format lzip y sh
tar-tar tar format tar y sh
tar-gz tar.gz format gzip y sh
tgz-tar tgz format gzip y sh
tar-xz tar.xz format xz y sh
tar-bz2 tar.bz2 format bzip2 y sh
tar-zst tar.zst format zstd y sh
7z-7zz 7z format 7z y sh
kwd kwd format gzip y py
ksp ksp format gzip y py
kpr kpr format gzip y py
a-ar a format ar y sh
deb-dpkg deb format ar y sh
o-cc o format elf y sh
so-1 so.1 format elf y sh
so-6 so.6 format elf y sh
so-named so format elf y sh
sqlite-sqlite3 sqlite3 format sqlite y py
sqlite-sqlite sqlite format sqlite n py
sqlite-db db format sqlite n py
torrent torrent format torrent y py
ttf ttf format font y py
ttf-subset ttf format font y py
otf otf format font y py
woff woff format font y py
woff2 woff2 format font y py
pyc pyc format bytecode y py
mo-msgfmt mo format catalog y sh
po-written po sigtext catalog y sh
rtf-pandoc rtf sigtext rtf y sh
wpl wpl sigtext playlist y sh
asx asx sigtext playlist y sh
qtl qtl sigtext playlist y sh
m3u m3u sigtext playlist y sh
pls pls sigtext playlist y sh
xspf xspf sigtext playlist y sh
ics ics sigtext calendar y sh
vcf vcf sigtext contact y sh
vtt vtt sigtext subtitle y sh
srt srt sigtext subtitle y sh
diff-diff diff sigtext patch y sh
patch-diff patch sigtext patch y sh
rss rss sigtext feed y sh
atom atom sigtext feed y sh
xhtml xhtml sigtext web y sh
desktop desktop sigtext desktop y sh
service service sigtext unit y sh
timer timer sigtext unit y sh
socket socket sigtext unit y sh
mbox mbox sigtext mail y py
url url sigtext shortcut y py
ipynb ipynb sigtext notebook y py
shape shape sigtext dia y py
dia dia sigtext dia y py
abw abw sigtext abiword y py
gnumeric gnumeric sigtext gnumeric n py
wpd wpd format wordperfect y py
wk1 wk1 format lotus y py
key key format iwork y py
pages pages format iwork y py
numbers numbers format iwork n py
orf orf format raw y py
rw2 rw2 format raw y py
raf raf format raw y py
mrw mrw format raw y py
x3f x3f format raw y py
gb gb format rom y py
n64 n64 format rom y py
gen gen format rom y py
hlp hlp format winhelp y py
h5 h5 format hdf y py
cer cer sigtext certificate y py
crl crl sigtext certificate y py
ova ova format ovf y py
mod mod format tracker y py
appimage appimage format appimage n py
c-source c text c y sh
h-header h text c y sh
cpp-source cpp text cpp y sh
cc-source cc text cpp y sh
hpp-header hpp text cpp y sh
py-plain py text python y sh
sh-shebang sh text shell y sh
sh-plain sh text shell y sh
pl-perl pl text perl y sh
rb-ruby rb text ruby y sh
js-node js text javascript y sh
ts-typescript ts text typescript n sh
go-go go text go y sh
rs-rust rs text rust y sh
java-java java text java y sh
lua-lua lua text lua y sh
tcl-tcl tcl text tcl y sh
php-code php text php y sh
php-html php text php y sh
css-css css text css y sh
sql-sql sql text sql y sh
mk-make mk text make y sh
cmake-module cmake text cmake y sh
conf-fontconfig conf text conf n sh
cfg-c cfg text cfg n sh
cfg-xml cfg text cfg n sh
ini-ini ini text ini n sh
toml-toml toml text toml y sh
yaml-yaml yaml text yaml y sh
yml-yml yml text yaml y sh
json-json json text json y sh
xml-xml xml text xml y sh
md-js md text markdown y sh
rst-written rst text rst y sh
rst-pandoc rst text rst y sh
tex-written tex text tex y sh
tex-pandoc tex text tex y sh
html-pandoc html text html y sh
txt-words txt text txt y sh
csv-csv csv text csv y sh
EOF

# A generator state of its own for each file (seed, case and index), so that
# a case draws the same whatever comes before it; draw LIMIT sets R to 0 to
# LIMIT - 1.
start_random()
{
	state=$(printf '%s:%s:%s' "$SEED" "$1" "$2" | cksum | cut -d ' ' -f 1)
	state=$((state % 2147483646 + 1))
}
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

# The draws of one file: words (W, capitalised U, upper case UP), numbers,
# colours, sizes, a tone.
parameters()
{
	word; W1=$WORD
	word; W2=$WORD
	while [ "$W2" = "$W1" ]; do word; W2=$WORD; done
	word; W3=$WORD
	U1=$(echo "$W1" | awk '{ print toupper(substr($0, 1, 1)) substr($0, 2) }')
	U2=$(echo "$W2" | awk '{ print toupper(substr($0, 1, 1)) substr($0, 2) }')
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
	draw 10; SECONDS_=0.$((R + 5))
}

# Stdin with the placeholders filled in.
fill()
{
	sed -e "s/@W1@/$W1/g; s/@W2@/$W2/g; s/@W3@/$W3/g; s/@U1@/$U1/g; s/@U2@/$U2/g" \
		-e "s/@UP1@/$UP1/g; s/@N@/$N/g; s/@M@/$M/g"
}

# Lines of seeded words, for the plain texts that archives hold.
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

# A few plain files in ./tree, stamped with STAMP, for the archives.
tree()
{
	mkdir -p tree/docs
	prose 40 >tree/README
	prose 25 >tree/docs/$W1.txt
	prose 60 >tree/docs/$W2.txt
	touch -d "@$STAMP" tree tree/docs tree/* tree/docs/*
}
tar_tree()
{
	tar --sort=name --mtime="@$STAMP" --owner=0 --group=0 --numeric-owner -C tree -cf - .
}

# The file's picture, ./base.ppm, drawn by ImageMagick.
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

make_png_magick() { magick -define png:exclude-chunks=date,time "png:$1"; }
make_jpg_magick() { magick -quality 85 "jpg:$1"; }
make_gif_magick() { magick "gif:$1"; }
make_tiff_magick() { magick -compress lzw "tiff:$1"; }
make_webp_magick() { magick "webp:$1"; }
make_bmp_magick() { magick "bmp:$1"; }
make_ico_magick() { magick -define icon:auto-resize=32,16 "ico:$1"; }
make_dds_magick() { magick -define dds:compression=dxt1 "dds:$1"; }
make_ras_magick() { magick "sun:$1"; }
make_pcx_magick() { magick "pcx:$1"; }
make_psd_magick() { magick "psd:$1"; }
make_xpm_magick() { magick "xpm:$1"; }
make_png_netpbm() { picture; pnmtopng base.ppm >"$1"; }
make_jpeg_netpbm() { picture; pnmtojpeg base.ppm >"$1"; }
make_gif_netpbm() { picture; pamtogif base.ppm >"$1"; }
make_tif_netpbm() { picture; pnmtotiff base.ppm >"$1"; }
make_bmp_netpbm() { picture; ppmtobmp base.ppm >"$1"; }
make_ras_netpbm() { picture; pnmtorast base.ppm >"$1"; }
make_iff_netpbm() { picture; ppmtoilbm base.ppm >"$1"; }
make_ilbm_netpbm() { picture; ppmtoilbm -24if base.ppm >"$1"; }
make_tga_netpbm() { picture; pamtotga base.ppm >"$1"; }
make_ppm_netpbm() { picture; pamtopnm base.ppm >"$1"; }
make_pgm_netpbm() { picture; ppmtopgm base.ppm >"$1"; }
make_pbm_netpbm() { picture; ppmtopgm base.ppm | pamditherbw -threshold | pamtopnm >"$1"; }
make_xbm_netpbm() { picture; ppmtopgm base.ppm | pamditherbw -threshold | pamtopnm | pbmtoxbm -name "$W1" >"$1"; }
make_xpm_netpbm() { picture; ppmtoxpm -name "$W1" base.ppm >"$1"; }
make_ico_netpbm()
{
	picture
	pamscale -xsize 16 -ysize 16 base.ppm >small.ppm
	pamtowinicon small.ppm >"$1"
}

make_svg_declared()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg xmlns="http://www.w3.org/2000/svg" width="@N@" height="@M@0" viewBox="0 0 @N@ @M@0">
  <title>@W1@</title>
  <rect x="2" y="2" width="40" height="20" fill="#@N@"/>
  <circle cx="30" cy="30" r="@M@" stroke="black" fill="none"/>
</svg>
EOF
}
make_svg_comment()
{
	fill >"$1" <<'EOF'
<!-- Created with Inkscape (http://www.inkscape.org/) -->
<!-- @W1@ icon, drawn for the @W2@ theme -->
<svg xmlns:svg="http://www.w3.org/2000/svg" xmlns="http://www.w3.org/2000/svg" version="1.1"
     width="48" height="48" id="svg@N@">
  <g id="layer1">
    <path d="M 4,44 L 24,4 L 44,44 z" style="fill:#@N@aa;stroke:#000000;stroke-width:@M@"/>
  </g>
</svg>
EOF
}
make_svg_bare()
{
	fill >"$1" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24"><path d="M12 2L2 22h20L12 2z" fill="#@N@"/><text x="4" y="20" font-size="@M@">@W1@</text></svg>
EOF
}

manual_page()
{
	fill <<'EOF'
.TH @UP1@ 1 "May 2024" "@W1@ 1.@N@"
.SH NAME
@W1@ \- manage the @W2@ of a @W3@
.SH SYNOPSIS
.B @W1@
[\fB\-v\fR] [\fB\-n\fR \fIcount\fR] \fIfile\fR...
.SH DESCRIPTION
.B @W1@
reads each \fIfile\fR and writes its @W2@ to standard output, @M@ at a time.
.SH OPTIONS
.TP
.B \-v
Say what is done.
.TP
.BI \-n " count"
Stop after \fIcount\fR files.
EOF
}
# pnmtops writes PostScript with an EPSF header: EPS.
make_eps_netpbm() { picture; pnmtops -nocenter base.ppm >"$1" 2>/dev/null; }
make_ps_groff() { manual_page | groff -man -Tps >"$1"; }
ghostscript()
{
	manual_page | groff -man -Tps >page.ps
	gs -q -dSAFER -dBATCH -dNOPAUSE -dOmitID -dOmitXMP "$@" page.ps >/dev/null
}
make_eps_gs() { ghostscript -sDEVICE=eps2write -dLastPage=1 -o "$1"; }
make_pdf_gs() { ghostscript -sDEVICE=pdfwrite -o "$1"; }

# ffmpeg without time stamps, random identifiers or encoder names.
ff()
{
	ffmpeg -nostdin -v error -y "$@"
}
exact="-map_metadata -1 -fflags +bitexact -flags +bitexact -threads 1"
tone()
{
	sox -R -D -n -r 22050 -c "${2:-1}" -b 16 "$1" synth "$SECONDS_" sine "$FREQ"
}
audio()
{
	tone tone.wav 2
	ff -i tone.wav $exact "$@"
}
video()
{
	ff -f lavfi -i "testsrc=size=${VW}x$VH:rate=10:duration=1" \
		-f lavfi -i "sine=frequency=$FREQ:duration=1:sample_rate=22050" $exact "$@"
}
h264="-c:v libx264 -preset ultrafast -pix_fmt yuv420p"

make_wav_sox() { tone "$1"; }
make_aiff_sox() { tone "$1"; }
make_aifc_sox() { tone "$1"; }
make_au_sox() { tone "$1"; }
make_voc_sox() { tone tone.wav; sox -R -D tone.wav -t voc "$1"; }
make_flac_ffmpeg() { audio -c:a flac -f flac "$1"; }
make_mp3_ffmpeg() { audio -c:a libmp3lame -b:a 64k -f mp3 "$1"; }
make_mp2_ffmpeg() { audio -c:a mp2 -b:a 64k -f mp2 "$1"; }
make_ogg_ffmpeg() { audio -c:a libvorbis -f ogg "$1"; }
make_opus_ffmpeg() { audio -c:a libopus -b:a 32k -f opus "$1"; }
make_oga_ffmpeg() { audio -c:a flac -f ogg "$1"; }
make_ac3_ffmpeg() { audio -c:a ac3 -b:a 96k -f ac3 "$1"; }
make_aac_ffmpeg() { audio -c:a aac -b:a 64k -f adts "$1"; }
make_m4a_ffmpeg() { audio -c:a aac -b:a 64k -f ipod "$1"; }
make_m4r_ffmpeg() { audio -c:a aac -b:a 64k -f ipod "$1"; }
make_mka_ffmpeg() { audio -c:a libvorbis -f matroska "$1"; }
make_wma_ffmpeg() { audio -c:a wmav2 -b:a 64k -f asf "$1"; }
make_mov_ffmpeg() { video -c:v mpeg4 -c:a aac -f mov "$1"; }
make_mp4_ffmpeg() { video $h264 -c:a aac -f mp4 "$1"; }
make_m4v_ffmpeg() { video $h264 -c:a aac -f ipod "$1"; }
make_mkv_ffmpeg() { video $h264 -c:a libvorbis -f matroska "$1"; }
make_webm_ffmpeg() { video -c:v libvpx -deadline realtime -cpu-used 8 -b:v 200k -c:a libvorbis -f webm "$1"; }
make_wmv_ffmpeg() { video -c:v wmv2 -c:a wmav2 -f asf "$1"; }
make_ts_ffmpeg() { video -c:v mpeg2video -c:a mp2 -f mpegts "$1"; }
make_m2ts_ffmpeg() { video $h264 -c:a ac3 -f mpegts -mpegts_m2ts_mode 1 "$1"; }
make_avi_ffmpeg() { video -c:v mpeg4 -c:a pcm_s16le -f avi "$1"; }
make_mpg_ffmpeg() { video -r 25 -c:v mpeg1video -c:a mp2 -f mpeg "$1"; }
make_flv_ffmpeg() { video -c:v flv -c:a libmp3lame -f flv "$1"; }
make_3gp_ffmpeg() { video -s 176x144 -c:v h263 -c:a aac -ar 8000 -ac 1 -f 3gp "$1"; }
make_ogv_ffmpeg() { video -c:v libtheora -c:a libvorbis -f ogg "$1"; }

make_zip_zip() { tree; (cd tree && zip -X -q -r "$1" .); }
make_7z_7zz() { tree; (cd tree && 7zz a -bd -bso0 -bsp0 "$1" .); }
make_gz_gzip() { prose 80 | gzip -n -9 >"$1"; }
make_bz2_bzip2() { prose 80 | bzip2 -9 >"$1"; }
make_xz_xz() { prose 80 | xz -6 >"$1"; }
make_zst_zstd() { prose 80 | zstd -q >"$1"; }
make_lz4_lz4() { prose 80 | lz4 -q >"$1"; }
# lzop stamps what it reads from a pipe with the time of the run.
make_lzo_lzop() { prose 80 >"$W1.txt"; touch -d "@$STAMP" "$W1.txt"; lzop -c "$W1.txt" >"$1"; }
make_lz_lzip() { prose 80 | lzip >"$1"; }
make_tar_tar() { tree; tar_tree >"$1"; }
make_tar_gz() { tree; tar_tree | gzip -n >"$1"; }
make_tgz_tar() { tree; tar_tree | gzip -n >"$1"; }
make_tar_xz() { tree; tar_tree | xz >"$1"; }
make_tar_bz2() { tree; tar_tree | bzip2 >"$1"; }
make_tar_zst() { tree; tar_tree | zstd -q >"$1"; }

c_source()
{
	fill <<'EOF'
#include <stdio.h>
#include <string.h>

/* Counts the lines of standard input that name the @W1@. */
static int names_@W1@(const char *line)
{
	return strstr(line, "@W1@") != NULL;
}

int main(void)
{
	char line[@N@];
	int count = 0;

	while (fgets(line, sizeof line, stdin) != NULL)
		count += names_@W1@(line);
	printf("%d lines name the @W1@\n", count);
	return 0;
}
EOF
}
make_o_cc() { c_source >"$W1.c"; cc -O2 -c -o "$1" "$W1.c"; }
make_a_ar()
{
	c_source >one.c
	sed "s/main(void)/main_$W2(void)/" one.c >two.c
	cc -O2 -c one.c two.c
	ar rcD "$1" one.o two.o
}
make_deb_dpkg()
{
	mkdir -p "package/DEBIAN" "package/usr/share/doc/$W1"
	fill >package/DEBIAN/control <<'EOF'
Package: @W1@-@W2@
Version: 1.@N@-1
Architecture: all
Maintainer: Made Corpus <corpus@example.org>
Description: the @W2@ of the @W1@
 A package made for a benchmark.
EOF
	prose 10 >"package/usr/share/doc/$W1/README"
	dpkg-deb --root-owner-group -Zxz -b package "$1" >/dev/null
}

# A library of the machine, found by its soname: the COUNT files of a case
# are the first COUNT of the names given that the machine has.
library()
{
	shift_to=$1
	shift
	found=0
	for soname in "$@"; do
		path=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64|x86_64|AArch64|64bit/ { print $NF; exit }')
		[ -n "$path" ] || path=$(ldconfig -p | awk -v name="$soname" '$1 == name { print $NF; exit }')
		[ -n "$path" ] || continue
		if [ "$found" -eq "$index" ]; then
			cp "$(readlink -f "$path")" "$shift_to"
			return 0
		fi
		found=$((found + 1))
	done
	return 1
}
make_so_1() { library "$1" libz.so.1 libexpat.so.1 libmagic.so.1; }
make_so_6() { library "$1" libstdc++.so.6 libm.so.6 libc.so.6; }
make_so_named() { library "$1" libbz2.so.1.0 liblzma.so.5 libpng16.so.16; }

catalog()
{
	fill <<'EOF'
# German translation of @W1@.
# This file is distributed under the same license as the @W1@ package.
msgid ""
msgstr ""
"Project-Id-Version: @W1@ 1.@N@\n"
"Report-Msgid-Bugs-To: bugs@example.org\n"
"PO-Revision-Date: 2024-05-17 12:00+0000\n"
"Language: de\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

#: src/main.c:@N@
msgid "Open the @W2@"
msgstr "Das @W2@ öffnen"

#: src/main.c:@M@
#, c-format
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%d Dateien"
EOF
}
make_po_written() { catalog >"$1"; }
make_mo_msgfmt() { catalog >in.po; msgfmt -o "$1" in.po; }

markdown()
{
	fill <<'EOF'
# The @W1@ client

Install it with `npm install @W1@` and call it from your code:

```js
const @W1@ = require('@W1@');

@W1@.connect({ host: 'localhost', port: @N@ })
  .then((client) => client.fetch('@W2@'))
  .catch((error) => console.error(error));
```

## Options

- `host`: where the server runs;
- `port`: its port, @N@ by default;
- `@W2@`: what to fetch first.

| option | default |
|--------|---------|
| host   | localhost |
| port   | @N@ |
EOF
}
make_md_js() { markdown >"$1"; }
# pandoc stamps some zip members with the time of the run: made-files.py
# sets them to STAMP, nothing else changes.
pandoc_zip()
{
	markdown | pandoc -f markdown -M "title=The $W1 client" -M lang=en "$@"
	"$python" "$here/made-files.py" --restamp "$2"
}
make_docx_pandoc() { pandoc_zip -o "$1"; }
make_odt_pandoc() { pandoc_zip -o "$1"; }
make_pptx_pandoc() { pandoc_zip -o "$1"; }
make_epub_pandoc() { pandoc_zip -o "$1" -M "identifier=urn:uuid:00000000-0000-4000-8000-000000000$N"; }
make_rtf_pandoc() { markdown | pandoc -s -f markdown -t rtf -o "$1"; }
make_html_pandoc() { markdown | pandoc -s -f markdown -t html -M "title=The $W1 client" -o "$1"; }
make_rst_pandoc() { markdown | pandoc -s -f markdown -t rst -o "$1"; }
make_tex_pandoc() { markdown | pandoc -s -f markdown -t latex -o "$1"; }

make_wpl()
{
	fill >"$1" <<'EOF'
<?wpl version="1.0"?>
<smil>
    <head>
        <meta name="Generator" content="Microsoft Windows Media Player -- 12.0.19041.1"/>
        <meta name="ItemCount" content="2"/>
        <title>@U1@ mix</title>
    </head>
    <body>
        <seq>
            <media src="..\Music\@W2@.wma"/>
            <media src="..\Music\@W3@ @N@.mp3"/>
        </seq>
    </body>
</smil>
EOF
}
make_asx()
{
	fill >"$1" <<'EOF'
<asx version="3.0">
  <title>@U1@ radio</title>
  <entry>
    <title>@U2@</title>
    <ref href="mms://media.example.org/@W2@.wmv"/>
  </entry>
  <entry>
    <ref href="http://media.example.org/@W3@-@N@.wma"/>
  </entry>
</asx>
EOF
}
make_qtl()
{
	fill >"$1" <<'EOF'
<?xml version="1.0"?>
<?quicktime type="application/x-quicktime-media-link"?>
<embed src="rtsp://media.example.org/@W1@/@W2@.mov" autoplay="true" controller="true" loop="false" />
EOF
}
make_m3u()
{
	fill >"$1" <<'EOF'
#EXTM3U
#EXTINF:@N@,@U1@ - The @W2@
/home/music/@W1@/@W2@.ogg
#EXTINF:2@M@,@U1@ - @U2@ at dawn
/home/music/@W1@/@W3@.mp3
EOF
}
make_pls()
{
	fill >"$1" <<'EOF'
[playlist]
File1=http://stream.example.org:8000/@W1@
Title1=@U1@ FM
Length1=-1
File2=/home/music/@W2@.mp3
Title2=@U2@
Length2=@N@
NumberOfEntries=2
Version=2
EOF
}
make_xspf()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <title>@U1@</title>
  <trackList>
    <track><location>file:///home/music/@W2@.flac</location><title>@U2@</title><duration>@N@000</duration></track>
    <track><location>file:///home/music/@W3@.ogg</location></track>
  </trackList>
</playlist>
EOF
}
# RFC 5545 and RFC 6350 lines end in CR LF.
make_ics()
{
	fill <<'EOF' | sed 's/$/\r/' >"$1"
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Example//Made Corpus 1.0//EN
CALSCALE:GREGORIAN
BEGIN:VEVENT
UID:@N@-@W1@@example.org
DTSTAMP:20240517T120000Z
DTSTART:20240601T0@M@0000Z
DTEND:20240601T1@M@0000Z
SUMMARY:@U1@ meeting about the @W2@
LOCATION:@U2@ room
END:VEVENT
END:VCALENDAR
EOF
}
make_vcf()
{
	fill <<'EOF' | sed 's/$/\r/' >"$1"
BEGIN:VCARD
VERSION:4.0
FN:@U1@ @U2@
N:@U2@;@U1@;;;
EMAIL;TYPE=work:@W1@.@W2@@example.org
TEL;VALUE=uri;TYPE=voice:tel:+1-555-555-0@N@
ADR;TYPE=home:;;@N@ @U2@ Street;@U1@ville;;@M@000;Utopia
END:VCARD
EOF
}
make_vtt()
{
	fill >"$1" <<'EOF'
WEBVTT

00:00:01.000 --> 00:00:04.000
The @W1@ crosses the @W2@.

00:00:0@M@.500 --> 00:00:1@M@.000
<v Narrator>It takes @N@ days.
EOF
}
make_srt()
{
	fill >"$1" <<'EOF'
1
00:00:01,000 --> 00:00:04,000
The @W1@ crosses the @W2@.

2
00:00:05,500 --> 00:00:1@M@,000
It takes @N@ days.
EOF
}
unified_diff()
{
	c_source >old.c
	sed "s/count += /count = count + /; s/lines name/lines named/" old.c >new.c
	diff -u --label "a/src/$W1.c" --label "b/src/$W1.c" old.c new.c >"$1" || [ $? -eq 1 ]
}
make_diff_diff() { unified_diff "$1"; }
make_patch_diff() { unified_diff "$1"; }
make_rss()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:atom="http://www.w3.org/2005/Atom">
  <channel>
    <title>@U1@ news</title>
    <link>https://@W1@.example.org/</link>
    <description>What the @W2@ did</description>
    <atom:link href="https://@W1@.example.org/feed.rss" rel="self" type="application/rss+xml"/>
    <item>
      <title>Release @M@.@N@</title>
      <link>https://@W1@.example.org/news/@N@</link>
      <pubDate>Fri, 17 May 2024 12:00:00 GMT</pubDate>
    </item>
  </channel>
</rss>
EOF
}
make_atom()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <title>@U1@ journal</title>
  <link href="https://@W1@.example.org/"/>
  <updated>2024-05-17T12:00:00Z</updated>
  <author><name>@U2@</name></author>
  <id>urn:uuid:60a76c80-d399-11d9-b93C-0003939e0@N@</id>
  <entry>
    <title>The @W3@ in spring</title>
    <id>urn:uuid:1225c695-cfb8-4ebb-aaaa-80da344ef@N@</id>
    <updated>2024-05-17T12:00:00Z</updated>
    <summary>Notes on the @W3@.</summary>
  </entry>
</feed>
EOF
}
make_xhtml()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" lang="en">
  <head><title>@U1@</title></head>
  <body>
    <h1>The @W1@</h1>
    <p>It met the @W2@ @N@ times.<br /></p>
  </body>
</html>
EOF
}
make_desktop()
{
	fill >"$1" <<'EOF'
[Desktop Entry]
Type=Application
Version=1.5
Name=@U1@ Viewer
GenericName=@U2@ viewer
Comment=Look at @W2@ files
Exec=@W1@-viewer %U
Icon=@W1@
Terminal=false
Categories=Graphics;Viewer;
MimeType=image/png;image/jpeg;
EOF
}
make_service()
{
	fill >"$1" <<'EOF'
[Unit]
Description=@U1@ daemon
Documentation=man:@W1@d(8)
After=network-online.target
Wants=network-online.target

[Service]
Type=notify
ExecStart=/usr/sbin/@W1@d --foreground --port @N@
Restart=on-failure
User=@W1@

[Install]
WantedBy=multi-user.target
EOF
}
make_timer()
{
	fill >"$1" <<'EOF'
[Unit]
Description=Clean the @W1@ cache every day

[Timer]
OnCalendar=*-*-* 0@M@:00:00
RandomizedDelaySec=@N@
Persistent=true

[Install]
WantedBy=timers.target
EOF
}
make_socket()
{
	fill >"$1" <<'EOF'
[Unit]
Description=@U1@ socket

[Socket]
ListenStream=/run/@W1@/@W1@.sock
SocketMode=0660
SocketUser=@W1@
Accept=no

[Install]
WantedBy=sockets.target
EOF
}

make_c_source() { c_source >"$1"; }
make_h_header()
{
	fill >"$1" <<'EOF'
#ifndef @UP1@_H
#define @UP1@_H

#include <stddef.h>

/* The @W2@ of a @W1@, as the parser hands it over. */
struct @W1@ {
	const char *name;
	size_t @W2@_count;
	struct @W1@ *next;
};

int @W1@_parse(const char *text, size_t length, struct @W1@ **out);
void @W1@_free(struct @W1@ *list);

#define @UP1@_MAX @N@

#endif
EOF
}
make_cpp_source()
{
	fill >"$1" <<'EOF'
#include <iostream>
#include <map>
#include <string>

namespace @W1@ {

// Counts each word read from standard input.
std::map<std::string, int> count(std::istream& in)
{
	std::map<std::string, int> counts;
	for (std::string word; in >> word;)
		++counts[word];
	return counts;
}

}  // namespace @W1@

int main()
{
	for (const auto& [word, n] : @W1@::count(std::cin))
		std::cout << word << ' ' << n << '\n';
}
EOF
}
make_cc_source()
{
	fill >"$1" <<'EOF'
#include "@W1@.hpp"

#include <algorithm>
#include <vector>

namespace @W1@ {

@U2@::@U2@(std::vector<int> values) : values_(std::move(values))
{
	std::sort(values_.begin(), values_.end());
}

int @U2@::median() const
{
	return values_.empty() ? @N@ : values_[values_.size() / 2];
}

}  // namespace @W1@
EOF
}
make_hpp_header()
{
	fill >"$1" <<'EOF'
#pragma once

#include <vector>

namespace @W1@ {

class @U2@ {
public:
	explicit @U2@(std::vector<int> values);
	int median() const;

private:
	std::vector<int> values_;
};

template <typename T>
T clamp_@W3@(T value, T low, T high)
{
	return value < low ? low : value > high ? high : value;
}

}  // namespace @W1@
EOF
}
make_py_plain()
{
	fill >"$1" <<'EOF'
"""Helpers for the @W1@ report."""

import json
import sys


def load_@W1@(path):
    with open(path, encoding="utf-8") as handle:
        return json.load(handle)


class @U2@Summary:
    def __init__(self, rows):
        self.rows = list(rows)

    def total(self):
        return sum(row.get("@W3@", 0) for row in self.rows)


if __name__ == "__main__":
    print(@U2@Summary(load_@W1@(sys.argv[1])).total() + @N@)
EOF
}
make_sh_shebang()
{
	fill >"$1" <<'EOF'
#!/bin/sh
# Compresses the @W1@ logs and drops those older than @N@ days.
set -eu

dir=${1:-/var/log/@W1@}
for log in "$dir"/*.log; do
	[ -e "$log" ] || continue
	gzip -9 "$log"
done
find "$dir" -name '*.gz' -mtime +@N@ -exec rm -f {} +
echo "done with $dir"
EOF
}
make_sh_plain()
{
	fill >"$1" <<'EOF'
# @W1@ settings, read by the start-up scripts with ". @W1@.sh".
@UP1@_HOME=/opt/@W1@
export @UP1@_HOME

if [ -d "$@UP1@_HOME/bin" ]; then
	PATH="$@UP1@_HOME/bin:$PATH"
fi

case "$TERM" in
	xterm*|rxvt*) alias @W1@='@W1@ --color=auto' ;;
	*) ;;
esac
EOF
}
make_pl_perl()
{
	fill >"$1" <<'EOF'
#!/usr/bin/perl
use strict;
use warnings;

# Sums the @W1@ column of a tab-separated file.
my %total;
while (my $line = <>) {
    chomp $line;
    my ($key, $value) = split /\t/, $line;
    next unless defined $value;
    $total{$key} += $value;
}
foreach my $key (sort keys %total) {
    printf "%-20s %d\n", $key, $total{$key} + @N@;
}
EOF
}
make_rb_ruby()
{
	fill >"$1" <<'EOF'
require 'json'

# A @W1@ that knows its @W2@.
class @U1@
  attr_reader :name

  def initialize(name, size = @N@)
    @name = name
    @size = size
  end

  def to_s
    "#{@name} (#{@size} @W2@)"
  end
end

puts @U1@.new('@W3@').to_s
puts JSON.generate({ name: '@W3@' })
EOF
}
make_js_node()
{
	fill >"$1" <<'EOF'
'use strict';

const fs = require('fs');

function read@U1@(path) {
  return JSON.parse(fs.readFileSync(path, 'utf8'));
}

module.exports = { read@U1@ };

if (require.main === module) {
  const items = read@U1@(process.argv[2]);
  for (const item of items.filter((x) => x.@W2@ > @N@)) {
    console.log(`${item.name}: ${item.@W2@}`);
  }
}
EOF
}
make_ts_typescript()
{
	fill >"$1" <<'EOF'
import { readFileSync } from "fs";

export interface @U1@ {
  name: string;
  @W2@: number;
}

export function largest(items: @U1@[]): @U1@ | undefined {
  let best: @U1@ | undefined;
  for (const item of items) {
    if (!best || item.@W2@ > best.@W2@) {
      best = item;
    }
  }
  return best;
}

export const limit: number = @N@;
const items: @U1@[] = JSON.parse(readFileSync("items.json", "utf8"));
console.log(largest(items)?.name);
EOF
}
make_go_go()
{
	fill >"$1" <<'EOF'
package main

import (
	"fmt"
	"os"
)

// @U1@ is one row of the report.
type @U1@ struct {
	Name  string
	Count int
}

func main() {
	items := []@U1@{{"@W2@", @N@}, {"@W3@", @M@}}
	for _, item := range items {
		fmt.Fprintf(os.Stdout, "%s\t%d\n", item.Name, item.Count)
	}
}
EOF
}
make_rs_rust()
{
	fill >"$1" <<'EOF'
use std::collections::HashMap;

/// Counts the words of the @W1@ text.
fn count(text: &str) -> HashMap<&str, usize> {
    let mut counts = HashMap::new();
    for word in text.split_whitespace() {
        *counts.entry(word).or_insert(0) += 1;
    }
    counts
}

fn main() {
    let counts = count("@W1@ @W2@ @W3@ @W1@");
    println!("{:?} of {}", counts.get("@W1@"), @N@);
}
EOF
}
make_java_java()
{
	fill >"$1" <<'EOF'
package org.example.@W1@;

import java.util.ArrayList;
import java.util.List;

public class @U2@Registry {
    private final List<String> names = new ArrayList<>();

    public void add(String name) {
        names.add(name);
    }

    public static void main(String[] args) {
        @U2@Registry registry = new @U2@Registry();
        registry.add("@W3@");
        System.out.println(registry.names.size() + @N@);
    }
}
EOF
}
make_lua_lua()
{
	fill >"$1" <<'EOF'
-- @W1@ settings loader
local M = {}

function M.load(path)
  local file = assert(io.open(path, "r"))
  local settings = { @W2@ = @N@ }
  for line in file:lines() do
    local key, value = line:match("^(%w+)%s*=%s*(.+)$")
    if key then
      settings[key] = value
    end
  end
  file:close()
  return settings
end

return M
EOF
}
make_tcl_tcl()
{
	fill >"$1" <<'EOF'
#!/usr/bin/tclsh
# Prints the @W1@ table.
proc show {name value} {
    puts [format "%-12s %5d" $name $value]
}

set items [list @W2@ @N@ @W3@ @M@]
foreach {name value} $items {
    show $name $value
}
EOF
}
make_php_code()
{
	fill >"$1" <<'EOF'
<?php
declare(strict_types=1);

namespace App\@U1@;

final class @U2@Controller
{
    public function index(array $query): string
    {
        $limit = (int) ($query['limit'] ?? @N@);
        return json_encode(['items' => [], 'limit' => $limit]);
    }
}
EOF
}
make_php_html()
{
	fill >"$1" <<'EOF'
<!DOCTYPE html>
<html>
<head><title>@U1@</title></head>
<body>
<h1><?php echo htmlspecialchars($title ?? '@W1@'); ?></h1>
<ul>
<?php foreach ($items as $item): ?>
  <li><?= htmlspecialchars($item['@W2@']) ?></li>
<?php endforeach; ?>
</ul>
<p>Page @N@</p>
</body>
</html>
EOF
}
make_css_css()
{
	fill >"$1" <<'EOF'
/* @W1@ theme */
:root {
  --accent: #@N@abc;
}

body {
  margin: 0;
  font-family: "DejaVu Sans", sans-serif;
  color: #222;
}

.@W2@ > a:hover {
  color: var(--accent);
  text-decoration: underline;
}

@media (max-width: @N@px) {
  .@W3@ { display: none; }
}
EOF
}
make_sql_sql()
{
	fill >"$1" <<'EOF'
-- Schema of the @W1@ store.
CREATE TABLE @W1@ (
    id INTEGER PRIMARY KEY,
    name VARCHAR(80) NOT NULL,
    @W2@ INTEGER DEFAULT @N@
);

INSERT INTO @W1@ (name, @W2@) VALUES ('@W3@', @M@);

SELECT name, COUNT(*) AS n
FROM @W1@
WHERE @W2@ > 0
GROUP BY name
ORDER BY n DESC;
EOF
}
make_mk_make()
{
	fill >"$1" <<'EOF'
# Rules for the @W1@ tool.
CC ?= cc
CFLAGS += -O2 -Wall -DLIMIT=@N@
OBJECTS = @W1@.o @W2@.o

all: @W1@

@W1@: $(OBJECTS)
	$(CC) $(LDFLAGS) -o $@ $(OBJECTS)

%.o: %.c
	$(CC) $(CFLAGS) -c -o $@ $<

clean:
	rm -f @W1@ $(OBJECTS)

.PHONY: all clean
EOF
}
make_cmake_module()
{
	fill >"$1" <<'EOF'
# Finds the @W1@ library.
find_path(@UP1@_INCLUDE_DIR NAMES @W1@.h)
find_library(@UP1@_LIBRARY NAMES @W1@)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(@U1@ REQUIRED_VARS @UP1@_LIBRARY @UP1@_INCLUDE_DIR)

if(@U1@_FOUND AND NOT TARGET @U1@::@U1@)
  add_library(@U1@::@U1@ UNKNOWN IMPORTED)
  set_target_properties(@U1@::@U1@ PROPERTIES IMPORTED_LOCATION "${@UP1@_LIBRARY}")
endif()
EOF
}
make_conf_fontconfig()
{
	fill >"$1" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/@W1@</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <alias>
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>
EOF
}
make_cfg_c()
{
	fill >"$1" <<'EOF'
/* @W1@.cfg: build settings, included by config.c */
#define @UP1@_BUFFER_SIZE @N@
#define @UP1@_NAME "@W2@"

static const struct option @W1@_options[] = {
	{ "@W3@", 1 },
	{ "@W2@", 0 },
	{ NULL, 0 }
};
EOF
}
make_cfg_xml()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<vcl>
  <settings>
    <category name="@W1@">
      <setting name="@W2@" value="@N@"/>
      <setting name="UseOpenGL" value="false"/>
    </category>
  </settings>
</vcl>
EOF
}
make_ini_ini()
{
	fill >"$1" <<'EOF'
; @W1@ settings
[general]
name = @W2@
retries = @M@

[paths]
data = /var/lib/@W1@
cache = /var/cache/@W1@/@N@
EOF
}
make_toml_toml()
{
	fill >"$1" <<'EOF'
# @W1@ project
[package]
name = "@W1@"
version = "0.@N@.0"
edition = "2021"

[dependencies]
serde = { version = "1", features = ["derive"] }
@W2@ = "0.@M@"
EOF
}
make_yaml_yaml()
{
	fill >"$1" <<'EOF'
# @W1@ deployment
name: @W1@
replicas: @M@
containers:
  - name: @W2@
    image: registry.example.org/@W2@:1.@N@
    ports:
      - 8080
env:
  LOG_LEVEL: info
EOF
}
make_yml_yml()
{
	fill >"$1" <<'EOF'
name: build
on:
  push:
    branches: [main]
jobs:
  @W1@:
    runs-on: ubuntu-latest
    steps:
      - uses: actions/checkout@v4
      - run: make @W2@ LIMIT=@N@
EOF
}
make_json_json()
{
	fill >"$1" <<'EOF'
{
  "name": "@W1@",
  "version": "1.@N@.0",
  "tags": ["@W2@", "@W3@"],
  "enabled": true,
  "limits": {"@W2@": @N@, "depth": @M@}
}
EOF
}
make_xml_xml()
{
	fill >"$1" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <appender name="@W1@" class="ch.qos.logback.core.ConsoleAppender">
    <encoder><pattern>%d %-5level %logger{@M@} - %msg%n</pattern></encoder>
  </appender>
  <root level="info"><appender-ref ref="@W1@"/></root>
</configuration>
EOF
}
make_rst_written()
{
	fill >"$1" <<'EOF'
The @W1@ guide
==============

.. contents::

Installing
----------

Run ``make install``. The ``@W2@`` option sets the prefix; it is @N@ by default.

.. code-block:: sh

   ./configure --prefix=/opt/@W1@

See :ref:`usage` for more.
EOF
}
make_tex_written()
{
	fill >"$1" <<'EOF'
\documentclass{article}
\usepackage[utf8]{inputenc}
\title{On the @W1@}
\author{@U2@}
\begin{document}
\maketitle
\section{Introduction}
The @W2@ meets the @W3@ @N@ times \cite{knuth}.
\begin{equation}
  E = mc^@M@
\end{equation}
\end{document}
EOF
}
make_txt_words() { prose 30 >"$1"; }
make_csv_csv()
{
	{
		echo "id,name,@W2@,date" | fill
		awk -v seed="$state" -v words="$WORDS" "$seeded_random"'
			BEGIN { seed_random(seed); n = split(words, w, " ")
				for (i = 1; i <= 20; i++)
					printf "%d,%s,%d,2024-05-%02d\n", i, w[1 + next_random(n)], next_random(1000), 1 + next_random(28) }'
	} >"$1"
}

# Python's cases, all at once.
"$python" "$here/made-files.py" "$made" "$SEED" "$COUNT" >/dev/null \
	|| echo "made-corpus.sh: made-files.py failed" >&2

# The shell's cases: each file made in a scratch directory of its own, under
# set -e, so that a tool that fails leaves no file behind.
while read -r name extension _ _ _ maker; do
	[ "$maker" = sh ] || continue
	function=make_$(echo "$name" | tr - _)
	index=0
	while [ "$index" -lt "$COUNT" ]; do
		start_random "$name" "$index"
		parameters
		scratch=$work/scratch/$name.$index
		out=$made/$name.$index.$extension
		mkdir "$scratch"
		set +e
		(set -e; cd "$scratch"; "$function" "$out") >"$scratch.log" 2>&1
		status=$?
		set -e
		if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
			rm -f "$out"
			echo "made-corpus.sh: $name.$index was not made:" $(tail -n 2 "$scratch.log") >&2
		fi
		index=$((index + 1))
	done
done <"$work/table"

# The files in the table's order, numbered, each with a wrong extension.
for path in "$made"/*; do
	leaf=${path##*/}
	printf '%s\t%s\n' "${leaf%%.*}" "$leaf"
done >"$work/made-list"
awk -v seed="$SEED" -v count="$COUNT" "$seeded_random"'
	NR == FNR {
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
				# Formats take the extension of a format; text formats and
				# text take that of a text type every other file.
				want = kind[c] == "format" || i % 2 == 0 ? "format" : "text"
				do
					w = pool[want, 1 + next_random(size[want])]
				while (family[name[w]] == family[c] || ext[name[w]] == ext[c])
				printf "%05d\t%s\t%s\t%s\t%s\tmade:%s.%d\t%s\n", number++, ext[c], \
					kind[c] == "text" ? "text" : "format", family[c], ext[name[w]], c, i, leaf
			}
		}
	}' "$work/table" "$work/made-list" >"$work/manifest"
[ -s "$work/manifest" ] || die "made no files"

mkdir -p "$OUT"
tab=$(printf '\t')
while IFS=$tab read -r number extension _ _ _ _ leaf; do
	cp -- "$made/$leaf" "$OUT/$number.$extension"
done <"$work/manifest"
cut -f 1-6 "$work/manifest"
awk -F '\t' '{ n[$2]++ } END { for (e in n) k++; printf "made-corpus.sh: %d files of %d extensions\n", NR, k }' \
	"$work/manifest" >&2
