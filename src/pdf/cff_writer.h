// A CID-keyed CFF font KIVO makes itself from the outlines it reads: the
// font a Type 0 font of the PDF embeds where no subset of the font's own
// program can be made once its pages are written (their codes fixed, so
// that no Type 3 font could take its place).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/outline.h"

struct CffGlyph {
  uint16_t cid = 0;
  double width = 0;  // the advance, in the font's units
  Outline outline;   // in the font's units, the glyph's origin at 0, 0
};

// The bare CFF table (FontFile3 /CIDFontType0C): ROS Adobe-Identity-0,
// glyph 0 an empty .notdef, then the glyphs in the order given, each by
// its CID (glyphs of CID 0 or a CID given twice are left out), the font
// matrix 1/units_per_em. Each point is at the whole unit nearest it.
std::string cff_from_outlines(const std::vector<CffGlyph>& glyphs, const std::string& name,
                              uint16_t units_per_em);
