#include "typeset/heads.h"

#include <ctime>
#include <vector>

#include "base/decoder.h"
#include "base/utf8.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/unicode.h"

namespace {

std::string date_of(int64_t seconds) {
  char date[16] = "";
  const time_t when = static_cast<time_t>(seconds);
  struct tm utc;
  if (::gmtime_r(&when, &utc) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

// A character of a header: an English byte, or a character of the text
// (a Chinese cell, or a Latin-1 English cell, as in body text).
struct HeadChar {
  bool english;
  unsigned char byte;
  Character character;
};

// A template or a name decoded as the text is: UTF-8 where it is valid
// UTF-8, Big5 otherwise; control bytes are left out.
std::vector<HeadChar> chars_of(const std::string& text) {
  Utf8Scan scan;
  for (unsigned char b : text) scan.feed(b);
  const TextEncoding encoding = scan.valid_text() ? TextEncoding::utf8 : TextEncoding::big5;
  std::vector<HeadChar> chars;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    if (!starts_character(encoding, b)) {
      if (b >= 0x20 && b != 0x7F) chars.push_back({true, b, {}});
      continue;
    }
    const Decoded d = decode_after(
        encoding, b, [&]() { return i < text.size() ? static_cast<unsigned char>(text[i++]) : -1; },
        [&](int c) {
          if (c >= 0) --i;
        });
    for (uint8_t k = 0; k < d.count; ++k) chars.push_back({false, 0, d.chars[k]});
  }
  return chars;
}

// How far the character moves the pen, as place_character sets it.
float advance_of(Typesetter& t, const HeadChar& c) {
  const Style& s = t.style;
  if (c.english) return english_advance_of(t, c.byte);
  const Character& ch = c.character;
  if (ch.big5 == 0) {
    if (is_zero_width(ch.code_point)) return 0;
    if (ch.code_point >= 0xA0 && ch.code_point <= 0xFF)
      return english_advance_of(t, static_cast<unsigned char>(ch.code_point));
  }
  return s.dist_x + static_cast<float>(s.font_size_x);
}

float width_of(Typesetter& t, const std::vector<HeadChar>& chars) {
  float w = 0;
  for (const HeadChar& c : chars) w += advance_of(t, c);
  return w;
}

void set_chars(Typesetter& t, const std::vector<HeadChar>& chars, float x, float y) {
  t.layout.cur_x = x;
  t.layout.cur_y = y;
  for (const HeadChar& c : chars) {
    if (c.english)
      place_english(t, c.byte);
    else
      place_character(t, c.character);
  }
  end_text_run(t);
}

// LEFT, CENTRE and RIGHT of a template, filled in, at the baseline y.
void draw_line(Typesetter& t, const std::string& tmpl, float y) {
  std::string parts[3];
  size_t part = 0;
  for (char c : heads_expand(t, tmpl, t.layout.page_no)) {
    if (c == '|' && part < 2)
      ++part;
    else
      parts[part] += c;
  }
  const PageMargins o = page_margins(t.options, t.style);
  const float left = o.left, right = t.layout.page_w - o.right;
  for (size_t i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    const std::vector<HeadChar> chars = chars_of(parts[i]);
    const float w = width_of(t, chars) - t.style.dist_x;
    const float x = i == 0 ? left : i == 1 ? (left + right - w) / 2 : right - w;
    set_chars(t, chars, x, y);
  }
}

}  // namespace

bool heads_need_page_total(const Options& options) {
  for (const std::string* t : {&options.header_template, &options.footer_template})
    for (size_t i = 0; i + 1 < t->size(); ++i) {
      if ((*t)[i] != '%') continue;
      if ((*t)[i + 1] == 'P') return true;
      ++i;  // "%%" and the other fields
    }
  return false;
}

std::string heads_expand(const Typesetter& t, const std::string& text, int32_t page) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    switch (text[++i]) {
      case 'f':
        out += t.heads.text_name;
        break;
      case 'd':
        out += date_of(t.facts.creation_time);
        break;
      case 'p':
        out += std::to_string(page);
        break;
      case 'P':
        out += t.heads.page_total > 0 ? std::to_string(t.heads.page_total) : "?";
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += text[i];
    }
  }
  return out;
}

void draw_running_heads(Typesetter& t) {
  const Options& o = t.options;
  Style& s = t.style;
  if (o.header_template.empty() && o.footer_template.empty()) return;
  Layout& layout = t.layout;
  const Layout kept = layout;
  const int16_t wrap = s.wrap_layout, relaxed = s.relaxed;
  s.wrap_layout = 0;
  s.relaxed = 1;
  const float size = static_cast<float>(s.font_size_y);
  const PageMargins m = page_margins(o, s);
  // Inside the margins: the header's baseline halfway down the top margin
  // (less a third of the size, so the letters sit about the middle), the
  // footer's halfway up the bottom margin.
  if (!o.header_template.empty())
    draw_line(t, o.header_template, layout.page_h - m.top / 2 - size / 3);
  if (!o.footer_template.empty()) draw_line(t, o.footer_template, m.bottom / 2 - size / 3);
  s.wrap_layout = wrap;
  s.relaxed = relaxed;
  const uint64_t off = layout.glyphs_off_paper, large = layout.glyphs_too_large;
  layout = kept;
  layout.glyphs_off_paper = off;
  layout.glyphs_too_large = large;
}
