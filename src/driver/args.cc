#include "driver/args.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/textfile.h"
#include "help/help.h"

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char char_at(const std::string& s, size_t i) {
  return i < s.size() ? s[i] : '\0';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int16_t low16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// ---- The switches ------------------------------------------------------------

// What a switch leaves the run.
enum class Next : uint8_t { go_on, end_ok, end_failed };

// One switch as it is applied: the switch as written and the entry after
// it when the switch takes one ("" and the table's size when there is none).
struct SwitchCall {
  ArgsContext& ctx;
  std::string arg;
  std::string param;
  size_t param_index = 0;

  Options& o() const { return ctx.options; }
  Style& s() const { return ctx.options.style; }

  int16_t int16() const { return low16(parse_number(param)); }
  float decimal() const { return static_cast<float>(parse_number(param)); }
  int16_t percent() const { return static_cast<int16_t>(wrap_percent(parse_number(param))); }
};

using SwitchAction = Next (*)(const SwitchCall&);

// The third letter a switch row asks for: one letter (or '\0' for none),
// any at all (not looked at), or a digit (a font table row's id).
constexpr char kAnyThird = kSwitchAnyThird;
constexpr char kDigitThird = kSwitchDigitThird;

struct Switch {
  char first;
  char second;  // '\0': the switch is one letter
  char third;
  bool takes_param;
  SwitchAction act;
};

Next go_on() {
  return Next::go_on;
}

Next show(const SwitchCall& c, void (*screen)(Sink&)) {
  screen(c.ctx.out);
  return Next::end_ok;
}

Next fail(const SwitchCall& c, std::string_view message) {
  report_message(c.ctx.report, message);
  return Next::end_failed;
}

// The names of a list separated by commas; empty ones are left out.
std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Whether a row of the English font table makes PostScript names: the
// family and its styles are written after a slash, so none may hold a
// blank, a control or non-ASCII byte, or a delimiter ( ) < > [ ] { } / %.
// Only what the row keeps is looked at (five fields, each cut to its
// slot): the rest is never written.
bool english_row_is_names(std::string_view text) {
  EnglishFontTable kept{};
  set_english_row(kept, 0, text);
  const EnglishFontRow& row = kept[0];
  const auto is_name = [](const std::string& part) {
    for (char ch : part) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c <= 0x20 || c >= 0x7F) return false;
      if (std::string_view("()<>[]{}/%").find(ch) != std::string_view::npos) return false;
    }
    return true;
  };
  if (!is_name(row.family)) return false;
  for (const std::string& style : row.style)
    if (!is_name(style)) return false;
  return true;
}

// -fe<id> and -fc<id>: a row of the English or the Chinese font table.
Next font_table_row(const SwitchCall& c) {
  const long id = parse_font_id(std::string_view(c.arg).substr(3));
  if (upper(c.arg[2]) == 'E') {
    if (id < 0) return fail(c, "Illegal id for option -fe[id]");
    if (id >= kEnglishFontRows) return fail(c, "Font id for option -fe[id] is out of range");
    if (!english_row_is_names(c.param))
      return fail(c,
                  "Illegal font name for option -fe[id] (blanks and ( ) < > [ ] { } / % "
                  "cannot be in a PostScript name): " +
                      c.param);
    set_english_row(c.o().english_fonts, static_cast<int>(id), c.param);
  } else {
    if (id < 0) return fail(c, "Illegal id for option -fc[id]");
    if (id >= kChineseFontCount) return fail(c, "Font id for option -fc[id] is out of range");
    c.o().chinese_fonts[static_cast<size_t>(id)] = ChineseFontName{c.param, true};
  }
  return Next::go_on;
}

// -o FILE: where the document goes ("-": standard output). Not in the
// user control file, where it would overwrite one file on every run.
Next output_file(const SwitchCall& c) {
  Arguments& args = c.ctx.args;
  if (c.param_index - 1 < args.user_control_end)
    return fail(c, "Output files (-o) are not allowed in the user control file " +
                       args.user_control_name + ": " + c.param);
  if (c.param.empty()) return fail(c, "Missing file name for option -o");
  c.o().output_file = c.param;
  args.output_words.push_back(c.param_index - 1);
  return Next::go_on;
}

