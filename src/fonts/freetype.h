// The fonts whose outlines KIVO reads through FreeType: OpenType fonts with
// CFF or CFF2 outlines (their cubic curves as they are), and the English
// faces a PDF embeds (their glyph names, encodings and outlines). The face
// reads the slot's file: the bytes in memory of a file read whole, else
// through a stream of its own that reads what FreeType asks for with
// pread, within the size the file had when it opened. Nothing of FreeType
// is seen outside this file and freetype.cc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_slot.h"
#include "fonts/outline.h"
#include "fonts/reader.h"

// The library every face is opened with: made with the first face.
using FreeTypeHandle = std::unique_ptr<FreeTypeLibrary, FreeTypeLibraryDeleter>;

// Opens face slot.face of the slot's file with FreeType; false with `why`
// when FreeType refuses it.
bool ft_open_face(FreeTypeHandle& library, FontSlot& slot, std::string* why);

// The outline of a glyph in font units, moved by (-origin_x, -origin_y):
// unscaled and unhinted, every coordinate within 16 bits after the move.
// More than max_points points is GlyphRead::too_large; a glyph whose bytes
// the file no longer has is damaged, `why` saying so.
GlyphRead ft_read_outline(const FontSlot& slot, uint16_t glyph, int32_t origin_x, int32_t origin_y,
                          size_t max_points, Outline& out, std::string* why);

// ---- What a writer that embeds the font needs of it --------------------------
// (program.cc and english_faces.cc; each false, 0 or empty where the slot
// has no FreeType face)

// Whether the face is a CID-keyed CFF, and the CID of one of its glyphs,
// from its charset (false when the face is not CID-keyed or has no such
// glyph).
bool ft_cid_keyed(const FontSlot& slot);
bool ft_glyph_cid(const FontSlot& slot, uint16_t glyph, uint16_t* cid);

// Whether the face's glyphs have names (a CFF charset, a post table of
// version 2), and the glyph of a name (0 where none has it).
bool ft_has_glyph_names(const FontSlot& slot);
uint16_t ft_glyph_named(const FontSlot& slot, const char* name);

// The glyph of each code 0..255 through the face's own built-in encoding:
// a CFF's encoding where it gives any glyph; else a symbol map (platform 3,
// encoding 0) at F000 + the code, or at the code; else the Unicode map at
// the code (a symbolic face whose map repeats its encoding, as the URW
// Standard Symbols does). 0 where none gives a glyph.
void ft_builtin_encoding(const FontSlot& slot, std::array<uint16_t, 256>& out);

// True when the face has a symbol map (platform 3, encoding 0) and no
// Unicode map.
bool ft_symbol_map_only(const FontSlot& slot);

// The glyph the face's Unicode map gives a code point (0 for none).
uint16_t ft_unicode_glyph(const FontSlot& slot, uint32_t code_point);

// For each glyph of the face, the lowest code point its Unicode map gives
// it (0 for none), in `out` (sized to the face's glyphs); returns the
// highest code point the map gives any glyph (0 when it has none).
uint32_t ft_unicode_of_glyphs(const FontSlot& slot, std::vector<uint32_t>& out);
