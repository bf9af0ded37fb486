#!/usr/bin/env python3
"""Writes the character-set fixtures of the import tests: the same few
persons (names and places with accents, special letters and non-Latin
scripts) in UTF-8 and in each other set GEDCOM files are written in, each
file holding the persons its set can write.

    make_charsets.py ANSEL_TSV OUTDIR

ANSEL is written from its code table (combining marks before the letter);
the code pages with Python's codecs, which are independent of the decoders
Kinloom uses.
"""
import sys
import unicodedata

PERSONS = [
    ("John /Smith/", "Boston"),
    ("José /Martínez/", "Córdoba"),
    ("Françoise /Müller/", "Zürich"),
    ("Søren /Kierkegård/", "København"),
    ("Þórunn /Guðmundsdóttir/", "Reykjavík"),
    ("Łukasz /Wałęsa/", "Gdańsk"),
    ("João /Conceição/", "São Paulo"),
    ("Νίκος /Παπαδόπουλος/", "Αθήνα"),
    ("Иван /Петров/", "Москва"),
    ("Björn /Ærøe/", "Göteborg ß £ ©"),
]


def ansel_encoder(tsv):
    table = {}
    for line in open(tsv, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        cols = line.rstrip("\n").split("\t")
        table[chr(int(cols[1], 16))] = int(cols[0], 16)

    def encode(text):
        out = bytearray()
        chars = unicodedata.normalize("NFD", text)
        i = 0
        while i < len(chars):
            base = chars[i]
            i += 1
            marks = []
            while i < len(chars) and unicodedata.combining(chars[i]):
                marks.append(chars[i])
                i += 1
            for m in marks:
                if m not in table or table[m] < 0xE0:
                    raise UnicodeError(m)
                out.append(table[m])
            if ord(base) < 0x80:
                out.append(ord(base))
            elif base in table and table[base] < 0xE0:
                out.append(table[base])
            else:
                raise UnicodeError(base)
        return bytes(out)

    return encode


def codec(name):
    return lambda text: text.encode(name)


def gedcom(persons, char, vers, end):
    lines = ["0 HEAD", "1 SOUR FIXTURE", "1 GEDC", "2 VERS 5.5", "2 FORM LINEAGE-LINKED"]
    if char:
        lines.append("1 CHAR " + char)
        if vers:
            lines.append("2 VERS " + vers)
    for n, (name, place) in enumerate(persons, 1):
        lines += ["0 @P%d@ INDI" % n, "1 NAME " + name, "1 BIRT", "2 PLAC " + place,
                  "1 NOTE " + name.replace("/", "") + " of " + place]
    lines.append("0 TRLR")
    return end.join(lines) + end


def main():
    tsv, outdir = sys.argv[1], sys.argv[2]
    sets = [
        # file, CHAR, VERS, encoder, line end, byte-order mark
        ("charsets-utf8.ged", "UTF-8", None, codec("utf-8"), "\n", b""),
        ("charsets-utf8-bom.ged", None, None, codec("utf-8"), "\r\n", b"\xef\xbb\xbf"),
        ("charsets-utf16le.ged", "UNICODE", None, codec("utf-16-le"), "\r\n", b"\xff\xfe"),
        ("charsets-utf16be.ged", "UNICODE", None, codec("utf-16-be"), "\n", b""),
        ("charsets-ansel.ged", "ANSEL", "ANSI Z39.47-1985", ansel_encoder(tsv), "\r\n", b""),
        ("charsets-ansi.ged", "ANSI", None, codec("cp1252"), "\r\n", b""),
        ("charsets-ibmpc.ged", "IBMPC", None, codec("cp437"), "\r\n", b""),
        ("charsets-cp850.ged", "IBMPC", "850", codec("cp850"), "\r\n", b""),
        ("charsets-mac.ged", "MACINTOSH", None, codec("mac_roman"), "\r", b""),
        ("charsets-ascii.ged", "ASCII", None, codec("ascii"), "\n", b""),
        # What several programs write: ANSI bytes in a file that says ASCII,
        # and files that name no set at all.
        ("charsets-ascii-ansi.ged", "ASCII", None, codec("cp1252"), "\n", b""),
        ("charsets-undeclared-utf8.ged", None, None, codec("utf-8"), "\n", b""),
        ("charsets-undeclared-ansel.ged", None, None, ansel_encoder(tsv), "\n", b""),
    ]
    for name, char, vers, encode, end, bom in sets:
        kept = []
        for p in PERSONS:
            try:
                encode(p[0] + p[1])
                kept.append(p)
            except UnicodeError:
                pass
        text = gedcom(kept, char, vers, end)
        # The BOM is written as bytes; for UTF-16 it is not in the text.
        with open(outdir + "/" + name, "wb") as f:
            f.write(bom + encode(text))
        print(name, len(kept))


main()
