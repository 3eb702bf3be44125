#!/usr/bin/env python3
# Writes src/fonts/english_widths.inc: the advance widths, in 1/1000 em, of
# the 35 standard PostScript fonts, read from the AFM files of Debian's
# fonts-urw-base35 (the URW fonts that stand for them, as Ghostscript's
# Fontmap.GS names them). For each font, one initializer of the record
# EnglishFontWidths (src/fonts/english_widths.cc):
#   - its PostScript name and the URW name it is installed under;
#   - the widths of the glyphs quotesingle and grave;
#   - the widths of codes 0..255 in the font's own encoding: StandardEncoding
#     for the text fonts, the AFM's codes for Symbol and ZapfDingbats;
#   - the widths of codes 0..255 in the encoding KIVO gives a font for text
#     read as Unicode (the /kle array of src/ps/prologue.cc): StandardEncoding
#     for 0..159, ISOLatin1Encoding for 160..255, glyphs looked up by name.
# 0 where the encoding has no glyph at a code or the font lacks the glyph.
#
#   python3 scripts/make_english_widths.py [AFM_DIR [OUT]]
#
# AFM_DIR defaults to /usr/share/fonts/type1/urw-base35; OUT, to standard
# output (the build gives src/fonts/english_widths.inc).
import io
import os
import sys

