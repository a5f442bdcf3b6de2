#!/bin/sh
# Installs the Debian packages that are missing, builds, and then
#   ./make.sh sample   corrects a copy of samples/ and shows each name before and after
#   ./make.sh test     runs every test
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

build() {
	cmake -S . -B build -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build
}

install_missing_packages
build
case "${1:-}" in
	sample) sh tools/run-sample.sh build ;;
	test) ctest --test-dir build --output-on-failure -j "$(nproc)" ;;
	"") ;;
	*) echo "usage: ./make.sh [sample|test]" >&2; exit 2 ;;
esac
