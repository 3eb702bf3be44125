#include "typeset/breaks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/report.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"
#include "typeset/vertical.h"

namespace {

// Code points no line may start with: closing brackets and quotes (CL,
// CP), ! and ? (EX), the separators , . : ; (IS), and the marks that
// never begin a line in Chinese and Japanese (NS): 、 。 … ‥ the small
// kana, the prolonged sound and iteration marks; with their fullwidth,
// halfwidth, small and vertical forms. Sorted.
constexpr std::array<uint32_t, 84> kClosing = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x2019, 0x201D, 0x2025,
    0x2026, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019,
    0x301B, 0x301E, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,
    0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFE30, 0xFE36, 0xFE38, 0xFE3A,
    0xFE3C, 0xFE3E, 0xFE40, 0xFE42, 0xFE44, 0xFE50, 0xFE51, 0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57,
    0xFE5A, 0xFE5C, 0xFE5E, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D,
};

// Code points no line may end with: opening brackets and quotes (OP),
// with their fullwidth, small and vertical forms. Sorted.
constexpr std::array<uint32_t, 30> kOpening = {
    0x0028, 0x005B, 0x007B, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D,
    0xFE3F, 0xFE41, 0xFE43, 0xFE59, 0xFE5B, 0xFE5D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62,
};

using Item = BreakItem;

const float kEpsilon = 0.01f;

float advance_of(Typesetter& t, const Item& item) {
  const Style& s = t.style;
  if (item.english && item.second_digit == 0) return english_advance_of(t, item.byte);
  return s.dist_x + static_cast<float>(s.font_size_x);
}

void place_item(Typesetter& t, const Item& item) {
  Breaks& b = t.breaks;
  bool& after_wrap = b.after_wrap;
  if (item.blank && after_wrap) return;
  after_wrap = item.blank && after_wrap;
  Layout& layout = t.layout;
  if (item.lone_digit && b.blank_back > 0 && layout.cur_y == b.blank_line_y) {
    end_text_run(t);
    layout.cur_x -= b.blank_back;
  }
  b.blank_back = 0;
  if (!item.blank && b.indent < 0) b.indent = std::max(0.0f, english_pen_x(t) - layout.line_left);
  const float before = layout.cur_x;
  if (item.second_digit != 0)
    place_digit_pair(t, item.byte, item.second_digit);
  else if (item.english)
    place_english(t, item.byte);
  else
    place_character(t, item.character, item.counted);
  if (item.blank && t.style.vertical == 1 && layout.cur_x > before) {
    b.blank_back = layout.cur_x - before;
    b.blank_line_y = layout.cur_y;
  }
}

// A wrapped line goes on at the indent of the line it continues, at most
// half the line's width.
void wrap_line(Typesetter& t) {
  if (t.options.warn_wrap == 1) report_message(t.report, "Text exceeds the right margin");
  const float indent = t.breaks.indent;
  line_feed(t);
  t.breaks.after_wrap = true;
  t.breaks.indent = indent;
  Layout& layout = t.layout;
  if (indent > 0)
    layout.cur_x = layout.line_left + std::min(indent, (layout.line_right - layout.line_left) / 2);
}

bool line_has_text(const Typesetter& t) {
  return t.layout.cur_x > t.layout.line_left + kEpsilon;
}

// Where the unit's last cell ends, set from the pen, with and without the
// closing marks at its end.
struct Extent {
  float all, before_tail;
};
Extent extent_of(Typesetter& t, const std::vector<Item>& items) {
  const float dx = t.style.dist_x;
  // Blanks at the end take no room: they may pass the limit.
  size_t inked = items.size();
  while (inked > 0 && items[inked - 1].blank) --inked;
  float total = 0, tail = 0;
  for (size_t i = 0; i < inked; ++i) {
    const float a = advance_of(t, items[i]);
    total += a;
    tail = items[i].cls == BreakClass::closing ? tail + a : 0;
  }
  const float x = english_pen_x(t);
  return Extent{x + total - dx, x + total - tail - dx};
}

// Whether what ends at `end` keeps to the line; and to the room a closing
// mark may hang in, up to a Chinese cell past the limit.
bool fits(const Typesetter& t, float end) {
  return end <= t.layout.line_right + kEpsilon;
}
bool within_hang(const Typesetter& t, float end) {
  return end <= t.layout.line_right + static_cast<float>(t.style.font_size_x) + kEpsilon;
}

bool may_hang(const Typesetter& t, const Extent& e) {
  return fits(t, e.before_tail) && within_hang(t, e.all);
}

// A unit longer than the line: character by character, each line as full
// as it takes, closing marks hanging where they may.
void place_by_character(Typesetter& t, const std::vector<Item>& items) {
  const float dx = t.style.dist_x;
  for (const Item& item : items) {
    const float end = english_pen_x(t) + advance_of(t, item) - dx;
    const bool over = !item.blank && !fits(t, end);
    const bool hangs = item.cls == BreakClass::closing && within_hang(t, end);
    if (over && !hangs && line_has_text(t)) wrap_line(t);
    place_item(t, item);
  }
}

