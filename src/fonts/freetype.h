// The fonts whose outlines KIVO reads through FreeType: OpenType fonts with
// CFF or CFF2 outlines (their cubic curves as they are). The face is made
// from the bytes the slot already holds; nothing of FreeType is seen
// outside this file and freetype.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fonts/font_slot.h"
#include "fonts/outline.h"
#include "fonts/reader.h"

// The library every face is opened with: made with the first face.
using FreeTypeHandle = std::unique_ptr<FreeTypeLibrary, FreeTypeLibraryDeleter>;

// Opens face slot.face of the slot's bytes with FreeType; false with `why`
// when FreeType refuses it.
bool ft_open_face(FreeTypeHandle& library, FontSlot& slot, std::string* why);

// The outline of a glyph in font units, moved by (-origin_x, -origin_y):
// unscaled and unhinted, every coordinate within 16 bits after the move.
// More than max_points points is GlyphRead::too_large.
GlyphRead ft_read_outline(const FontSlot& slot, uint16_t glyph, int32_t origin_x, int32_t origin_y,
                          size_t max_points, Outline& out, std::string* why);