// -of pdf, -of ps: the document's format whatever the name of -o.
Next output_format(const SwitchCall& c) {
  std::string value;
  for (char ch : c.param) value += upper(ch);
  if (value == "PDF")
    c.o().output_format = OutputFormat::pdf;
  else if (value == "PS")
    c.o().output_format = OutputFormat::postscript;
  else
    return fail(c, "Illegal output format for option -of (pdf or ps): " + c.param);
  return Next::go_on;
}

// -pn: the paper by name, in points (rounded as printers' PPDs give them);
// the JIS B sizes are b4 and b5, the ISO ones isob4 and isob5.
struct PaperName {
  const char* name;
  float width, length;
};
constexpr std::array<PaperName, 9> kPaperNames = {{
    {"a3", 842, 1191},
    {"a4", 595, 842},
    {"a5", 420, 595},
    {"b4", 729, 1032},
    {"b5", 516, 729},
    {"isob4", 709, 1001},
    {"isob5", 499, 709},
    {"letter", 612, 792},
    {"legal", 612, 1008},
}};

Next paper_name(const SwitchCall& c) {
  std::string value;
  for (char ch : c.param)
    value += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  std::string known;
  for (const PaperName& p : kPaperNames) {
    if (value == p.name) {
      c.o().paper_width = p.width;
      c.o().paper_length = p.length;
      return Next::go_on;
    }
    known += known.empty() ? p.name : std::string(", ") + p.name;
  }
  return fail(c,
              "Unknown paper name for option -pn: " + c.param + " (the names are " + known + ")");
}

// -ln, -lnN: every line of the text numbered, or every Nth (1 to 9999).
Next line_numbers(const SwitchCall& c) {
  const std::string step = c.arg.size() > 3 ? c.arg.substr(3) : "";
  long n = step.empty() ? 1 : 0;
  for (const char ch : step) {
    if (ch < '0' || ch > '9' || n > 9999) {
      n = -1;
      break;
    }
    n = n * 10 + (ch - '0');
  }
  if (n < 1 || n > 9999)
    return fail(c, "Illegal step for option -ln (every line, or -ln2 to -ln9999): " + c.arg);
  c.o().line_numbers = static_cast<int32_t>(n);
  return Next::go_on;
}

// A size to a hundredth of a point, the nearest.
float hundredths(double v) {
  return static_cast<float>(std::round(v * 100) / 100);
}

// -tc N: the number of English columns a line holds, 20 to 400.
Next text_columns(const SwitchCall& c) {
  long n = c.param.empty() ? -1 : 0;
  for (const char ch : c.param) {
    if (!is_digit(ch) || n > 400) {
      n = -1;
      break;
    }
    n = n * 10 + (ch - '0');
  }
  if (n < kTextColumnsMin || n > kTextColumnsMax)
    return fail(c, "Illegal number of columns for option -tc (20 to 400): " + c.param);
  c.o().text_columns = static_cast<int16_t>(n);
  return Next::go_on;
}

Next control_file(const SwitchCall& c) {
  if (c.param_index >= c.ctx.args.table.size()) return Next::go_on;
  return expand_control_file(c.ctx.args, c.ctx.report, c.param_index) ? Next::go_on
                                                                      : Next::end_failed;
}

