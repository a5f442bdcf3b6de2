#!/bin/sh
# The Debian package of a build tree, as CPack makes it for
# `cmake --build BUILD --target package`, made again into a scratch
# directory and looked at from outside: its paths (the programs in
# /usr/bin, the platform's helpers in /usr/lib/tailwright and nowhere else),
# its metadata (dependencies computed by dpkg-shlibdeps), the launchers'
# paths, its manual pages, lintian's verdict, and the unpacked program
# correcting a file with the mimeset beside its library; from a tree built
# without the fault table, that none of the package's files holds it.
# usage: package_test.sh BUILD-DIRECTORY SOURCE-DIRECTORY
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tailwright-package-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
	echo "FAIL: $*"
	failures=$((failures + 1))
}

# expect_line FILE LINE: FILE has LINE, whole.
expect_line() {
	grep -qxF -- "$2" "$1" || fail "$(basename "$1") lacks the line: $2"
}

(cd "$build" && cpack -G DEB -B "$scratch/out" --config CPackConfig.cmake) \
	>"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack failed"; exit 1; }
set -- "$scratch"/out/tailwright_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { fail "cpack made no single tailwright_*.deb"; exit 1; }
deb=$1
architecture=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tailwright_1.0.0_${architecture}.deb" ] \
	|| fail "the package is named $(basename "$deb")"

# Paths: one a line, without the leading "./" or a link's target.
dpkg-deb -c "$deb" >"$scratch/contents"
awk '{ sub(/^\.\//, "", $6); print $6 }' "$scratch/contents" | sed 's|/$||' \
	| grep -v '^$' >"$scratch/paths"
for path in usr/bin/Tailwright usr/bin/tailwright \
	usr/lib/tailwright/mimeset usr/lib/tailwright/addon-host \
	usr/lib/tailwright/libtailwright-platform.so usr/lib/tailwright/libtailwright-display.so \
	usr/share/applications/tailwright.desktop \
	usr/share/icons/hicolor/32x32/apps/tailwright.png \
	usr/share/nemo/actions/tailwright.nemo_action \
	usr/share/kio/servicemenus/tailwright.desktop \
	"usr/share/tailwright/file-manager-actions/nautilus/Correct" \
	usr/share/tailwright/file-manager-actions/thunar/uca-action.xml \
	usr/share/man/man1/Tailwright.1.gz usr/share/man/man1/tailwright.1.gz \
	usr/share/doc/tailwright/copyright usr/share/doc/tailwright/changelog.gz \
	usr/share/lintian/overrides/tailwright; do
	expect_line "$scratch/paths" "$path"
done
grep -q ' \./usr/bin/tailwright -> Tailwright$' "$scratch/contents" \
	|| fail "usr/bin/tailwright is no link to Tailwright"
# tailwright-undo comes with its manual page, where it is built.
if grep -qxF usr/bin/tailwright-undo "$scratch/paths"; then
	expect_line "$scratch/paths" usr/share/man/man1/tailwright-undo.1.gz
fi
# Only the programs people run are on their PATH; nothing is outside /usr,
# and the platform's libraries and helpers stay in their own directory.
grep '^usr/bin/.' "$scratch/paths" | grep -vxE 'usr/bin/(Tailwright|tailwright|tailwright-undo)' \
	| while read -r stray; do echo "FAIL: $stray is on everybody's PATH"; done \
	| tee "$scratch/strays"
[ -s "$scratch/strays" ] && failures=$((failures + 1))
grep -v '^usr\(/\|$\)' "$scratch/paths" | while read -r stray; do echo "FAIL: $stray lies outside /usr"; done \
	| tee "$scratch/outside"
[ -s "$scratch/outside" ] && failures=$((failures + 1))
grep '^usr/lib/[^/]*$' "$scratch/paths" | grep -vx usr/lib/tailwright \
	| while read -r stray; do echo "FAIL: $stray is outside usr/lib/tailwright"; done \
	| tee "$scratch/libs"
