// The PDF writer: the page writer (page/page_writer.h) that writes a PDF
// of KIVO's own making. Pages are written as they end (their content
// compressed), the fonts at the end of the document, each embedded as a
// subset of its font program; what a PDF cannot hold (PostScript passed
// through, EPS pictures) is left out and counted, for lines the driver
// says at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/options.h"
#include "base/sink.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "page/page_writer.h"
#include "pdf/embed.h"
#include "pdf/objects.h"
#include "pdf/text.h"

// The sheet being written and what its content has set.
struct PdfPage {
  bool open = false;
  // The sheet's size and whether it is landscape (a MediaBox wider than
  // tall): as its first start had it.
  double width = 0, height = 0;
  bool landscape = false;
  bool drawn = false;  // anything drawn on it but its paper
  std::string content;
  // Within the current start (each start of the sheet is a q ... Q of its
  // own, with the orientation's matrix): the colour, the line width.
  bool segment_open = false;
  Colour colour;
  bool colour_known = false;
  float line_width = 1;      // for lines and boxes
  double content_width = 1;  // the width the content's state has now
};

// The English run or centred line being written.
struct PdfEnglish {
  EnglishFont font;
  int16_t face = -1;
  bool outlined = false;
  bool first = true;         // the run's first glyph: placed at (x, y)
  bool moved_blank = false;  // a leading blank of the run left as a move
  double x = 0, y = 0;
  std::string centred;  // a centred line's bytes
  float centred_left = 0, centred_right = 0;
  double centred_y = 0;
};

// The threads that compress a document's streams: one fewer than the
// machine's processors, at most 4 (which keep up with the pages at level
// 9; each more holds a compressor's tables and makes the run no shorter).
unsigned pdf_workers();

class PdfWriter final : public PageWriter {
 public:
  PdfWriter(Sink& sink, Fonts& fonts, const Options& options, const RunFacts& facts)
      : fonts(fonts), options(options), facts(facts), file(sink, pdf_workers()) {
    blank_space_glyph.fill(-1);
  }
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // The lines to say once the document is written: what was found on the
  // way (an English font with no file, a damaged glyph), then what the
  // document left out. (A two-pass document's second pass, the one
  // written, is a quiet one: the writer keeps its lines for the end.)
  std::vector<std::string> closing_lines() const;
  // Whether a page has begun (a document stopped before any is no PDF).
  bool has_pages() const { return !page_objects.empty() || page.open; }

  Fonts& fonts;
  const Options& options;
  const RunFacts& facts;
  PdfFile file;

  std::string title;
  uint32_t pages_root = 0;
  uint32_t resources = 0;
  std::vector<uint32_t> page_objects;
  bool document_ended = false;
  bool chinese_drawn = false;

  PdfPage page;
  TextState text;
  PdfEnglish english;
  GlyphStyle glyph;
  float cell_x = 12, cell_y = 12;
  EmbeddedFonts embedded;
  Outline loaded;  // the outline of the glyph being looked at
  // What was found for each character asked of each Chinese font: its
  // code (-1: the font cannot draw it); a Big5 code's in a table of its
  // own (made when the font is first asked), the others by key.
  struct Found {
    int32_t code = -2;  // -2: not asked yet
    float width = 0;
  };
  std::array<std::vector<Found>, kFontSlotCount> chinese_big5;
  std::array<std::unordered_map<CharCode, Shown>, kFontSlotCount> chinese_found;
  // Whether each font's ideographic space is a glyph that draws nothing
  // (-1: not looked at yet).
  std::array<int8_t, kFontSlotCount> blank_space_glyph;
  // The last cell of the grid was a blank left out.
  bool grid_moved_blank = false;
  // The cell's transform of the glyph style and font met last (without
  // the pen), and the text size and matrix it makes.
  struct CellTransform {
    int16_t font = -1;
    GlyphStyle style;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    double size = 1;
    TextLinear linear;
    bool upright = true;
  };
  CellTransform cell_transform;
  // The English face whose PDF font was met last.
  int16_t english_face_met = -1;
  PdfFont* english_font_met = nullptr;
  // Per font: whether its damaged glyph and its cell were reported, and
  // the sizes its cell was last found drawable at.
  struct FontSaid {
    bool damage = false, scale = false;
    float fx = 0, fy = 0;
    bool writable = false, checked = false;
  };
  std::array<FontSaid, kFontSlotCount> said{};

  std::vector<std::string> messages;
  size_t pass_through_count = 0;
  std::vector<std::string> pictures;

  void begin_pass(const PassRecord& counted) override;
  void begin_document(const DocumentInfo& info) override;
  void end_document(int32_t pages) override;
  void begin_page(const PageStart& page) override;
  void end_page(bool showpage) override;
  void set_english_font(const EnglishFont& font) override;
  void set_colour(const Colour& colour) override;
  void set_line_width(float width) override;
  void set_glyph_rotation(int16_t degrees) override;
  void set_cell_size(float cell_x, float cell_y) override;
  void english_begin(float x, float y, bool outlined) override;
  void english_byte(unsigned char byte) override;
  void english_glyph(const char* name) override;
  void english_spaces(long n) override;
  void english_end() override;
  void grid_char(float x, float y, unsigned char byte, bool outlined) override;
  void grid_end() override;
  void centred_begin(float left, float right, double y) override;
  void centred_byte(unsigned char byte) override;
  void centred_end() override;
  bool chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                     const GlyphStyle& style) override;
  void chinese_end() override;
  void ideographic_space(int16_t font, const Character& c, float x, float y, float pitch,
                         const GlyphStyle& style) override;
  bool glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) override;
  void line(float x1, float y1, float x2, float y2) override;
  void polyline(float x1, float y1, float x2, float y2, float x3, float y3) override;
  void stroke_rect(float x1, float y1, float x2, float y2) override;
  void fill_rect(float x, float y, float width, float height) override;
  void grid_cell(float x, float y) override;
  void pass_through_begin(float x, float y) override;
  void pass_through_bytes(const char* data, size_t len) override;
  void pass_through_end() override;
  void eps_begin(const EpsPlacement& place) override;
  void eps_bytes(const char* data, size_t len) override;
  void eps_end(bool ended_line) override;
};
