#include "codes/codes.h"

#include <cmath>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "codes/boxes.h"
#include "codes/insert.h"
#include "codes/numbers.h"
#include "fonts/fonts.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"
#include "typeset/unicode.h"

namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// A flag from a digit: '0' is off, every other digit on.
int16_t digit_flag(int c) {
  return c == '0' ? 0 : 1;
}

// Reads a byte that must be a digit and pushes it back for the number
// reader; any other byte makes the code illegal, reported with it.
bool demand_digit(Codes& k, int first, int second, std::string* stop) {
  const int c = read_letter(k.reader);
  if (!is_digit(c)) return illegal_code(first, second, c, stop);
  text_ungetc(k.reader.in, c);
  return true;
}

struct CodeArg {
  int byte = 0;
  int16_t integer = 0;
  float decimal = 0;
};

// False when the run must end, with the message in *stop.
using CodeAction = bool (*)(Codes&, const CodeArg&, std::string* stop);

constexpr int kDigitSecond = kCodeDigitSecond;
using Param = CodeParam;

struct Code {
  int first;
  int second;
  Param param;
  CodeAction act;
};

// What a first letter does with a second letter that names no code:
// blank reports (first, second, ' ') at once; byte_then_blank reads one
// more byte and then does the same; byte reads one more byte and reports it.
enum class Unknown { blank, byte_then_blank, byte };

struct CodeGroup {
  int first;
  Unknown unknown;
};

// ---- the codes ----

// A 16-bit field given a value: n, or current + sign x n.
int16_t relative(const Codes& k, int16_t current, int16_t n) {
  const int16_t sign = number_sign(k.reader);
  if (sign == 0) return n;
  return static_cast<int16_t>(current + sign * n);
}

float relative(const Codes& k, float current, float n) {
  const int16_t sign = number_sign(k.reader);
  if (sign == 0) return n;
  return current + static_cast<float>(sign) * n;
}

void code_cursor_top(Codes& k, const CodeArg&) {
  cursor_to_top(k.t);
}

void code_new_page(Codes& k, const CodeArg&) {
  new_page(k.t);
}

void code_pen_x(Codes& k, const CodeArg& a) {
  const Style& s = k.t.style;
  Layout& layout = k.t.layout;
  if (number_sign(k.reader) == 0) {
    layout.cur_x = layout.line_left;
    return;
  }
  const float cell = static_cast<float>(s.font_size_x) + s.dist_x;
  layout.cur_x = layout.cur_x + static_cast<float>(number_sign(k.reader)) * a.decimal * cell / 2.0f;
}

// Without a suffix the pen goes to the first baseline of the page or
// column, as @cx without one puts it at the start of the line.
void code_pen_y(Codes& k, const CodeArg& a) {
  const Style& s = k.t.style;
  Layout& layout = k.t.layout;
  if (number_sign(k.reader) == 0) {
    layout.cur_y = first_baseline(k.t);
    return;
  }
  const float pitch = static_cast<float>(s.font_size_y) + s.dist_y;
  layout.cur_y = layout.cur_y - static_cast<float>(number_sign(k.reader)) * a.decimal * pitch;
}

void code_distances(Codes& k, const CodeArg& a) {
  k.t.style.dist_x = relative(k, k.t.style.dist_x, a.decimal);
  k.t.style.dist_y = relative(k, k.t.style.dist_y, a.decimal);
}

void code_dist_x(Codes& k, const CodeArg& a) {
  k.t.style.dist_x = relative(k, k.t.style.dist_x, a.decimal);
}

void code_dist_y(Codes& k, const CodeArg& a) {
  k.t.style.dist_y = relative(k, k.t.style.dist_y, a.decimal);
}

void code_dist_z(Codes& k, const CodeArg& a) {
  Style& s = k.t.style;
  if (a.decimal == 0) {
    s.dist_z = 0;
    s.save_space = 0;
    return;
  }
  s.save_space = 1;
  s.dist_z = relative(k, s.dist_z, a.decimal);
}

