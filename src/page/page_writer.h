// The page writer: everything the typesetter, the codes and the driver put
// on a page goes through this one set of calls, and only writers behind it
// know how a document is written. Three stand behind it: the PostScript
// writer (ps/), the counting writer of a first pass (page/counting.h),
// and, beside PostScript, a PDF writer.
//
// The callers keep the state of the page; a writer is told what it needs
// when it needs it and is never asked what is open. Runs of text are the
// callers' to open and end: an English run between english_begin and
// english_end, English characters of the fixed grid between the first
// grid_char and grid_end, a run of Chinese glyphs between the first
// chinese_glyph and chinese_end. While a run is open, only its own calls
// are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/character.h"
#include "base/options.h"
#include "page/glyph_set.h"

// What a document is made from: the options and facts of the run (its
// paper, the style its pages start with), its title and the command that
// made it.
struct DocumentInfo {
  const Options& options;
  const RunFacts& facts;
  std::string title;
  std::vector<std::string> command;
};

// An English font at a size (the size in points).
struct EnglishFont {
  std::string name;
  float size = 12;
};

// The colour, RGB or gray, in percent.
struct Colour {
  bool rgb = true;
  int16_t red = 0, green = 0, blue = 0, gray = 0;
};

// The start of a page, or its restart on the same sheet (@tl, @tt): its
// number, orientation, and the state its set-up writes.
struct PageStart {
  int32_t number = 0;
  bool restart = false;
  bool landscape = false;
  bool upside_down = false;
  // Vertical writing: the page's user space is the sheet's turned a quarter
  // clockwise, its width the sheet's height, so that its lines run down
  // the sheet, the first at the right.
  bool vertical = false;
  Colour colour;
  EnglishFont font;
  float cell_x = 12, cell_y = 12;  // the size of the Chinese cells
  int16_t rotation = 0;            // the turn of the Chinese glyphs
};

// How a Chinese glyph is drawn: its cell's size, outlined or filled, the
// slant (in hundredths) and the turn in degrees.
struct GlyphStyle {
  float cell_x = 12, cell_y = 12;
  bool outlined = false;
  bool italic = false;
  int16_t italic_x = 20, italic_y = 0;
  int16_t rotation = 0;
};

// An EPS picture placed: its scale and translation, and its name.
struct EpsPlacement {
  float sx = 1, sy = 1;
  float tx = 0, ty = 0;
  std::string name;
};

// What the first pass of a two-pass document counted (page/counting.h):
// the glyphs its pages draw, how often, and the code point of each as the
// text gave it; the English fonts they select, in the order met; its pages.
struct PassRecord {
  GlyphSet glyphs;
  std::unordered_map<uint64_t, GlyphUse> uses;  // by glyph_set_key
  std::vector<std::string> english_fonts;
  int32_t pages = 0;
};

class PageWriter {
 public:
  virtual ~PageWriter() = default;

  // ---- The document; a second pass begins with what the first counted.
  virtual void begin_pass(const PassRecord& counted) = 0;
  virtual void begin_document(const DocumentInfo& info) = 0;
  virtual void end_document(int32_t pages) = 0;

  // ---- Pages: the end of a sheet, with its showpage or (-us) without.
  virtual void begin_page(const PageStart& page) = 0;
  virtual void end_page(bool showpage) = 0;

  // ---- State: kept until told again.
  virtual void set_english_font(const EnglishFont& font) = 0;
  virtual void set_colour(const Colour& colour) = 0;
  virtual void set_line_width(float width) = 0;
  virtual void set_glyph_rotation(int16_t degrees) = 0;
  virtual void set_cell_size(float cell_x, float cell_y) = 0;

  // ---- English text: a run of the current font from a point, its bytes,
  // glyphs by name where the font's encoding has no code, and spaces; a
  // character of the fixed grid at the left edge of its cell; a line
  // centred between two limits, its bytes as they come.
  virtual void english_begin(float x, float y, bool outlined) = 0;
  virtual void english_byte(unsigned char byte) = 0;
  virtual void english_glyph(const char* name) = 0;
  virtual void english_spaces(long n) = 0;
  virtual void english_end() = 0;
  virtual void grid_char(float x, float y, unsigned char byte, bool outlined) = 0;
  virtual void grid_end() = 0;
  virtual void centred_begin(float left, float right, double y) = 0;
  virtual void centred_byte(unsigned char byte) = 0;
  virtual void centred_end() = 0;

  // ---- Chinese glyphs: the character of the font in the cell whose
  // lower-left corner is (x, y), cells `pitch` apart in a run. False when
  // the font has no drawable glyph for it: then nothing is drawn.
  // glyph_drawable answers the same question without drawing.
  virtual bool chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                             const GlyphStyle& style) = 0;
  virtual void chinese_end() = 0;
  virtual bool glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) = 0;
  // The cell of an ideographic space, which the page leaves empty, as
  // chinese_glyph would have it: a writer of text that is read back (the
  // PDF) may show the font's blank glyph there.
  virtual void ideographic_space(int16_t /*font*/, const Character& /*c*/, float /*x*/, float /*y*/,
                                 float /*pitch*/, const GlyphStyle& /*style*/) {}

  // ---- Lines and boxes, in the current colour and line width.
  virtual void line(float x1, float y1, float x2, float y2) = 0;
  virtual void polyline(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
  virtual void stroke_rect(float x1, float y1, float x2, float y2) = 0;
  virtual void fill_rect(float x, float y, float width, float height) = 0;
  virtual void grid_cell(float x, float y) = 0;

  // ---- Foreign content, its bytes as they come: PostScript passed through
  // at a point, and an EPS picture with its placement.
  virtual void pass_through_begin(float x, float y) = 0;
  virtual void pass_through_bytes(const char* data, size_t len) = 0;
  virtual void pass_through_end() = 0;
  virtual void eps_begin(const EpsPlacement& place) = 0;
  virtual void eps_bytes(const char* data, size_t len) = 0;
  virtual void eps_end(bool ended_line) = 0;
};
