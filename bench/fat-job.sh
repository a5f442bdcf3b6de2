#!/bin/sh
# A job on a USB stick's file system against `mv -n` doing the same: FILES
# misnamed PNGs (named .jpg) in one folder of a FUSE FAT32 volume
# (fusefat), corrected by one add-on job (addon-host, as the file manager
# runs it), beside a shell loop that makes the same two renames per file
# with `mv -n` (NAME.jpg to .Tailwright-TempFile, that to NAME.png) in
# another folder of the same volume. Then the same on the machine's own file
# system (a directory under /tmp). The files are copied onto the volume
# through its mount, as a user copies photos onto a stick, once, into an
# image that each round starts from afresh; with --mtools they are written
# into the image without mounting it, as a camera writes its card (fusefat
# then finds its folders cheaper to search). The two take turns going
# first. It prints each round's seconds and the ratio, job / mv, with the
# median of the rounds.
#
# With --trace, one more job on a fresh volume runs under strace, which
# says where its time goes: every system call's count and wall time.
#
#     bench/fat-job.sh [--mtools] [--trace] [BUILD_DIR [FILES [ROUNDS]]]
#
# It runs as root (FUSE mounts, made in a mount namespace of its own that
# goes with it: unshare) and installs what it uses that is missing:
# dosfstools, fusefat, mtools, strace.
set -eu
. "$(dirname "$0")/common.sh"

trace=no
fill=mount
while [ $# -gt 0 ]; do
	case $1 in
		--trace) trace=yes ;;
		--mtools) fill=mtools ;;
		*) break ;;
	esac
	shift
done
build_arg=${1:-build}
files=${2:-500}
rounds=${3:-3}
need_number FILES "$files"
need_number ROUNDS "$rounds"
[ "$(id -u)" -eq 0 ] || die "needs root, for FUSE mounts"
[ -w /dev/fuse ] || die "needs /dev/fuse"

bench_packages dosfstools fusefat mtools strace util-linux

# The mounts live and die with a namespace of the script's own.
if [ "${TW_FAT_JOB_NAMESPACE:-}" != yes ]; then
	TW_FAT_JOB_NAMESPACE=yes exec unshare -m --propagation private "$0" \
		$([ $trace = yes ] && echo --trace) $([ $fill = mtools ] && echo --mtools) \
		"$build_arg" "$files" "$rounds"
fi

bench_setup fat-job "$build_arg" $ENGINE
# A volume still mounted goes first.
trap 'umount "$root/mnt" 2>/dev/null || true; end_detection_services "$root/runtime"; rm -rf "$root"' EXIT
mkdir "$root/files" "$root/mnt"
export MTOOLS_SKIP_CHECK=1
# Long names, kept as such: mtools keeps one that fits 8.3 as a short name,
# which fusefat shows in capitals.
copies "$samples/holiday.jpg" "$files" "$root/files/holiday_photo_" .jpg

# The image every round starts from: FAT32 with the files in its folders
# job/ and mv/.
make_template()
{
	truncate -s 256M "$root/template"
	mkfs.vfat -F 32 "$root/template" >/dev/null
	if [ $fill = mtools ]; then
		for folder in job mv; do
			mmd -i "$root/template" "::/$folder"
			mcopy -i "$root/template" "$root/files"/* "::/$folder/"
		done
		return
	fi
	mount_fat "$root/template"
	for folder in job mv; do
		mkdir "$root/mnt/$folder"
		cp "$root/files"/* "$root/mnt/$folder/"
	done
	end_fat
}

mount_fat()
{
	fusefat -o rw+ "$1" "$root/mnt" >/dev/null 2>&1
	mountpoint -q "$root/mnt" || die "fusefat did not mount $1"
}

# A fresh volume at $root/mnt, as the template is.
make_fat()
{
	cp "$root/template" "$root/image"
	mount_fat "$root/image"
}

end_fat()
{
	umount "$root/mnt"
}

make_local()
{
	rm -rf "$root/local"
	mkdir -p "$root/local/job" "$root/local/mv"
	cp "$root/files"/* "$root/local/job/"
	cp "$root/files"/* "$root/local/mv/"
}

# The job over DIR/job.
job()
{
	cd "$1/job" && "$addon_host" "$addon" "$1"/job/*.jpg >"$root/output" 2>&1
}

# The mv -n loop over DIR/mv.
renames()
{
	cd "$1/mv" && for file in *.jpg; do
		mv -n "$file" .Tailwright-TempFile
		mv -n .Tailwright-TempFile "${file%.jpg}.png"
	done
}

# timed RUNNER DIR FOLDER: seconds RUNNER took over DIR/FOLDER, once it
# renamed every file there.
timed()
{
	start=$(now_ns)
	("$1" "$2")
	end=$(now_ns)
	[ "$(ls "$2/$3" | grep -c '\.png$')" -eq "$files" ] || die "$1 left files unrenamed"
	divide "$((end - start))" 1000000000
}

# measure_on KIND: ROUNDS rounds on fat or local, the two taking turns first.
measure_on()
{
	echo "$1, $files files$([ "$1" = fat ] && echo ", filled through $fill"):"
	echo "round  job s    mv s     job/mv"
	: >"$root/ratios"
	round=1
	while [ $round -le "$rounds" ]; do
		if [ "$1" = fat ]; then make_fat; place="$root/mnt"; else make_local; place="$root/local"; fi
		if [ $((round % 2)) -eq 1 ]; then
			job=$(timed job "$place" job)
			mv=$(timed renames "$place" mv)
		else
			mv=$(timed renames "$place" mv)
			job=$(timed job "$place" job)
		fi
		[ "$1" = fat ] && end_fat
		echo "$round $job $mv" | awk '{ printf "%5d  %7.2f  %7.2f  %6.2f\n", $1, $2, $3, $2 / $3 }'
		echo "$job $mv" | awk '{ print $1 / $2 }' >>"$root/ratios"
		round=$((round + 1))
	done
	awk "$awk_median"'{ r[NR] = $1 } END { printf "median job/mv: %.2f\n\n", median(r, NR) }' "$root/ratios"
}

make_template
measure_on fat
measure_on local

if [ $trace = yes ]; then
	make_fat
	echo "Where the job's time goes on FAT (strace -f -c -w, the top 15):"
	(cd "$root/mnt/job" && strace -f -c -w -o "$root/strace" \
		"$addon_host" "$addon" "$root"/mnt/job/*.jpg >"$root/output" 2>&1)
	end_fat
	head -n 17 "$root/strace"
fi
