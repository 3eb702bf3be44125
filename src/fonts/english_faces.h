// The English faces a PDF embeds: the font files of the PostScript font
// names the English font table gives. The standard names (Courier,
// Times-Roman, Helvetica, ... and the rest of the 35) are the faces of
// Debian's fonts-urw-base35 with the same metrics (NimbusMonoPS-Regular,
// NimbusRoman-Regular, NimbusSans-Regular, ...); any other name is looked
// for among the system's fonts by its PostScript name. Only TrueType and
// OpenType files count (not the Type 1 files of the same names). A name
// with no such file, or whose file cannot be read, is set in Nimbus Mono
// PS, with one message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/program.h"

// The face for a PostScript font name: the face's number (the same number
// for the same name every time it is asked, and for names of the same
// file and face; -1 when not even Nimbus Mono PS is at hand), whether
// another face stands in for the name, and the lines to show the user
// (only the first time a name is asked for), e.g. "English font Foo-Bar
// has no font file on this machine; the PDF sets it in Nimbus Mono PS".
struct EnglishFaceOpened {
  int16_t face = -1;
  bool substituted = false;
  std::vector<std::string> messages;
};
EnglishFaceOpened english_face_open(Fonts& fonts, const std::string& postscript_name);

// The file an open face was read from ("" for none).
std::string english_face_file(const Fonts& fonts, int16_t face);

// The glyph of a byte of a string shown in the face, as PostScript shows
// it: through StandardEncoding, or with `latin1` through the encoding
// whose bytes below 160 are StandardEncoding's and from 160 on
// ISOLatin1Encoding's; a symbolic face (Symbol, Dingbats: a CFF with an
// encoding of its own, a TrueType font with a symbol map only) through
// its own built-in encoding whatever `latin1` says. 0 (.notdef) where it
// has none.
uint16_t english_face_glyph_of_byte(const Fonts& fonts, int16_t face, unsigned char byte,
                                    bool latin1);

// The glyph of a glyph name (as glyphshow names it); 0 where it has none.
// A face whose glyphs have no names (a TrueType font with a post table of
// version 3) is asked for the code point of a name of the two encodings.
uint16_t english_face_glyph_named(const Fonts& fonts, int16_t face, std::string_view name);

// The code point the face's Unicode map gives the glyph (the lowest where
// several do); 0 where it gives none. A symbolic face whose "Unicode" map
// gives nothing above U+00FF only repeats its built-in encoding (the URW
// Standard Symbols and Dingbats map the code of ∀ to U+0022): it gives 0
// for every glyph.
uint32_t english_face_unicode(const Fonts& fonts, int16_t face, uint16_t glyph);

// The glyph's advance width in font units (0 for no such glyph).
uint16_t english_face_advance(const Fonts& fonts, int16_t face, uint16_t glyph);

// The face's program and descriptor facts.
bool english_face_program(const Fonts& fonts, int16_t face, FontProgram* out);

// The outline of a glyph in font units (origin at the glyph's origin, as
// the font has it: no cell moved to), for a writer that has to draw it
// itself; refused for a face that is not open.
GlyphLoad english_face_outline(Fonts& fonts, int16_t face, uint16_t glyph, Outline& out,
                               std::string* why);
