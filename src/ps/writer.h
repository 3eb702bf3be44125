// The PostScript writer: the page writer (page/page_writer.h) that writes
// PostScript, with the record of everything the ps room keeps while it
// writes a document. One for the document; a two-pass document's second
// pass begins with what the first counted (begin_pass).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/options.h"
#include "base/report.h"
#include "base/sink.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "page/glyph_set.h"
#include "page/page_writer.h"

enum class RunKind : unsigned char { none, english, chinese, grid };

// The path buffer of a glyph being drawn: the numbers and operator codes
// of the path, and the smallest box that holds every coordinate appended
// after the setbbox (paths.h).
struct PathBuffer {
  std::vector<int16_t> numbers;
  std::vector<uint8_t> ops;
  int16_t reach_x_min = 0, reach_y_min = 0, reach_x_max = 0, reach_y_max = 0;
  bool reach_any = false;
};

// What has been said of each font: one message for its first damaged
// glyph, one for its first glyph too large for a user path, one for a cell
// that cannot be scaled.
struct FontReports {
  bool damage = false;
  bool size = false;
  bool scale = false;
};

// Whether the cell of a font can be drawn at the sizes asked about last.
struct ScaleCheck {
  int16_t font = -1;
  float fx = 0, fy = 0;
  bool writable = false;
};

// What a glyph's cell transform writes after the pen: the same for every
// glyph of the sizes, cell and slant met last.
struct BeginTail {
  float fx = 0, fy = 0;
  int16_t italic = 0, italic_x = 0, italic_y = 0;
  double width = -1, height = -1;
  bool em = false;
  std::string text;
};

// The open English run of the fixed grid under -tp: the first cell's left
// edge and the pitch in hundredths of a point, the line, the characters so
// far and their string.
struct GridRun {
  long x0 = 0;
  long pitch = 0;
  long count = 0;
  float y = 0;
  bool outlined = false;
  std::string text;
};

// The sizes and rotation the prologue's /g and /rd were made for.
struct PrologueState {
  float fx = 12, fy = 12;
  int16_t rotate = 0;
};

// ---- The Type 3 fonts of -tp -------------------------------------------------------

// The fonts of a font id are keyed by their block: a Big5 lead byte
// (below 256), kUnicodeBlocks + the code points' block, or kPackBlocks +
// the number of a font the glyphs of a whole document are packed into.
constexpr uint32_t kUnicodeBlocks = 0x100;
constexpr uint32_t kPackBlocks = kUnicodeBlocks + 0x1100;
constexpr uint32_t kPackMax = 0x800;
constexpr uint32_t kBlockCount = kPackBlocks + kPackMax;

// A packed glyph's place: its font's number and its code there.
struct PackPlace {
  uint16_t pack;
  uint8_t code;
};

// The open run of Chinese glyphs, and the style of its glyphs.
struct ChineseRun {
  int16_t font = 0;
  uint32_t block = 0;
  GlyphStyle style;
  float x = 0, y = 0, pitch = 0;
  std::string codes;  // the codes in the run's font
  bool open = false;
};

// The cell matrix last defined as kM, by what it was made of.
struct MatrixKey {
  float fx = 0, fy = 0;
  int16_t rotate = 0, italic = 0, italic_x = 0, italic_y = 0;
  uint16_t width = 0, height = 0;
  bool em = false;
  bool operator==(const MatrixKey&) const = default;
};

// Whether runs of a font, size and pitch are shown at their glyphs'
// advance, for those asked about last.
struct AdvanceCheck {
  int16_t font = -1;
  float size_x = 0;
  float pitch = 0;
  bool answer = false;
};

using CodeNames = std::array<uint32_t, 256>;

struct Type3State {
  // Uses of each glyph counted by a first pass, and the packing made of
  // them: by (font, code).
  std::unordered_map<uint64_t, GlyphUse> glyph_uses;
  std::unordered_map<uint64_t, PackPlace> pack_places;
  // The Unicode value naming each code of each packed font, per font id
  // (0: the name gXX).
  std::vector<std::vector<CodeNames>> pack_names;
  // Per font id (fallback fonts too): the blocks whose Type 3 fonts exist.
  std::array<std::bitset<kBlockCount>, kFontSlotCount> blocks{};
  ChineseRun run;
  std::optional<MatrixKey> matrix_written;
  // The size and pitch of the cells the prologue was written for, which
  // make the glyphs' advance.
  float prologue_size_x = 12;
  double prologue_pitch = 14;
  AdvanceCheck advance_check;
  // The names of each Big5 lead byte's codes, made when first needed.
  std::array<std::unique_ptr<CodeNames>, 256> lead_names;
};

// ---- The writer ----------------------------------------------------------------------

class PsWriter final : public PageWriter {
 public:
  PsWriter(Sink& sink, Reporter& report, Fonts& fonts, const Options& options,
           const RunFacts& facts)
      : sink(sink), report(report), fonts(fonts), options(options), facts(facts) {}
  PsWriter(const PsWriter&) = delete;
  PsWriter& operator=(const PsWriter&) = delete;

  Sink& sink;
  Reporter& report;
  Fonts& fonts;
  const Options& options;
  const RunFacts& facts;

  // What the writer was told last: the glyph being drawn, whether the open
  // English run is outlined.
  GlyphStyle glyph;
  bool english_outlined = false;

  // The open run (runs.cc): the writer's own, for what it writes.
  RunKind open_kind = RunKind::none;
  size_t string_bytes = 0;  // bytes in the open English run's string
  GridRun grid;
  // The English fonts the document needs, each once, in the order met.
  std::vector<std::string> english_fonts_used;
  PrologueState prologue_state;

  GlyphSet defined;   // the glyphs whose procedures are written
  GlyphSet loadable;  // glyphs found drawable and not yet defined
  std::vector<FontReports> reports;
  ScaleCheck scale_check;
  BeginTail begin_tail;
  Outline loaded;  // the outline of the glyph being loaded
  PathBuffer path;

  Type3State type3;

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

 private:
  // The centred line being written: the bytes its string holds so far,
  // and whether the rest was left out.
  size_t centred_written_ = 0;
  bool centred_cut_ = false;
};
