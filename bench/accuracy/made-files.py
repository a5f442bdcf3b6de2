"""Writes the files of the made corpus that no command-line tool writes as
the format lays them out: containers built of ZIP with the members their
formats require, KOffice-era stores, SQLite databases, BitTorrent metainfo,
fonts, byte code, and formats the freedesktop database tells by their
content, with Python's own library, fontTools, nbformat, h5py and
cryptography, or as their headers lie.

usage: made-files.py CASE SEED INDEX PATH   (file INDEX of the kind CASE of
                                            made-kinds.txt; made-file.sh runs it)
       made-files.py --restamp ZIP...      (sets every member's time to STAMP)
The same seed, case and index give the same bytes. Scratch files go into the
current directory.
"""

import functools
import io
import os
import random
import sqlite3
import struct
import sys
import tarfile
import zipfile
import zlib

# Archive members get one fixed time, so that a seed gives the same bytes.
STAMP = (2024, 5, 17, 12, 0, 0)
STAMP_SECONDS = 1715947200


def restamp(path):
    """Sets the DOS time and date of each member, in its local header and in
    the central directory, to STAMP; no other byte changes."""
    time = (STAMP[3] << 11) | (STAMP[4] << 5) | (STAMP[5] // 2)
    date = ((STAMP[0] - 1980) << 9) | (STAMP[1] << 5) | STAMP[2]
    stamp = struct.pack("<HH", time, date)
    with open(path, "rb") as archive:
        data = bytearray(archive.read())
    end = data.rfind(b"PK\x05\x06")
    entries, _, start = struct.unpack_from("<HII", data, end + 10)
    at = start
    for _ in range(entries):
        local, = struct.unpack_from("<I", data, at + 42)
        data[at + 12:at + 16] = stamp
        data[local + 10:local + 14] = stamp
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name + extra + comment
    with open(path, "wb") as archive:
        archive.write(data)

WORDS = ("amber basalt cedar delta ember fjord garnet harbor indigo juniper kestrel "
         "lagoon meadow nectar onyx prairie quartz raven sierra tundra umber willow").split()


def words(r, n):
    return " ".join(r.choice(WORDS) for _ in range(n))


def png(r, width=8, height=8):
    """A real PNG of one random colour, made with zlib."""
    pixel = bytes(r.randrange(256) for _ in range(3))
    raw = b"".join(b"\0" + pixel * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as out:
        out.write(data.encode() if isinstance(data, str) else data)


def write_zip(path, members):
    """members: (name, bytes or str, stored?, extra) in order; the first
    member's place is what format detectors read."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, data, stored, extra in members:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            info.external_attr = (0o40755 << 16) | 0x10 if name.endswith("/") else 0o644 << 16
            if extra:
                info.extra = extra
            archive.writestr(info, data)


CASES = {}


def case(name):
    def register(function):
        CASES[name] = function
        return function
    return register


def manifest_mf(r):
    return ("Manifest-Version: 1.0\r\nCreated-By: 17.0.9 (Debian)\r\n"
            f"Main-Class: org.example.{r.choice(WORDS).capitalize()}\r\n\r\n")


def class_file(r):
    """A minimal class file: magic, version 61, an empty class extending Object."""
    name = f"org/example/{r.choice(WORDS).capitalize()}".encode()

    def utf8(text):
        return b"\x01" + struct.pack(">H", len(text)) + text

    pool = [utf8(name), b"\x07\x00\x01", utf8(b"java/lang/Object"), b"\x07\x00\x03"]
    return (b"\xca\xfe\xba\xbe" + struct.pack(">HHH", 0, 61, len(pool) + 1) + b"".join(pool)
            + struct.pack(">HHHHHHH", 0x21, 2, 4, 0, 0, 0, 0))


@case("jar-tool")
def jar_tool(path, r):
    # As the jar tool writes it: the META-INF/ directory first, marked with
    # the 0xCAFE extra field, then the manifest.
    write_zip(path, [("META-INF/", b"", False, b"\xfe\xca\x00\x00"),
                     ("META-INF/MANIFEST.MF", manifest_mf(r), False, None),
                     ("org/example/Main.class", class_file(r), False, None),
                     ("org/example/messages.properties", f"greeting={words(r, 3)}\n", False, None)])


@case("jar-manifest")
def jar_manifest(path, r):
    write_zip(path, [("META-INF/MANIFEST.MF", manifest_mf(r), False, None),
                     ("org/example/Main.class", class_file(r), False, None)])


@case("jar-plain")
def jar_plain(path, r):
    # Classes only, the manifest last or missing: nothing at the start says Java.
    members = [("org/example/Main.class", class_file(r), False, None),
               ("org/example/Util.class", class_file(r), False, None)]
    if r.random() < 0.5:
        members.append(("META-INF/MANIFEST.MF", manifest_mf(r), False, None))
    write_zip(path, members)


@case("apk")
def apk(path, r):
    # The binary XML chunk header that aapt writes, a dex header, a resource table.
    axml = struct.pack("<HHI", 3, 8, 8 + 64) + bytes(64)
    dex = b"dex\n035\0" + bytes(r.randrange(256) for _ in range(104))
    write_zip(path, [("AndroidManifest.xml", axml, False, None),
                     ("classes.dex", dex, False, None),
                     ("resources.arsc", struct.pack("<HHII", 2, 12, 12, 0), True, None),
                     ("res/drawable/icon.png", png(r), True, None),
                     ("META-INF/MANIFEST.MF", manifest_mf(r), False, None)])


def odf_manifest(mimetype, members):
    entries = "".join(f' <manifest:file-entry manifest:full-path="{p}" manifest:media-type="{t}"/>\n'
                      for p, t in members)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest='
            '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">\n'
            f' <manifest:file-entry manifest:full-path="/" manifest:media-type="{mimetype}"/>\n'
            f'{entries}</manifest:manifest>\n')


def odf(path, mimetype, body, extra=()):
    """An ODF package: mimetype first and stored, as the standard demands."""
    content = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office='
               '"urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text='
               '"urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table='
               '"urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2">'
               f'<office:body>{body}</office:body></office:document-content>\n')
    members = [("content.xml", "text/xml")] + [(n, t) for n, t, _ in extra]
    write_zip(path, [("mimetype", mimetype, True, None), ("content.xml", content, False, None)]
              + [(n, d, False, None) for n, _, d in extra]
              + [("META-INF/manifest.xml", odf_manifest(mimetype, members), False, None)])


@case("ods")
def ods(path, r):
    rows = "".join(f"<table:table-row><table:table-cell><text:p>{r.choice(WORDS)}</text:p>"
                   f"</table:table-cell><table:table-cell><text:p>{r.randrange(1000)}</text:p>"
                   "</table:table-cell></table:table-row>" for _ in range(r.randrange(2, 6)))
    odf(path, "application/vnd.oasis.opendocument.spreadsheet",
        f'<office:spreadsheet><table:table table:name="Sheet1">{rows}</table:table></office:spreadsheet>')


@case("odt-zipfile")
def odt(path, r):
    odf(path, "application/vnd.oasis.opendocument.text",
        f"<office:text><text:p>{words(r, 8)}</text:p></office:text>")


@case("kra")
def kra(path, r):
    width, height = r.randrange(8, 64), r.randrange(8, 64)
    maindoc = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE DOC PUBLIC \'-//KDE//DTD krita 2.0//EN\' '
               '\'http://www.calligra.org/DTD/krita-2.0.dtd\'>\n<DOC xmlns="http://www.calligra.org/DTD/krita" '
               'syntaxVersion="2" editor="Krita" kritaVersion="5.1.5">\n'
               f' <IMAGE name="{r.choice(WORDS)}" width="{width}" height="{height}" mime="application/x-kra" '
               'colorspacename="RGBA" x-res="300" y-res="300"/>\n</DOC>\n')
    write_zip(path, [("mimetype", "application/x-krita", True, None),
                     ("maindoc.xml", maindoc, False, None),
                     ("documentinfo.xml", '<?xml version="1.0"?>\n<document-info/>\n', False, None),
                     ("mergedimage.png", png(r, width, height), True, None),
                     ("preview.png", png(r), True, None)])


def staroffice(mimetype, path, r):
    content = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE office:document-content PUBLIC '
               '"-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "office.dtd">\n<office:document-content '
               'xmlns:office="http://openoffice.org/2000/office" xmlns:text="http://openoffice.org/2000/text" '
               f'office:class="text" office:version="1.0"><office:body><text:p>{words(r, 6)}</text:p>'
               '</office:body></office:document-content>\n')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE manifest:manifest PUBLIC '
                '"-//OpenOffice.org//DTD Manifest 1.0//EN" "Manifest.dtd">\n<manifest:manifest '
                'xmlns:manifest="http://openoffice.org/2001/manifest">\n'
                f' <manifest:file-entry manifest:media-type="{mimetype}" manifest:full-path="/"/>\n'
                ' <manifest:file-entry manifest:media-type="text/xml" manifest:full-path="content.xml"/>\n'
                '</manifest:manifest>\n')
    write_zip(path, [("mimetype", mimetype, True, None), ("content.xml", content, False, None),
                     ("META-INF/manifest.xml", manifest, False, None)])


STAROFFICE = {"stw": "application/vnd.sun.xml.writer.template", "sxw": "application/vnd.sun.xml.writer"}


@case("epub-zipfile")
def epub(path, r):
    title = words(r, 2)
    container = ('<?xml version="1.0"?>\n<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:'
                 'xmlns:container">\n <rootfiles><rootfile full-path="OEBPS/content.opf" media-type='
                 '"application/oebps-package+xml"/></rootfiles>\n</container>\n')
    opf = ('<?xml version="1.0" encoding="UTF-8"?>\n<package xmlns="http://www.idpf.org/2007/opf" '
           'version="3.0" unique-identifier="id">\n <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
           f'<dc:identifier id="id">urn:uuid:{r.getrandbits(128):032x}</dc:identifier><dc:title>{title}'
           '</dc:title><dc:language>en</dc:language></metadata>\n <manifest><item id="c1" href="c1.xhtml" '
           'media-type="application/xhtml+xml"/></manifest>\n <spine><itemref idref="c1"/></spine>\n</package>\n')
    chapter = ('<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml"><head>'
               f'<title>{title}</title></head><body><p>{words(r, 12)}</p></body></html>\n')
    write_zip(path, [("mimetype", "application/epub+zip", True, None),
                     ("META-INF/container.xml", container, False, None),
                     ("OEBPS/content.opf", opf, False, None), ("OEBPS/c1.xhtml", chapter, False, None)])


def ooxml(path, main_member, main_type, main_xml, relationship):
    """An Office Open XML package as the standard lays it out, the content
    types first."""
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.'
             'openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType='
             '"application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
             f'ContentType="application/xml"/><Override PartName="/{main_member}" ContentType="{main_type}"/>'
             '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.'
            f'openxmlformats.org/officeDocument/2006/relationships/{relationship}" Target="{main_member}"/>'
            '</Relationships>')
    write_zip(path, [("[Content_Types].xml", types, False, None), ("_rels/.rels", rels, False, None),
                     (main_member, main_xml, False, None)])


@case("docx-zipfile")
def docx(path, r):
    ooxml(path, "word/document.xml",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
          '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="http://schemas.'
          'openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>'
          f'{words(r, 7)}</w:t></w:r></w:p></w:body></w:document>', "officeDocument")


@case("xlsx")
def xlsx(path, r):
    cells = "".join(f'<row r="{i}"><c r="A{i}"><v>{r.randrange(1000)}</v></c></row>' for i in range(1, 5))
    ooxml(path, "xl/workbook.xml",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
          '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="http://schemas.'
          'openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="Sheet1" sheetId="1"/></sheets>'
          f'<!-- {cells} --></workbook>', "officeDocument")


def presentation(main_type, path, r):
    ooxml(path, "ppt/presentation.xml", main_type,
          '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:presentation xmlns:p="http://schemas.'
          'openxmlformats.org/presentationml/2006/main"><p:sldSz cx="9144000" cy="6858000"/>'
          f'<!-- {words(r, 4)} --></p:presentation>', "officeDocument")


PRESENTATIONS = {
    "pptx-zipfile": "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
    "ppsx": "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"}


def koffice(mimetype, maindoc, path, r):
    """A KOffice 1.x store: a tar of maindoc.xml and documentinfo.xml, gzipped
    with the original name field "KOffice MIMETYPE\\004\\006" that KoStore writes."""
    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for name, text in (("maindoc.xml", maindoc(r)), ("documentinfo.xml",
                           '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE document-info>\n'
                           f'<document-info><about><title>{words(r, 2)}</title></about></document-info>\n')):
            data = text.encode()
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode = len(data), STAMP_SECONDS, 0o644
            archive.addfile(info, io.BytesIO(data))
    raw = tar.getvalue()
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = deflate.compress(raw) + deflate.flush()
    name = b"KOffice " + mimetype.encode() + b"\x04\x06\0"
    write(path, b"\x1f\x8b\x08\x08" + struct.pack("<I", STAMP_SECONDS) + b"\x00\x03" + name + body
          + struct.pack("<II", zlib.crc32(raw) & 0xFFFFFFFF, len(raw) & 0xFFFFFFFF))


# The case, its type and its maindoc.xml, drawn.
KOFFICE = {
    "kwd": ("application/x-kword", lambda r:
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE DOC>\n<DOC editor="KWord" mime='
            f'"application/x-kword" syntaxVersion="2"><FRAMESETS><FRAMESET frameType="1" name="Text 1">'
            f'<PARAGRAPH><TEXT>{words(r, 6)}</TEXT></PARAGRAPH></FRAMESET></FRAMESETS></DOC>\n'),
    "ksp": ("application/x-kspread", lambda r:
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE spreadsheet>\n<spreadsheet editor="KSpread" '
            f'mime="application/x-kspread"><map><table name="{r.choice(WORDS)}"><cell row="1" column="1">'
            f'<text>{r.randrange(1000)}</text></cell></table></map></spreadsheet>\n'),
    "kpr": ("application/x-kpresenter", lambda r:
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE DOC>\n<DOC editor="KPresenter" mime='
            f'"application/x-kpresenter" syntaxVersion="2"><PAPER format="5"/><OBJECTS><OBJECT type="4">'
            f'<TEXTOBJ><P><TEXT>{words(r, 4)}</TEXT></P></TEXTOBJ></OBJECT></OBJECTS></DOC>\n')}


def database(path, r):
    with sqlite3.connect(path) as connection:
        connection.execute("CREATE TABLE place (id INTEGER PRIMARY KEY, name TEXT, height REAL)")
        connection.executemany("INSERT INTO place (name, height) VALUES (?, ?)",
                               [(r.choice(WORDS), r.randrange(9000) / 10) for _ in range(r.randrange(3, 40))])
    connection.close()


for _extension in ("sqlite3", "sqlite", "db"):
    case(f"sqlite-{_extension}")(database)


def bencode(value):
    if isinstance(value, int):
        return b"i%de" % value
    if isinstance(value, str):
        value = value.encode()
    if isinstance(value, bytes):
        return b"%d:%s" % (len(value), value)
    if isinstance(value, list):
        return b"l" + b"".join(bencode(v) for v in value) + b"e"
    return b"d" + b"".join(bencode(k) + bencode(value[k]) for k in sorted(value)) + b"e"


@case("torrent")
def torrent(path, r):
    import hashlib
    content = words(r, 400).encode()
    piece = 16384
    pieces = b"".join(hashlib.sha1(content[i:i + piece]).digest() for i in range(0, len(content), piece))
    write(path, bencode({"announce": "http://tracker.example.org:6969/announce",
                   "created by": "made-files.py", "creation date": STAMP_SECONDS,
                   "info": {"length": len(content), "name": f"{r.choice(WORDS)}.txt",
                            "piece length": piece, "pieces": pieces}}))


def built_font(r, cff):
    """A small font of four glyphs built with fontTools' FontBuilder."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    names = [".notdef", "space", "A", "B"]
    builder = FontBuilder(1000, isTTF=not cff)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    family = r.choice(WORDS).capitalize() + " Test"

    def draw(pen, size):
        pen.moveTo((100, 0))
        pen.lineTo((100, size))
        pen.lineTo((size, size))
        pen.lineTo((size, 0))
        pen.closePath()

    if cff:
        strings = {}
        for name in names:
            pen = T2CharStringPen(600, None)
            if name != "space":
                draw(pen, r.randrange(300, 700))
            strings[name] = pen.getCharString()
        builder.setupCFF(family.replace(" ", ""), {"FullName": family}, strings, {})
    else:
        glyphs = {}
        for name in names:
            pen = TTGlyphPen(None)
            if name != "space":
                draw(pen, r.randrange(300, 700))
            glyphs[name] = pen.glyph()
        builder.setupGlyf(glyphs)
    metrics = {name: (600, 100) for name in names}
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    # FontBuilder stamps the time of the run; a fixed one keeps the bytes.
    builder.font["head"].created = builder.font["head"].modified = 3800000000
    return builder.font


def save_font(font, path, flavor=None):
    font.flavor = flavor
    font.save(path, reorderTables=True)


def font(cff, flavor, path, r):
    save_font(built_font(r, cff), path, flavor)


# The case, whether its outlines are CFF (else TrueType), its flavour.
FONTS = {"ttf": (False, None), "otf": (True, None), "woff2": (False, "woff2")}


@case("woff")
def woff(path, r):
    save_font(built_font(r, r.random() < 0.5), path, "woff")


@case("ttf-subset")
def ttf_subset(path, r):
    # A subset of a font of the machine, as a web build step makes one.
    from fontTools import subset
    from fontTools.ttLib import TTFont
    source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    if not os.path.exists(source):
        raise FileNotFoundError(source)
    import logging
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(8)))
    subsetter.subset(font)
    font["head"].modified = 3800000000
    font.save(path)