// clang-format off
const Switch kSwitches[] = {
    {'H', '\0', kAnyThird, false, [](const SwitchCall& c) { return show(c, show_option_summary); }},
    {'H', 'C', kAnyThird, false, [](const SwitchCall& c) { return show(c, show_control_codes); }},
    {'H', 'F', kAnyThird, false, [](const SwitchCall& c) { return show(c, show_font_listing); }},
    {'H', 'T', kAnyThird, false, [](const SwitchCall& c) { return show(c, show_history); }},
    {'H', 'B', kAnyThird, false, [](const SwitchCall& c) { return show(c, show_readme); }},
    {'C', 'C', kAnyThird, true, [](const SwitchCall& c) {
       c.o().control_char = static_cast<unsigned char>(char_at(c.param, 0)); return go_on(); }},
    {'C', 'D', kAnyThird, false, [](const SwitchCall& c) { c.o().control_codes_on = 0; return go_on(); }},
    {'C', 'F', kAnyThird, true, control_file},
    // -cn as the first argument keeps the user control file from being
    // read (user_control_file); anywhere it is passed over.
    {'C', 'N', kAnyThird, false, [](const SwitchCall&) { return go_on(); }},
    {'E', 'B', kAnyThird, false, [](const SwitchCall& c) {
       c.o().text_encoding = TextEncoding::big5; return go_on(); }},
    {'E', 'U', kAnyThird, false, [](const SwitchCall& c) {
       c.o().text_encoding = TextEncoding::utf8; return go_on(); }},
    {'E', 'H', kAnyThird, false, [](const SwitchCall& c) {
       c.o().text_encoding = TextEncoding::hkscs; return go_on(); }},
    {'D', '\0', kAnyThird, true, [](const SwitchCall& c) {
       c.s().dist_x = c.s().dist_y = c.decimal(); return go_on(); }},
    {'D', 'X', kAnyThird, true, [](const SwitchCall& c) { c.s().dist_x = c.decimal(); return go_on(); }},
    {'D', 'Y', kAnyThird, true, [](const SwitchCall& c) { c.s().dist_y = c.decimal(); return go_on(); }},
    {'D', 'Z', kAnyThird, true, [](const SwitchCall& c) {
       c.s().save_space = 1; c.s().dist_z = c.decimal(); return go_on(); }},
    {'D', 'T', kAnyThird, true, [](const SwitchCall& c) { c.s().tab_spaces = c.int16(); return go_on(); }},
    {'F', 'I', '\0', false, [](const SwitchCall& c) { c.s().italic = 1; return go_on(); }},
    {'F', 'I', 'X', true, [](const SwitchCall& c) {
       c.s().italic = 1; c.s().italic_x = c.int16(); return go_on(); }},
    {'F', 'I', 'Y', true, [](const SwitchCall& c) {
       c.s().italic = 1; c.s().italic_y = c.int16(); return go_on(); }},
    {'F', 'B', kAnyThird, false, [](const SwitchCall& c) { c.s().bold = 1; return go_on(); }},
    {'F', 'F', '\0', true, [](const SwitchCall& c) {
       c.o().fallback_fonts = split_names(c.param); return go_on(); }},
    {'F', 'F', 'A', false, [](const SwitchCall& c) { c.o().fallback_auto = true; return go_on(); }},
    {'F', 'F', 'N', false, [](const SwitchCall& c) {
       c.o().fallback_fonts.clear(); c.o().fallback_auto = false; return go_on(); }},
    {'F', 'M', kAnyThird, false, [](const SwitchCall& c) {
       c.o().missing_is_error = true; return go_on(); }},
    {'F', 'O', kAnyThird, false, [](const SwitchCall& c) { c.s().outlined = 1; return go_on(); }},
    {'F', 'P', kAnyThird, true, [](const SwitchCall& c) {
       c.o().font_path = c.param; c.o().font_path_given = true; return go_on(); }},
    {'F', 'R', kAnyThird, true, [](const SwitchCall& c) { c.s().rotate_deg = c.int16(); return go_on(); }},
    {'F', 'E', '\0', true, [](const SwitchCall& c) { c.s().english_font = c.int16(); return go_on(); }},
    {'F', 'E', kDigitThird, true, font_table_row},
    {'F', 'C', '\0', true, [](const SwitchCall& c) { c.s().chinese_font = c.int16(); return go_on(); }},
    {'F', 'C', kDigitThird, true, font_table_row},
    {'F', 'S', '\0', true, [](const SwitchCall& c) {
       c.s().font_size_x = c.s().font_size_y = c.int16(); return go_on(); }},
    {'F', 'S', 'X', true, [](const SwitchCall& c) { c.s().font_size_x = c.int16(); return go_on(); }},
    {'F', 'S', 'Y', true, [](const SwitchCall& c) { c.s().font_size_y = c.int16(); return go_on(); }},
    {'G', 'G', kAnyThird, true, [](const SwitchCall& c) { c.s().gray = c.int16(); return go_on(); }},
    {'G', 'W', kAnyThird, true, [](const SwitchCall& c) { c.s().line_width = c.decimal(); return go_on(); }},
    {'K', 'R', kAnyThird, true, [](const SwitchCall& c) { c.s().red = c.percent(); return go_on(); }},
    {'K', 'G', kAnyThird, true, [](const SwitchCall& c) { c.s().green = c.percent(); return go_on(); }},
    {'K', 'B', kAnyThird, true, [](const SwitchCall& c) { c.s().blue = c.percent(); return go_on(); }},
    {'L', 'N', kAnyThird, false, line_numbers},
    {'M', '\0', kAnyThird, true, [](const SwitchCall& c) {
       const float v = c.decimal();
       c.o().margin_left = c.o().margin_right = c.o().margin_top = c.o().margin_bottom = v;
       return go_on(); }},
    {'M', 'L', kAnyThird, true, [](const SwitchCall& c) { c.o().margin_left = c.decimal(); return go_on(); }},
    {'M', 'R', kAnyThird, true, [](const SwitchCall& c) { c.o().margin_right = c.decimal(); return go_on(); }},
    {'M', 'T', kAnyThird, true, [](const SwitchCall& c) { c.o().margin_top = c.decimal(); return go_on(); }},
    {'M', 'B', kAnyThird, true, [](const SwitchCall& c) {
       c.o().margin_bottom = c.decimal(); return go_on(); }},
    {'O', '\0', kAnyThird, true, output_file},
    {'O', 'F', kAnyThird, true, output_format},
    {'P', 'W', kAnyThird, true, [](const SwitchCall& c) { c.o().paper_width = c.decimal(); return go_on(); }},
    {'P', 'L', kAnyThird, true, [](const SwitchCall& c) {
       c.o().paper_length = c.decimal(); return go_on(); }},
    {'P', 'B', kAnyThird, true, [](const SwitchCall& c) { c.o().paper_frame = c.decimal(); return go_on(); }},
    {'P', 'N', kAnyThird, true, paper_name},
    {'P', 'G', kAnyThird, true, [](const SwitchCall& c) {
       c.o().paper_gray = c.percent(); c.o().paper_rgb = 0; return go_on(); }},
    {'P', 'K', 'R', true, [](const SwitchCall& c) {
       c.o().paper_rgb = 1; c.o().paper_red = c.percent(); return go_on(); }},
    {'P', 'K', 'G', true, [](const SwitchCall& c) {
       c.o().paper_rgb = 1; c.o().paper_green = c.percent(); return go_on(); }},
    {'P', 'K', 'B', true, [](const SwitchCall& c) {
       c.o().paper_rgb = 1; c.o().paper_blue = c.percent(); return go_on(); }},
    {'T', 'G', kAnyThird, false, [](const SwitchCall& c) { c.o().grid = 1; return go_on(); }},
    {'T', 'R', kAnyThird, false, [](const SwitchCall& c) { c.s().relaxed = 1; return go_on(); }},
    {'T', 'L', kAnyThird, false, [](const SwitchCall& c) { c.s().landscape = 1; return go_on(); }},
    {'T', 'U', kAnyThird, false, [](const SwitchCall& c) { c.o().upside_down = 1; return go_on(); }},
    {'T', 'F', kAnyThird, false, [](const SwitchCall& c) { c.s().flip = 1; return go_on(); }},
    {'T', 'K', kAnyThird, false, [](const SwitchCall& c) { c.s().kern = 1; return go_on(); }},
    {'T', 'P', kAnyThird, false, [](const SwitchCall& c) { c.o().type3_fonts = 1; return go_on(); }},
    {'T', 'W', kAnyThird, false, [](const SwitchCall& c) { c.s().wrap_layout = 1; return go_on(); }},
    {'T', 'V', kAnyThird, false, [](const SwitchCall& c) {
       c.s().vertical = 1; c.s().wrap_layout = 1; return go_on(); }},
    {'T', 'H', kAnyThird, true, [](const SwitchCall& c) { c.o().header_template = c.param; return go_on(); }},
    {'T', 'B', kAnyThird, true, [](const SwitchCall& c) { c.o().footer_template = c.param; return go_on(); }},
    {'T', 'C', kAnyThird, true, text_columns},
    {'T', 'N', 'A', false, [](const SwitchCall& c) { c.s().no_align = 1; return go_on(); }},
    {'T', 'Q', kAnyThird, false, [](const SwitchCall& c) { c.o().quiet = 1; return go_on(); }},
    {'T', 'T', '\0', false, [](const SwitchCall& c) { c.s().two_column = 1; return go_on(); }},
    {'T', 'T', 'S', false, [](const SwitchCall& c) {
       c.s().two_column = 1; c.s().symmetric = 1; return go_on(); }},
    {'U', 'S', kAnyThird, false, [](const SwitchCall& c) { c.o().no_showpage = 1; return go_on(); }},
    {'W', 'W', kAnyThird, false, [](const SwitchCall& c) { c.o().warn_wrap = 1; return go_on(); }},
};
// clang-format on