void code_tab_spaces(Codes& k, const CodeArg& a) {
  Style& s = k.t.style;
  float v = a.decimal;
  if (number_sign(k.reader) != 0)
    v = static_cast<float>(number_sign(k.reader)) * a.decimal * static_cast<float>(s.tab_spaces);
  if (v < 0) {
    report_message(k.t.report, "Negative value for # space per tab");
    return;
  }
  // v is below 32768 x 32767, so the truncation to 32 bits is exact.
  s.tab_spaces = static_cast<int16_t>(static_cast<int32_t>(v));
}

void code_bold(Codes& k, const CodeArg& a) {
  k.t.style.bold = digit_flag(a.byte);
  k.t.page.set_english_font(english_font_of(k.t));
}

void code_chinese_font(Codes& k, const CodeArg& a) {
  const int16_t id = static_cast<int16_t>(a.byte - '0');
  const ChineseFontName* entry = id >= 0 && id < kChineseFontCount
                                     ? &k.t.options.chinese_fonts[static_cast<size_t>(id)]
                                     : nullptr;
  const FontOpened opened =
      font_open(k.t.fonts, id, entry ? entry->name : std::string(), entry && entry->named);
  for (const std::string& line : opened.messages) report_message(k.t.report, line);
  if (opened.open) k.t.style.chinese_font = id;
}

void code_english_font(Codes& k, const CodeArg& a) {
  if (a.byte < '0' || a.byte >= '0' + kEnglishFontRows) return;
  k.t.style.english_font = static_cast<int16_t>(a.byte - '0');
  k.t.page.set_english_font(english_font_of(k.t));
}

// @fi<digit>, @fix<n>, @fiy<n>.
bool code_italic(Codes& k, const CodeArg&, std::string* stop) {
  Style& s = k.t.style;
  const int c = read_letter(k.reader);
  if (is_digit(c)) {
    s.italic = digit_flag(c);
    k.t.page.set_english_font(english_font_of(k.t));
  } else if (c == 'X') {
    const int16_t n = read_integer(k.reader);
    s.italic_x = relative(k, s.italic_x, n);
  } else if (c == 'Y') {
    const int16_t n = read_integer(k.reader);
    s.italic_y = relative(k, s.italic_y, n);
  } else {
    return illegal_code('F', 'I', c, stop);
  }
  return true;
}

void code_outlined(Codes& k, const CodeArg& a) {
  k.t.style.outlined = digit_flag(a.byte);
}

void code_rotation(Codes& k, const CodeArg& a) {
  k.t.style.rotate_deg = static_cast<int16_t>(relative(k, k.t.style.rotate_deg, a.integer) % 360);
  k.t.page.set_glyph_rotation(glyph_turn(k.t.style));
}

// @fs<n>, @fsx<n>, @fsy<n>. A size of 0 would make the English font and
// the glyph scale degenerate, and the interpreter would stop there: such a
// code is refused and changes nothing.
bool code_font_size(Codes& k, const CodeArg&, std::string* stop) {
  Style& s = k.t.style;
  float x = s.font_size_x;
  float y = s.font_size_y;
  // A whole size changes in 16 bits, as the codes always have; a size -tc
  // made is moved from where it is.
  auto change = [&k](float current, int16_t n) -> float {
    if (current == std::trunc(current) && std::fabs(current) <= kSizeMax)
      return relative(k, static_cast<int16_t>(current), n);
    return relative(k, current, static_cast<float>(n));
  };
  const int c = read_letter(k.reader);
  if (is_digit(c)) {
    text_ungetc(k.reader.in, c);
    const int16_t n = read_integer(k.reader);
    x = change(x, n);
    y = change(y, n);
  } else if (c == 'X') {
    const int16_t n = read_integer(k.reader);
    x = change(x, n);
  } else if (c == 'Y') {
    const int16_t n = read_integer(k.reader);
    y = change(y, n);
  } else {
    return illegal_code('F', 'S', c, stop);
  }
  if (x == 0 || y == 0) {
    report_message(k.t.report, "Illegal font size");
    return true;
  }
  s.font_size_x = x;
  s.font_size_y = y;
  k.t.page.set_cell_size(s.font_size_x, s.font_size_y);
  k.t.page.set_english_font(english_font_of(k.t));
  return true;
}

void code_box(Codes& k, const CodeArg& a) {
  toggle_box(k, static_cast<int16_t>(a.byte - '0'));
}

void code_close_boxes(Codes& k, const CodeArg&) {
  close_all_boxes(k);
}

