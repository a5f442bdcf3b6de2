#!/bin/sh
# The accuracy benchmark: how often the name Tailwright gives is right.
#
# It installs the build into a temporary prefix and runs the installed
# command line on three copies of a corpus of the machine's files
# (corpus.sh): right names with style:correct, wrong extensions (of an
# unrelated type) with style:correct, no extension with style:add. The same
# copies go through a shell loop over `file --extension` and `mv -n`. A result
# is right when its extension is listed in the MIME database for a type that
# the file's original extension names (a synonym of the same type counts).
# It prints both side by side, the targets, and the engine's misses.
#
# usage: bench/accuracy/run.sh [BUILD_DIR [SEED [keep]]]   (default build, seed 1;
#        keep leaves the corpus, the copies and what the program said in /tmp)
# A benchmark, not a test: the exit status is 0 once it has run.
set -eu

DAMAGE_TARGET=0.5
FIX_TARGET=95

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common.sh"
build=$(find_build "${1:-build}" bin/Tailwright)
seed=${2:-1}
need_tools file getfattr xargs

root=$(mktemp -d /tmp/tw-accuracy.XXXXXX)
if [ "${3:-}" = keep ]; then
	echo "run.sh: keeping $root" >&2
else
	trap 'rm -rf "$root"' EXIT
fi
trap 'exit 1' INT TERM
export LC_ALL=C

cmake --install "$build" --prefix "$root/prefix" >/dev/null
tailwright=$root/prefix/bin/Tailwright
[ -x "$tailwright" ] || die "the install has no bin/Tailwright"

"$here/corpus.sh" "$root/corpus" "$seed" >"$root/manifest"

# Each file in a directory of its own, so that corrections may run at once:
# the engine's temporary name is one per directory.
tab=$(printf '\t')
for tool in engine loop; do
	for copy in right wrong missing; do
		mkdir -p "$root/$tool/$copy"
	done
done
while IFS=$tab read -r number extension _ _ wrong _; do
	for tool in engine loop; do
		for copy in right wrong missing; do
			case $copy in
				right) name=$number.$extension ;;
				wrong) name=$number.$wrong ;;
				missing) name=$number ;;
			esac
			mkdir "$root/$tool/$copy/$number"
			cp "$root/corpus/$number.$extension" "$root/$tool/$copy/$number/$name"
		done
	done
done <"$root/manifest"

# The program as a user runs it, with a MIME directory of their own that is
# empty, and nothing on the display.
mkdir "$root/data" "$root/config" "$root/said"
export TW_ROOT=$root TW_PROGRAM=$tailwright
run_engine()
{
	copy=$1
	style=$2
	ls "$root/engine/$copy" | xargs -P "$(nproc)" -I{} sh -c '
		cd "$TW_ROOT/engine/$0/$1" && env -u DISPLAY XDG_DATA_HOME="$TW_ROOT/data" \
			XDG_CONFIG_HOME="$TW_ROOT/config" "$TW_PROGRAM" "$2" "$PWD/$(ls -A)" \
			>"$TW_ROOT/said/$0-$1" 2>&1' "$copy" {} "$style"
}
run_engine right style:correct
run_engine wrong style:correct
run_engine missing style:add

# The naive loop: the first extension file(1) offers, the name kept when it
# offers none ("???"), never replacing another file.
for copy in right wrong missing; do
	ls "$root/loop/$copy" | xargs -P "$(nproc)" -I{} sh -c '
		cd "$TW_ROOT/loop/$0/$1" && name=$(ls -A)
		extension=$(file -b --extension -- "$name")
		extension=${extension%%/*}
		[ "$extension" = "???" ] && exit 0
		case $name in *.*) stem=${name%.*} ;; *) stem=$name ;; esac
		mv -n -- "$name" "$stem.$extension"' "$copy" {}
done

# What each copy was called afterwards, with libmagic's type of the content.
for tool in engine loop; do
	for copy in right wrong missing; do
		for directory in "$root/$tool/$copy"/*; do
			printf '%s\t%s\t%s\t%s\n' "$tool" "$copy" "${directory##*/}" "$(ls -A "$directory")"
		done
	done
done >"$root/results"
awk -F '\t' '{ print "'"$root"'/corpus/" $1 "." $2 }' "$root/manifest" \
	| xargs -d '\n' file -b --mime-type -- >"$root/magic"

# The database the score is judged by: each mime directory's globs2, the
# first directory that lists a type standing for it.
directories=
IFS=:
for directory in ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
	if [ -r "$directory/mime/globs2" ]; then
		directories="$directories$directory/mime/globs2$tab"
	fi