bool third_matches(char wanted, char c3) {
  return wanted == kAnyThird || wanted == c3 || (wanted == kDigitThird && is_digit(c3));
}

// The row for a switch's letters, or nullptr with the illegal-option
// report's three characters: the first letter alone when no switch begins
// with it, the first two when no switch has them, else all three.
const Switch* find_switch(char c1, char c2, char c3, std::string* report) {
  const char first = c1 == '?' ? 'H' : c1;
  bool first_known = false, pair_known = false;
  for (const Switch& row : kSwitches) {
    if (row.first != first) continue;
    first_known = true;
    if (row.second != c2) continue;
    pair_known = true;
    if (third_matches(row.third, c3)) return &row;
  }
  if (!first_known)
    *report = illegal_option_message(c1, ' ', ' ');
  else if (!pair_known)
    *report = illegal_option_message(c1, c2, ' ');
  else
    *report = illegal_option_message(c1, c2, c3);
  return nullptr;
}

// Applies the switch at `index`; moves the index past its parameter.
Next process_switch(ArgsContext& ctx, size_t* index) {
  Arguments& args = ctx.args;
  SwitchCall call{ctx, args.table[*index], {}, 0};
  const char c1 = upper(char_at(call.arg, 1));
  const char c2 = upper(char_at(call.arg, 2));
  const char c3 = upper(char_at(call.arg, 3));
  std::string report;
  const Switch* row = find_switch(c1, c2, c3, &report);
  if (row == nullptr) return fail(call, report);
  if (row->takes_param) {
    if (*index < args.user_control_end && *index + 1 == args.user_control_end)
      return fail(call, "The last switch of the user control file " + args.user_control_name +
                            " has no parameter: " + call.arg);
    call.param_index = ++*index;
    if (call.param_index < args.table.size()) call.param = args.table[call.param_index];
  }
  return row->act(call);
}

}  // namespace