[ -s "$scratch/libs" ] && failures=$((failures + 1))
awk '$2 != "root/root" { print "FAIL: " $6 " belongs to " $2 }' "$scratch/contents" \
	| tee "$scratch/owners"
[ -s "$scratch/owners" ] && failures=$((failures + 1))

# Metadata; Depends computed from the libraries the programs load.
dpkg-deb -I "$deb" >"$scratch/info"
for field in "Package: tailwright" "Version: 1.0.0" "Architecture: $architecture" \
	"Section: utils" "Priority: optional"; do
	grep -qxF " $field" "$scratch/info" || fail "the control has no \"$field\""
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in "libc6 (>=" "libstdc++6 (>=" "libfltk1.3 (>=" "libexpat1 (>=" libx11-6 \
	libmagic-mgc shared-mime-info; do
	case ", $depends" in
		*", $package"*) ;;
		*) fail "Depends lacks $package: $depends" ;;
	esac
done

# Unpacked: the launchers name the installed paths, the manual pages read
# cleanly, and the program finds the platform's mimeset off PATH.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
expect_line "$root/usr/share/applications/tailwright.desktop" \
	'Exec="/usr/bin/Tailwright" --open-with %F'
expect_line "$root/usr/share/nemo/actions/tailwright.nemo_action" \
	'Exec="/usr/lib/tailwright/addon-host" "/usr/bin/Tailwright" %F'
expect_line "$root/usr/share/kio/servicemenus/tailwright.desktop" \
	'Exec="/usr/lib/tailwright/addon-host" "/usr/bin/Tailwright" %F'
expect_line "$root/usr/share/tailwright/file-manager-actions/nautilus/Correct extensions" \
	'exec "/usr/lib/tailwright/addon-host" "/usr/bin/Tailwright" "$@"'
for page in "$root"/usr/share/man/man1/*.1.gz; do
	warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
	[ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
	LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' \
		|| fail "$(basename "$page") shows no NAME"
done
mkdir -m 700 "$scratch/config" "$scratch/runtime" "$scratch/files"
cp "$source/samples/holiday.jpg" "$scratch/files/holiday.jpg"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH=/usr/bin:/bin XDG_CONFIG_HOME="$scratch/config" \
	XDG_RUNTIME_DIR="$scratch/runtime" "$root/usr/bin/tailwright" style:add \
	"$scratch/files/holiday.jpg" 2>&1)
[ -f "$scratch/files/holiday.png" ] || fail "the unpacked program did not correct holiday.jpg: $out"

# A tree built without the fault table packages programs without it: no
# name of it, no TAILWRIGHT_FAULTS, in any file of the package. (A tree
# built for tests carries it, and its package is for its tests alone.)
if grep -qx 'TW_FAULT_HOOKS:BOOL=OFF' "$build/CMakeCache.txt"; then
	find "$root" -type f -exec grep -lE 'TAILWRIGHT_FAULTS|InjectFault|take_fault' {} + \
		| while read -r holder; do echo "FAIL: ${holder#"$root"/} holds the fault table"; done \
		| tee "$scratch/hooks"
	[ -s "$scratch/hooks" ] && failures=$((failures + 1))
fi

# lintian (test-packages.txt): nothing but what the package's overrides
# justify.
if command -v lintian >/dev/null; then
	lintian "$deb" >"$scratch/lintian" 2>&1 || true
	grep -E '^[EW]: ' "$scratch/lintian" | while read -r tag; do echo "FAIL: lintian: $tag"; done \
		| tee "$scratch/tags"
	[ -s "$scratch/tags" ] && failures=$((failures + 1))
else
	fail "lintian is not installed (test-packages.txt)"
fi

if [ "$failures" -ne 0 ]; then
	echo "$failures failed"
	exit 1
fi
echo "package $(basename "$deb"): paths, metadata, launchers, manual pages, lintian: all right"