// @gf<xx>.<yy>: the point must follow xx; yy only when a digit follows it.
bool code_fill_box(Codes& k, const CodeArg& a, std::string* stop) {
  const int point = read_letter(k.reader);
  if (point != '.') return illegal_code('G', 'F', point, stop);
  int16_t yy = 0;
  const int c = text_getc(k.reader.in);
  text_ungetc(k.reader.in, c);
  if (is_digit(c)) yy = read_integer(k.reader);
  fill_box(k, a.integer, yy);
  return true;
}

void code_gray(Codes& k, const CodeArg& a) {
  Style& s = k.t.style;
  s.gray = static_cast<int16_t>(wrap_percent(relative(k, s.gray, a.integer)));
  s.use_rgb = 0;
  k.t.page.set_colour(colour_of(s));
}

bool code_line_width(Codes& k, const CodeArg& a, std::string* stop) {
  const float w = relative(k, k.t.style.line_width, a.decimal);
  if (w < 0) {
    *stop = "Negative linewidth";
    return false;
  }
  k.t.style.line_width = w;
  k.t.page.set_line_width(w);
  return true;
}

void code_centred(Codes& k, const CodeArg&) {
  write_centred_line(k);
}

bool code_insert(Codes& k, const CodeArg&, std::string* stop) {
  return insert_file(k, stop);
}

void code_insert_length(Codes& k, const CodeArg&) {
  set_insert_length(k);
}

void code_insert_mode(Codes& k, const CodeArg&) {
  set_insert_mode(k);
}

void code_pass(Codes& k, const CodeArg&) {
  pass_postscript(k);
}

void code_insert_width(Codes& k, const CodeArg&) {
  set_insert_width(k);
}

// A colour component given a value; a negative one keeps the stored one.
void set_colour(Codes& k, int16_t red, int16_t green, int16_t blue) {
  Style& s = k.t.style;
  if (red >= 0) s.red = static_cast<int16_t>(wrap_percent(red));
  if (green >= 0) s.green = static_cast<int16_t>(wrap_percent(green));
  if (blue >= 0) s.blue = static_cast<int16_t>(wrap_percent(blue));
  s.use_rgb = 1;
  k.t.page.set_colour(colour_of(s));
}

void code_red(Codes& k, const CodeArg& a) {
  set_colour(k, relative(k, k.t.style.red, a.integer), -1, -1);
}

void code_green(Codes& k, const CodeArg& a) {
  set_colour(k, -1, relative(k, k.t.style.green, a.integer), -1);
}

void code_blue(Codes& k, const CodeArg& a) {
  set_colour(k, -1, -1, relative(k, k.t.style.blue, a.integer));
}

void code_flip(Codes& k, const CodeArg& a) {
  k.t.style.flip = digit_flag(a.byte);
}

void code_kern(Codes& k, const CodeArg& a) {
  k.t.style.kern = digit_flag(a.byte);
}
void code_wrap_layout(Codes& k, const CodeArg& a) {
  // Vertical writing always wraps.
  k.t.style.wrap_layout = k.t.style.vertical == 1 ? 1 : digit_flag(a.byte);
}

// @tv<digit>: vertical writing on or off. At the top of a page the page
// starts again turned (as @tl restarts it); further down a new page
// begins. On, it wraps (-tw); off, the wrapping stays as it is.
void code_vertical(Codes& k, const CodeArg& a) {
  Typesetter& t = k.t;
  end_text_run(t);
  const Layout& layout = t.layout;
  const bool top =
      layout.column == 1 && layout.cur_x == layout.line_left && layout.cur_y == first_baseline(t);
  t.style.vertical = digit_flag(a.byte);
  if (t.style.vertical == 1) t.style.wrap_layout = 1;
  if (top) {
    restart_page(t);
  } else {
    page_end(t, 1);
    t.layout.column = 1;
    page_start(t, 0);
  }
  t.page.set_glyph_rotation(glyph_turn(t.style));
}

void code_landscape(Codes& k, const CodeArg& a) {
  k.t.style.landscape = digit_flag(a.byte);
  restart_page(k.t);
}

// @tna<digit>.
bool code_no_align(Codes& k, const CodeArg&, std::string* stop) {
  const int a = read_letter(k.reader);
  if (a != 'A') return illegal_code('T', 'N', a, stop);
  const int d = read_letter(k.reader);
  if (!is_digit(d)) return illegal_code('T', 'N', 'A', stop);
  k.t.style.no_align = digit_flag(d);
  return true;
}

