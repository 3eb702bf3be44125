/*
 * Builds the inputs for the glyph engine's tests and turns its results into strings a test can
 * compare. Font bytes are written to a directory, the run's font table and search path are pointed
 * at them, and the font is then opened through the run's own fonts. Outlines come either from a
 * loaded glyph or from contours given by hand. Both end up in the one global glyph_outline, so
 * each load or hand-made outline replaces the one before it. Hand-made contours go on through
 * outline_from_contours and path_build, and come out as short text or as the written procedure.
 */
#include "fonts/ttf_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/big5_unicode.h"
#include "base/sink.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/reader.h"
#include "ps/glyphs.h"
#include "ps/paths.h"
#include "typeset/layout.h"

GlyphOutline glyph_outline;

std::string OpenResult::text() const {
  std::string s;
  for (const std::string& line : messages) s += line + "\n";
  return s;
}

// An id outside the font table is still passed to font_open, with a default-made entry in place of
// a table one, so tests can see how such an id is answered.
OpenResult open_font(TestRun& run, int16_t id) {
  const bool in_table = id >= 0 && id < kChineseFontCount;
  const ChineseFontName none;
  const ChineseFontName& entry =
      in_table ? run.options.chinese_fonts[static_cast<size_t>(id)] : none;
  FontOpened opened = font_open(run.fonts, id, entry.name, entry.named);
  OpenResult r;
  r.result = opened.open ? 1 : -1;
  r.messages = std::move(opened.messages);
  return r;
}

bool glyph_load(TestRun& run, int16_t font, uint8_t lead, uint8_t trail) {
  // Emptied before the load, so that after a failed load a test doesn't read the previous glyph's
  // points.
  clear_outline(glyph_outline);
  if (!glyph_load(run.ps, font, big5_character(lead, trail))) return false;
  uint16_t glyph = 0;
  std::string why;
  GlyfScratch scratch;  // the run's own is not touched, nor its count of reads
  if (font_glyph_of(run.fonts, font, big5_character(lead, trail), &glyph))
    ttf_read_glyph(font_slot(run.fonts, font), scratch, glyph, glyph_outline, &why);
  return true;
}

OpenResult open_font_in(TestRun& run, const std::string& dir, const std::string& name,
                        int16_t id) {
  // The id indexes the table directly here, so it must be from 0 to kChineseFontCount - 1;
  // open_font alone accepts others.
  run.options.chinese_fonts[static_cast<size_t>(id)].name = name;
  run.fonts.search.path = dir;
  run.fonts.search.path_given = true;
  return open_font(run, id);
}

OpenResult open_font_bytes(TestRun& run, const TempDir& dir, const std::string& bytes, int16_t id) {
  std::string base = "font" + std::to_string(id);
  dir.write({base + ".ttf", bytes});
  return open_font_in(run, dir.path, base, id);
}

TtfFont simple_font(std::vector<TtfGlyph> glyphs, std::map<uint16_t, uint16_t> big5, TtfBox box) {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});  // .notdef
  // The first glyph given becomes glyph 1, so the code map and any component numbers must count
  // from 1.
  for (TtfGlyph& g : glyphs) font.glyphs.push_back(std::move(g));
  font.big5 = std::move(big5);
  font.box = box;
  return font;
}

std::vector<TtfGlyph> subset_test_glyphs() {
  TtfGlyph arc;
  arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}}};
  TtfGlyph composite;
  // Components 1 and 2 are the square and the arc only while they stay first in the returned list
  // and .notdef is put before them.
  composite.components = {TtfComponent{1, 0, 0}, TtfComponent{2, 300, 10}};
  TtfGlyph large = ttf_rect_glyph(0, 0, 500, 500);
  large.instructions.assign(6000, 0xB0);
  return {ttf_rect_glyph(100, 100, 900, 900), arc, composite, large, ttf_rect_glyph(0, 0, 10, 10)};
}