@case("pyc")
def pyc(path, r):
    import py_compile
    source = "source.py"
    write(source, f'"""{words(r, 5)}."""\n\n\ndef {r.choice(WORDS)}(x):\n    return x * {r.randrange(99)}\n')
    # A hash-based pyc, as SOURCE_DATE_EPOCH builds make: no time stamp in it.
    py_compile.compile(source, path, dfile=f"{r.choice(WORDS)}.py", doraise=True,
                       invalidation_mode=py_compile.PycInvalidationMode.CHECKED_HASH)


# Formats the freedesktop database tells by their content (its magic or an
# XML root), which libmagic names generically, wrongly or not at all: each
# written by the library that writes it (mailbox, cryptography, h5py,
# nbformat, zipfile, tarfile) or as its format lays out its header.

@case("mbox")
def mbox(path, r):
    import email.message
    import mailbox
    box = mailbox.mbox(path, create=True)
    for n in range(r.randrange(2, 5)):
        message = email.message.EmailMessage()
        message["From"] = f"{r.choice(WORDS)}@example.org"
        message["To"] = f"{r.choice(WORDS)}@example.net"
        message["Subject"] = words(r, 3)
        message["Date"] = f"Fri, 17 May 2024 12:{n:02d}:00 +0000"
        message.set_content(words(r, 20) + "\n")
        entry = mailbox.mboxMessage(message)
        entry.set_from(message["From"], (2024, 5, 17, 12, n, 0, 4, 138, 0))
        box.add(entry)
    box.close()


