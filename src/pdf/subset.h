// Font subsets for the PDF: the glyphs a document uses, cut out of the
// font by HarfBuzz's subsetter (the one file of KIVO that sees HarfBuzz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One table of a face: its tag (big-endian, as written) and length.
struct SubsetTable {
  uint32_t tag = 0;
  uint32_t length = 0;
};

// Reads table `tag` into `into` (`length` bytes, zeroed): the whole table,
// but where it holds the outlines, only those of `glyphs` need be there;
// the reader adds to `glyphs` every other glyph whose outline it reads
// (.notdef, what a composite is made of; every glyph where it reads them
// all). False with `why` when it cannot be read.
using SubsetTableReader = std::function<bool(uint32_t tag, std::vector<uint16_t>& glyphs,
                                             uint8_t* into, size_t length, std::string* why)>;

struct SubsetRequest {
  // The font file (a collection whole), as FontProgram gives it; read in
  // place, not copied, and only while pdf_subset runs.
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t face = 0;
  // Where there are no bytes: the face's tables and their reader. The
  // tables the subset needs are read into a font of their own (the rest
  // never read), whose outline table holds only the glyphs the subset
  // keeps: a font file read in pieces stays in pieces.
  std::vector<SubsetTable> tables;
  SubsetTableReader read_table;
  // The face has CFF outlines (OutlineKind cff or cff_cid; not CFF2): the
  // bare CFF table is wanted.
  bool cff = false;
  // The glyphs to keep (glyph ids of the face; .notdef is always kept). A
  // composite TrueType glyph keeps its components: the subset may hold
  // more glyphs than asked.
  std::vector<uint16_t> glyphs;
  // Keep every glyph's id (the glyphs not kept are empty in the subset).
  bool retain_gids = false;
};

struct Subset {
  bool ok = false;
  std::string why;  // when not ok: what went wrong, in a few words
  // What the PDF embeds: a TrueType (or CFF2) face, the subset's whole
  // sfnt (FontFile2; a CFF2 one only goes in as FontFile3 of subtype
  // OpenType); a CFF face, the subset's bare CFF table (FontFile3, Type1C
  // or CIDFontType0C), its charstrings without subroutines. A CID-keyed
  // CFF keeps each glyph's CID (font_glyph_cid of the original glyph) in
  // its charset, so the PDF addresses its glyphs by the original CIDs
  // whatever their new ids. A name-keyed CFF keeps its own encoding: the
  // URW Standard Symbols' is empty, so a PDF must give Symbol an encoding
  // of glyph names (Differences) for its glyphs to show.
  std::string program;
  // The subset's glyph id of each glyph asked for, in the request's order
  // (with retain_gids, the glyphs themselves).
  std::vector<uint16_t> new_glyphs;
};

// The subset; not ok when the tables cannot be read, HarfBuzz makes none, or one that lacks a glyph
// asked for (a glyph past the face's glyphs, say) or a table a viewer
// needs (HarfBuzz leaves out a table it finds damaged), or the face is not
// in the file. The subset has no layout tables (no GSUB closure), no
// character map, no names and no vertical metrics: a TrueType one keeps
// head, hhea, hmtx, maxp, loca, glyf, the hinting tables (cvt, fpgm, prep,
// gasp), OS/2 and post (version 3, no glyph names).
Subset pdf_subset(const SubsetRequest& request);
