// The PostScript encodings the English fonts are shown through, as
// Ghostscript defines them.
#include "fonts/encodings.h"

#include <algorithm>

namespace {

// Turns a byte into a PostScript glyph name, and a glyph name into a Unicode code point. Two
// 256-entry arrays, indexed directly by byte, supply the names; latin1_encoding_name joins the
// lower part of one to the upper part of the other. encoding_name_unicode then finds a name by
// binary search in a sorted table, so feeding it the first function's result takes a byte to a
// character: 0xE9 gives "eacute", which gives U+00E9. The data is constant and nothing here
// changes it, so calls need no setup and may come in any order.
struct NameCode {
  // The sort key of the binary search. Entries must stay in ascending byte order, in which
  // capitals come before small letters and a prefix before its longer forms: "A", "AE", "Aacute".
  // A new name goes in at its sorted place and the array's size grows with it. A size larger than
  // the list would leave empty names at the end, out of order, and lookups could then miss names
  // that are present.
  std::string_view name;
  // One value for each name, even where an encoding array holds the name at two bytes. "space"
  // stands at 0x20 and 0xA0 of the ISO Latin-1 array but maps to U+0020 alone, and "hyphen" maps
  // to U+002D even when it came from byte 0xAD. Going from byte to name to code point therefore
  // doesn't always return the starting value. No entry holds 0, which leaves 0 free to mean that a
  // name was not found.
  uint32_t code_point;
};

// clang-format off
// The code point of each glyph name of the two encodings (the lowest the
// standard fonts map to the glyph of that name), in the order of the names.
constexpr std::array<NameCode, 222> kNameCodes = {{
    {"A", 0x0041}, {"AE", 0x00C6}, {"Aacute", 0x00C1}, {"Acircumflex", 0x00C2},
    {"Adieresis", 0x00C4}, {"Agrave", 0x00C0}, {"Aring", 0x00C5}, {"Atilde", 0x00C3}, {"B", 0x0042},
    {"C", 0x0043}, {"Ccedilla", 0x00C7}, {"D", 0x0044}, {"E", 0x0045}, {"Eacute", 0x00C9},
    {"Ecircumflex", 0x00CA}, {"Edieresis", 0x00CB}, {"Egrave", 0x00C8}, {"Eth", 0x00D0},
    {"F", 0x0046}, {"G", 0x0047}, {"H", 0x0048}, {"I", 0x0049}, {"Iacute", 0x00CD},
    {"Icircumflex", 0x00CE}, {"Idieresis", 0x00CF}, {"Igrave", 0x00CC}, {"J", 0x004A},
    {"K", 0x004B}, {"L", 0x004C}, {"Lslash", 0x0141}, {"M", 0x004D}, {"N", 0x004E},
    {"Ntilde", 0x00D1}, {"O", 0x004F}, {"OE", 0x0152}, {"Oacute", 0x00D3}, {"Ocircumflex", 0x00D4},
    {"Odieresis", 0x00D6}, {"Ograve", 0x00D2}, {"Oslash", 0x00D8}, {"Otilde", 0x00D5},
    {"P", 0x0050}, {"Q", 0x0051}, {"R", 0x0052}, {"S", 0x0053}, {"T", 0x0054}, {"Thorn", 0x00DE},
    {"U", 0x0055}, {"Uacute", 0x00DA}, {"Ucircumflex", 0x00DB}, {"Udieresis", 0x00DC},
    {"Ugrave", 0x00D9}, {"V", 0x0056}, {"W", 0x0057}, {"X", 0x0058}, {"Y", 0x0059},
    {"Yacute", 0x00DD}, {"Z", 0x005A}, {"a", 0x0061}, {"aacute", 0x00E1}, {"acircumflex", 0x00E2},
    {"acute", 0x00B4}, {"adieresis", 0x00E4}, {"ae", 0x00E6}, {"agrave", 0x00E0},
    {"ampersand", 0x0026}, {"aring", 0x00E5}, {"asciicircum", 0x005E}, {"asciitilde", 0x007E},
    {"asterisk", 0x002A}, {"at", 0x0040}, {"atilde", 0x00E3}, {"b", 0x0062}, {"backslash", 0x005C},
    {"bar", 0x007C}, {"braceleft", 0x007B}, {"braceright", 0x007D}, {"bracketleft", 0x005B},
    {"bracketright", 0x005D}, {"breve", 0x02D8}, {"brokenbar", 0x00A6}, {"bullet", 0x2022},
    {"c", 0x0063}, {"caron", 0x02C7}, {"ccedilla", 0x00E7}, {"cedilla", 0x00B8}, {"cent", 0x00A2},
    {"circumflex", 0x02C6}, {"colon", 0x003A}, {"comma", 0x002C}, {"copyright", 0x00A9},
    {"currency", 0x00A4}, {"d", 0x0064}, {"dagger", 0x2020}, {"daggerdbl", 0x2021},
    {"degree", 0x00B0}, {"dieresis", 0x00A8}, {"divide", 0x00F7}, {"dollar", 0x0024},
    {"dotaccent", 0x02D9}, {"dotlessi", 0x0131}, {"e", 0x0065}, {"eacute", 0x00E9},
    {"ecircumflex", 0x00EA}, {"edieresis", 0x00EB}, {"egrave", 0x00E8}, {"eight", 0x0038},
    {"ellipsis", 0x2026}, {"emdash", 0x2014}, {"endash", 0x2013}, {"equal", 0x003D},
    {"eth", 0x00F0}, {"exclam", 0x0021}, {"exclamdown", 0x00A1}, {"f", 0x0066}, {"fi", 0xFB01},
    {"five", 0x0035}, {"fl", 0xFB02}, {"florin", 0x0192}, {"four", 0x0034}, {"fraction", 0x2044},
    {"g", 0x0067}, {"germandbls", 0x00DF}, {"grave", 0x0060}, {"greater", 0x003E},
    {"guillemotleft", 0x00AB}, {"guillemotright", 0x00BB}, {"guilsinglleft", 0x2039},
    {"guilsinglright", 0x203A}, {"h", 0x0068}, {"hungarumlaut", 0x02DD}, {"hyphen", 0x002D},
    {"i", 0x0069}, {"iacute", 0x00ED}, {"icircumflex", 0x00EE}, {"idieresis", 0x00EF},
    {"igrave", 0x00EC}, {"j", 0x006A}, {"k", 0x006B}, {"l", 0x006C}, {"less", 0x003C},
    {"logicalnot", 0x00AC}, {"lslash", 0x0142}, {"m", 0x006D}, {"macron", 0x00AF},
    {"minus", 0x2212}, {"mu", 0x00B5}, {"multiply", 0x00D7}, {"n", 0x006E}, {"nine", 0x0039},
    {"ntilde", 0x00F1}, {"numbersign", 0x0023}, {"o", 0x006F}, {"oacute", 0x00F3},
    {"ocircumflex", 0x00F4}, {"odieresis", 0x00F6}, {"oe", 0x0153}, {"ogonek", 0x02DB},
    {"ograve", 0x00F2}, {"one", 0x0031}, {"onehalf", 0x00BD}, {"onequarter", 0x00BC},
    {"onesuperior", 0x00B9}, {"ordfeminine", 0x00AA}, {"ordmasculine", 0x00BA}, {"oslash", 0x00F8},
    {"otilde", 0x00F5}, {"p", 0x0070}, {"paragraph", 0x00B6}, {"parenleft", 0x0028},
    {"parenright", 0x0029}, {"percent", 0x0025}, {"period", 0x002E}, {"periodcentered", 0x00B7},
    {"perthousand", 0x2030}, {"plus", 0x002B}, {"plusminus", 0x00B1}, {"q", 0x0071},
    {"question", 0x003F}, {"questiondown", 0x00BF}, {"quotedbl", 0x0022}, {"quotedblbase", 0x201E},
    {"quotedblleft", 0x201C}, {"quotedblright", 0x201D}, {"quoteleft", 0x2018},
    {"quoteright", 0x2019}, {"quotesinglbase", 0x201A}, {"quotesingle", 0x0027}, {"r", 0x0072},
    {"registered", 0x00AE}, {"ring", 0x02DA}, {"s", 0x0073}, {"section", 0x00A7},
    {"semicolon", 0x003B}, {"seven", 0x0037}, {"six", 0x0036}, {"slash", 0x002F}, {"space", 0x0020},
    {"sterling", 0x00A3}, {"t", 0x0074}, {"thorn", 0x00FE}, {"three", 0x0033},
    {"threequarters", 0x00BE}, {"threesuperior", 0x00B3}, {"tilde", 0x02DC}, {"two", 0x0032},
    {"twosuperior", 0x00B2}, {"u", 0x0075}, {"uacute", 0x00FA}, {"ucircumflex", 0x00FB},
    {"udieresis", 0x00FC}, {"ugrave", 0x00F9}, {"underscore", 0x005F}, {"v", 0x0076}, {"w", 0x0077},
    {"x", 0x0078}, {"y", 0x0079}, {"yacute", 0x00FD}, {"ydieresis", 0x00FF}, {"yen", 0x00A5},
    {"z", 0x007A}, {"zero", 0x0030},
}};
// clang-format on

}  // namespace