@case("url")
def url(path, r):
    # As Windows writes an Internet shortcut.
    write(path, f"[InternetShortcut]\r\nURL=https://{r.choice(WORDS)}.example.org/{r.choice(WORDS)}\r\n"
          f"IDList=\r\nHotKey=0\r\nIconIndex={r.randrange(9)}\r\n")


@case("ipynb")
def ipynb(path, r):
    import nbformat
    notebook = nbformat.v4.new_notebook()
    notebook.cells = [nbformat.v4.new_markdown_cell(f"# {words(r, 3)}"),
                      nbformat.v4.new_code_cell(f"{r.choice(WORDS)} = {r.randrange(99)}\nprint({r.randrange(9)})")]
    for cell in notebook.cells:
        cell.pop("id", None)
    notebook.nbformat_minor = 4
    nbformat.write(notebook, path)


@case("shape")
def dia_shape(path, r):
    # A Dia shape, which draws with SVG elements.
    width, height = r.randrange(2, 9), r.randrange(2, 9)
    write(path, '<?xml version="1.0" encoding="UTF-8"?>\n<shape xmlns="http://www.daa.com.au/~james/'
          f'dia-shape-ns" xmlns:svg="http://www.w3.org/2000/svg">\n  <name>{r.choice(WORDS)} - '
          f'{r.choice(WORDS)}</name>\n  <icon>{r.choice(WORDS)}.png</icon>\n  <connections>\n'
          f'    <point x="0" y="0"/>\n    <point x="{width}" y="{height}"/>\n  </connections>\n'
          f'  <svg:svg>\n    <svg:rect x="0" y="0" width="{width}" height="{height}"/>\n'
          '  </svg:svg>\n</shape>\n')


