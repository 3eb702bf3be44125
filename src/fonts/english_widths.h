// The advance widths of the 35 standard PostScript fonts, for setting
// proportional English text: compiled in from the URW fonts' AFM files
// (english_widths.inc, made by scripts/make_english_widths.py), so a run
// needs no font file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The widths of one font's codes 0..255 in 1/1000 em (0 where the encoding
// has no glyph), and whether the font's name is one of the standard fonts
// (or the URW name it is installed under). A name that is neither gets 600
// for every code, Courier's width, and `known` false.
struct EnglishWidths {
  const std::array<uint16_t, 256>* widths;
  bool known;
};

// The widths of the font `name` (PostScript name) in its own encoding
// (latin1 false: StandardEncoding for the text fonts), or in KIVO's encoding
// for text read as Unicode (latin1 true: StandardEncoding's codes 0..159 and
// ISOLatin1Encoding's 160..255). With straight_quotes 0x27 and 0x60 take the
// widths of the glyphs quotesingle and grave instead of quoteright and
// quoteleft. Look the font up once when it changes, then index the table.
EnglishWidths english_widths(std::string_view name, bool latin1, bool straight_quotes);

// The PostScript name of the face a standard font is installed as (Courier:
// NimbusMonoPS-Regular, Symbol: StandardSymbolsPS); any other name as it
// stands.
std::string_view english_installed_name(std::string_view name);
