"""Scores the accuracy run: which names the tools left are right.

usage: judge.py ROOT DAMAGE_TARGET FIX_TARGET CORPUS...
       judge.py --containers ROOT CORPUS...   (the container copies to make)
ROOT holds, as run.sh writes them:
  globs                 the globs2 files of the MIME database, one a line, in XDG order
                        (its subclasses and aliases files lie beside each)
  manifest-CORPUS       the corpus's manifest (corpus.sh's format)
  magic-CORPUS          number TAB libmagic's MIME type; charset=..., for each file
  gio                   CORPUS-number TAB GIO's type from the content alone
  results               tool TAB copy TAB CORPUS-number TAB the name afterwards
  engine-types          CORPUS-number TAB the type Tailwright gave the missing copy
  rules                 copy:CORPUS-number TAB the rows that gave the type, the
                        extension, the name, and 2h (rule-trace's columns)

A name is right when it is the original name, or when its whole name
matches (fnmatch, case-insensitive unless the glob says cs) a glob of a type
that the database gives the original name. The database gives a name the
types of its best globs: of those that match, the highest weight, then the
longest pattern (so a .tar.gz is a compressed tar, not a gzip file). Where
the database knows no glob for the original name (.db, .ini), only the
right copy is judged: it is right when kept.

GIO is judged as a renamer that goes by its content sniffing alone: a copy
keeps its name where GIO names no format or a glob of its type matches the
name, and gets the first simple extension of its type otherwise, in place of
the extension the extension rule finds.
"""

import fnmatch
import functools
import os
import re
import sys
from collections import defaultdict

TOOLS = (("engine", "Tailwright"), ("loop", "file --extension"), ("exif", "exiftool"),
         ("gio", "GIO (content)"))
COPIES = ("right", "wrong", "missing", "container")
# Types GIO and Tailwright give content that names no format.
NO_FORMAT = {"", "text/plain", "application/octet-stream", "application/x-zerosize",
             "inode/x-empty", "application/x-empty"}
# What a browser, a mail program or an archiver names a format by when it
# sees only its container: the container's type and that name.
CONTAINERS = (("application/zip", "zip"), ("application/gzip", "gz"), ("application/x-bzip", "bz2"),
              ("application/x-xz", "xz"), ("application/zstd", "zst"), ("application/x-lzip", "lz"),
              ("application/x-lz4", "lz4"), ("application/x-tar", "tar"), ("audio/ogg", "ogg"),
              ("video/ogg", "ogg"), ("application/ogg", "ogg"), ("application/vnd.ms-asf", "asf"))


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as handle:
        return [line.rstrip("\n") for line in handle]


def pairs(path):
    return dict(line.split("\t", 1) for line in read_lines(path) if "\t" in line)


class Database:
    """The globs, parents and aliases of the database; a type listed in an
    earlier directory hides its globs in later ones, as today."""

    def __init__(self, files):
        self.globs = []            # (weight, type, length of the pattern, its expression)
        self.patterns = defaultdict(list)
        self.simple = defaultdict(list)   # "*.ext" globs' extensions, in order
        self.parents = defaultdict(set)
        self.alias = {}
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
                if re.fullmatch(r"\*\.[^*?\[\]]+", pattern):
                    self.simple[mime].append(pattern[2:])
            taken |= here
            directory = os.path.dirname(path)
            for line in read_lines(os.path.join(directory, "subclasses")):
                child, _, parent = line.partition(" ")
                self.parents[child].add(parent)
            for line in read_lines(os.path.join(directory, "aliases")):
                alias, _, canonical = line.partition(" ")
                self.alias.setdefault(alias, canonical)

    def canonical(self, mime):
        return self.alias.get(mime, mime)

    def ancestors(self, mime):
        seen, todo = set(), [self.canonical(mime)]
        while todo:
            for parent in self.parents.get(todo.pop(), ()):
                parent = self.canonical(parent)
                if parent not in seen:
                    seen.add(parent)
                    todo.append(parent)
        return seen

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

    def container_name(self, name):
        """The name of the container the original name's type is built on,
        where that is not a name of the type itself."""
        for mime in self.types_of(name):
            above = self.ancestors(mime)
            for container, extension in CONTAINERS:
                if container in above and not any(g.match("x." + extension) for g in self.patterns[mime]):
                    return extension
        return None


def database_of(root):
    return Database(read_lines(f"{root}/globs"))