@case("dia")
def dia_diagram(path, r):
    # A Dia diagram saved uncompressed.
    write(path, '<?xml version="1.0" encoding="UTF-8"?>\n<dia:diagram xmlns:dia="http://www.lysator.liu.se/'
          '~alla/dia/">\n  <dia:diagramdata>\n    <dia:attribute name="background">\n'
          '      <dia:color val="#ffffff"/>\n    </dia:attribute>\n  </dia:diagramdata>\n'
          f'  <dia:layer name="{r.choice(WORDS)}" visible="true" active="true">\n'
          f'    <dia:object type="Standard - Box" version="0" id="O{r.randrange(99)}"/>\n'
          '  </dia:layer>\n</dia:diagram>\n')


@case("abw")
def abiword(path, r):
    write(path, '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE abiword PUBLIC "-//ABISOURCE//DTD AWML 1.0 '
          'Strict//EN" "http://www.abisource.com/awml.dtd">\n<abiword template="false" xmlns:fo="http:'
          '//www.w3.org/1999/XSL/Format" xmlns="http://www.abisource.com/awml.dtd" version="3.0.5" '
          f'fileformat="1.1">\n<section><p>{words(r, 9)}</p></section>\n</abiword>\n')


@case("gnumeric")
def gnumeric(path, r):
    # Saved without compression, as Gnumeric does when asked.
    cells = "".join(f'<gnm:Cell Row="{i}" Col="0" ValueType="40">{r.randrange(999)}</gnm:Cell>'
                    for i in range(r.randrange(2, 6)))
    write(path, '<?xml version="1.0" encoding="UTF-8"?>\n<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/'
          'v10.dtd" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n  <gnm:Sheets><gnm:Sheet>'
          f'<gnm:Name>{r.choice(WORDS)}</gnm:Name><gnm:Cells>{cells}</gnm:Cells></gnm:Sheet>'
          '</gnm:Sheets>\n</gnm:Workbook>\n')


