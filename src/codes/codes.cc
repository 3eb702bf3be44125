#include "codes/codes.h"

#include <string>

#include "codes/boxes.h"
#include "codes/insert.h"
#include "codes/numbers.h"
#include "driver/messages.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "fonts/fonts.h"
#include "ps/gstate.h"
#include "ps/out.h"
#include "ps/runs.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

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
bool demand_digit(int first, int second, std::string* stop) {
  const int c = read_letter();
  if (!is_digit(c)) return illegal_code(first, second, c, stop);
  text_ungetc(c);
  return true;
}

// Copies the text of @ie or @ip up to the control character (compared as
// read) or the end of the text, one byte at a time.
template <typename Put>
void copy_code_text(Put put) {
  for (;;) {
    const int c = text_getc();
    if (c == kTextEnd || c == settings.control_char) break;
    put(static_cast<unsigned char>(c));
  }
}


struct CodeArg {
  int byte = 0;
  int16_t integer = 0;
  float decimal = 0;
};

// False when the run must end, with the message in *stop.
using CodeAction = bool (*)(const CodeArg&, std::string* stop);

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
int16_t relative(int16_t current, int16_t n) {
  if (number_sign() == 0) return n;
  return static_cast<int16_t>(current + number_sign() * n);
}

float relative(float current, float n) {
  if (number_sign() == 0) return n;
  return current + static_cast<float>(number_sign()) * n;
}

void code_cursor_top(const CodeArg&) { cursor_to_top(); }

void code_new_page(const CodeArg&) { new_page(); }

void code_pen_x(const CodeArg& a) {
  const Settings& s = settings;
  if (number_sign() == 0) {
    layout.cur_x = layout.line_left;
    return;
  }
  const float cell = static_cast<float>(s.font_size_x) + s.dist_x;
  layout.cur_x = layout.cur_x + static_cast<float>(number_sign()) * a.decimal * cell / 2.0f;
}

// Without a suffix the pen goes to the first baseline of the page or
// column, as @cx without one puts it at the start of the line.
void code_pen_y(const CodeArg& a) {
  const Settings& s = settings;
  if (number_sign() == 0) {
    layout.cur_y = first_baseline();
    return;
  }
  const float pitch = static_cast<float>(s.font_size_y) + s.dist_y;
  layout.cur_y = layout.cur_y - static_cast<float>(number_sign()) * a.decimal * pitch;
}

void code_distances(const CodeArg& a) {
  settings.dist_x = relative(settings.dist_x, a.decimal);
  settings.dist_y = relative(settings.dist_y, a.decimal);
}

void code_dist_x(const CodeArg& a) { settings.dist_x = relative(settings.dist_x, a.decimal); }

void code_dist_y(const CodeArg& a) { settings.dist_y = relative(settings.dist_y, a.decimal); }

void code_dist_z(const CodeArg& a) {
  Settings& s = settings;
  if (a.decimal == 0) {
    s.dist_z = 0;
    s.save_space = 0;
    return;
  }
  s.save_space = 1;
  s.dist_z = relative(s.dist_z, a.decimal);
}

void code_tab_spaces(const CodeArg& a) {
  Settings& s = settings;
  float v = a.decimal;
  if (number_sign() != 0)
    v = static_cast<float>(number_sign()) * a.decimal * static_cast<float>(s.tab_spaces);
  if (v < 0) {
    print_message("Negative value for # space per tab");
    return;
  }
  // v is below 32768 x 32767, so the truncation to 32 bits is exact.
  s.tab_spaces = static_cast<int16_t>(static_cast<int32_t>(v));
}

void code_bold(const CodeArg& a) {
  settings.bold = digit_flag(a.byte);
  select_english_font();
}

void code_chinese_font(const CodeArg& a) {
  const int16_t id = static_cast<int16_t>(a.byte - '0');
  std::string why;
  const FontOpen opened = font_open(id, &why);
  if (!why.empty()) print_message(why);
  if (opened == FontOpen::open) settings.chinese_font = id;
}

void code_english_font(const CodeArg& a) {
  if (a.byte < '0' || a.byte >= '0' + kEnglishFontRows) return;
  settings.english_font = static_cast<int16_t>(a.byte - '0');
  select_english_font();
}