void code_relaxed(Codes& k, const CodeArg& a) {
  k.t.style.relaxed = digit_flag(a.byte);
}

void code_symmetric(Codes& k, const CodeArg& a) {
  k.t.style.symmetric = digit_flag(a.byte);
}

void code_two_column(Codes& k, const CodeArg& a) {
  k.t.style.two_column = digit_flag(a.byte);
  restart_page(k.t);
}

void code_upside_down(Codes& k, const CodeArg& a) {
  k.t.layout.upside_down = digit_flag(a.byte);
}

// A code that cannot end the run.
template <void (*act)(Codes&, const CodeArg&)>
bool always(Codes& k, const CodeArg& a, std::string*) {
  act(k, a);
  return true;
}

// The first letters that begin codes.
const CodeGroup kGroups[] = {
    {'C', Unknown::blank}, {'D', Unknown::byte},  {'F', Unknown::byte_then_blank},
    {'G', Unknown::byte},  {'I', Unknown::blank}, {'K', Unknown::blank},
    {'T', Unknown::byte},
};

// The code table: the two letters of each code (upper case, as read_letter
// gives them), what follows them in the text, and what the code does.
const Code kCodes[] = {
    {'C', 'B', Param::none, always<code_cursor_top>},
    {'C', 'N', Param::none, always<code_new_page>},
    {'C', 'X', Param::direct_decimal, always<code_pen_x>},
    {'C', 'Y', Param::direct_decimal, always<code_pen_y>},
    {'D', kDigitSecond, Param::direct_decimal, always<code_distances>},
    {'D', 'X', Param::digit_decimal, always<code_dist_x>},
    {'D', 'Y', Param::digit_decimal, always<code_dist_y>},
    {'D', 'Z', Param::digit_decimal, always<code_dist_z>},
    {'D', 'T', Param::digit_decimal, always<code_tab_spaces>},
    {'F', 'B', Param::any_byte, always<code_bold>},
    {'F', 'C', Param::any_byte, always<code_chinese_font>},
    {'F', 'E', Param::any_byte, always<code_english_font>},
    {'F', 'I', Param::own, code_italic},
    {'F', 'O', Param::any_byte, always<code_outlined>},
    {'F', 'R', Param::digit_integer, always<code_rotation>},
    {'F', 'S', Param::own, code_font_size},
    {'G', 'B', Param::digit, always<code_box>},
    {'G', 'C', Param::none, always<code_close_boxes>},
    {'G', 'F', Param::digit_integer, code_fill_box},
    {'G', 'G', Param::digit_integer, always<code_gray>},
    {'G', 'W', Param::digit_decimal, code_line_width},
    {'I', 'E', Param::own, always<code_centred>},
    {'I', 'F', Param::own, code_insert},
    {'I', 'L', Param::own, always<code_insert_length>},
    {'I', 'M', Param::own, always<code_insert_mode>},
    {'I', 'P', Param::own, always<code_pass>},
    {'I', 'W', Param::own, always<code_insert_width>},
    {'K', 'R', Param::direct_integer, always<code_red>},
    {'K', 'G', Param::direct_integer, always<code_green>},
    {'K', 'B', Param::direct_integer, always<code_blue>},
    {'T', 'F', Param::digit, always<code_flip>},
    {'T', 'K', Param::digit, always<code_kern>},
    {'T', 'W', Param::digit, always<code_wrap_layout>},
    {'T', 'L', Param::digit, always<code_landscape>},
    {'T', 'N', Param::own, code_no_align},
    {'T', 'R', Param::digit, always<code_relaxed>},
    {'T', 'S', Param::digit, always<code_symmetric>},
    {'T', 'T', Param::digit, always<code_two_column>},
    {'T', 'U', Param::digit, always<code_upside_down>},
    {'T', 'V', Param::digit, always<code_vertical>},
};

const CodeGroup* find_group(int first) {
  for (const CodeGroup& g : kGroups)
    if (g.first == first) return &g;
  return nullptr;
}

const Code* find_code(int first, int second) {
  for (const Code& c : kCodes)
    if (c.first == first && c.second == second) return &c;
  return nullptr;
}