@case("wpd")
def wordperfect(path, r):
    # WordPerfect 6: the prefix (-1, "WPC", the document's offset, product
    # 1, type 10 for a document, version 2.1), then the text's packet.
    text = words(r, 12).encode()
    header = b"\xffWPC" + struct.pack("<I", 0x200) + bytes((1, 10, 2, 1)) + struct.pack("<HH", 0, 0x200)
    write(path, header.ljust(0x200, b"\0") + text + b"\0")


@case("wk1")
def lotus(path, r):
    # Lotus 1-2-3 release 2: records of type, length, data; BOF says 0x0406.
    def record(kind, data):
        return struct.pack("<HH", kind, len(data)) + data
    cells = b"".join(record(0x0D, struct.pack("<BHHh", 0xFF, 0, row, r.randrange(999))) for row in range(4))
    write(path, record(0x00, struct.pack("<H", 0x0406)) + record(0x06, struct.pack("<HHHH", 0, 0, 0, 3))
          + cells + record(0x01, b""))


def iwork(first, second, path, r):
    write_zip(path, [(first, f'<?xml version="1.0"?>\n<document>{words(r, 5)}</document>\n', True, None),
                     (second, "<plist/>\n", False, None), ("QuickLook/Thumbnail.jpg", png(r), True, None)])


