#include "typeset/vertical.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/big5_unicode.h"
#include "fonts/fonts.h"
#include "typeset/chinese.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

struct OrientationRange {
  uint32_t first, last;
  VerticalClass cls;
};

constexpr OrientationRange kOrientation[] = {
#include "typeset/vertical_orientation.inc"
};

// Characters and their vertical presentation forms (U+FE10..FE19,
// U+FE30..FE48), by character.
struct Form {
  uint32_t of, form;
};
constexpr Form kForms[] = {
    {0x2013, 0xFE32}, {0x2014, 0xFE31}, {0x2025, 0xFE30}, {0x2026, 0xFE19}, {0x3001, 0xFE11},
    {0x3002, 0xFE12}, {0x3008, 0xFE3F}, {0x3009, 0xFE40}, {0x300A, 0xFE3D}, {0x300B, 0xFE3E},
    {0x300C, 0xFE41}, {0x300D, 0xFE42}, {0x300E, 0xFE43}, {0x300F, 0xFE44}, {0x3010, 0xFE3B},
    {0x3011, 0xFE3C}, {0x3014, 0xFE39}, {0x3015, 0xFE3A}, {0x3016, 0xFE17}, {0x3017, 0xFE18},
    {0xFE4F, 0xFE34}, {0xFF01, 0xFE15}, {0xFF08, 0xFE35}, {0xFF09, 0xFE36}, {0xFF0C, 0xFE10},
    {0xFF1A, 0xFE13}, {0xFF1B, 0xFE14}, {0xFF1F, 0xFE16}, {0xFF3B, 0xFE47}, {0xFF3D, 0xFE48},
    {0xFF3F, 0xFE33}, {0xFF5B, 0xFE37}, {0xFF5D, 0xFE38},
};

// ，。、 and their vertical forms: centred in the cell.
bool centred_mark(uint32_t cp) {
  return cp == 0xFF0C || cp == 0x3001 || cp == 0x3002 || cp == 0xFE10 || cp == 0xFE11 ||
         cp == 0xFE12;
}

void end_chinese_run(Typesetter& t) {
  if (t.open_run != OpenRun::chinese) return;
  t.page.chinese_end();
  t.open_run = OpenRun::none;
}

// Where the ink of the character's glyph in the font stands from the
// cell's centre, in cells (x across, y up, as the glyph stands upright);
// 0, 0 for a glyph without ink or that cannot be read. Kept per font and
// character.
std::pair<float, float> ink_offset(Typesetter& t, int16_t font, const Character& c) {
  const uint64_t key = static_cast<uint64_t>(static_cast<uint16_t>(font)) << 32 | char_key(c);
  auto& kept = t.vertical.ink_offsets;
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  std::pair<float, float> offset{0, 0};
  uint16_t glyph = 0;
  const FontMetrics m = font_metrics(t.fonts, font);
  Outline outline;
  std::string why;
  if (m.cell_width > 0 && m.cell_height > 0 && font_glyph_of(t.fonts, font, c, &glyph) &&
      font_load_glyph(t.fonts, font, glyph, kGlyphPointsMax, outline, &why) == GlyphLoad::ok) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const OutlineSegment& s : outline.segments) {
      const size_t n = s.kind == SegmentKind::close   ? 0
                       : s.kind == SegmentKind::quad  ? 2
                       : s.kind == SegmentKind::cubic ? 3
                                                      : 1;
      for (size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, s.p[i].x);
        x1 = std::max(x1, s.p[i].x);
        y0 = std::min(y0, s.p[i].y);
        y1 = std::max(y1, s.p[i].y);
      }
    }
    if (x0 <= x1 && y0 <= y1)
      offset = {static_cast<float>((x0 + x1) / 2 / m.cell_width - 0.5),
                static_cast<float>((y0 + y1) / 2 / m.cell_height - 0.5)};
  }
  kept.emplace(key, offset);
  return offset;
}

}  // namespace

VerticalClass vertical_class(uint32_t cp) {
  const auto* end = std::end(kOrientation);
  const auto* at =
      std::upper_bound(std::begin(kOrientation), end, cp,
                       [](uint32_t v, const OrientationRange& r) { return v < r.first; });
  if (at == std::begin(kOrientation)) return VerticalClass::turned;
  --at;
  return cp <= at->last ? at->cls : VerticalClass::turned;
}