def rule_extension(name):
    """The extension by the extension rule (the last dot among the last six
    bytes), with its dot; "" when there is none."""
    dot = name.rfind(".")
    return name[dot:] if dot >= 0 and dot >= len(name) - 6 and " " not in name[dot:] else ""


if sys.argv[1] == "--containers":
    database = database_of(sys.argv[2])
    for corpus in sys.argv[3:]:
        for line in read_lines(f"{sys.argv[2]}/manifest-{corpus}"):
            number, ext = line.split("\t")[:2]
            extension = database.container_name(f"{number}.{ext}")
            if extension:
                print(f"{corpus}\t{number}\t{extension}")
    sys.exit(0)

ROOT, DAMAGE_TARGET, FIX_TARGET = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
CORPORA = sys.argv[4:]
database = database_of(ROOT)
gio = pairs(f"{ROOT}/gio")
engine_types = pairs(f"{ROOT}/engine-types")
rules = {label: fields.split("\t") for label, fields in pairs(f"{ROOT}/rules").items()}

files = []       # dicts: corpus, number, ext, group, wrong, source, magic, text, gio
for corpus in CORPORA:
    magic = pairs(f"{ROOT}/magic-{corpus}")
    for line in read_lines(f"{ROOT}/manifest-{corpus}"):
        number, ext, group, family, wrong, source = line.split("\t")[:6]
        mime, _, charset = magic.get(number, "?").partition("; charset=")
        files.append(dict(corpus=corpus, number=number, ext=ext, group=group, wrong=wrong,
                          source=source, magic=mime, text=charset not in ("binary", ""),
                          gio=database.canonical(gio.get(f"{corpus}-{number}", ""))))

results = {}
for line in read_lines(f"{ROOT}/results"):
    tool, copy, directory, name = (line.split("\t") + [""])[:4]
    results[tool, copy, directory] = name


def gio_name(f, name):
    """The name GIO's sniffing gives a copy named `name`."""
    mime = f["gio"]
    if mime in NO_FORMAT or not database.simple[mime]:
        return name
    if any(glob.match(name) for glob in database.patterns[mime]):
        return name
    return name[:len(name) - len(rule_extension(name))] + "." + database.simple[mime][0]


for f in files:
    for copy in COPIES:
        given = results.get(("given", copy, f"{f['corpus']}-{f['number']}"))
        if given is not None:
            results["gio", copy, f"{f['corpus']}-{f['number']}"] = gio_name(f, given)

# A wrong extension is a text type's when only text files of the corpora bear
# it. A format whose content is text (libmagic names a character set) under
# such an extension is a text format with a signature named as another text:
# it has a row of its own.
text_exts = {f["ext"] for f in files if f["group"] == "text"}
format_exts = {f["ext"] for f in files if f["group"] == "format"}


def row_of(f, copy):
    """The row of the table a copy counts in, or None when it is not judged."""
    if ("given", copy, f"{f['corpus']}-{f['number']}") not in results:
        return None
    if copy == "right":
        return "damaged " + f["group"]
    if not database.types_of(f"{f['number']}.{f['ext']}"):
        return None
    if copy == "container":
        return "declared"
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
    ("declared: formats under their container's name", "declared", False, f">= {FIX_TARGET:g}%"),
    ("(fixed: text formats under a text extension)", "fixed format, under text", False, ""),
    ("(fixed: text under a format's extension)", "fixed text", False, ""),
    ("(fixed: text under another text extension)", "fixed text, under text", False, ""),
    ("(added: missing extensions, text)", "added text", False, ""),
)
TARGETS = (("damaged formats", "damaged format", True), ("damaged text", "damaged text", True),
           ("fixed", "fixed format", False), ("added", "added format", False),
           ("declared", "declared", False))
FIX_ROWS = {"fixed format", "added format", "declared", "fixed format, under text", "fixed text",
            "fixed text, under text", "added text"}


def score(selection):
    """counts[tool][row] = [right, all], misses and fixes of Tailwright, loose gains."""
    counts = {tool: defaultdict(lambda: [0, 0]) for tool, _ in TOOLS}
    misses, fixes, loose, unjudged = [], [], defaultdict(int), set()
    for f in selection:
        original = f"{f['number']}.{f['ext']}"
        for copy in COPIES:
            row = row_of(f, copy)
            if row is None:
                if copy != "container" and ("given", copy, f"{f['corpus']}-{f['number']}") in results:
                    unjudged.add(f["ext"])
                continue
            for tool, _ in TOOLS:
                got = results.get((tool, copy, f"{f['corpus']}-{f['number']}"), "")
                ok = database.right(original, got)
                counts[tool][row][0] += ok
                counts[tool][row][1] += 1
                if not ok and database.right(original, got, loose=True):
                    loose[tool] += 1
                if tool != "engine":
                    continue
                if not ok and (copy == "right" or f["group"] == "format"):
                    misses.append((row, copy, f, got))
                if ok and row in FIX_ROWS:
                    fixes.append((copy, f))
    return counts, misses, fixes, loose, unjudged