# The case, the member it begins with, the one after: Keynote '09 and Pages
# '09 begin with their index, Numbers since 2013 with the document's archive.
IWORK = {"key": ("index.apxl", "buildVersionHistory.plist"), "pages": ("index.xml", "buildVersionHistory.plist"),
         "numbers": ("Index/Document.iwa", "Metadata/Properties.plist")}


def tiff_directory(at, entries):
    """A little-endian IFD at `at` of (tag, type, count, value) entries."""
    data = struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHII", *entry) for entry in entries)
    return data + struct.pack("<I", 0)


def raw_image(r, header, model):
    width, height = r.randrange(16, 64), r.randrange(16, 64)
    ifd = tiff_directory(8, [(0x100, 4, 1, width), (0x101, 4, 1, height), (0x102, 3, 1, 12),
                             (0x110, 2, 4, int.from_bytes(model[:4].ljust(4, b"\0"), "little"))])
    pixels = bytes(r.randrange(256) for _ in range(width * height))
    return header + ifd + pixels


def tiff_raw(header, model, path, r):
    write(path, raw_image(r, header, model))


# Olympus and Panasonic: the case, the header before the directory, the model.
TIFF_RAWS = {"orf": (b"IIRO\x08\0\0\0", b"E-M5"), "rw2": (b"IIU\0\x18\0\0\0" + bytes(16), b"DMC")}