bool is_digit_item(const Item& item) {
  return item.english && item.byte >= '0' && item.byte <= '9';
}

// Vertical writing: a number of one or two digits (a word of its own)
// stands upright in one cell: one digit as its fullwidth form, two side by
// side. Longer numbers, and digits in a word, are English turned.
void upright_digits(std::vector<Item>& items) {
  size_t n = 0;
  while (n < items.size() && is_digit_item(items[n])) ++n;
  if (n == 0 || n > 2 || (n < items.size() && items[n].word)) return;
  Item cell{false, BreakClass::other, false, false, true, 0, {}};
  if (n == 1) {
    cell.character = unicode_character(0xFF10 + static_cast<uint32_t>(items[0].byte - '0'));
    cell.lone_digit = true;
  } else {
    cell.english = true;
    cell.byte = items[0].byte;
    cell.second_digit = items[1].byte;
  }
  items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
  items.insert(items.begin(), cell);
}

void place_unit(Typesetter& t) {
  Breaks& b = t.breaks;
  if (b.unit.empty()) return;
  b.placing = true;
  b.placed.swap(b.unit);
  b.unit.clear();
  b.unit_advance = 0;
  // The unit begins with the first character after a break: a number
  // there stands alone.
  if (t.style.vertical == 1 && !b.continues) upright_digits(b.placed);
  const std::vector<Item>& items = b.placed;
  // One character (most often), or the rest of a word longer than a line,
  // goes character by character.
  const bool by_character = b.continues ? items.front().word : items.size() == 1;
  b.continues = false;
  if (by_character) {
    place_by_character(t, items);
    b.placing = false;
    return;
  }
  Extent e = extent_of(t, items);
  if (!fits(t, e.all) && !may_hang(t, e) && line_has_text(t)) {
    wrap_line(t);
    e = extent_of(t, items);
  }
  if (fits(t, e.all) || may_hang(t, e)) {
    for (const Item& item : items) place_item(t, item);
  } else {
    place_by_character(t, items);
  }
  b.placing = false;
}

// Between the held characters and the next: never before a closing mark,
// even after blanks; else after blanks, but not after an opening mark and
// the blanks after it (UAX #14, LB14: "( and" stays together); never
// after an opening mark or inside a word.
bool break_allowed(const std::vector<Item>& unit, const Item& next) {
  if (next.cls == BreakClass::closing || next.blank) return false;
  const Item& before = unit.back();
  if (before.blank) {
    for (auto it = unit.rbegin(); it != unit.rend(); ++it)
      if (!it->blank) return it->cls != BreakClass::opening;
    return true;
  }
  if (before.cls == BreakClass::opening) return false;
  return !(before.word && next.word);
}

void take(Typesetter& t, const Item& item) {
  Breaks& b = t.breaks;
  if (!b.unit.empty() && break_allowed(b.unit, item)) place_unit(t);
  b.unit.push_back(item);
  b.unit_advance += advance_of(t, item);
  // Nothing held is longer than a line: what cannot fit is placed now.
  if (b.unit_advance >
      t.layout.line_right - t.layout.line_left + static_cast<float>(t.style.font_size_x)) {
    const bool word = b.unit.back().word;
    place_unit(t);
    b.continues = word;
  }
}

}  // namespace

BreakClass break_class(uint32_t code_point) {
  // The ideographs and letters, most of any text, at once.
  if ((code_point >= 0x3400 && code_point <= 0x9FFF) ||
      (code_point >= 0x41 && code_point <= 0x5A) || (code_point >= 0x61 && code_point <= 0x7A) ||
      (code_point >= 0x30 && code_point <= 0x39))
    return BreakClass::other;
  if (std::binary_search(kClosing.begin(), kClosing.end(), code_point)) return BreakClass::closing;
  if (std::binary_search(kOpening.begin(), kOpening.end(), code_point)) return BreakClass::opening;
  return BreakClass::other;
}

void breaks_english(Typesetter& t, unsigned char ch) {
  const bool blank = ch == ' ';
  take(t, Item{true, blank ? BreakClass::other : break_class(ch), !blank, blank, true, ch, {}});
}

void breaks_character(Typesetter& t, const Character& c, bool counted) {
  take(t, Item{false, break_class(c.code_point), false, false, counted, 0, c});
}

void breaks_flush(Typesetter& t) {
  if (t.breaks.placing) return;
  place_unit(t);
}

void breaks_new_line(Typesetter& t) {
  t.breaks.after_wrap = false;
  t.breaks.continues = false;
  t.breaks.indent = -1;
}