// @fi<digit>, @fix<n>, @fiy<n>.
bool code_italic(const CodeArg&, std::string* stop) {
  Settings& s = settings;
  const int c = read_letter();
  if (is_digit(c)) {
    s.italic = digit_flag(c);
    select_english_font();
  } else if (c == 'X') {
    const int16_t n = read_integer();
    s.italic_x = relative(s.italic_x, n);
  } else if (c == 'Y') {
    const int16_t n = read_integer();
    s.italic_y = relative(s.italic_y, n);
  } else {
    return illegal_code('F', 'I', c, stop);
  }
  return true;
}

void code_outlined(const CodeArg& a) { settings.outlined = digit_flag(a.byte); }

void code_rotation(const CodeArg& a) {
  settings.rotate_deg = static_cast<int16_t>(relative(settings.rotate_deg, a.integer) % 360);
  write_rotation(settings.rotate_deg);
}

// @fs<n>, @fsx<n>, @fsy<n>. A size of 0 would make the English font and
// the glyph scale degenerate, and the interpreter would stop there: such a
// code is refused and changes nothing.
bool code_font_size(const CodeArg&, std::string* stop) {
  Settings& s = settings;
  int16_t x = s.font_size_x;
  int16_t y = s.font_size_y;
  const int c = read_letter();
  if (is_digit(c)) {
    text_ungetc(c);
    const int16_t n = read_integer();
    x = relative(x, n);
    y = relative(y, n);
  } else if (c == 'X') {
    const int16_t n = read_integer();
    x = relative(x, n);
  } else if (c == 'Y') {
    const int16_t n = read_integer();
    y = relative(y, n);
  } else {
    return illegal_code('F', 'S', c, stop);
  }
  if (x == 0 || y == 0) {
    print_message("Illegal font size");
    return true;
  }
  s.font_size_x = x;
  s.font_size_y = y;
  define_grid_macro();
  select_english_font();
  return true;
}

void code_box(const CodeArg& a) { toggle_box(static_cast<int16_t>(a.byte - '0')); }

void code_close_boxes(const CodeArg&) { close_all_boxes(); }

// @gf<xx>.<yy>: the point must follow xx; yy only when a digit follows it.
bool code_fill_box(const CodeArg& a, std::string* stop) {
  const int point = read_letter();
  if (point != '.') return illegal_code('G', 'F', point, stop);
  int16_t yy = 0;
  const int c = text_getc();
  text_ungetc(c);
  if (is_digit(c)) yy = read_integer();
  fill_box(a.integer, yy);
  return true;
}

void code_gray(const CodeArg& a) {
  Settings& s = settings;
  s.gray = static_cast<int16_t>(wrap_percent(relative(s.gray, a.integer)));
  s.use_rgb = 0;
  write_gray(s.gray);
}

bool code_line_width(const CodeArg& a, std::string* stop) {
  const float w = relative(settings.line_width, a.decimal);
  if (w < 0) {
    *stop = "Negative linewidth";
    return false;
  }
  settings.line_width = w;
  write_line_width(w);
  return true;
}

void code_centred(const CodeArg&) { write_centred_line(); }

bool code_insert(const CodeArg&, std::string* stop) { return insert_file(stop); }

void code_insert_length(const CodeArg&) { set_insert_length(); }

void code_insert_mode(const CodeArg&) { set_insert_mode(); }

void code_pass(const CodeArg&) { pass_postscript(); }

void code_insert_width(const CodeArg&) { set_insert_width(); }

// A colour component given a value; a negative one keeps the stored one.
void set_colour(int16_t red, int16_t green, int16_t blue) {
  Settings& s = settings;
  if (red >= 0) s.red = static_cast<int16_t>(wrap_percent(red));
  if (green >= 0) s.green = static_cast<int16_t>(wrap_percent(green));
  if (blue >= 0) s.blue = static_cast<int16_t>(wrap_percent(blue));
  s.use_rgb = 1;
  write_rgb(s.red, s.green, s.blue);
}

void code_red(const CodeArg& a) { set_colour(relative(settings.red, a.integer), -1, -1); }

void code_green(const CodeArg& a) { set_colour(-1, relative(settings.green, a.integer), -1); }

void code_blue(const CodeArg& a) { set_colour(-1, -1, relative(settings.blue, a.integer)); }

void code_flip(const CodeArg& a) { settings.flip = digit_flag(a.byte); }

void code_kern(const CodeArg& a) { settings.kern = digit_flag(a.byte); }
void code_wrap_layout(const CodeArg& a) { settings.wrap_layout = digit_flag(a.byte); }