TtfGlyph raw_glyph(const std::string& bytes) {
  TtfGlyph g;
  g.raw.assign(bytes.begin(), bytes.end());
  g.use_raw = true;
  return g;
}

void patch_u32(std::string& bytes, size_t offset, uint32_t v) {
  std::string word;
  ttf_put_u32(word, v);
  bytes.replace(offset, 4, word);
}

// Records of 16 bytes follow a 12-byte header, so the third (q = 2) is at 12 + 32 = 44. The tag
// must be exactly four characters to match.
size_t table_record_at(const std::string& file, const std::string& tag) {
  uint16_t n = ttf_get_u16(file, 4);
  for (size_t q = 0; q < n; ++q)
    if (file.compare(12 + 16 * q, 4, tag) == 0) return 12 + 16 * q;
  return std::string::npos;
}

void set_outline(const std::vector<Contour>& contours) {
  GlyphOutline& o = glyph_outline;
  o = GlyphOutline{};
  o.contour_count = static_cast<int16_t>(contours.size());
  for (const Contour& c : contours) {
    for (const ContourPoint& p : c) {
      o.xs.push_back(p.x);
      o.ys.push_back(p.y);
      o.flags.push_back(p.on ? 1 : 0);
    }
    // Holds the index of the contour's last point, counted over all contours: contours of 4 and 3
    // points give 3 and 6. Each contour needs at least one point.
    o.end_points.push_back(static_cast<uint16_t>(o.xs.size() - 1));
  }
  o.point_count = static_cast<uint16_t>(o.xs.size());
}

std::string path_text(const PathBuffer& path) {
  std::string s;
  size_t at = 0;
  auto numbers = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) s += ',';
      // A missing number shows as "?" and still advances the position, so the check at the end
      // notices too few numbers as well as too many.
      s += at < path.numbers.size() ? std::to_string(path.numbers[at]) : "?";
      ++at;
    }
  };
  for (uint8_t op : path.ops) {
    if (!s.empty()) s += ' ';
    switch (op) {
      case kOpSetbbox:
        s += 'B';
        numbers(4);
        break;
      case kOpMoveto:
        s += 'M';
        numbers(2);
        break;
      case kOpLineto:
        s += 'L';
        numbers(2);
        break;
      case kOpCurveto:
        s += 'C';
        numbers(6);
        break;
      case kOpClosepath:
        s += 'Z';
        break;
      default:
        s += "?op" + std::to_string(op);
    }
  }
  if (at != path.numbers.size()) s += " (numbers left over)";
  return s;
}

namespace {

void build_path(PathBuffer& path, const std::vector<Contour>& contours, uint16_t width,
                uint16_t height, bool two_as_cubic = true) {
  set_outline(contours);
  Outline outline;
  outline_from_contours(glyph_outline, outline, two_as_cubic);
  path_build(path, outline, width, height);
}

}  // namespace

std::string walk(const std::vector<Contour>& contours, uint16_t width, uint16_t height,
                 bool two_as_cubic) {
  PathBuffer path;
  build_path(path, contours, width, height, two_as_cubic);
  return path_text(path);
}

std::string definition(const std::vector<Contour>& contours, uint16_t width, uint16_t height) {
  PathBuffer path;
  build_path(path, contours, width, height);
  std::string written;
  auto sink = std::make_unique<Sink>();  // large: not on the stack
  sink->capture = &written;
  glyph_write_procedure(*sink, path, 3, big5_char(0xA4, 0x40));
  // Flushed before the string is returned, so that output still held in the sink reaches it.
  out_flush(*sink);
  return written;
}

std::string draw_character(TestRun& run, int16_t font, uint8_t lead, uint8_t trail) {
  // draw_glyph is given no style, so the run's current one is set in the writer first.
  run.ps.glyph = glyph_style_of(run.style);
  return capture_output(run, [&] {
    draw_glyph(run.ps, font, big5_character(lead, trail), run.layout().cur_x, run.layout().cur_y);
  });
}
