"""Writes the files of the made corpus that Python's own library (and
fontTools) makes: containers built of ZIP with the members their formats
require, KOffice-era stores, SQLite databases, BitTorrent metainfo, fonts
and byte code.

usage: made-files.py OUTDIR SEED COUNT
       made-files.py --restamp ZIP...   (sets every member's time to STAMP)
Prints one line a file, tab-separated: the case (a row of the table in
made-corpus.sh) and the file's path. COUNT files a case; the same seed
gives the same bytes.
"""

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


if sys.argv[1] == "--restamp":
    for zip_path in sys.argv[2:]:
        restamp(zip_path)
    sys.exit(0)

OUT, SEED, COUNT = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

WORDS = ("amber basalt cedar delta ember fjord garnet harbor indigo juniper kestrel "
         "lagoon meadow nectar onyx prairie quartz raven sierra tundra umber willow").split()


def rng(case, i):
    return random.Random(f"{SEED}:{case}:{i}")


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


def staroffice(path, mimetype, r):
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


@case("stw")
def stw(path, r):
    staroffice(path, "application/vnd.sun.xml.writer.template", r)


@case("sxw")
def sxw(path, r):
    staroffice(path, "application/vnd.sun.xml.writer", r)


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


def presentation(path, r, main_type):
    ooxml(path, "ppt/presentation.xml", main_type,
          '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:presentation xmlns:p="http://schemas.'
          'openxmlformats.org/presentationml/2006/main"><p:sldSz cx="9144000" cy="6858000"/>'
          f'<!-- {words(r, 4)} --></p:presentation>', "officeDocument")


@case("pptx-zipfile")
def pptx(path, r):
    presentation(path, r, "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml")


@case("ppsx")
def ppsx(path, r):
    presentation(path, r, "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml")


def koffice(path, mimetype, r, body):
    """A KOffice 1.x store: a tar of maindoc.xml and documentinfo.xml, gzipped
    with the original name field "KOffice MIMETYPE\\004\\006" that KoStore writes."""
    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for name, text in (("maindoc.xml", body), ("documentinfo.xml",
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
    with open(path, "wb") as out:
        out.write(b"\x1f\x8b\x08\x08" + struct.pack("<I", STAMP_SECONDS) + b"\x00\x03" + name + body
                  + struct.pack("<II", zlib.crc32(raw) & 0xFFFFFFFF, len(raw) & 0xFFFFFFFF))


@case("kwd")
def kwd(path, r):
    koffice(path, "application/x-kword", r,
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE DOC>\n<DOC editor="KWord" mime='
            f'"application/x-kword" syntaxVersion="2"><FRAMESETS><FRAMESET frameType="1" name="Text 1">'
            f'<PARAGRAPH><TEXT>{words(r, 6)}</TEXT></PARAGRAPH></FRAMESET></FRAMESETS></DOC>\n')


@case("ksp")
def ksp(path, r):
    koffice(path, "application/x-kspread", r,
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE spreadsheet>\n<spreadsheet editor="KSpread" '
            f'mime="application/x-kspread"><map><table name="{r.choice(WORDS)}"><cell row="1" column="1">'
            f'<text>{r.randrange(1000)}</text></cell></table></map></spreadsheet>\n')


@case("kpr")
def kpr(path, r):
    koffice(path, "application/x-kpresenter", r,
            '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE DOC>\n<DOC editor="KPresenter" mime='
            f'"application/x-kpresenter" syntaxVersion="2"><PAPER format="5"/><OBJECTS><OBJECT type="4">'
            f'<TEXTOBJ><P><TEXT>{words(r, 4)}</TEXT></P></TEXTOBJ></OBJECT></OBJECTS></DOC>\n')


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
    with open(path, "wb") as out:
        out.write(bencode({"announce": "http://tracker.example.org:6969/announce",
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


@case("ttf")
def ttf(path, r):
    save_font(built_font(r, False), path)


@case("otf")
def otf(path, r):
    save_font(built_font(r, True), path)


@case("woff")
def woff(path, r):
    save_font(built_font(r, r.random() < 0.5), path, "woff")


@case("woff2")
def woff2(path, r):
    save_font(built_font(r, False), path, "woff2")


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
    source = path[:-1]
    with open(source, "w") as out:
        out.write(f'"""{words(r, 5)}."""\n\n\ndef {r.choice(WORDS)}(x):\n    return x * {r.randrange(99)}\n')
    # A hash-based pyc, as SOURCE_DATE_EPOCH builds make: no time stamp in it.
    py_compile.compile(source, path, dfile=f"{r.choice(WORDS)}.py", doraise=True,
                       invalidation_mode=py_compile.PycInvalidationMode.CHECKED_HASH)
    os.remove(source)


EXTENSIONS = {"jar-tool": "jar", "jar-manifest": "jar", "jar-plain": "jar", "apk": "apk", "ods": "ods",
              "odt-zipfile": "odt", "kra": "kra", "stw": "stw", "sxw": "sxw", "epub-zipfile": "epub",
              "docx-zipfile": "docx", "xlsx": "xlsx", "pptx-zipfile": "pptx", "ppsx": "ppsx", "kwd": "kwd",
              "ksp": "ksp", "kpr": "kpr", "sqlite-sqlite3": "sqlite3", "sqlite-sqlite": "sqlite",
              "sqlite-db": "db", "torrent": "torrent", "ttf": "ttf", "otf": "otf", "woff": "woff",
              "woff2": "woff2", "ttf-subset": "ttf", "pyc": "pyc"}

for name, make in CASES.items():
    for i in range(COUNT):
        path = os.path.join(OUT, f"{name}.{i}.{EXTENSIONS[name]}")
        try:
            make(path, rng(name, i))
        except Exception as error:  # a missing module or font drops the case, said on stderr
            print(f"made-files.py: {name}: {error}", file=sys.stderr)
            break
        print(f"{name}\t{path}")