@case("raf")
def fuji(path, r):
    # The RAF header: the magic, format version, camera number, the model
    # name in 32 bytes, then the offsets of the JPEG preview and the CFA.
    model = f"X-T{r.randrange(1, 5)}".encode()
    header = b"FUJIFILMCCD-RAW 0201FF383501" + model.ljust(32, b"\0") + b"0100" + bytes(20)
    write(path, header + struct.pack(">IIII", 0, 0, 0, 0) + bytes(r.randrange(256) for _ in range(512)))


@case("mrw")
def minolta(path, r):
    # MRM block holding a PRD block of the sensor's size.
    prd = b"\0PRD" + struct.pack(">I", 24) + b"21860002" + struct.pack(">HHHH", 48, 64, 48, 64) + bytes(8)
    write(path, b"\0MRM" + struct.pack(">I", len(prd)) + prd + bytes(r.randrange(256) for _ in range(512)))


@case("x3f")
def sigma(path, r):
    # FOVb, version 2.3, a unique identifier, then the image's sizes.
    header = b"FOVb" + struct.pack("<I", 0x00020003) + bytes(r.randrange(256) for _ in range(16))
    write(path, header + struct.pack("<IIII", 0, 0, 64, 48) + bytes(512))


def rom_with(size, places):
    rom = bytearray(size)
    for offset, data in places:
        rom[offset:offset + len(data)] = data
    return rom


@case("gb")
def game_boy(path, r):
    # The header at 0x100: entry point, the Nintendo logo the boot ROM
    # checks, the title, and the header checksum over 0x134-0x14C.
    logo = bytes.fromhex("CEED6666CC0D000B03730083000C000D0008111F8889000EDCCC6EE6DDDDD999"
                         "BBBB67636E0EECCCDDDC999FBBB9333E")
    title = r.choice(WORDS).upper().encode()[:15]
    rom = rom_with(32768, [(0x100, b"\x00\xc3\x50\x01"), (0x104, logo), (0x134, title)])
    checksum = 0
    for byte in rom[0x134:0x14D]:
        checksum = (checksum - byte - 1) & 0xFF
    rom[0x14D] = checksum
    write(path, rom)


@case("n64")
def nintendo64(path, r):
    # A big-endian (.z64) image: PI settings, clock rate, entry point, name at 0x20.
    rom = rom_with(1 << 12, [(0, struct.pack(">IIII", 0x80371240, 0xF, 0x80000400, 0x1444)),
                             (0x20, r.choice(WORDS).upper().encode().ljust(20, b" "))])
    write(path, rom)


@case("gen")
def genesis(path, r):
    rom = rom_with(1 << 12, [(0x100, b"SEGA GENESIS    "), (0x120, r.choice(WORDS).upper().encode().ljust(48))])
    write(path, rom)


@case("hlp")
def winhelp(path, r):
    # The header: magic, the internal directory's offset, no free block,
    # the file's size; then the directory's file header and an empty B-tree.
    directory = struct.pack("<IIB", 1024, 1024 - 9, 4) + b"|\x29" + bytes(1024 - 11)
    size = 16 + len(directory)
    write(path, struct.pack("<IIiI", 0x00035F3F, 16, -1, size) + directory)


@case("h5")
def hdf5(path, r):
    import h5py
    import numpy
    # No object keeps a time, the file's root group included.
    properties = h5py.h5p.create(h5py.h5p.FILE_CREATE)
    properties.set_obj_track_times(False)
    with h5py.File(h5py.h5f.create(path.encode(), h5py.h5f.ACC_TRUNC, fcpl=properties)) as out:
        out.create_dataset(r.choice(WORDS), data=numpy.array([r.randrange(999) for _ in range(16)]),
                           track_times=False)


def certificate_parts(r):
    from cryptography import x509
    from cryptography.hazmat.primitives.asymmetric import ed25519
    from cryptography.x509.oid import NameOID
    import datetime
    key = ed25519.Ed25519PrivateKey.from_private_bytes(bytes(r.randrange(256) for _ in range(32)))
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, f"{r.choice(WORDS)}.example.org")])
    start = datetime.datetime(2024, 5, 17, 12, 0, 0)
    return x509, key, name, start