# The standard name of each font and its URW file, in the order of the
# default English font table (src/driver/settings.cc), then the other seven.
FONTS = [
    ("AvantGarde-Book", "URWGothic-Book"),
    ("AvantGarde-Demi", "URWGothic-Demi"),
    ("AvantGarde-BookOblique", "URWGothic-BookOblique"),
    ("AvantGarde-DemiOblique", "URWGothic-DemiOblique"),
    ("Bookman-Light", "URWBookman-Light"),
    ("Bookman-Demi", "URWBookman-Demi"),
    ("Bookman-LightItalic", "URWBookman-LightItalic"),
    ("Bookman-DemiItalic", "URWBookman-DemiItalic"),
    ("Courier", "NimbusMonoPS-Regular"),
    ("Courier-Bold", "NimbusMonoPS-Bold"),
    ("Courier-Oblique", "NimbusMonoPS-Italic"),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic"),
    ("Helvetica", "NimbusSans-Regular"),
    ("Helvetica-Bold", "NimbusSans-Bold"),
    ("Helvetica-Oblique", "NimbusSans-Italic"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    ("NewCenturySchlbk-Roman", "C059-Roman"),
    ("NewCenturySchlbk-Bold", "C059-Bold"),
    ("NewCenturySchlbk-Italic", "C059-Italic"),
    ("NewCenturySchlbk-BoldItalic", "C059-BdIta"),
    ("Palatino-Roman", "P052-Roman"),
    ("Palatino-Bold", "P052-Bold"),
    ("Palatino-Italic", "P052-Italic"),
    ("Palatino-BoldItalic", "P052-BoldItalic"),
    ("Times-Roman", "NimbusRoman-Regular"),
    ("Times-Bold", "NimbusRoman-Bold"),
    ("Times-Italic", "NimbusRoman-Italic"),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic"),
    ("Helvetica-Narrow", "NimbusSansNarrow-Regular"),
    ("Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold"),
    ("Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique"),
    ("Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique"),
    ("Symbol", "StandardSymbolsPS"),
    ("ZapfChancery-MediumItalic", "Z003-MediumItalic"),
    ("ZapfDingbats", "D050000L"),
]

ASCII_NAMES = (
    "space exclam quotedbl numbersign dollar percent ampersand quoteright "
    "parenleft parenright asterisk plus comma hyphen period slash "
    "zero one two three four five six seven eight nine colon semicolon "
    "less equal greater question at A B C D E F G H I J K L M N O P Q R S T "
    "U V W X Y Z bracketleft backslash bracketright asciicircum underscore "
    "quoteleft a b c d e f g h i j k l m n o p q r s t u v w x y z "
    "braceleft bar braceright asciitilde").split()

# StandardEncoding above ASCII: first code and the names from there on.
STANDARD_UPPER = [
    (0xA1, "exclamdown cent sterling fraction yen florin section currency "
           "quotesingle quotedblleft guillemotleft guilsinglleft guilsinglright fi fl"),
    (0xB1, "endash dagger daggerdbl periodcentered"),
    (0xB6, "paragraph bullet quotesinglbase quotedblbase quotedblright "
           "guillemotright ellipsis perthousand"),
    (0xBF, "questiondown"),
    (0xC1, "grave acute circumflex tilde macron breve dotaccent dieresis"),
    (0xCA, "ring cedilla"),
    (0xCD, "hungarumlaut ogonek caron emdash"),
    (0xE1, "AE"),
    (0xE3, "ordfeminine"),
    (0xE8, "Lslash Oslash OE ordmasculine"),
    (0xF1, "ae"),
    (0xF5, "dotlessi"),
    (0xF8, "lslash oslash oe germandbls"),
]

LATIN1_UPPER = (
    "space exclamdown cent sterling currency yen brokenbar section dieresis "
    "copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
    "degree plusminus twosuperior threesuperior acute mu paragraph "
    "periodcentered cedilla onesuperior ordmasculine guillemotright "
    "onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex "
    "Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis "
    "Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex "
    "Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis "
    "Yacute Thorn germandbls agrave aacute acircumflex atilde adieresis aring "
    "ae ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex "
    "idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide "
    "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis").split()


def standard_encoding():
    names = [None] * 256
    for i, name in enumerate(ASCII_NAMES):
        names[0x20 + i] = name
    for first, run in STANDARD_UPPER:
        for i, name in enumerate(run.split()):
            names[first + i] = name
    return names


def kivo_latin1_encoding():
    names = standard_encoding()[:160] + LATIN1_UPPER
    assert len(names) == 256
    return names


def read_afm(path):
    """The glyphs' widths by name, the widths by code and the encoding scheme."""
    by_name, by_code, scheme = {}, {}, ""
    with open(path, encoding="latin-1") as f:
        in_metrics = False
        for line in f:
            if line.startswith("EncodingScheme "):
                scheme = line.split(None, 1)[1].strip()
            elif line.startswith("StartCharMetrics"):
                in_metrics = True
            elif line.startswith("EndCharMetrics"):
                in_metrics = False
            elif in_metrics:
                fields = {}
                for item in line.split(";"):
                    words = item.split()
                    if words:
                        fields[words[0]] = words[1:]
                code = int(fields["C"][0])
                width = int(round(float(fields["WX"][0])))
                name = fields["N"][0]
                by_name[name] = width
                if 0 <= code <= 255:
                    by_code[code] = width
    return by_name, by_code, scheme


def table(names, by_name):
    return [by_name.get(n, 0) if n else 0 for n in names]


def write_table(out, widths):
    out.write("     {{")
    for i in range(0, 256, 16):
        if i:
            out.write("      ")
        out.write(", ".join("%4d" % w for w in widths[i:i + 16]))
        out.write(",\n" if i < 240 else "}},\n")


def main():
    afm_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/type1/urw-base35"
    standard = standard_encoding()
    latin1 = kivo_latin1_encoding()
    out = io.StringIO()
    out.write("// Made by scripts/make_english_widths.py from the AFM files of fonts-urw-base35:\n"
              "// for each standard font, its name, its URW name, the widths of quotesingle\n"
              "// and grave, of codes 0..255 in the font's own encoding and in KIVO's\n"
              "// Latin-1 encoding, in 1/1000 em; 0 for no glyph.\n")
    for name, urw in FONTS:
        by_name, by_code, scheme = read_afm(os.path.join(afm_dir, urw + ".afm"))
        if scheme == "AdobeStandardEncoding":
            own = table(standard, by_name)
        else:
            own = [by_code.get(c, 0) for c in range(256)]
        out.write('    {"%s", "%s", %d, %d,\n' % (name, urw, by_name.get("quotesingle", 0),
                                                  by_name.get("grave", 0)))
        write_table(out, own)
        write_table(out, table(latin1, by_name))
        out.write("    },\n")
    # Written whole once every file has been read: a failed run leaves OUT as it was.
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", newline="\n") as f:
            f.write(out.getvalue())
    else:
        sys.stdout.write(out.getvalue())


main()
