#!/bin/sh
# Installs the Debian packages that are missing (the *packages.txt beside it),
# builds, and then
#   ./make.sh sample   corrects a copy of samples/ and shows each name before and after
#                      (run-sample.sh, beside it)
#   ./make.sh test     runs every test, then builds and tests the other trees of
#                      CMakePresets.json: release (optimised as distributions build
#                      it, without the fault table), asan (AddressSanitizer and
#                      UndefinedBehaviorSanitizer) and tsan (the threaded tests, with
#                      ThreadSanitizer)
#   ./make.sh          only builds
# The first and the last need build-packages.txt; the tests add
# test-packages.txt and file-manager-packages.txt.
set -eu
cd "$(dirname "$0")"

# install_packages LIST...: the packages of the lists that are missing.
install_packages() {
	./install-packages.sh $(grep -hv '^#' "$@")
}

# build PRESET [CMAKE_ARGUMENT...]
build() {
	preset=$1
	shift
	cmake --preset "$preset" "$@" >/dev/null
	cmake --build --preset "$preset"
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

case "${1:-}" in
	sample|"")
		install_packages build-packages.txt
		# The program alone: no tests, no fault table.
		build default -DTW_TESTS=OFF -DTW_FAULT_HOOKS=OFF
		[ "${1:-}" = "" ] || sh run-sample.sh build
		;;
	test)
		install_packages build-packages.txt test-packages.txt
		# The file managers the tests drive, only what they need to run:
		# their recommendations would double them.
		./install-packages.sh --no-install-recommends $(grep -hv '^#' file-manager-packages.txt)
		build default
		run_tests default
		for preset in release asan tsan; do
			build "$preset"
			run_tests "$preset"
		done
		;;
	*) echo "usage: ./make.sh [sample|test]" >&2; exit 2 ;;
esac
