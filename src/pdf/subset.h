// Font subsets for the PDF: the glyphs a document uses, cut out of the
// font by HarfBuzz's subsetter (the one file of KIVO that sees HarfBuzz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SubsetRequest {
  const uint8_t* data = nullptr;  // the font file (a collection whole)
  size_t size = 0;
  uint32_t face = 0;
  bool cff = false;  // the face has CFF outlines (not CFF2)
  // The glyphs to keep (glyph ids of the face; .notdef is always kept).
  std::vector<uint16_t> glyphs;
  // Keep every glyph's id (the glyphs not asked for empty).
  bool retain_gids = false;
};

struct Subset {
  bool ok = false;
  std::string why;  // when not ok: what went wrong, in a few words
  // What the PDF embeds: a TrueType face, the subset's whole sfnt
  // (FontFile2); a CFF face, the subset's bare CFF table (FontFile3).
  std::string program;
  // The subset's glyph id of each glyph asked for, in the request's order.
  std::vector<uint16_t> new_glyphs;
};

// The subset; not ok when HarfBuzz makes none, or one that lacks a glyph
// asked for. The subset has no layout tables (no GSUB closure) and no
// character map.
Subset pdf_subset(const SubsetRequest& request);
