#!/bin/sh
# The README's first command on a fresh copy of samples/, against its golden
# file, byte for byte: every name before and after, and every report.
# Whatever the run could take from the user's session (settings, MIME
# database, runtime directory, display) is a scratch directory or nothing;
# the system's MIME database is the one under MIME-DATA-DIRECTORY, so that
# what other programs add to the machine's changes no name.
# usage: sample_test.sh BUILD-DIRECTORY MIME-DATA-DIRECTORY
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tailwright-sample-test-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/config" "$scratch/runtime" "$scratch/data"
env -u DISPLAY -u WAYLAND_DISPLAY -u TAILWRIGHT_FAULTS \
	XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
	XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$2" TMPDIR="$scratch" \
	sh "$here/../../run-sample.sh" "$1" >"$scratch/run.txt"
if ! cmp -s "$here/expected-run.txt" "$scratch/run.txt"; then
	diff -u "$here/expected-run.txt" "$scratch/run.txt" || true
	exit 1
fi
