// The fonts of a PDF: every font a page draws from, Chinese or English,
// with the glyphs its pages use and the code each is shown by; written
// out at the end of the document, each as a subset of its font program
// (a Type 0 font over a CIDFont) or, where no subset can be made, as a
// Type 3 font drawn from the outlines KIVO reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/character.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/program.h"
#include "pdf/objects.h"
#include "pdf/subset.h"
#include "pdf/tounicode.h"

// How a font is embedded.
enum class EmbedForm : uint8_t {
  cid_truetype,  // Type 0, CIDFontType2, FontFile2; codes of KIVO's choosing, CIDToGIDMap
  cid_cff,       // Type 0, CIDFontType0, FontFile3 /CIDFontType0C; codes: the CIDs
                 // (CID-keyed) or the glyph ids, kept (name-keyed)
  type3,         // Type 3 fonts of 256 codes each, the glyphs drawn from outlines
};

// One code of a font: the CID it shows (a Type 0 font's), the glyph, the
// code point it copies as (0: none), its width in thousandths of the text
// size; for a Type 3 font the glyph's path in thousandths of the em and
// its box.
//
// A Type 0 font's codes are given in the order its glyphs are first
// shown, from 1 (as embed_code_space says): the first 127 one byte
// (01..7F), the rest two (8000 on), so that the characters a text uses
// most, which it mostly uses first, take a byte (a CID-keyed CFF font's
// all two). Its CMap takes them to the CIDs: the codes themselves for a
// TrueType font (its CIDToGIDMap takes those to the subset's glyphs), the
// font's own for a CID-keyed CFF, the subset's glyph ids for a name-keyed
// one. A Type 3 font's codes are its parts' bytes, 256 a part.
struct FontCode {
  uint32_t code = 0;
  uint32_t cid = 0;
  uint16_t glyph = 0;
  uint32_t code_point = 0;
  double width = 0;
  std::string path;
  int32_t box[4] = {0, 0, 0, 0};
};

// A glyph as shown: its code (-1: it cannot be drawn) and width.
struct Shown {
  int32_t code = -1;
  double width = 0;
};

// A Type 3 font of a Type 3 form: the codes of one block of 256, filled
// or stroked (a Type 3 glyph is drawn by its procedure, whatever the text
// rendering mode).
struct Type3Part {
  uint32_t object = 0;
  int32_t resource = 0;
  uint32_t block = 0;
  bool outlined = false;
};

struct PdfFont {
  bool english = false;
  int16_t source = 0;  // the font id, or the English face
  EmbedForm form = EmbedForm::cid_truetype;
  FontProgram program;
  // A Chinese font's width of every glyph (0: each glyph's advance).
  double cell_width = 0;
  // The same font with every glyph as wide as a cell of the fixed English
  // grid (a second font dictionary over the same program), for the grid's
  // characters: made when first asked for.
  int32_t grid_resource = 0;
  uint32_t grid_object = 0;
  double grid_width = 0;
  int32_t resource = 0;         // /F<n>, the Type 0 font's
  uint32_t object = 0;          // the Type 0 font
  std::vector<FontCode> codes;  // in the order they were given
  std::unordered_map<uint32_t, uint32_t> index_of_code;
  // The first code of each glyph, and the code of each further code point
  // a glyph was asked for (glyph << 32 | code point).
  std::unordered_map<uint16_t, uint32_t> code_of_glyph;
  std::unordered_map<uint64_t, uint32_t> extra_codes;
  // The characters drawn (by key) and what was found for them.
  std::unordered_map<CharCode, Shown> by_char;
  // English: by byte (256, per encoding) and by glyph name.
  std::vector<Shown> by_byte;
  std::unordered_map<std::string, Shown> by_name;
  // Type 3: the parts, by block of 256 codes and fill or stroke.
  std::vector<Type3Part> parts;
  std::unordered_map<uint32_t, size_t> part_of;  // block << 1 | outlined
};

// How a font's codes are written in its strings: Type 3 fonts one byte;
// the rest one byte for the first 128 glyphs and two for the others, but
// for a CID-keyed CFF font, whose CIDs are its own, two bytes. Every CID
// lies in the code space, as MuPDF wants it (it keys the ToUnicode map by
// CID): a TrueType font's CIDs are its codes, a name-keyed CFF font's the
// glyph ids of its subset (1..7F, or its codes in a font of its outlines).
CodeSpace embed_code_space(const PdfFont& font);

struct EmbeddedFonts {
  std::deque<PdfFont> fonts;  // where a font is stays where it is
  // The font of each Chinese font id and English face (-1: none yet).
  std::unordered_map<int16_t, size_t> chinese;
  std::unordered_map<int16_t, size_t> english;
  int32_t next_resource = 1;
  std::vector<std::string> notes;  // lines for the user, said at the end
};

// The font of a Chinese font id or an English face, made on first use:
// its form chosen (a subset is tried on the first glyph; CFF2 and fonts
// without outlines HarfBuzz can subset take the Type 3 form). A Chinese
// font's glyphs are all `cell_width` wide (thousandths of the em; 0: as
// wide as their advances).
PdfFont& embed_chinese_font(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, int16_t id,
                            uint16_t first_glyph, double cell_width);
PdfFont& embed_english_font(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, int16_t face,
                            uint16_t first_glyph);

// The code a glyph is shown by for a code point: the glyph's code, or a
// further code of the same glyph for a further code point (so that each
// copies as its own). -1 where the font has no room for another code, or
// a CID-keyed glyph has no CID.
struct CodeAsked {
  int32_t code = -1;
  double width = 0;
};
CodeAsked embed_code(PdfFont& font, PdfFile& file, Fonts& fonts, uint16_t glyph,
                     uint32_t code_point, const Outline* outline);

// The Type 3 part a code of a Type 3 font is shown through, filled or
// stroked (made on first use).
Type3Part& embed_type3_part(EmbeddedFonts& e, PdfFont& font, PdfFile& file, uint32_t code,
                            bool outlined);

// The grid's font of a Type 0 font, its glyphs `width` wide (thousandths
// of the em; the width of the first asking stands): its resource, 0 for a
// Type 3 font (whose glyphs keep their advances).
int32_t embed_grid_font(EmbeddedFonts& e, PdfFont& font, PdfFile& file, double width);

// The request for a subset of the program (of its bare CFF table, `cff`),
// its glyphs left for the caller: the file's bytes where the fonts room
// holds them whole, else the face's tables, read from the file as the
// subset asks for them (the program must outlive the request).
SubsetRequest embed_subset_request(const FontProgram& program, bool cff);

// Every font written: subsets, descriptors, widths, ToUnicode maps; then
// the resource dictionary of the pages (object `resources`). Lines for
// the user go to e.notes.
void embed_write_all(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, uint32_t resources);