TextColumnsFit fit_text_columns(Options& o, int gutter_cells) {
  Style& s = o.style;
  // Vertical writing: the line is the column, down the sheet.
  const bool across = (s.landscape == 1) != (s.vertical == 1);
  const double page_w = across ? o.paper_length : o.paper_width;
  const double column_w = s.two_column ? page_w / 2 : page_w;
  const double width = s.vertical == 1 ? column_w - o.margin_top - o.margin_bottom
                                       : column_w - o.margin_left - o.margin_right;
  const int cells = o.text_columns + gutter_cells;
  // Below, so that the last column stays inside the line.
  const double pitch = cells > 0 ? std::floor(2 * width / cells * 100 + 1e-6) / 100 : 0;
  if (pitch <= 0) return TextColumnsFit::no_room;
  const double pitch0 = static_cast<double>(s.font_size_x) + s.dist_x;
  if (pitch0 <= 0) return TextColumnsFit::no_pitch;
  const double scale = pitch / pitch0;
  const double advance0 = static_cast<double>(s.font_size_y) + s.dist_y;
  const float size_x = hundredths(s.font_size_x * scale);
  const float size_y = hundredths(s.font_size_y * scale);
  const float dist_x = hundredths(pitch - size_x);
  const float dist_y = hundredths(hundredths(advance0 * scale) - size_y);
  // The sizes stay what a size may be: above 0, at most 32767 points.
  for (const float v : {size_x, size_y, dist_x, dist_y})
    if (std::fabs(v) > kSizeMax) return TextColumnsFit::out_of_range;
  if (size_x <= 0 || size_y <= 0) return TextColumnsFit::out_of_range;
  s.font_size_x = size_x;
  s.font_size_y = size_y;
  s.dist_x = dist_x;
  s.dist_y = dist_y;
  return TextColumnsFit::fits;
}