// Reads what the code's letters call for and acts.
bool run_code(Codes& k, const Code& code, std::string* stop) {
  CodeArg arg;
  switch (code.param) {
    case Param::none:
    case Param::own:
      break;
    case Param::any_byte:
      arg.byte = read_letter(k.reader);
      break;
    case Param::digit:
      arg.byte = read_letter(k.reader);
      if (!is_digit(arg.byte)) return illegal_code(code.first, code.second, arg.byte, stop);
      break;
    case Param::digit_integer:
      if (!demand_digit(k, code.first, code.second, stop)) return false;
      arg.integer = read_integer(k.reader);
      break;
    case Param::digit_decimal:
      if (!demand_digit(k, code.first, code.second, stop)) return false;
      arg.decimal = read_decimal(k.reader);
      break;
    case Param::direct_integer:
      arg.integer = read_integer(k.reader);
      break;
    case Param::direct_decimal:
      arg.decimal = read_decimal(k.reader);
      break;
  }
  return code.act(k, arg, stop);
}

// One code, its first letter already read.
bool interpret_code(Codes& k, int first, std::string* stop) {
  const CodeGroup* group = find_group(first);
  if (group == nullptr) return illegal_code(first, '?', '?', stop);
  int second = read_letter(k.reader);
  if (first == 'D' && is_digit(second)) {
    text_ungetc(k.reader.in, second);
    second = kDigitSecond;
  }
  const Code* code = find_code(first, second);
  if (code != nullptr) return run_code(k, *code, stop);
  switch (group->unknown) {
    case Unknown::blank:
      break;
    case Unknown::byte_then_blank:
      read_letter(k.reader);
      break;
    case Unknown::byte:
      return illegal_code(first, second, read_letter(k.reader), stop);
  }
  return illegal_code(first, second, ' ', stop);
}

}  // namespace

bool illegal_code(int a, int b, int c, std::string* stop) {
  std::string line = "Illegal control code: <";
  line += static_cast<char>(a);
  line += static_cast<char>(b);
  line += static_cast<char>(c);
  line += '>';
  *stop = line;
  return false;
}

bool illegal_code_read(const std::string& stop, std::string* shown) {
  const std::string_view head = "Illegal control code: <";
  if (stop.size() != head.size() + 4 || stop.compare(0, head.size(), head) != 0 ||
      stop.back() != '>')
    return false;
  *shown = stop.substr(head.size(), 3);
  if (shown->compare(1, 2, "??") == 0)
    shown->resize(1);
  else if ((*shown)[2] == ' ')
    shown->resize(2);
  return true;
}

bool interpret_codes(Codes& k, std::string* stop) {
  for (;;) {
    end_text_run(k.t);
    const int first = read_letter(k.reader);
    if (first == k.t.options.control_char) return true;
    number_sign_reset(k.reader);
    if (!interpret_code(k, first, stop)) return false;
  }
}