def share(count, bad):
    right, total = count
    hit = total - right if bad else right
    return hit, total, (100.0 * hit / total if total else 0.0)


def rule_shares(fixes):
    """The rows that decided each fix, as rule-trace names them."""
    tally = defaultdict(int)
    for copy, f in fixes:
        decided = {n for n in rules.get(f"{copy}:{f['corpus']}-{f['number']}", []) if n != "-"}
        for number in decided or {"the plain step"}:
            tally[number] += 1
    order = sorted(tally, key=lambda n: (n == "the plain step", n))
    return ", ".join(f"{n} {tally[n]} ({100.0 * tally[n] / len(fixes):.1f}%)" for n in order)


def print_table(title, selection):
    counts, misses, fixes, loose, unjudged = score(selection)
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
    if fixes and rules:
        print(f"Rules behind Tailwright's {len(fixes)} right names of wrong, missing and container "
              f"copies (a fix counts for each row that decided it): {rule_shares(fixes)}")
    return misses


def told_by_database(f):
    """The database tells the file's type from its content alone: GIO names a
    format, and the name it gives the nameless copy is right."""
    return f["gio"] not in NO_FORMAT and database.right(
        f"{f['number']}.{f['ext']}", gio_name(f, f["number"]))


def compare_with_gio(selection):
    """Tailwright's type of each nameless copy beside GIO's, and who is right
    where they differ (judged by the name each gives the nameless copy)."""
    tally = defaultdict(int)
    differing = []
    for f in selection:
        label = f"{f['corpus']}-{f['number']}"
        ours = database.canonical(engine_types.get(label, ""))
        theirs = f["gio"]
        if ours in NO_FORMAT and theirs in NO_FORMAT:
            tally["neither names a format"] += 1
            continue
        if ours == theirs:
            tally["the same type"] += 1
            continue
        original = f"{f['number']}.{f['ext']}"
        we = database.right(original, results.get(("engine", "missing", label), ""))
        they = database.right(original, gio_name(f, f["number"]))
        verdict = {(True, False): "Tailwright right, GIO wrong", (False, True): "GIO right, Tailwright wrong",
                   (True, True): "both right", (False, False): "both wrong"}[we, they]
        tally[verdict] += 1
        differing.append((verdict, f, ours, theirs))
    print(f"\nTailwright beside GIO, both seeing only the content (the missing copies), {len(selection)} "
          "files: " + ", ".join(f"{k} {tally[k]}" for k in (
              "the same type", "neither names a format", "Tailwright right, GIO wrong",
              "GIO right, Tailwright wrong", "both right", "both wrong")))
    for verdict, f, ours, theirs in sorted(differing, key=lambda d: (d[0], d[1]["corpus"], d[1]["number"])):
        if verdict != "Tailwright right, GIO wrong":
            print(f"  {verdict:28} {f['corpus']:7} {f['number']}.{f['ext']:9} Tailwright {ours or '-':40}"
                  f" GIO {theirs}")


all_misses = []
for corpus in CORPORA:
    all_misses.append((corpus, print_table(f"Corpus {corpus}", [f for f in files if f["corpus"] == corpus])))
if len(CORPORA) > 1:
    print_table("Both corpora", files)
told = [f for f in files if told_by_database(f)]
all_misses.append(("database-content", print_table(
    "Files whose type the database tells from their content alone (GIO's sniffing names it)", told)))
if gio:
    compare_with_gio(files)

for corpus, misses in all_misses:
    print(f"\nTailwright's misses, {corpus} corpus ({len(misses)}): row, copy, file (source), expected,"
          " got, libmagic")
    for row, copy, f, got in sorted(misses, key=lambda m: (m[0], m[2]["number"], m[1])):
        print(f"  {row:24} {copy:9} {f['number'] + '.' + f['ext'] + ' (' + f['source'] + ')':44}"
              f" .{f['ext']:9} {got:24} {f['magic']}")
