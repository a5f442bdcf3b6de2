"""Scores the accuracy run: which names the three tools left are right.

usage: judge.py ROOT DAMAGE_TARGET FIX_TARGET CORPUS...
ROOT holds, as run.sh writes them:
  globs                 the globs2 files of the MIME database, one a line, in XDG order
  manifest-CORPUS       the corpus's manifest (corpus.sh's format)
  magic-CORPUS          number TAB libmagic's MIME type; charset=..., for each file
  results               tool TAB copy TAB CORPUS-number TAB the name afterwards

A name is right when it is the original name, or when its whole name
matches (fnmatch, case-insensitive unless the glob says cs) a glob of a type
that the database gives the original name. The database gives a name the
types of its best globs: of those that match, the highest weight, then the
longest pattern (so a .tar.gz is a compressed tar, not a gzip file). Where
the database knows no glob for the original name (.db, .ini), only the
right copy is judged: it is right when kept.
"""

import fnmatch
import functools
import re
import sys
from collections import defaultdict

ROOT, DAMAGE_TARGET, FIX_TARGET = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
CORPORA = sys.argv[4:]
TOOLS = (("engine", "Tailwright"), ("loop", "file --extension"), ("exif", "exiftool"))


def read_lines(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        return [line.rstrip("\n") for line in handle]


class Database:
    """The globs of the database; a type listed in an earlier directory hides
    its globs in later ones, as today."""

    def __init__(self, files):
        self.globs = []            # (weight, type, length of the pattern, its expression)
        self.patterns = defaultdict(list)
        taken = set()
        for path in files:
            here = set()
            for line in read_lines(path):
                if not line or line.startswith("#"):
                    continue
                fields = line.split(":")
                if len(fields) < 3:
                    continue
                weight, mime, pattern = int(fields[0]), fields[1], fields[2]
                flags = fields[3].split(",") if len(fields) > 3 else []
                if mime in taken:
                    continue
                here.add(mime)
                glob = re.compile(fnmatch.translate(pattern), 0 if "cs" in flags else re.IGNORECASE)
                self.globs.append((weight, mime, len(pattern), glob))
                self.patterns[mime].append(glob)
            taken |= here

    @functools.lru_cache(maxsize=None)
    def types_of(self, name, loose=False):
        """The types the database gives the name (loose: every type with a
        matching glob)."""
        hits = [(w, n, t) for w, t, n, glob in self.globs if glob.match(name)]
        if loose or not hits:
            return frozenset(t for _, _, t in hits)
        best = max((w, n) for w, n, _ in hits)
        return frozenset(t for w, n, t in hits if (w, n) == best)

    def right(self, original, result, loose=False):
        if result.lower() == original.lower():
            return True
        return any(glob.match(result) for t in self.types_of(original, loose) for glob in self.patterns[t])


database = Database(read_lines(f"{ROOT}/globs"))

files = []       # dicts: corpus, number, ext, group, wrong, source, magic, text
for corpus in CORPORA:
    magic = dict(line.split("\t", 1) for line in read_lines(f"{ROOT}/magic-{corpus}") if "\t" in line)
    for line in read_lines(f"{ROOT}/manifest-{corpus}"):
        number, ext, group, family, wrong, source = line.split("\t")[:6]
        mime, _, charset = magic.get(number, "?").partition("; charset=")
        files.append(dict(corpus=corpus, number=number, ext=ext, group=group, wrong=wrong,
                          source=source, magic=mime, text=charset not in ("binary", "")))

results = {}
for line in read_lines(f"{ROOT}/results"):
    tool, copy, directory, name = (line.split("\t") + [""])[:4]
    results[tool, copy, directory] = name

# A wrong extension is a text type's when only text files of the corpora bear
# it. A format whose content is text (libmagic names a character set) under
# such an extension is a text format with a signature named as another text:
# it has a row of its own.
text_exts = {f["ext"] for f in files if f["group"] == "text"}
format_exts = {f["ext"] for f in files if f["group"] == "format"}


def row_of(f, copy):
    """The row of the table a copy counts in, or None when it is not judged."""
    if copy == "right":
        return "damaged " + f["group"]
    if not database.types_of(f"{f['number']}.{f['ext']}"):
        return None
    under_text = f["wrong"] in text_exts and f["wrong"] not in format_exts \
        and (f["group"] == "text" or f["text"])
    if copy == "wrong":
        if f["group"] == "format":
            return "fixed format, under text" if under_text else "fixed format"
        return "fixed text, under text" if under_text else "fixed text"
    return "added " + f["group"]


ROWS = (
    ("damaged: right names made wrong, formats", "damaged format", True, f"<= {DAMAGE_TARGET:g}%"),
    ("damaged: right names made wrong, text", "damaged text", True, f"<= {DAMAGE_TARGET:g}%"),
    ("fixed: wrong extensions made right, formats", "fixed format", False, f">= {FIX_TARGET:g}%"),
    ("added: missing extensions made right, formats", "added format", False, f">= {FIX_TARGET:g}%"),
    ("(fixed: text formats under a text extension)", "fixed format, under text", False, ""),
    ("(fixed: text under a format's extension)", "fixed text", False, ""),
    ("(fixed: text under another text extension)", "fixed text, under text", False, ""),
    ("(added: missing extensions, text)", "added text", False, ""),
)
TARGETS = (("damaged formats", "damaged format", True), ("damaged text", "damaged text", True),
           ("fixed", "fixed format", False), ("added", "added format", False))


def score(selection):
    """counts[tool][row] = [right, all], misses of Tailwright, loose gains."""
    counts = {tool: defaultdict(lambda: [0, 0]) for tool, _ in TOOLS}
    misses, loose, unjudged = [], defaultdict(int), set()
    for f in selection:
        original = f"{f['number']}.{f['ext']}"
        for copy in ("right", "wrong", "missing"):
            row = row_of(f, copy)
            if row is None:
                unjudged.add(f["ext"])
                continue
            for tool, _ in TOOLS:
                got = results.get((tool, copy, f"{f['corpus']}-{f['number']}"), "")
                ok = database.right(original, got)
                counts[tool][row][0] += ok
                counts[tool][row][1] += 1
                if not ok and database.right(original, got, loose=True):
                    loose[tool] += 1
                if not ok and tool == "engine" and (copy == "right" or f["group"] == "format"):
                    misses.append((row, copy, f, got))
    return counts, misses, loose, unjudged


def share(count, bad):
    right, total = count
    hit = total - right if bad else right
    return hit, total, (100.0 * hit / total if total else 0.0)


def print_table(title, selection):
    counts, misses, loose, unjudged = score(selection)
    print(f"\n{title}: {len(selection)} files")
    print(f"{'':48} " + " ".join(f"{label:>17}" for _, label in TOOLS) + "   target")
    for label, row, bad, goal in ROWS:
        cells = []
        for tool, _ in TOOLS:
            hit, total, percent = share(counts[tool][row], bad)
            cells.append(f"{hit}/{total} {percent:5.1f}%" if total else "-")
        print(f"{label:48} " + " ".join(f"{cell:>17}" for cell in cells) + f"   {goal}")
    verdicts = []
    for label, row, bad in TARGETS:
        hit, total, percent = share(counts["engine"][row], bad)
        met = percent <= DAMAGE_TARGET if bad else percent >= FIX_TARGET
        verdicts.append(f"{label} {'met' if met else 'NOT met'}" if total else f"{label} -")
    print("Targets (Tailwright): " + ", ".join(verdicts))
    if any(loose.values()):
        print("Read loosely (right when any type with a glob matching the original name lists it), "
              "these more would count: " + ", ".join(f"{label} {loose[tool]}" for tool, label in TOOLS))
    if unjudged:
        print("Only the right copy judged (the database has no glob for): "
              + " ".join("." + e for e in sorted(unjudged)))
    return misses


all_misses = []
for corpus in CORPORA:
    all_misses.append((corpus, print_table(f"Corpus {corpus}", [f for f in files if f["corpus"] == corpus])))
if len(CORPORA) > 1:
    print_table("Both corpora", files)

for corpus, misses in all_misses:
    print(f"\nTailwright's misses, {corpus} corpus ({len(misses)}): row, copy, file (source), expected,"
          " got, libmagic")
    for row, copy, f, got in sorted(misses, key=lambda m: (m[0], m[2]["number"], m[1])):
        print(f"  {row:24} {copy:8} {f['number'] + '.' + f['ext'] + ' (' + f['source'] + ')':44}"
              f" .{f['ext']:9} {got:24} {f['magic']}")