namespace {

// Whether a piece of a centred line is a character of a Chinese cell: not
// ASCII, not a letter or sign of Latin-1 (an English cell), not a byte the
// decoder made nothing of.
bool chinese_piece(const CodeTextPiece& piece) {
  const Decoded& d = piece.decoded;
  if (d.count == 0) return false;
  const Character& c = d.chars[0];
  return d.count > 1 || c.big5 != 0 || c.code_point > 0xFF || d.replacement;
}

// The Latin-1 letters and signs a piece stands for as body text sets them
// (one English byte), or 0.
unsigned char latin1_of(const CodeTextPiece& piece) {
  const Decoded& d = piece.decoded;
  if (d.count == 1 && !d.replacement && d.chars[0].big5 == 0 && d.chars[0].code_point >= 0xA0 &&
      d.chars[0].code_point <= 0xFF)
    return static_cast<unsigned char>(d.chars[0].code_point);
  return 0;
}

// The English bytes of a piece that is not Chinese: its Latin-1 letter, or
// its bytes as they were read.
template <typename Put>
void english_bytes(const CodeTextPiece& piece, Put put) {
  if (const unsigned char b = latin1_of(piece)) {
    put(b);
    return;
  }
  for (uint8_t i = 0; i < piece.len; ++i) put(static_cast<unsigned char>(piece.bytes[i]));
}

// A centred line that holds Chinese: its characters set as body text sets
// them (Chinese cells from the Chinese font, English in the English
// font), from where the whole is centred between the line's limits, on
// one line whatever its width.
void set_centred_chinese(Codes& k, const std::vector<CodeTextPiece>& pieces) {
  Typesetter& t = k.t;
  Layout& layout = t.layout;
  const float cell = static_cast<float>(t.style.font_size_x) + t.style.dist_x;
  float width = 0;
  bool any_cell = false;
  for (const CodeTextPiece& piece : pieces) {
    if (chinese_piece(piece)) {
      for (uint8_t i = 0; i < piece.decoded.count; ++i) {
        const Character& c = piece.decoded.chars[i];
        if (c.big5 == 0 && is_zero_width(c.code_point)) continue;
        width += cell;
        any_cell = true;
      }
    } else {
      english_bytes(piece,
                    [&](unsigned char b) { width += english_advance_of(t, b < 0x20 ? ' ' : b); });
    }
  }
  if (any_cell) width -= t.style.dist_x;
  const float room = layout.line_right - layout.line_left;
  layout.cur_x = layout.line_left + std::max(0.0f, (room - width) / 2);
  // Straight to the pen: the line breaking does not wrap a centred line.
  const bool placing = t.breaks.placing;
  t.breaks.placing = true;
  for (const CodeTextPiece& piece : pieces) {
    if (chinese_piece(piece)) {
      for (uint8_t i = 0; i < piece.decoded.count; ++i)
        place_character(t, piece.decoded.chars[i], !piece.decoded.replacement);
    } else {
      english_bytes(piece, [&](unsigned char b) { place_english(t, b < 0x20 ? ' ' : b); });
    }
  }
  end_text_run(t);
  t.breaks.placing = placing;
}

// How many bytes of a centred line are held to see whether it holds
// Chinese: more than a printer's string takes, which is wider than any
// paper.
constexpr size_t kCentredHeld = 65536 + 4;

}  // namespace

void write_centred_line(Codes& k) {
  Layout& layout = k.t.layout;
  if (layout.line_fresh == 0) line_feed(k.t);
  // The line is held (up to a bound) to see whether it holds Chinese; a line
  // of ASCII and Latin-1 alone is one string the interpreter centres.
  std::vector<CodeTextPiece> held;
  size_t held_bytes = 0;
  bool chinese = false;
  bool over = false;
  PageWriter& page = k.t.page;
  const auto begin_string = [&] {
    page.centred_begin(layout.line_left, layout.line_right,
                       english_y(k.t) + k.t.style.font_size_y / 12.0);
    for (const CodeTextPiece& p : held)
      english_bytes(p, [&page](unsigned char b) { page.centred_byte(b); });
  };
  read_code_text(k, [&](const CodeTextPiece& piece) {
    if (over) {
      // Past the bound: a string goes on (and is cut where the writer
      // cuts it); Chinese cells that far are past any paper, left out.
      if (!chinese) english_bytes(piece, [&page](unsigned char b) { page.centred_byte(b); });
      return;
    }
    held.push_back(piece);
    held_bytes += piece.len;
    chinese = chinese || chinese_piece(piece);
    if (held_bytes >= kCentredHeld) {
      over = true;
      if (!chinese) begin_string();
    }
  });
  if (chinese) {
    set_centred_chinese(k, held);
  } else {
    if (!over) begin_string();
    page.centred_end();
  }
  layout.line_fresh = 0;
  line_feed(k.t);
}

void pass_postscript(Codes& k) {
  const Layout& layout = k.t.layout;
  PageWriter& page = k.t.page;
  page.pass_through_begin(layout.cur_x, layout.cur_y);
  read_code_text(
      k, [&page](const CodeTextPiece& piece) { page.pass_through_bytes(piece.bytes.data(), piece.len); });
  page.pass_through_end();
}

void restart_page(Typesetter& t) {
  t.layout.column = 1;
  t.layout.page_no = t.layout.page_no - 1;
  page_start(t, 1);
}

std::vector<CodeSpelling> code_spellings() {
  std::vector<CodeSpelling> spellings;
  for (const Code& c : kCodes) spellings.push_back(CodeSpelling{c.first, c.second, c.param});
  return spellings;
}