uint32_t vertical_presentation_form(uint32_t cp) {
  const auto* at = std::lower_bound(std::begin(kForms), std::end(kForms), cp,
                                    [](const Form& f, uint32_t v) { return f.of < v; });
  return at != std::end(kForms) && at->of == cp ? at->form : 0;
}

bool draw_vertical(Typesetter& t, int16_t font, const Character& c) {
  const Style& s = t.style;
  GlyphStyle style = glyph_style_of(s);
  const VerticalClass cls = vertical_class(c.code_point);
  // R in a Chinese cell: punctuation, signs and rules turn; the letters of
  // Greek and Cyrillic stand.
  const bool transformed = cls == VerticalClass::transformed_upright ||
                           cls == VerticalClass::transformed_turned ||
                           (cls == VerticalClass::turned && c.code_point >= 0x2000);
  Character drawn = c;
  bool turned = false;
  if (transformed) {
    uint16_t glyph = 0;
    const uint32_t form = vertical_presentation_form(c.code_point);
    const Character presented = form != 0 ? unicode_character(form) : Character{};
    if (font_vertical_glyph(t.fonts, font, c, &glyph))
      drawn.vertical = true;
    else if (form != 0 && font_glyph_of(t.fonts, font, presented, &glyph))
      drawn = presented;
    else
      turned = cls != VerticalClass::transformed_upright;
  }
  float x = t.layout.cur_x, y = t.layout.cur_y;
  const float pitch = static_cast<float>(s.font_size_x) + s.dist_x;
  bool alone = turned;
  if (!turned && centred_mark(c.code_point)) {
    // The ink to the cell's centre. Upright on the turned page, the
    // glyph's x runs along the page's y and its y against the page's x.
    const auto [dx, dy] = ink_offset(t, font, drawn);
    if (std::fabs(dx) > 0.05f || std::fabs(dy) > 0.05f) {
      x += dy * static_cast<float>(s.font_size_y);
      y -= dx * static_cast<float>(s.font_size_x);
      alone = true;
    }
  }
  // A glyph turned or moved is a run of its own; a turned one is drawn at
  // the style's own turn, told to the page before and after.
  if (alone) end_chinese_run(t);
  if (turned) {
    style.rotation = s.rotate_deg;
    t.page.set_glyph_rotation(style.rotation);
  }
  const bool ok = t.page.chinese_glyph(font, drawn, x, y, pitch, style);
  if (ok) t.open_run = OpenRun::chinese;
  if (alone) end_chinese_run(t);
  if (turned) t.page.set_glyph_rotation(glyph_turn(s));
  return ok;
}

void place_digit_pair(Typesetter& t, unsigned char first, unsigned char second) {
  const Style& s = t.style;
  Layout& layout = t.layout;
  const Character digits[2] = {unicode_character(0xFF10 + static_cast<uint32_t>(first - '0')),
                               unicode_character(0xFF10 + static_cast<uint32_t>(second - '0'))};
  end_text_run(t);
  check_right_margin(t);
  const float fx = s.font_size_x, fy = s.font_size_y;
  const bool on_paper = layout.cur_x >= 0 && layout.cur_x + fx <= layout.page_w &&
                        layout.cur_y >= 0 && layout.cur_y + fy <= layout.page_h;
  if (!on_paper || s.italic != 0) {
    for (const Character& c : digits) place_character(t, c);
    return;
  }
  if (t.options.grid == 1) {
    t.page.grid_cell(layout.cur_x, layout.cur_y);
  } else {
    // Upright on the turned page: each glyph's cell half as wide as the
    // cell is across the column, as tall as the cell is along it; the
    // first at the left (the turned page's lower half).
    GlyphStyle style = glyph_style_of(s);
    style.cell_x = fy / 2;
    style.cell_y = fx;
    const float cx = layout.cur_x + fx / 2;
    for (int i = 0; i < 2; ++i) {
      const float cy = layout.cur_y + fy * (i == 0 ? 0.25f : 0.75f);
      // From the font, else from a fallback font, as every character.
      const auto draw = [&](int16_t from) {
        return t.page.chinese_glyph(from, digits[i], cx - style.cell_x / 2,
                                    cy - style.cell_y / 2, fx + s.dist_x, style);
      };
      if (draw(s.chinese_font) || draw_from_fallbacks(t, digits[i], draw))
        t.open_run = OpenRun::chinese;
      else
        font_count_missing(t.fonts, s.chinese_font, digits[i]);
      end_chinese_run(t);
    }
  }
  layout.line_fresh = 0;
  advance_pen(t, true);
}
