// The PostScript encodings the English fonts are shown through, written
// out as Ghostscript defines them: StandardEncoding, the built-in encoding
// of the standard text fonts, and ISOLatin1Encoding, whose upper half
// KIVO's documents of text read as Unicode take (the PostScript writer's
// "kl" re-encoding). Every code has a glyph name, ".notdef" where the
// encoding has none.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

extern const std::array<std::string_view, 256> kStandardEncoding;
extern const std::array<std::string_view, 256> kIsoLatin1Encoding;

// The glyph name of a byte in KIVO's Latin-1 encoding: StandardEncoding's
// below 160, ISOLatin1Encoding's from 160 on.
std::string_view latin1_encoding_name(unsigned char byte);

// The code point of a glyph name of the two encodings, the lowest the
// standard fonts map to their glyph of that name ("quoteright" U+2019,
// "hyphen" U+002D, "mu" U+00B5); 0 for any other name. For faces whose
// glyphs have no names.
uint32_t encoding_name_unicode(std::string_view name);
