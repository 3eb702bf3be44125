#include "typeset/heads.h"

#include <ctime>
#include <vector>

#include "driver/messages.h"
#include "driver/settings.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/unicode.h"

namespace {

std::string text_name;
int32_t page_total = 0;

std::string date_of(int64_t seconds) {
  char date[16] = "";
  const time_t when = static_cast<time_t>(seconds);
  struct tm utc;
  if (::gmtime_r(&when, &utc) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

// A character of a header: an English byte, a code point, or a Big5 pair
// of a name that is no UTF-8.
struct HeadChar {
  enum Kind : unsigned char { english, unicode, big5 } kind;
  uint32_t value;
};

std::vector<HeadChar> chars_of(const std::string& text) {
  std::vector<HeadChar> chars;
  const std::string_view all(text);
  for (size_t i = 0; i < all.size();) {
    const unsigned char b = static_cast<unsigned char>(all[i]);
    if (b < 0x80) {
      if (b >= 0x20 && b != 0x7F) chars.push_back({HeadChar::english, b});
      ++i;
      continue;
    }
    uint32_t cp = 0;
    const size_t len = utf8_sequence(all.substr(i), &cp);
    if (len > 0) {
      chars.push_back({HeadChar::unicode, cp});
      i += len;
    } else if (b >= 0xA1 && b <= 0xF9 && i + 1 < all.size()) {
      const unsigned char t = static_cast<unsigned char>(all[i + 1]);
      chars.push_back({HeadChar::big5, static_cast<uint32_t>(b << 8 | t)});
      i += 2;
    } else {
      ++i;
    }
  }
  return chars;
}

float width_of(const std::vector<HeadChar>& chars) {
  const Settings& s = settings;
  float w = 0;
  for (const HeadChar& c : chars)
    w += c.kind == HeadChar::english ? english_advance_of(static_cast<unsigned char>(c.value))
                                     : s.dist_x + static_cast<float>(s.font_size_x);
  return w;
}

void set_chars(const std::vector<HeadChar>& chars, float x, float y) {
  layout.cur_x = x;
  layout.cur_y = y;
  for (const HeadChar& c : chars) {
    switch (c.kind) {
      case HeadChar::english:
        place_english(static_cast<unsigned char>(c.value));
        break;
      case HeadChar::unicode:
        place_code_point(c.value);
        break;
      case HeadChar::big5:
        place_chinese(static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value));
        break;
    }
  }
  end_text_run();
}

// LEFT, CENTRE and RIGHT of a template, filled in, at the baseline y.
void draw_line(const std::string& tmpl, float y) {
  std::string parts[3];
  size_t part = 0;
  for (char c : heads_expand(tmpl, layout.page_no)) {
    if (c == '|' && part < 2)
      ++part;
    else
      parts[part] += c;
  }
  const Settings& s = settings;
  const float left = s.margin_left, right = layout.page_w - s.margin_right;
  for (size_t i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    const std::vector<HeadChar> chars = chars_of(parts[i]);
    const float w = width_of(chars) - s.dist_x;
    const float x = i == 0 ? left : i == 1 ? (left + right - w) / 2 : right - w;
    set_chars(chars, x, y);
  }
}

}  // namespace

void heads_set_text_name(const std::string& name) {
  text_name = name;
}

void heads_set_page_total(int32_t pages) {
  page_total = pages;
}

bool heads_need_page_total() {
  for (const std::string* t : {&settings.header_template, &settings.footer_template})
    for (size_t i = 0; i + 1 < t->size(); ++i) {
      if ((*t)[i] != '%') continue;
      if ((*t)[i + 1] == 'P') return true;
      ++i;  // "%%" and the other fields
    }
  return false;
}

std::string heads_expand(const std::string& text, int32_t page) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    switch (text[++i]) {
      case 'f':
        out += text_name;
        break;
      case 'd':
        out += date_of(settings.creation_time);
        break;
      case 'p':
        out += std::to_string(page);
        break;
      case 'P':
        out += page_total > 0 ? std::to_string(page_total) : "?";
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

void draw_running_heads() {
  Settings& s = settings;
  if (s.header_template.empty() && s.footer_template.empty()) return;
  const Layout kept = layout;
  const int16_t wrap = s.wrap_layout, relaxed = s.relaxed;
  s.wrap_layout = 0;
  s.relaxed = 1;
  const float size = static_cast<float>(s.font_size_y);
  // Inside the margins: the header's baseline halfway down the top margin
  // (less a third of the size, so the letters sit about the middle), the
  // footer's halfway up the bottom margin.
  if (!s.header_template.empty())
    draw_line(s.header_template, layout.page_h - s.margin_top / 2 - size / 3);
  if (!s.footer_template.empty()) draw_line(s.footer_template, s.margin_bottom / 2 - size / 3);
  s.wrap_layout = wrap;
  s.relaxed = relaxed;
  const uint64_t off = layout.glyphs_off_paper, large = layout.glyphs_too_large;
  layout = kept;
  layout.glyphs_off_paper = off;
  layout.glyphs_too_large = large;
}

void heads_reset() {
  text_name.clear();
  page_total = 0;
}