@case("cer")
def certificate(path, r):
    from cryptography.hazmat.primitives import serialization
    x509, key, name, start = certificate_parts(r)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(r.randrange(1, 1 << 60)).not_valid_before(start)
            .not_valid_after(start.replace(year=2034)).sign(key, None))
    write(path, cert.public_bytes(serialization.Encoding.PEM))


@case("crl")
def revocation_list(path, r):
    from cryptography.hazmat.primitives import serialization
    x509, key, name, start = certificate_parts(r)
    revoked = [x509.RevokedCertificateBuilder().serial_number(r.randrange(1, 1 << 60))
               .revocation_date(start).build() for _ in range(r.randrange(1, 4))]
    builder = x509.CertificateRevocationListBuilder().issuer_name(name).last_update(start) \
        .next_update(start.replace(year=2025))
    for entry in revoked:
        builder = builder.add_revoked_certificate(entry)
    write(path, builder.sign(key, None).public_bytes(serialization.Encoding.PEM))


@case("ova")
def appliance(path, r):
    # An OVF package: the descriptor first, then its disk, in a ustar tar.
    name = r.choice(WORDS)
    descriptor = ('<?xml version="1.0" encoding="UTF-8"?>\n<Envelope xmlns="http://schemas.dmtf.org/ovf/'
                  f'envelope/1"><References><File ovf:href="{name}.vmdk" ovf:id="file1" xmlns:ovf="http://'
                  'schemas.dmtf.org/ovf/envelope/1"/></References></Envelope>\n').encode()
    with tarfile.open(path, "w", format=tarfile.USTAR_FORMAT) as archive:
        for member, data in ((f"{name}.ovf", descriptor), (f"{name}.vmdk", bytes(512 * r.randrange(1, 4)))):
            info = tarfile.TarInfo(member)
            info.size, info.mtime, info.mode = len(data), STAMP_SECONDS, 0o644
            archive.addfile(info, io.BytesIO(data))


@case("mod")
def tracker_module(path, r):
    # ProTracker: a title, 31 sample headers, the song length, the order
    # table, "M.K.", then one pattern of 64 rows by 4 channels.
    samples = b"".join(words(r, 1).encode()[:22].ljust(22, b"\0") + struct.pack(">HBBHH", 0, 0, 64, 0, 1)
                       for _ in range(31))
    order = bytes([0]) + bytes(127)
    pattern = bytes(r.randrange(256) if i % 4 == 1 else 0 for i in range(1024))
    write(path, words(r, 2).encode()[:20].ljust(20, b"\0") + samples + bytes((1, 127)) + order
          + b"M.K." + pattern)


@case("appimage")
def appimage(path, r):
    # A type 2 AppImage: an ELF runtime marked "AI\2" in its identification's
    # padding, followed by the squashfs image of the application.
    import shutil
    import subprocess
    os.makedirs("AppDir")
    write("AppDir/AppRun", f"#!/bin/sh\necho {words(r, 2)}\n")
    subprocess.run(["mksquashfs", "AppDir", "image.squashfs", "-quiet", "-noappend", "-all-root"], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=str(STAMP_SECONDS)))
    with open(shutil.which("true"), "rb") as runtime:
        elf = bytearray(runtime.read())
    elf[8:11] = b"AI\x02"
    with open("image.squashfs", "rb") as squashfs:
        write(path, elf + squashfs.read())


def cases(writer, table):
    """A case for each row of the table: the writer with the row's value, or values, first."""
    for name, values in table.items():
        CASES[name] = functools.partial(writer, *(values if isinstance(values, tuple) else (values,)))


cases(staroffice, STAROFFICE)
cases(presentation, PRESENTATIONS)
cases(koffice, KOFFICE)
cases(font, FONTS)
cases(iwork, IWORK)
cases(tiff_raw, TIFF_RAWS)

if sys.argv[1] == "--restamp":
    for zip_path in sys.argv[2:]:
        restamp(zip_path)
else:
    CASE, SEED, INDEX, PATH = sys.argv[1:]
    if os.path.lexists(PATH):
        os.remove(PATH)  # mailbox and sqlite3 would add to what is there
    CASES[CASE](PATH, random.Random(f"{int(SEED)}:{CASE}:{INDEX}"))
