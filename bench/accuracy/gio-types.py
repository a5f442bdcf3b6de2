"""GIO's own answer for each file from its content alone, as a file manager
built on GLib sniffs a file without a name: Gio.content_type_guess with no
file name and the file's first bytes (as many as the database's rules read,
64 KiB at most, as mimeset's window).

usage: gio-types.py < list > types
Each line of the list is a label, a tab and a path; each line printed is the
label, a tab and the type GIO guesses.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

LIMIT = 64 * 1024

for line in sys.stdin:
    label, _, path = line.rstrip("\n").partition("\t")
    with open(path, "rb") as content:
        data = content.read(LIMIT)
    guessed, _ = Gio.content_type_guess(None, data)
    print(f"{label}\t{guessed}")
