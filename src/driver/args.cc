#include "driver/args.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/messages.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "help/help.h"
#include "ttf/fonts.h"

std::vector<std::string> arg_table;

namespace {

// A control file whose words are still being processed: its identity and
// the index one past its last inserted word.
struct OpenControlFile {
  dev_t dev;
  ino_t ino;
  size_t end;
};

std::vector<OpenControlFile> open_control_files;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char char_at(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void show_and_end(void (*screen)()) {
  screen();
  end_run(0);
}

// Index of the entry being processed and its parameter reader.
size_t arg_index = 0;

const std::string& next_parameter() {
  static const std::string empty;
  ++arg_index;
  if (arg_index >= arg_table.size()) return empty;
  return arg_table[arg_index];
}

int32_t next_number() { return parse_number(next_parameter()); }

int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

int16_t next_int16() { return low16(next_number()); }

float next_float() { return static_cast<float>(next_number()); }

int16_t next_percent() { return static_cast<int16_t>(wrap_percent(next_number())); }

void font_table_row(char c1, char c2, char c3, const std::string& arg) {
  long id = parse_font_id(std::string_view(arg).substr(3));
  const std::string& param = next_parameter();
  if (upper(c2) == 'E') {
    if (id < 0) fatal_error("Illegal id for option -fe[id]");
    if (id >= kEnglishFontRows) fatal_error("Font id for option -fe[id] is out of range");
    set_english_row(static_cast<int>(id), param);
  } else {
    if (id < 0) fatal_error("Illegal id for option -fc[id]");
    if (id >= kChineseFontCount) fatal_error("Font id for option -fc[id] is out of range");
    chinese_font_names[static_cast<size_t>(id)] = param.substr(0, kChineseNameMax);
  }
  (void)c1;
  (void)c3;
}

void process_switch(const std::string& arg) {
  const char c1 = upper(char_at(arg, 1));
  const char c2 = upper(char_at(arg, 2));
  const char c3 = upper(char_at(arg, 3));
  Settings& s = settings;
  switch (c1) {
    case '?':
    case 'H':
      switch (c2) {
        case '\0': show_and_end(show_option_summary);
        case 'C': show_and_end(show_control_codes);
        case 'F': show_and_end(show_font_listing);
        case 'T': show_and_end(show_history);
        case 'B': show_and_end(show_readme);
        default: illegal_option(c1, c2, ' ');
      }
    case 'C':
      switch (c2) {
        case 'C': s.control_char = static_cast<unsigned char>(char_at(next_parameter(), 0)); return;
        case 'D': s.control_codes_on = 0; return;
        case 'F': {
          next_parameter();
          if (arg_index < arg_table.size()) expand_control_file(arg_index);
          return;
        }
        default: illegal_option(c1, c2, ' ');
      }
    case 'D':
      switch (c2) {
        case '\0': s.dist_x = s.dist_y = next_float(); return;
        case 'X': s.dist_x = next_float(); return;
        case 'Y': s.dist_y = next_float(); return;
        case 'Z': s.save_space = 1; s.dist_z = next_float(); return;
        case 'T': s.tab_spaces = next_int16(); return;
        default: illegal_option(c1, c2, ' ');
      }
    case 'F':
      switch (c2) {
        case 'I':
          switch (c3) {
            case '\0': s.italic = 1; return;
            case 'X': s.italic = 1; s.italic_x = next_int16(); return;
            case 'Y': s.italic = 1; s.italic_y = next_int16(); return;
            default: illegal_option(c1, c2, c3);
          }
        case 'B': s.bold = 1; return;
        case 'O': s.outlined = 1; return;
        case 'P': font_path = next_parameter(); return;
        case 'R': s.rotate_deg = next_int16(); return;
        case 'E':
        case 'C':
          if (c3 == '\0') {
            if (c2 == 'E') s.english_font = next_int16();
            else chinese_font = next_int16();
            return;
          }
          if (!is_digit(c3)) illegal_option(c1, c2, c3);
          font_table_row(c1, c2, c3, arg);
          return;
        case 'S':
          switch (c3) {
            case '\0': s.font_size_x = s.font_size_y = next_int16(); return;
            case 'X': s.font_size_x = next_int16(); return;
            case 'Y': s.font_size_y = next_int16(); return;
            default: illegal_option(c1, c2, c3);
          }
        default: illegal_option(c1, c2, ' ');
      }
    case 'G':
      switch (c2) {
        case 'G': s.gray = next_int16(); return;
        case 'W': s.line_width = next_float(); return;
        default: illegal_option(c1, c2, ' ');
      }
    case 'K':
      switch (c2) {
        case 'R': s.red = next_percent(); return;
        case 'G': s.green = next_percent(); return;
        case 'B': s.blue = next_percent(); return;
        default: illegal_option(c1, c2, ' ');
      }
    case 'M':
      switch (c2) {
        case '\0': {
          float v = next_float();
          s.margin_left = s.margin_right = s.margin_top = s.margin_bottom = v;
          return;
        }
        case 'L': s.margin_left = next_float(); return;
        case 'R': s.margin_right = next_float(); return;
        case 'T': s.margin_top = next_float(); return;
        case 'B': s.margin_bottom = next_float(); return;
        default: illegal_option(c1, c2, ' ');
      }
    case 'P':
      switch (c2) {
        case 'W': s.paper_width = next_float(); return;
        case 'L': s.paper_length = next_float(); return;
        case 'B': s.paper_frame = next_float(); return;
        case 'G': s.paper_gray = next_percent(); s.paper_rgb = 0; return;
        case 'K':
          switch (c3) {
            case 'R': s.paper_rgb = 1; s.paper_red = next_percent(); return;
            case 'G': s.paper_rgb = 1; s.paper_green = next_percent(); return;
            case 'B': s.paper_rgb = 1; s.paper_blue = next_percent(); return;
            default: illegal_option(c1, c2, c3);
          }
        default: illegal_option(c1, c2, ' ');
      }
    case 'T':
      switch (c2) {
        case 'G': s.grid = 1; return;
        case 'R': s.relaxed = 1; return;
        case 'L': s.landscape = 1; return;
        case 'U': s.upside_down = 1; return;
        case 'F': s.flip = 1; return;
        case 'K': s.kern = 1; return;
        case 'P': s.pdf_fonts = 1; return;
        case 'N':
          if (c3 != 'A') illegal_option(c1, c2, c3);
          s.no_align = 1;
          return;
        case 'T':
          if (c3 == 'S') {
            s.two_column = 1;
            s.symmetric = 1;
            return;
          }
          if (c3 != '\0') illegal_option(c1, c2, c3);
          s.two_column = 1;
          return;
        default: illegal_option(c1, c2, ' ');
      }
    case 'U':
      if (c2 == 'S') {
        s.no_showpage = 1;
        return;
      }
      illegal_option(c1, c2, ' ');
    case 'W':
      if (c2 == 'W') {
        s.warn_wrap = 1;
        return;
      }
      illegal_option(c1, c2, ' ');
    default:
      illegal_option(c1, ' ', ' ');
  }
}

}  // namespace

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

int32_t wrap_percent(int32_t v) { return ((v % 101) + 101) % 101; }

long parse_font_id(std::string_view text) {
  long id = 0;
  for (char c : text) {
    if (!is_digit(c)) return -1;
    id = id * 10 + (c - '0');
    if (id > 1000000) id = 1000000;  // far past every table; stays "too large"
  }
  return id;
}

void set_english_row(int id, std::string_view text) {
  std::array<std::string, 5> parts;
  size_t part = 0;
  for (char c : text) {
    if (c == ',') {
      if (++part == parts.size()) break;
      continue;
    }
    parts[part] += c;
  }
  EnglishFontRow& row = english_fonts[static_cast<size_t>(id)];
  row.family = parts[0].substr(0, kEnglishFamilyMax);
  for (size_t i = 0; i < 4; ++i) row.style[i] = parts[i + 1].substr(0, kEnglishStyleMax);
}

[[noreturn]] void illegal_option(char c1, char c2, char c3) {
  std::string line = "Illegal option -";
  line += c1;
  line += c2;
  line += c3;
  print_message(line);
  end_run(1);
}

void expand_control_file(size_t index) {
  const std::string name = arg_table[index];
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    print_message("Control file open error: " + name);
    return;
  }
  struct stat st {};
  const bool known = ::fstat(::fileno(file), &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    print_message("Control file open error: " + name);
    return;
  }
  if (known) {
    for (const OpenControlFile& open : open_control_files) {
      if (open.dev == st.st_dev && open.ino == st.st_ino) {
        std::fclose(file);
        fatal_error("Control file loop: " + name + " is already being read");
      }
    }
  }
  size_t insert_at = index + 1;
  char piece[256];
  // A control file is a few lines of switches; one that does not end (a
  // device such as /dev/zero, an endless pipe) or that is this long is
  // refused rather than read until memory runs out.
  size_t pieces = 0, words = 0;
  while (std::fgets(piece, sizeof piece, file) != nullptr) {
    if (++pieces > kControlPiecesMax) {
      std::fclose(file);
      fatal_error("Control file is too long: " + name);
    }
    char* save = nullptr;
    for (char* word = strtok_r(piece, " \n\t\r", &save); word != nullptr;
         word = strtok_r(nullptr, " \n\t\r", &save)) {
      if (++words > kControlWordsMax) {
        std::fclose(file);
        fatal_error("Control file is too long: " + name);
      }
      arg_table.insert(arg_table.begin() + static_cast<long>(insert_at), std::string(word));
      ++insert_at;
      for (OpenControlFile& open : open_control_files)
        if (open.end > index) ++open.end;
    }
  }
  std::fclose(file);
  if (known) open_control_files.push_back({st.st_dev, st.st_ino, insert_at});
}

void process_arguments() {
  for (arg_index = 1; arg_index < arg_table.size(); ++arg_index) {
    while (!open_control_files.empty() && open_control_files.back().end <= arg_index)
      open_control_files.pop_back();
    const std::string arg = arg_table[arg_index];
    if (arg.empty() || arg[0] != '-') {
      text_file_name = arg;
      continue;
    }
    process_switch(arg);
  }
  open_control_files.clear();
}

void args_reset() {
  arg_table.clear();
  open_control_files.clear();
  arg_index = 0;
}