int32_t parse_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

long parse_font_id(std::string_view text) {
  long id = 0;
  for (char c : text) {
    if (!is_digit(c)) return -1;
    id = id * 10 + (c - '0');
    if (id > 1000000) id = 1000000;  // far past every table; stays "too large"
  }
  return id;
}

void set_english_row(EnglishFontTable& table, int id, std::string_view text) {
  std::array<std::string, 5> parts;
  size_t part = 0;
  for (char c : text) {
    if (c == ',') {
      if (++part == parts.size()) break;
      continue;
    }
    parts[part] += c;
  }
  EnglishFontRow& row = table[static_cast<size_t>(id)];
  row.family = parts[0].substr(0, kEnglishFamilyMax);
  for (size_t i = 0; i < 4; ++i) row.style[i] = parts[i + 1].substr(0, kEnglishStyleMax);
}

std::string illegal_option_message(char c1, char c2, char c3) {
  std::string line = "Illegal option -";
  line += c1;
  line += c2;
  line += c3;
  return line;
}

namespace {

// Whether a control file could not be opened because it is not there (a
// name too long for the system names no file either).
bool is_missing(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

// Reads the control file `name` and inserts its words at entry `at` of
// the table, widening the ranges of the control files being read that
// the entry belongs to. A file that cannot be opened is reported, unless
// it is missing and `report_missing` is false, and leaves the table as it
// was. False after the message for a file that must end the run.
// `regular_only` (the user control file, read by every run) opens it
// without waiting, as fonts are opened, and ends the run when it is no
// regular file: a FIFO would hold every run up for ever.
// The name is taken by value: it may be an entry of the table, which the
// insertions below move.
bool insert_control_words(Arguments& args, Reporter& report, const std::string name, size_t at,
                          bool report_missing, bool regular_only) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "r");
  if (file == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (report_missing || !is_missing(error))
      report_message(report, "Control file open error: " + name);
    return true;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    report_message(report, "Control file open error: " + name);
    return true;
  }
  if (regular_only && (!known || !S_ISREG(st.st_mode))) {
    std::fclose(file);
    report_message(report, "Control file is not a regular file: " + name);
    return false;
  }
  if (known) {
    for (const OpenControlFile& open : args.open_control_files) {
      if (open.dev == st.st_dev && open.ino == st.st_ino) {
        std::fclose(file);
        report_message(report, "Control file loop: " + name + " is already being read");
        return false;
      }
    }
  }
  const size_t first = at;
  // A control file is a few lines of switches; one that does not end (a
  // device such as /dev/zero, an endless pipe) or that is this long is
  // refused rather than read until memory runs out.
  auto too_long = [&] {
    std::fclose(file);
    report_message(report, "Control file is too long: " + name);
    return false;
  };
  std::string line;
  size_t lines = 0;
  for (int c = std::getc(file); c != EOF;) {
    line.clear();
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
      if (line.size() == kControlLineBytesMax) return too_long();
      line += static_cast<char>(c);
    }
    if (c == '\n') c = std::getc(file);
    if (++lines > kControlLinesMax) return too_long();
    size_t from = 0;
    while (from < line.size()) {
      from = line.find_first_not_of(" \t\r", from);
      if (from == std::string::npos) break;
      const size_t end = std::min(line.find_first_of(" \t\r", from), line.size());
      if (++args.control_words > kControlWordsMax) return too_long();
      args.table.insert(args.table.begin() + static_cast<long>(at), line.substr(from, end - from));
      ++at;
      for (OpenControlFile& open : args.open_control_files)
        if (open.end >= first) ++open.end;
      if (args.user_control_end >= first) ++args.user_control_end;
      from = end;
    }
  }
  std::fclose(file);
  if (known) args.open_control_files.push_back({st.st_dev, st.st_ino, at});
  return true;
}