// clang-format off
const std::array<std::string_view, 256> kStandardEncoding = {{
    // 0x00
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x10
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x20
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    // 0x30
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question",
    // 0x40
    "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash",
    "bracketright", "asciicircum", "underscore",
    // 0x60
    "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    // 0x70
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
    "asciitilde", ".notdef",
    // 0x80
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x90
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0xA0
    ".notdef", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency",
    "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl",
    // 0xB0
    ".notdef", "endash", "dagger", "daggerdbl", "periodcentered", ".notdef", "paragraph", "bullet",
    "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand",
    ".notdef", "questiondown",
    // 0xC0
    ".notdef", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis",
    ".notdef", "ring", "cedilla", ".notdef", "hungarumlaut", "ogonek", "caron",
    // 0xD0
    "emdash", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0xE0
    ".notdef", "AE", ".notdef", "ordfeminine", ".notdef", ".notdef", ".notdef", ".notdef", "Lslash",
    "Oslash", "OE", "ordmasculine", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0xF0
    ".notdef", "ae", ".notdef", ".notdef", ".notdef", "dotlessi", ".notdef", ".notdef", "lslash",
    "oslash", "oe", "germandbls", ".notdef", ".notdef", ".notdef", ".notdef",
}};

// The position of a name is its byte, so adding or dropping one shifts every name after it; the
// row comments help to check this. Byte 0xE9 is the tenth name of the 0xE0 row, "eacute". Below
// 160 this array differs from kStandardEncoding in two places: 0x2D is "minus" here and "hyphen"
// there, and 0x90 to 0x9F hold "dotlessi" and accents here but only ".notdef" there. Some accents
// appear twice as a result, such as "acute" at 0x92 and 0xB4.
const std::array<std::string_view, 256> kIsoLatin1Encoding = {{
    // 0x00
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x10
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x20
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "minus", "period", "slash",
    // 0x30
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question",
    // 0x40
    "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash",
    "bracketright", "asciicircum", "underscore",
    // 0x60
    "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    // 0x70
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
    "asciitilde", ".notdef",
    // 0x80
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    // 0x90
    "dotlessi", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis",
    ".notdef", "ring", "cedilla", ".notdef", "hungarumlaut", "ogonek", "caron",
    // 0xA0
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered",
    "macron",
    // 0xB0
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph",
    "periodcentered", "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter",
    "onehalf", "threequarters", "questiondown",
    // 0xC0
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave",
    "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    // 0xD0
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash",
    "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    // 0xE0
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla", "egrave",
    "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    // 0xF0
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash",
    "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
}};
// clang-format on

