// Chinese glyphs drawn through Type 3 fonts (the -tp mode): each glyph
// procedure also becomes a glyph of a Type 3 font. A document's glyphs,
// known from its first pass, are packed into fonts of 256, the most used
// first (a character named past the BMP keeps a font of its 256-block of
// code points); without that count, a font per Chinese font and lead byte
// holds the trail bytes. A run of Chinese characters of one font on a
// line is one show.
// Converters to PDF then keep one copy of each glyph and, from the glyph
// names (uniXXXX), the Unicode text.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/fonts.h"
#include "ps/writer.h"

// The procedures the document needs in this mode, written after the
// prologue's own macros.
void write_type3_prologue(PsWriter& w);

// Places one character at the pen (x, y), into the Chinese run that is
// open or a new one whose cells are pitch apart. False when the font has
// no drawable glyph for the code: then nothing is written.
bool type3_place_glyph(PsWriter& w, int16_t font, const Character& c, float x, float y,
                       float pitch);

// Writes the open Chinese run, if any. Called by close_run.
void type3_close_run(PsWriter& w);

// The glyph name a trail byte gets in the font of its lead byte.
std::string type3_glyph_name(PsWriter& w, uint8_t lead, uint8_t trail);

// The glyph name of a code point in the font of its block: uniXXXX, or
// uXXXXX and uXXXXXX past the BMP.
std::string unicode_glyph_name(uint32_t code_point);

// Documents whose pages stand alone: every glyph recorded as defined (by a
// first pass over the text) written into the prologue with its Type 3
// fonts, so that no page defines one; and the start of a page, which
// defines the cell matrix again before its first Chinese run.
void type3_write_document_glyphs(PsWriter& w);
void type3_page_start(PsWriter& w);
