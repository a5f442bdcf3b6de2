#!/bin/sh
# The Debian package of a build tree, as CPack makes it for
# `cmake --build BUILD --target package`, made again into a scratch
# directory and looked at from outside: its paths (the programs in
# /usr/bin, the platform's helpers in /usr/lib/tailwright and nowhere else),
# its metadata (dependencies computed by dpkg-shlibdeps), the launchers'
# paths, the file managers' actions and plugins, its manual pages, lintian's
# verdict, and the unpacked program correcting a file with the mimeset
# beside its library; from a tree built without the fault table, that none
# of the package's files holds it.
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
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(basename "$deb")" = "tailwright_1.0.0_${architecture}.deb" ] \
	|| fail "the package is named $(basename "$deb")"

# Paths: one a line, without the leading "./" or a link's target.
dpkg-deb -c "$deb" >"$scratch/contents"
awk '{ sub(/^\.\//, "", $6); print $6 }' "$scratch/contents" | sed 's|/$||' \
	| grep -v '^$' >"$scratch/paths"
for path in usr/bin/Tailwright usr/bin/tailwright \
	usr/lib/tailwright/mimeset usr/lib/tailwright/addon-host usr/lib/tailwright/tailwright-notice \
	usr/lib/tailwright/libtailwright-platform.so usr/lib/tailwright/libtailwright-display.so \
	usr/lib/tailwright/libtailwright-addon.so \
	usr/lib/tailwright/libtailwright-notification.so \
	usr/share/applications/tailwright.desktop \
	usr/share/icons/hicolor/16x16/apps/tailwright.png usr/share/icons/hicolor/24x24/apps/tailwright.png \
	usr/share/icons/hicolor/32x32/apps/tailwright.png usr/share/icons/hicolor/48x48/apps/tailwright.png \
	usr/share/icons/hicolor/64x64/apps/tailwright.png usr/share/icons/hicolor/128x128/apps/tailwright.png \
	usr/share/icons/hicolor/scalable/apps/tailwright.svg \
	usr/share/nemo/actions/tailwright.nemo_action usr/share/nemo/actions/tailwright-inside.nemo_action \
	usr/share/kio/servicemenus/tailwright.desktop usr/share/kio/servicemenus/tailwright-inside.desktop \
	usr/share/nautilus-python/extensions/tailwright.py \
	usr/share/file-manager/actions/tailwright.desktop \
	usr/share/file-manager/actions/tailwright-inside.desktop \
	"usr/lib/$multiarch/thunarx-3/tailwright-thunar.so" \
	"usr/lib/$multiarch/caja/extensions-2.0/tailwright-caja.so" \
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
# Beside them only the file managers' plugins, where those look for them.
grep '^usr/lib/.' "$scratch/paths" | grep -v '^usr/lib/tailwright\(/\|$\)' \
	| grep -vxE "usr/lib/$multiarch(/thunarx-3|/caja|/caja/extensions-2.0)?" \
	| grep -vxE "usr/lib/$multiarch/(thunarx-3/tailwright-thunar|caja/extensions-2.0/tailwright-caja)\.so" \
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
# No file manager's library: the plugins take them from the file manager.
case "$depends" in
	*thunar* | *caja* | *nautilus* | *gtk* | *glib*) fail "Depends names a file manager's library: $depends" ;;
esac
case ", $(dpkg-deb -f "$deb" Recommends)" in
	*", python3-nautilus"*) ;;
	*) fail "Recommends lacks python3-nautilus" ;;
esac

# Unpacked: the launchers name the installed paths, the manual pages read
# cleanly, and the program finds the platform's mimeset off PATH.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
expect_line "$root/usr/share/applications/tailwright.desktop" \
	'Exec="/usr/bin/Tailwright" --open-with %F'
expect_line "$root/usr/share/nemo/actions/tailwright.nemo_action" \
	'Exec="/usr/lib/tailwright/addon-host" "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/kio/servicemenus/tailwright.desktop" \
	'Exec="/usr/lib/tailwright/addon-host" "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/nemo/actions/tailwright-inside.nemo_action" \
	'Exec="/usr/lib/tailwright/addon-host" --inside "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/kio/servicemenus/tailwright-inside.desktop" \
	'Exec="/usr/lib/tailwright/addon-host" --inside "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/file-manager/actions/tailwright.desktop" \
	'Exec="/usr/lib/tailwright/addon-host" "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/file-manager/actions/tailwright-inside.desktop" \
	'Exec="/usr/lib/tailwright/addon-host" --inside "/usr/lib/tailwright/libtailwright-addon.so" %F'
expect_line "$root/usr/share/nautilus-python/extensions/tailwright.py" \
	'ADDON_HOST = "/usr/lib/tailwright/addon-host"'
# The menu entry is valid as it is; so are the service menus, but for what
# every one draws from the validator, which knows no type but the
# freedesktop ones: KDE's "Service" may not carry MimeType and Actions.
desktop-file-validate "$root/usr/share/applications/tailwright.desktop" >"$scratch/validate" 2>&1 \
	|| fail "tailwright.desktop: $(cat "$scratch/validate")"
for menu in "$root"/usr/share/kio/servicemenus/*.desktop; do
	desktop-file-validate "$menu" 2>&1 | grep -v 'the type is "Service" while this key is only valid for type "Application"' \
		| while read -r complaint; do echo "FAIL: $complaint"; done | tee "$scratch/menus"
	[ -s "$scratch/menus" ] && failures=$((failures + 1))
done
# The plugins need nothing but the C library.
for plugin in "$root/usr/lib/$multiarch"/thunarx-3/*.so "$root/usr/lib/$multiarch"/caja/*/*.so; do
	needed=$(readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
	[ "$needed" = "libc.so.6 " ] || fail "$(basename "$plugin") needs $needed"
done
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
# name of it, no TAILWRIGHT_FAULTS, nor the notification helper's shorter
# wait, in any file of the package. (A tree built for tests carries them,
# and its package is for its tests alone.)
if grep -qx 'TW_FAULT_HOOKS:BOOL=OFF' "$build/CMakeCache.txt"; then
	find "$root" -type f \
		-exec grep -lE 'TAILWRIGHT_FAULTS|TAILWRIGHT_NOTICE_LIFETIME|InjectFault|take_fault' {} + \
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