std::string_view latin1_encoding_name(unsigned char byte) {
  // The switch comes at 160 (0xA0), where the printable upper half of Latin-1 begins. Taking the
  // lower part from kStandardEncoding makes byte 0x2D a "hyphen" rather than a "minus", and makes
  // 0x90 to 0x9F ".notdef" rather than accents. Bytes 0x27 and 0x60 give the curly "quoteright"
  // and "quoteleft" in either array. An unsigned char can't exceed 255, so the index needs no
  // check, and the returned view points at a string literal, which lives as long as the program.
  return byte < 160 ? kStandardEncoding[byte] : kIsoLatin1Encoding[byte];
}

// Returns 0 for a name that isn't in the table, including ".notdef" and the empty name, so callers
// can tell an unmapped byte from a real character. The match is exact and case matters: "Eacute"
// gives U+00C9 and "eacute" gives U+00E9.
uint32_t encoding_name_unicode(std::string_view name) {
  // Finds the first entry whose name is not less than the one asked for, in about eight
  // comparisons over 222 entries. The lambda must order names as the table is sorted, by plain
  // byte comparison.
  const auto at =
      std::lower_bound(kNameCodes.begin(), kNameCodes.end(), name,
                       [](const NameCode& n, std::string_view v) { return n.name < v; });
  // The search gives a position even when the name is absent, so both tests are needed. A name
  // past "zero" yields end(), which must not be dereferenced. "Ab" stops at "Acircumflex" and
  // ".notdef" stops at "A", since '.' sorts before the letters; the equality test turns both into
  // 0.
  return at != kNameCodes.end() && at->name == name ? at->code_point : 0;
}
