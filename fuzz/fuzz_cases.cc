#include "fuzz/fuzz_cases.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "driver/run.h"
#include "ps/out.h"
#include "support/ttf_builder.h"

namespace {

// The scratch directory every case of this process runs in, made on first
// use and removed with its files when the process ends.
std::string scratch_dir;
std::vector<std::string> scratch_files;

void remove_scratch() {
  for (const std::string& name : scratch_files) ::unlink((scratch_dir + "/" + name).c_str());
  ::rmdir(scratch_dir.c_str());
}

const std::string& scratch() {
  if (scratch_dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/kivo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch_dir = pattern;
    std::atexit(remove_scratch);
  }
  return scratch_dir;
}

void put_file(const FuzzFile& f) {
  const std::string path = scratch() + "/" + f.name;
  bool known = false;
  for (const std::string& name : scratch_files) known = known || name == f.name;
  if (!known) scratch_files.push_back(f.name);
  if (!write_file(path, f.bytes)) std::abort();
}

std::string bytes_of(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// ---- The fixed files ------------------------------------------------------

// Glyphs 1..5: a square, a triangle, a bowl of quadratic curves, a
// composite of a half-size square and a moved triangle, two nested squares.
std::vector<TtfGlyph> fixed_glyphs() {
  std::vector<TtfGlyph> glyphs;
  glyphs.push_back(TtfGlyph{});  // .notdef
  glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfGlyph triangle;
  triangle.contours = {{{100, 100, true}, {900, 100, true}, {500, 900, true}}};
  glyphs.push_back(triangle);
  TtfGlyph bowl;
  bowl.contours = {{{100, 500, true}, {100, 100, false}, {500, 100, true},
                    {900, 100, false}, {900, 500, true}, {500, 900, false}}};
  glyphs.push_back(bowl);
  TtfGlyph composite;
  TtfComponent half;
  half.glyph = 1;
  half.scale_kind = TtfScaleKind::uniform;
  half.scale_x = 0.5;
  TtfComponent moved;
  moved.glyph = 2;
  moved.dx = 40;
  moved.dy = 60;
  composite.components = {half, moved};
  glyphs.push_back(composite);
  TtfGlyph frame = ttf_rect_glyph(100, 100, 900, 900);
  frame.contours.push_back({{300, 300, true}, {300, 700, true}, {700, 700, true},
                            {700, 300, true}});
  glyphs.push_back(frame);
  return glyphs;
}

std::string big5_font() {
  TtfFont font;
  font.glyphs = fixed_glyphs();
  font.box = TtfBox{0, 0, 1000, 1000};
  font.big5 = {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}, {0xA443, 4},
               {0xA444, 5}, {0xA4A1, 1}, {0xC940, 3}, {0xF9D5, 4}};
  return build_ttf(font);
}

// The same glyphs through a Unicode map: 一 乙 丁 七 乃 (Big5 A440..A444).
std::string unicode_font() {
  TtfFont font;
  font.glyphs = fixed_glyphs();
  font.box = TtfBox{0, 0, 1000, 1000};
  font.write_format2 = false;
  font.write_format4 = true;
  font.unicode = {{0x4E00, 1}, {0x4E59, 2}, {0x4E01, 3}, {0x4E03, 4}, {0x4E43, 5}};
  return build_ttf(font);
}

const char kPicture[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 100 50\n"
    "0 0 100 50 rectfill\n"
    "%%EOF\n";

// ---- Switches chosen by input bits ----------------------------------------

struct BitSwitch {
  uint8_t byte;  // which of the leading input bytes
  uint8_t bit;
  const char* args[2];  // the switch and its parameter, if any
};

const BitSwitch kTextSwitches[] = {
    {0, 0, {"-tk", nullptr}}, {0, 1, {"-tp", nullptr}}, {0, 2, {"-tt", nullptr}},
    {0, 3, {"-tts", nullptr}}, {0, 4, {"-tl", nullptr}}, {0, 5, {"-tu", nullptr}},
    {0, 6, {"-tf", nullptr}}, {0, 7, {"-tg", nullptr}}, {1, 0, {"-fo", nullptr}},
    {1, 1, {"-fi", nullptr}}, {1, 2, {"-cd", nullptr}}, {1, 3, {"-tr", nullptr}},
    {1, 4, {"-cc", "#"}},     {1, 5, {"-fb", nullptr}}, {1, 6, {"-fs", "7"}},
    {1, 7, {"-tna", nullptr}},
};

const BitSwitch kFontSwitches[] = {
    {0, 0, {"-tp", nullptr}}, {0, 3, {"-fb", nullptr}}, {0, 4, {"-fo", nullptr}},
    {0, 5, {"-fi", nullptr}}, {0, 6, {"-fr", "30"}},   {0, 7, {"-fs", "8"}},
};

template <size_t N>
void add_switches(const BitSwitch (&table)[N], const uint8_t* data, size_t size,
                  std::vector<std::string>* args) {
  for (const BitSwitch& s : table) {
    if (s.byte >= size || (data[s.byte] >> s.bit & 1) == 0) continue;
    for (const char* a : s.args)
      if (a != nullptr) args->push_back(a);
  }
}

// The texts of the EPS target, each inserting x.eps.
const char* const kEpsTexts[] = {
    "@ifx.eps@\n",
    "A@iw100@ifx.eps@B\n",
    "@il50imb@ifx.eps@\xA4\x40\n",
    "AB@imc@ifx.eps@CD\n",
    "@iml@iw300@ifx.eps@\n",
    "@imr@il700@ifx.eps@\n",
    "@imt@iw20il20@ifx.eps@\xA4\x41\n",
    "\xA4\x40\xA4\x41@imb@iw1@il1@ifx.eps@\n@ifx.eps@\n",
};

}  // namespace

const std::vector<FuzzFile>& fuzz_fixed_files() {
  static const std::vector<FuzzFile> files = {
      {"ntu_kai.ttf", big5_font()},
      {"ntu_mm.ttf", unicode_font()},
      {"pic.eps", kPicture},
  };
  return files;
}

FuzzCase font_case(const uint8_t* data, size_t size) {
  FuzzCase c;
  c.args = {"kivo", "-fp", "."};  // the case's own fonts, never the system's
  add_switches(kFontSwitches, data, size, &c.args);
  const uint8_t flags = size > 0 ? data[0] : 0;
  const unsigned face = flags >> 1 & 3;
  if (face != 0) {
    c.args.push_back("-fc3");
    c.args.push_back("ntu_kai:" + std::to_string(face - 1));
  }
  size_t at = size > 1 ? 2 : size;
  const size_t codes = size > 1 ? data[1] & 7 : 0;
  std::string text = "A";
  for (size_t i = 0; i < codes && at + 2 <= size; ++i, at += 2) {
    // Only codes that the text loop reads as Chinese (lead above 128).
    text += static_cast<char>(data[at] | 0x81);
    text += static_cast<char>(data[at + 1]);
  }
  text += "\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44\xA4\xA1\xC9\x40\xF9\xD5\xA1\x40\n";
  c.args.push_back("doc.txt");
  c.files = {{"doc.txt", text}, {"ntu_kai.ttf", bytes_of(data + at, size - at)}};
  return c;
}

FuzzCase text_case(const uint8_t* data, size_t size) {
  FuzzCase c;
  c.args = {"kivo", "-fp", "."};  // the case's own fonts, never the system's
  add_switches(kTextSwitches, data, size, &c.args);
  c.args.push_back("doc.txt");
  const size_t at = size < 2 ? size : 2;
  c.files = fuzz_fixed_files();
  c.files.push_back({"doc.txt", bytes_of(data + at, size - at)});
  return c;
}

FuzzCase eps_case(const uint8_t* data, size_t size) {
  FuzzCase c;
  const uint8_t choice = size > 0 ? data[0] : 0;
  const size_t texts = sizeof kEpsTexts / sizeof kEpsTexts[0];
  c.args = {"kivo", "-fp", "."};  // the case's own fonts, never the system's
  if (choice & 0x10) c.args.push_back("-tl");
  if (choice & 0x20) c.args.push_back("-tt");
  c.args.push_back("doc.txt");
  const size_t at = size > 0 ? 1 : 0;
  c.files = {{"doc.txt", kEpsTexts[choice % texts]},
             {"ntu_kai.ttf", fuzz_fixed_files()[0].bytes},
             {"x.eps", bytes_of(data + at, size - at)}};
  return c;
}

bool text_case_has_user_postscript(const uint8_t* data, size_t size) {
  const bool own_control = size > 1 && (data[1] >> 4 & 1) != 0;
  const uint8_t control = own_control ? '#' : '@';
  bool after_control = false;
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == control) after_control = true;
    if (!after_control || i + 1 >= size || (data[i] | 0x20) != 'i') continue;
    const uint8_t next = data[i + 1] | 0x20;
    if (next == 'p') return true;
    if (next != 'f') continue;
    // A picture's name runs to the next control character. The fixed
    // picture is PostScript KIVO can vouch for; any other file the name
    // may reach (the text itself, a font) is not.
    size_t end = i + 2;
    while (end < size && data[end] != control) ++end;
    const std::string_view name(reinterpret_cast<const char*>(data + i + 2), end - i - 2);
    if (name != "pic.eps") return true;
  }
  return false;
}

FuzzResult fuzz_run(const FuzzCase& c) {
  for (const FuzzFile& f : c.files) put_file(f);
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || ::chdir(scratch().c_str()) != 0) std::abort();

  std::vector<std::string> args = c.args;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  FuzzResult result;
  run_reset();
  out_set_sink(&result.document);
  result.status = run_main(static_cast<int>(args.size()), argv.data());
  out_set_sink(nullptr);
  // Fonts unmapped and closed, the text file closed: nothing of this run
  // is left to the next.
  run_reset();

  if (::fchdir(back) != 0) std::abort();
  ::close(back);
  return result;
}