// The value of an environment variable, "" when it is unset.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

bool expand_control_file(Arguments& args, Reporter& report, size_t index) {
  return insert_control_words(args, report, args.table[index], index + 1, true, false);
}

UserControlFile user_control_file(const Arguments& args) {
  UserControlFile file;
  if (args.table.size() > 1) {
    const std::string& first = args.table[1];
    if (first.size() >= 3 && first[0] == '-' && upper(first[1]) == 'C' && upper(first[2]) == 'N')
      return file;
  }
  const std::string no_rc = environment("KIVO_NO_RC");
  if (!no_rc.empty() && no_rc != "0") return file;
  file.name = environment("KIVORC");
  if (!file.name.empty()) {
    file.report_missing = true;
    return file;
  }
  const std::string config = environment("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') {
    file.name = config + "/kivo/kivorc";
    return file;
  }
  const std::string home = environment("HOME");
  if (!home.empty()) file.name = home + "/.config/kivo/kivorc";
  return file;
}

bool insert_user_control_file(Arguments& args, Reporter& report, const UserControlFile& file) {
  if (file.name.empty()) return true;
  args.user_control_name = file.name;
  args.user_control_end = 1;
  return insert_control_words(args, report, file.name, 1, file.report_missing, true);
}

ArgsEnd process_arguments(ArgsContext& ctx) {
  Arguments& args = ctx.args;
  ArgsEnd end;
  for (size_t index = 1; index < args.table.size(); ++index) {
    while (!args.open_control_files.empty() && args.open_control_files.back().end <= index)
      args.open_control_files.pop_back();
    const std::string& arg = args.table[index];
    if (arg.empty() || arg[0] != '-' || arg == kStandardInputName) {
      if (index < args.user_control_end) {
        report_message(ctx.report, "Text file names are not allowed in the user control file " +
                                       args.user_control_name + ": " + arg);
        end.ends = true;
        end.status = 1;
        break;
      }
      args.text_files.push_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      if (arg == "--help")
        show_help(ctx.out);
      else
        show_version(ctx.out);
      end.ends = true;
      break;
    }
    const Next next = process_switch(ctx, &index);
    if (next != Next::go_on) {
      end.ends = true;
      end.status = next == Next::end_ok ? 0 : 1;
      break;
    }
  }
  args.open_control_files.clear();
  return end;
}

std::vector<SwitchSpelling> switch_spellings() {
  std::vector<SwitchSpelling> spellings;
  for (const Switch& row : kSwitches)
    spellings.push_back(SwitchSpelling{row.first, row.second, row.third, row.takes_param});
  return spellings;
}
