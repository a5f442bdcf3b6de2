#!/bin/sh
# Installs the Debian packages that are missing, builds, and then
#   ./make.sh sample   corrects a copy of samples/ and shows each name before and after
#   ./make.sh test     runs every test, then again in trees built with sanitizers:
#                      all of them with AddressSanitizer and UndefinedBehaviorSanitizer
#                      (build-asan), the threaded ones with ThreadSanitizer (build-tsan)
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

# build DIRECTORY [CMAKE OPTION...]
build() {
	directory=$1
	shift
	cmake -S . -B "$directory" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"$@" >/dev/null
	cmake --build "$directory"
}

# sanitized_test DIRECTORY [CTEST OPTION...]: the sanitizers write their
# reports into DIRECTORY/sanitizer-reports, and any report fails the run,
# also one from a program whose exit status no test looks at (mimeset run by
# the engine, say).
sanitized_test() {
	reports="$PWD/$1/sanitizer-reports"
	rm -rf "$reports"
	mkdir -p "$reports"
	status=0
	ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan" \
	UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
	LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
	TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan" \
		ctest --test-dir "$@" --output-on-failure -j "$(nproc)" || status=1
	for report in "$reports"/*; do
		[ -e "$report" ] || continue
		cat "$report"
		status=1
	done
	return $status
}

# The tests whose threads meet: loopers and ports, the application, the
# worker, the interface kit and the window, the detection service. Not those that load Tailwright
# into addon-host, which a tree built with ThreadSanitizer cannot run (see
# CMakeLists.txt).
threaded_tests='^(looper_test|application_test|worker_test|interface_test|window_test|detector_test)$'

install_missing_packages
build build
case "${1:-}" in
	sample) sh tools/run-sample.sh build ;;
	test)
		ctest --test-dir build --output-on-failure -j "$(nproc)"
		build build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=address,undefined
		sanitized_test build-asan
		build build-tsan -DTW_SANITIZE=thread
		sanitized_test build-tsan -L "$threaded_tests" -E AddonAsk
		;;
	"") ;;
	*) echo "usage: ./make.sh [sample|test]" >&2; exit 2 ;;
esac
