#!/bin/sh
# Installs the Debian packages that are missing, builds, and then
#   ./make.sh sample   corrects a copy of samples/ and shows each name before and after
#   ./make.sh test     runs every test, then builds and tests the other trees of
#                      CMakePresets.json: release (optimised as distributions build
#                      it), asan (AddressSanitizer and UndefinedBehaviorSanitizer) and
#                      tsan (the threaded tests, with ThreadSanitizer)
#   ./make.sh          only builds
set -eu
cd "$(dirname "$0")"

install_missing_packages() {
	missing=""
	for package in $(grep -v '^#' tools/debian-packages.txt); do
		dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
			|| missing="$missing $package"
	done
	[ -z "$missing" ] && return 0
	sudo=""
	[ "$(id -u)" -eq 0 ] || sudo="sudo"
	echo "Installing:$missing"
	$sudo apt-get update -qq
	DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
}

# build PRESET
build() {
	cmake --preset "$1" >/dev/null
	cmake --build --preset "$1"
}

# run_tests PRESET: the preset's tests. In a tree built with sanitizers any
# report fails the run, also one from a program whose exit status no test
# looks at (mimeset run by the engine, say).
run_tests() {
	reports="build-$1/sanitizer-reports"
	[ "$1" != default ] || reports="build/sanitizer-reports"
	rm -f "$reports"/*
	status=0
	ctest --preset "$1" -j "$(nproc)" || status=1
	for report in "$reports"/*; do
		[ -e "$report" ] || continue
		cat "$report"
		status=1
	done
	return $status
}

install_missing_packages
build default
case "${1:-}" in
	sample) sh tools/run-sample.sh build ;;
	test)
		run_tests default
		for preset in release asan tsan; do
			build "$preset"
			run_tests "$preset"
		done
		;;
	"") ;;
	*) echo "usage: ./make.sh [sample|test]" >&2; exit 2 ;;
esac