void code_landscape(const CodeArg& a) {
  settings.landscape = digit_flag(a.byte);
  restart_page();
}

// @tna<digit>.
bool code_no_align(const CodeArg&, std::string* stop) {
  const int a = read_letter();
  if (a != 'A') return illegal_code('T', 'N', a, stop);
  const int d = read_letter();
  if (!is_digit(d)) return illegal_code('T', 'N', 'A', stop);
  settings.no_align = digit_flag(d);
  return true;
}

void code_relaxed(const CodeArg& a) { settings.relaxed = digit_flag(a.byte); }

void code_symmetric(const CodeArg& a) { settings.symmetric = digit_flag(a.byte); }

void code_two_column(const CodeArg& a) {
  settings.two_column = digit_flag(a.byte);
  restart_page();
}

void code_upside_down(const CodeArg& a) { layout.upside_down = digit_flag(a.byte); }

// A code that cannot end the run.
template <void (*act)(const CodeArg&)>
bool always(const CodeArg& a, std::string*) {
  act(a);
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
bool run_code(const Code& code, std::string* stop) {
  CodeArg arg;
  switch (code.param) {
    case Param::none:
    case Param::own:
      break;
    case Param::any_byte:
      arg.byte = read_letter();
      break;
    case Param::digit:
      arg.byte = read_letter();
      if (!is_digit(arg.byte)) return illegal_code(code.first, code.second, arg.byte, stop);
      break;
    case Param::digit_integer:
      if (!demand_digit(code.first, code.second, stop)) return false;
      arg.integer = read_integer();
      break;
    case Param::digit_decimal:
      if (!demand_digit(code.first, code.second, stop)) return false;
      arg.decimal = read_decimal();
      break;
    case Param::direct_integer:
      arg.integer = read_integer();
      break;
    case Param::direct_decimal:
      arg.decimal = read_decimal();
      break;
  }
  return code.act(arg, stop);
}

// One code, its first letter already read.
bool interpret_code(int first, std::string* stop) {
  const CodeGroup* group = find_group(first);
  if (group == nullptr) return illegal_code(first, '?', '?', stop);
  int second = read_letter();
  if (first == 'D' && is_digit(second)) {
    text_ungetc(second);
    second = kDigitSecond;
  }
  const Code* code = find_code(first, second);
  if (code != nullptr) return run_code(*code, stop);
  switch (group->unknown) {
    case Unknown::blank:
      break;
    case Unknown::byte_then_blank:
      read_letter();
      break;
    case Unknown::byte:
      return illegal_code(first, second, read_letter(), stop);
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

bool interpret_codes(std::string* stop) {
  for (;;) {
    end_text_run();
    const int first = read_letter();
    if (first == settings.control_char) return true;
    number_sign_reset();
    if (!interpret_code(first, stop)) return false;
  }
}

void write_centred_line() {
  if (layout.line_fresh == 0) line_feed();
  out_f2(layout.line_left);
  out_char(' ');
  out_f2(layout.line_right);
  out_char(' ');
  out_f2(layout.cur_y + settings.font_size_y / 12.0);
  out_str(" (");
  // One string, as cshow centres it: what passes a printer's string limit
  // is wider than any paper, and left out.
  size_t written = 0;
  bool cut = false;
  copy_code_text([&](unsigned char c) {
    const size_t need = string_char_bytes(c);
    if (written + need > kRunStringMax) {
      cut = true;
      return;
    }
    written += need;
    put_string_char(c);
  });
  out_str(") cshow\n");
  if (cut) print_message("A centred line is longer than 65535 bytes; the rest of it is left out");
  text_ungetc(settings.control_char);
  layout.line_fresh = 0;
  line_feed();
}

void pass_postscript() {
  out_f2(layout.cur_x);
  out_char(' ');
  out_f2(layout.cur_y);
  out_str(" moveto\n");
  copy_code_text([](unsigned char c) { out_char(static_cast<char>(c)); });
  out_char('\n');
  text_ungetc(settings.control_char);
}

void restart_page() {
  layout.column = 1;
  layout.page_no = layout.page_no - 1;
  page_start(1);
}

std::vector<CodeSpelling> code_spellings() {
  std::vector<CodeSpelling> spellings;
  for (const Code& c : kCodes) spellings.push_back(CodeSpelling{c.first, c.second, c.param});
  return spellings;
}
