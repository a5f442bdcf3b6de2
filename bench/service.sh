#!/bin/sh
# What mimeset costs a file with the detection service and without it.
#
# On fresh copies of one corpus (make-corpus.sh: plain text, C, XML, JSON,
# shell, SVG, PNG, JPEG, GIF, PDF, the compressors, zip, ELF), mimeset runs
# once per file from a shell loop, kind by kind, as the engine runs it once
# per file: with a runtime directory, so that it asks the service (started
# and warm before the first file), and without one, so that it detects by
# itself. The two alternate, round by round, which goes first too. It prints
# the median over the rounds of each kind's milliseconds per file, and what a
# mimeset costs that finds a type already there and does nothing (its start
# alone). The figures are information: the exit status is 0 once it has run.
#
# usage: bench/service.sh [BUILD_DIR [ROUNDS [N]]]   (default build, 7 rounds, 900 files)
set -eu

. "$(dirname "$0")/common.sh"
bench_setup service "${1:-build}" lib/tailwright/mimeset lib/tailwright/tailwright-detector
rounds=${2:-7}
n=${3:-900}
need_number ROUNDS "$rounds"
need_number N "$n"

"$here/make-corpus.sh" "$n" "$root/corpus" 1 >"$root/manifest" 2>/dev/null
kinds=$(cut -f 2 "$root/manifest" | sort -u)
for kind in $kinds; do
	awk -F '\t' -v kind="$kind" '$2 == kind { print $1 }' "$root/manifest" >"$root/names-$kind"
done
cp "$root/corpus/$(head -n 1 "$root/manifest" | cut -f 1)" "$root/warm"

# Starts the service with a file of its own and waits until it listens.
start_service()
{
	rm -f "$root/warm-copy"
	cp "$root/warm" "$root/warm-copy"
	"$mimeset" "$root/warm-copy" >/dev/null 2>&1 || true
	tries=0
	while ! ls "$root/runtime/tailwright-detector/"*.socket >/dev/null 2>&1; do
		tries=$((tries + 1))
		[ $tries -lt 500 ] || die "the detection service did not start"
		sleep 0.01
	done
}

# One round of one way: "WAY KIND FILES NANOSECONDS" for each kind, on a
# fresh copy of the corpus (cp copies no attributes).
one_round()
{
	way=$1
	fresh_copy "$root/corpus" "$root/copy"
	runtime=
	if [ "$way" = service ]; then
		runtime=$root/runtime
		start_service
	fi
	for kind in $kinds; do
		start=$(now_ns)
		while read -r name; do
			XDG_RUNTIME_DIR=$runtime "$mimeset" "$root/copy/$name" >/dev/null 2>&1 || true
		done <"$root/names-$kind"
		echo "$way $kind $(wc -l <"$root/names-$kind") $(($(now_ns) - start))"
	done
	# The same files again, typed now: mimeset only starts and looks.
	start=$(now_ns)
	while read -r name; do
		XDG_RUNTIME_DIR=$runtime "$mimeset" "$root/copy/$name" >/dev/null 2>&1 || true
	done <"$root/names-png"
	echo "$way typed $(wc -l <"$root/names-png") $(($(now_ns) - start))"
}

echo "Detection service benchmark: build $build, $n files, $rounds rounds"
echo "machine: $(describe_machine)"
round=1
while [ $round -le "$rounds" ]; do
	if [ $((round % 2)) -eq 1 ]; then
		one_round alone
		one_round service
	else
		one_round service
		one_round alone
	fi
	round=$((round + 1))
done >"$root/figures"

awk -v rounds="$rounds" "$awk_median"'
	{ ms = $4 / 1000000 / $3; key = $2; files[key] = $3
	  value[key, $1, ++count[key, $1]] = ms
	  if ($2 != "typed") { total[$1, count[key, $1]] += $4; all[$1, count[key, $1]] += $3 } }
	function ms_per_file(key, way,    i, v) {
		for (i = 1; i <= count[key, way]; i++) v[i] = value[key, way, i]
		return median(v, count[key, way])
	}
	END {
		printf "\nmimeset, ms per file (median of %d rounds)\n", rounds
		printf "  %-8s %6s %9s %9s %9s\n", "kind", "files", "alone", "service", "saved"
		for (key in files) if (key != "typed") keys[++k] = key
		for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (keys[j] < keys[i]) { t = keys[i]; keys[i] = keys[j]; keys[j] = t }
		for (i = 1; i <= k; i++) {
			a = ms_per_file(keys[i], "alone"); s = ms_per_file(keys[i], "service")
			printf "  %-8s %6d %9.3f %9.3f %9.3f\n", keys[i], files[keys[i]], a, s, a - s
		}
		for (r = 1; r <= rounds; r++) {
			value["all", "alone", r] = total["alone", r] / 1000000 / all["alone", r]
			value["all", "service", r] = total["service", r] / 1000000 / all["service", r]
		}
		count["all", "alone"] = count["all", "service"] = rounds
		a = ms_per_file("all", "alone"); s = ms_per_file("all", "service")
		printf "  %-8s %6d %9.3f %9.3f %9.3f\n", "all", all["alone", 1], a, s, a - s
		a = ms_per_file("typed", "alone"); s = ms_per_file("typed", "service")
		printf "  %-8s %6d %9.3f %9.3f %9.3f   (a type already there: the start alone)\n", \
			"typed", files["typed"], a, s, a - s
	}' "$root/figures"
