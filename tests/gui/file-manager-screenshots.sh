#!/bin/sh
# Pictures of each file manager's context menu offering "Correct extensions"
# on a selection of files, taken while the file-manager tests choose it
# (file_manager_test.py), as DIRECTORY/file-manager-NAME.png (default
# build/screenshots). docs/screenshots/ holds the pictures made so. A file
# manager that is not installed is left out with a message. BUILD names the
# build tree whose installation is pictured (default build).
#
#     tests/gui/file-manager-screenshots.sh [DIRECTORY]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
out=$(mkdir -p "${1:-$top/build/screenshots}" && cd "${1:-$top/build/screenshots}" && pwd)
build=$(cd "${BUILD:-$top/build}" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
for manager in nemo nautilus thunar caja pcmanfm dolphin; do
	picture=$out/file-manager-$manager.png
	result=0
	"$here/xsession.sh" dbus-run-session -- /usr/bin/python3 "$here/file_manager_test.py" \
		"$manager" "$build" "$picture" >"$logs/$manager" 2>&1 || result=$?
	case $result in
		0) echo "$picture" ;;
		77) grep '^SKIPPED' "$logs/$manager" ;;
		*) grep '^FAIL' "$logs/$manager"; status=1 ;;
	esac
done
exit $status
