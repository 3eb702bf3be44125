#include "fonts/ttf_fixture.h"

#include <gtest/gtest.h>

#include "driver/settings.h"
#include "driver/test_state.h"
#include "typeset/layout.h"
#include "fonts/fonts.h"
#include "fonts/outline.h"
#include "fonts/reader.h"
#include "ps/glyphs.h"
#include "ps/paths.h"

GlyphOutline glyph_outline;

int16_t open_font(int16_t id) {
  std::string why;
  const FontOpen opened = font_open(id, &why);
  if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
  return opened == FontOpen::open ? 1 : -1;
}

bool glyph_load(int16_t font, uint8_t lead, uint8_t trail) {
  clear_outline(glyph_outline);
  if (!glyph_load(font, big5_char(lead, trail))) return false;
  uint16_t glyph = 0;
  std::string why;
  if (font_glyph_of(font, big5_char(lead, trail), &glyph))
    ttf_read_glyph(font, glyph, glyph_outline, &why);
  return true;
}

OpenResult open_font_bytes(const TempDir& dir, const std::string& bytes, int16_t id) {
  std::string base = "font" + std::to_string(id);
  dir.write({base + ".ttf", bytes});
  chinese_font_names[static_cast<size_t>(id)] = base;
  settings.font_path = dir.path;
  settings.font_path_given = true;
  OpenResult r;
  ::testing::internal::CaptureStderr();
  r.result = open_font(id);
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TtfFont simple_font(std::vector<TtfGlyph> glyphs, std::map<uint16_t, uint16_t> big5,
                    TtfBox box) {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});  // .notdef
  for (TtfGlyph& g : glyphs) font.glyphs.push_back(std::move(g));
  font.big5 = std::move(big5);
  font.box = box;
  return font;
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
    o.end_points.push_back(static_cast<uint16_t>(o.xs.size() - 1));
  }
  o.point_count = static_cast<uint16_t>(o.xs.size());
}

std::string path_text() {
  std::string s;
  size_t at = 0;
  auto numbers = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) s += ',';
      s += at < glyph_path.numbers.size() ? std::to_string(glyph_path.numbers[at]) : "?";
      ++at;
    }
  };
  for (uint8_t op : glyph_path.ops) {
    if (!s.empty()) s += ' ';
    switch (op) {
      case kOpSetbbox: s += 'B'; numbers(4); break;
      case kOpMoveto: s += 'M'; numbers(2); break;
      case kOpLineto: s += 'L'; numbers(2); break;
      case kOpCurveto: s += 'C'; numbers(6); break;
      case kOpClosepath: s += 'Z'; break;
      default: s += "?op" + std::to_string(op);
    }
  }
  if (at != glyph_path.numbers.size()) s += " (numbers left over)";
  return s;
}

namespace {

void build_path(const std::vector<Contour>& contours, uint16_t width, uint16_t height,
                bool two_as_cubic = true) {
  set_outline(contours);
  Outline outline;
  outline_from_contours(glyph_outline, outline, two_as_cubic);
  path_build(outline, width, height);
}

}  // namespace

std::string walk(const std::vector<Contour>& contours, uint16_t width, uint16_t height,
                 bool two_as_cubic) {
  build_path(contours, width, height, two_as_cubic);
  std::string text = path_text();
  path_clear();
  return text;
}

std::string definition(const std::vector<Contour>& contours, uint16_t width, uint16_t height) {
  build_path(contours, width, height);
  return capture_output([] { glyph_write_procedure(3, big5_char(0xA4, 0x40)); });
}

std::string draw_character(int16_t font, uint8_t lead, uint8_t trail) {
  return capture_output(
      [&] { draw_glyph(font, big5_char(lead, trail), layout.cur_x, layout.cur_y); });
}