done
unset IFS
[ -n "$directories" ] || die "no MIME database with a globs2 file"

awk -F '\t' -v globFiles="$directories" -v target="$DAMAGE_TARGET" -v fix="$FIX_TARGET" \
	-v root="$root" '
	function extension_of(name) { return name ~ /\./ ? tolower(substr(name, match(name, /\.[^.]*$/) + 1)) : "" }
	FILENAME == root "/manifest" {
		n++; number[n] = $1; ext[$1] = $2; group[$1] = $3; source[$1] = $6; next
	}
	FILENAME == root "/magic" { magic[number[++m]] = $0; next }
	FILENAME == root "/results" { result[$1, $2, $3] = $4; next }
	END {
		files = split(globFiles, globs, "\t")
		for (g = 1; g <= files; g++) {
			file = globs[g]
			if (file == "")
				continue
			delete here
			while ((getline line < file) > 0) {
				if (line ~ /^#/)
					continue
				split(line, field, ":")
				type = field[2]; pattern = field[3]
				if (type in taken)
					continue
				here[type] = 1
				if (pattern !~ /^\*\.[^*?\[\]\\\/]+$/)
					continue
				e = tolower(substr(pattern, 3))
				typesFor[e] = typesFor[e] " " type
				extsOf[type] = extsOf[type] " " e
			}
			close(file)
			for (type in here)
				taken[type] = 1
		}
		for (e in typesFor) {
			k = split(typesFor[e], types, " ")
			for (i = 1; i <= k; i++) {
				x = split(extsOf[types[i]], exts, " ")
				for (j = 1; j <= x; j++)
					synonym[e, exts[j]] = 1
			}
		}
		split("engine loop", tools, " ")
		for (i = 1; i <= n; i++) {
			id = number[i]; e = ext[id]; gr = group[id]
			for (t = 1; t <= 2; t++) {
				tool = tools[t]
				for (c = 1; c <= 3; c++) {
					copy = c == 1 ? "right" : c == 2 ? "wrong" : "missing"
					got = result[tool, copy, id]
					ok = (e SUBSEP extension_of(got)) in synonym
					total[tool, copy, gr]++
					good[tool, copy, gr] += ok
					if (!ok && tool == "engine" && (copy == "right" || gr == "format"))
						miss[++misses] = sprintf("%-8s %-6s %-30s %-12s %-28s %s", copy, gr, \
							id "." e " (" source[id] ")", "." e, got, magic[id])
				}
			}
		}
		printf "\n%-44s %16s %16s   %s\n", "", "Tailwright", "file --extension", "target"
		row("damaged: right names made wrong, formats", "right", "format", 1, "<= " target "%")
		row("damaged: right names made wrong, text", "right", "text", 1, "<= " target "%")
		row("fixed: wrong extensions made right, formats", "wrong", "format", 0, ">= " fix "%")
		row("added: missing extensions made right, formats", "missing", "format", 0, ">= " fix "%")
		row("(fixed: wrong extensions, text)", "wrong", "text", 0, "")
		row("(added: missing extensions, text)", "missing", "text", 0, "")
		printf "\nTargets: damaged formats %s, damaged text %s, fixed %s, added %s\n", \
			met("right", "format", 1), met("right", "text", 1), met("wrong", "format", 0), \
			met("missing", "format", 0)
		printf "\nTailwright'"'"'s misses against the targets (%d): copy, group, file (source),", misses
		printf " expected, got, libmagic\n"
		for (i = 1; i <= misses; i++)
			print "  " miss[i]
	}
	function share(tool, copy, gr, bad) {
		all = total[tool, copy, gr]
		hit = bad ? all - good[tool, copy, gr] : good[tool, copy, gr]
		return all == 0 ? 0 : 100 * hit / all
	}
	function cell(tool, copy, gr, bad) {
		all = total[tool, copy, gr]
		hit = bad ? all - good[tool, copy, gr] : good[tool, copy, gr]
		return sprintf("%d/%d %5.1f%%", hit, all, share(tool, copy, gr, bad))
	}
	function row(label, copy, gr, bad, goal) {
		printf "%-44s %16s %16s   %s\n", label, cell("engine", copy, gr, bad), \
			cell("loop", copy, gr, bad), goal
	}
	function met(copy, gr, bad) {
		s = share("engine", copy, gr, bad)
		return (bad ? s <= target : s >= fix) ? "met" : "NOT met"
	}' "$root/manifest" "$root/magic" "$root/results"
echo
echo "Corpus: $(wc -l <"$root/manifest") files, seed $seed; sources in bench/accuracy/README.md."
