#include "fuzz/fuzz_cases.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "codes/codes.h"
#include "driver/args.h"
#include "driver/run.h"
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
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kivo-fuzz-XXXXXX";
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
  bowl.contours = {{{100, 500, true},
                    {100, 100, false},
                    {500, 100, true},
                    {900, 100, false},
                    {900, 500, true},
                    {500, 900, false}}};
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
  frame.contours.push_back(
      {{300, 300, true}, {300, 700, true}, {700, 700, true}, {700, 300, true}});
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

// The bit of each target's input that chooses PDF output (-of pdf): one
// its cases left unread before PDF output was fuzzed, so that every input
// kept still makes the run it made.
struct PdfBit {
  const char* kind;
  uint8_t byte;
  uint8_t bit;
};
constexpr PdfBit kPdfBits[] = {{"font", 1, 3}, {"text", 2, 5}, {"eps", 0, 6}, {"grammar", 0, 7}};

bool pdf_bit_set(const char* kind, const uint8_t* data, size_t size) {
  for (const PdfBit& b : kPdfBits)
    if (std::string_view(kind) == b.kind) return b.byte < size && (data[b.byte] >> b.bit & 1) != 0;
  return false;
}

const BitSwitch kTextSwitches[] = {
    {0, 0, {"-tk", nullptr}},  {0, 1, {"-tp", nullptr}}, {0, 2, {"-tt", nullptr}},
    {0, 3, {"-tts", nullptr}}, {0, 4, {"-tl", nullptr}}, {0, 5, {"-tu", nullptr}},
    {0, 6, {"-tf", nullptr}},  {0, 7, {"-tg", nullptr}}, {1, 0, {"-fo", nullptr}},
    {1, 1, {"-fi", nullptr}},  {1, 2, {"-cd", nullptr}}, {1, 3, {"-tr", nullptr}},
    {1, 4, {"-cc", "#"}},      {1, 5, {"-fb", nullptr}}, {1, 6, {"-fs", "7"}},
    {1, 7, {"-tna", nullptr}}, {2, 3, {"-tw", nullptr}}, {2, 4, {"-th", "%f|%d|%p/%P"}},
    {2, 5, {"-of", "pdf"}},
};

const BitSwitch kFontSwitches[] = {
    {0, 0, {"-tp", nullptr}}, {0, 3, {"-fb", nullptr}}, {0, 4, {"-fo", nullptr}},
    {0, 5, {"-fi", nullptr}}, {0, 6, {"-fr", "30"}},    {0, 7, {"-fs", "8"}},
    {1, 3, {"-of", "pdf"}},   {1, 4, {"-tv", nullptr}},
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

// ---- The grammar target ----------------------------------------------------

// The input as a stream of choices; past its end every choice is 0.
struct Choices {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
  size_t pick(size_t n) { return n == 0 ? 0 : next() % n; }
  template <size_t N>
  const char* pick_of(const char* const (&list)[N]) {
    return list[pick(N)];
  }
};

// Numbers at the edges of what KIVO reads: 16 and 32 bits, floats, the
// paper limit, and digits past every range.
const char* const kIntegers[] = {
    "0",     "1",          "2",          "7",          "12",
    "99",    "255",        "1000",       "14400",      "14401",
    "30000", "32767",      "32768",      "65535",      "65536",
    "99999", "2147483647", "2147483648", "4294967296", "99999999999999999999999999999999999999999",
};
const char* const kDecimals[] = {
    "0.5",
    "0.",
    "1.25",
    "32767.99",
    "0.004",
    "0.006",
    "0.000000000000000000000000000000000000000000001",
    "340282346638528859811704183484516925440.5",
    "9999999999999999999999999999999999999999999999.9",
};
const char* const kSigns[] = {"", "", "+", "-"};

// The fixed fonts' characters, others no font has, the ideographic space
// and line-drawing symbols.
const char* const kBig5[] = {
    "\xA4\x40", "\xA4\x41", "\xA4\x42", "\xA4\x43", "\xA4\x44", "\xA4\xA1", "\xC9\x40", "\xF9\xD5",
    "\xA1\x40", "\xA2\x71", "\xA2\x7A", "\xA2\x7D", "\xA4\xF4", "\xFE\xFE", "\xC6\xD9",
};
const char* const kWords[] = {"Hello", " ", "(x)", "\\", "a b  c", "%%EOF", "x)(y", "\xFF"};
const char* const kBreaks[] = {"\n", "\n\n", "\r", "\r\n", "\x0C", "\t"};
const char* const kPieces[] = {"x", "\t", "\xA4\x40", "\n", "@cy1000-@", "@cx1000+@", "@fs99+@"};

std::string integer_of(Choices& in, bool negative_too) {
  std::string n = in.pick_of(kIntegers);
  if (negative_too && (in.next() & 3) == 0) n = "-" + n;
  return n;
}

std::string decimal_of(Choices& in, bool negative_too) {
  std::string n = (in.next() & 1) ? in.pick_of(kDecimals) : in.pick_of(kIntegers);
  if (negative_too && (in.next() & 3) == 0) n = "-" + n;
  return n;
}

char letter_case(Choices& in, int letter) {
  const char c = static_cast<char>(letter);
  return (in.next() & 1) ? static_cast<char>(c | 0x20) : c;
}

// What follows a code's letters, as the code reads it.
std::string code_param(Choices& in, const CodeSpelling& code) {
  const char* const kAnyBytes[] = {"0", "1", "2", "9", "x", "A", " "};
  switch (code.param) {
    case CodeParam::none:
      return "";
    case CodeParam::any_byte:
      return in.pick_of(kAnyBytes);
    case CodeParam::digit:
      return std::string(1, static_cast<char>('0' + in.pick(10)));
    case CodeParam::digit_integer:
      return integer_of(in, false) + in.pick_of(kSigns);
    case CodeParam::digit_decimal:
      return decimal_of(in, false) + in.pick_of(kSigns);
    case CodeParam::direct_integer:
      return integer_of(in, true) + in.pick_of(kSigns);
    case CodeParam::direct_decimal:
      return decimal_of(in, true) + in.pick_of(kSigns);
    case CodeParam::own:
      break;
  }
  const int second = code.second;
  switch (code.first << 8 | second) {
    case 'F' << 8 | 'I': {
      const char* const kForms[] = {"", "x", "y"};
      const std::string form = in.pick_of(kForms);
      if (form.empty()) return std::string(1, static_cast<char>('0' + in.pick(10)));
      return form + integer_of(in, true);
    }
    case 'F' << 8 | 'S': {
      const char* const kForms[] = {"", "x", "y"};
      return in.pick_of(kForms) + integer_of(in, false) + in.pick_of(kSigns);
    }
    case 'I' << 8 | 'E':
      return std::string(in.pick_of(kWords)) + in.pick_of(kBig5);
    case 'I' << 8 | 'F': {
      const char* const kNames[] = {"pic.eps", "pic.eps", "missing.eps", "."};
      return in.pick_of(kNames);
    }
    case 'I' << 8 | 'L':
    case 'I' << 8 | 'W':
      return decimal_of(in, true);
    case 'I' << 8 | 'M': {
      const char* const kModes[] = {"t", "b", "c", "l", "r", "x"};
      return in.pick_of(kModes);
    }
    // PostScript of the case's own, which any interpreter takes.
    case 'I' << 8 | 'P':
      return "0 0 moveto";
    case 'T' << 8 | 'N':
      return (in.next() & 1) ? "A" + std::to_string(in.pick(3)) : "B";
    default:
      return "";
  }
}

// The codes a grammar text chooses from: the table but codes added since
// (@tv), so that the inputs kept choose the codes they always chose.
std::vector<CodeSpelling> grammar_codes() {
  std::vector<CodeSpelling> table;
  for (const CodeSpelling& code : code_spellings())
    if (!(code.first == 'T' && code.second == 'V')) table.push_back(code);
  return table;
}

// One code sequence: one to three codes between control characters.
std::string code_sequence(Choices& in, char control) {
  static const std::vector<CodeSpelling> codes = grammar_codes();
  std::string seq(1, control);
  const size_t count = 1 + in.pick(3);
  for (size_t i = 0; i < count; ++i) {
    const CodeSpelling& code = codes[in.pick(codes.size())];
    seq += letter_case(in, code.first);
    if (code.second == kCodeDigitSecond)
      seq += static_cast<char>('0' + in.pick(10));
    else
      seq += letter_case(in, code.second);
    seq += code_param(in, code);
    // A code that reads to the control character ends the sequence.
    if (code.first == 'I' && (code.second == 'E' || code.second == 'F' || code.second == 'P'))
      break;
  }
  seq += control;
  return seq;
}

// The switches' parameters: numbers, and for the switches that name
// files only the case's own files (never a system font or file).
std::string switch_param(Choices& in, const SwitchSpelling& sw) {
  const int key = sw.first << 16 | sw.second << 8 | (sw.third == kSwitchDigitThird ? 1 : 0);
  switch (key) {
    case 'C' << 16 | 'C' << 8:
      return (in.next() & 1) ? "#" : "@";
    case 'C' << 16 | 'F' << 8:
      return "ctl.txt";
    case 'F' << 16 | 'P' << 8:
      return ".";
    case 'F' << 16 | 'F' << 8: {
      const char* const kLists[] = {"ntu_mm", "ntu_kai,ntu_mm", "nofont", ",,"};
      return in.pick_of(kLists);
    }
    case 'F' << 16 | 'C' << 8 | 1: {
      const char* const kNames[] = {"ntu_mm", "ntu_kai", "ntu_mm.ttf", "./ntu_kai.ttf:0", "nofont"};
      return in.pick_of(kNames);
    }
    case 'F' << 16 | 'E' << 8 | 1: {
      const char* const kRows[] = {"Times,-Roman,-Bold,-Italic,-BoldItalic", "Courier",
                                   "Helvetica,,-Bold", "Bad Name", "x(y"};
      return in.pick_of(kRows);
    }
    default:
      break;
  }
  return (in.next() & 1) ? decimal_of(in, true) : integer_of(in, true);
}

// The switches a grammar input chooses from: the table but -o and -of,
// which say where the document goes and in which format (a case's
// document is captured), and switches added since (-tq, -pn, -ln, -tc, -tv), so
// that the inputs kept choose the switches they always chose.
std::vector<SwitchSpelling> grammar_switches() {
  std::vector<SwitchSpelling> table;
  for (const SwitchSpelling& sw : switch_spellings())
    if (sw.first != 'O' && !(sw.first == 'T' && sw.second == 'Q') &&
        !(sw.first == 'P' && sw.second == 'N') && !(sw.first == 'L' && sw.second == 'N') &&
        !(sw.first == 'T' && sw.second == 'C') && !(sw.first == 'T' && sw.second == 'V'))
      table.push_back(sw);
  return table;
}

// Up to seven switches from the switch table, spelled in either case.
std::vector<std::string> switches_of(Choices& in, char* control) {
  static const std::vector<SwitchSpelling> table = grammar_switches();
  std::vector<std::string> args;
  const size_t count = in.pick(8);
  for (size_t i = 0; i < count; ++i) {
    const SwitchSpelling& sw = table[in.pick(table.size())];
    // The fallback font fontconfig gives for a character is the machine's.
    if (sw.first == 'F' && sw.second == 'F' && sw.third == 'A') continue;
    // A help screen ends the run before any text: rarely.
    if (sw.first == 'H' && (in.next() & 15) != 0) continue;
    std::string spelled = "-";
    spelled += letter_case(in, sw.first);
    if (sw.second != '\0') spelled += letter_case(in, sw.second);
    if (sw.third == kSwitchDigitThird)
      spelled += std::to_string(in.pick(6));
    else if (sw.third == kSwitchAnyThird)
      spelled += (in.next() & 7) == 0 ? "z" : "";
    else if (sw.third != '\0')
      spelled += letter_case(in, sw.third);
    args.push_back(spelled);
    if (sw.takes_param) {
      args.push_back(switch_param(in, sw));
      if (sw.first == 'C' && sw.second == 'C') *control = args.back()[0];
    }
  }
  return args;
}

// The text: codes, characters, words, line ends, and long runs of one
// piece (a pen driven far off, tabs, a line longer than a string), up to
// a bound that keeps a run short.
constexpr size_t kGrammarTextMax = 1 << 17;

std::string text_of(Choices& in, char control) {
  std::string text;
  while (in.more() && text.size() < kGrammarTextMax) {
    switch (in.pick(8)) {
      case 0:
      case 1:
      case 2:
        text += code_sequence(in, control);
        break;
      case 3:
      case 4:
        text += in.pick_of(kBig5);
        break;
      case 5:
        text += in.pick_of(kWords);
        break;
      case 6:
        text += in.pick_of(kBreaks);
        break;
      case 7: {
        const std::string piece = in.pick_of(kPieces);
        const size_t times = (size_t{in.next()} << 8) + 1;
        for (size_t i = 0; i < times && text.size() < kGrammarTextMax; ++i) text += piece;
        break;
      }
    }
  }
  return text;
}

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
  const uint8_t text_choice = size > 2 ? data[2] : 0;
  static const char* const kEncodings[] = {nullptr, "-eb", "-eu", "-eh"};
  if (const char* e = kEncodings[text_choice & 3]) c.args.push_back(e);
  const size_t at = size < kTextStart ? size : kTextStart;
  const std::string text = bytes_of(data + at, size - at);
  if ((text_choice & 0x80) != 0) c.args.insert(c.args.end(), {"-ff", "ntu_mm"});
  // -tv where -tt (byte 0, bit 2) and -ff (byte 2, bit 7) are both chosen,
  // which no input kept has.
  if ((text_choice & 0x80) != 0 && (data[0] & 0x04) != 0) c.args.push_back("-tv");
  c.files = fuzz_fixed_files();
  const bool pipe = (text_choice & 0x40) != 0;
  const auto first_text = [&](const std::string& bytes) {
    if (pipe) {
      c.args.push_back("-");
      c.from_pipe = true;
      c.piped = bytes;
    } else {
      c.args.push_back("doc.txt");
      c.files.push_back({"doc.txt", bytes});
    }
  };
  if ((text_choice & 4) != 0) {
    // Two texts, each read and detected on its own.
    const size_t half = text.size() / 2;
    first_text(text.substr(0, half));
    c.args.push_back("doc2.txt");
    c.files.push_back({"doc2.txt", text.substr(half)});
  } else {
    first_text(text);
  }
  return c;
}

FuzzCase eps_case(const uint8_t* data, size_t size) {
  FuzzCase c;
  const uint8_t choice = size > 0 ? data[0] : 0;
  const size_t texts = sizeof kEpsTexts / sizeof kEpsTexts[0];
  c.args = {"kivo", "-fp", "."};  // the case's own fonts, never the system's
  if (choice & 0x10) c.args.push_back("-tl");
  if (choice & 0x20) c.args.push_back("-tt");
  // -tv where bit 7 is set and bit 3 clear, which no input kept has.
  if ((choice & 0x88) == 0x80) c.args.push_back("-tv");
  if (pdf_bit_set("eps", data, size)) c.args.insert(c.args.end(), {"-of", "pdf"});
  c.args.push_back("doc.txt");
  const size_t at = size > 0 ? 1 : 0;
  c.files = {{"doc.txt", kEpsTexts[choice % texts]},
             {"ntu_kai.ttf", fuzz_fixed_files()[0].bytes},
             {"x.eps", bytes_of(data + at, size - at)}};
  return c;
}

bool text_case_has_user_postscript(const uint8_t* data, size_t size) {
  if (pdf_bit_set("text", data, size)) return false;
  const bool own_control = size > 1 && (data[1] >> 4 & 1) != 0;
  const uint8_t control = own_control ? '#' : '@';
  bool after_control = false;
  for (size_t i = kTextStart; i < size; ++i) {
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

namespace {

// Standard input for the run of a case: a pipe, written by a thread of its
// own, in two parts when the text starts with ASCII and goes on with more:
// the ASCII first, the rest once the run has read all of it (or the run is
// over). The pipe's end is standard input until the run is over.
class PipedInput {
 public:
  explicit PipedInput(const std::string& bytes) {
    int fds[2];
    saved_ = ::dup(0);
    if (saved_ < 0 || ::pipe2(fds, O_CLOEXEC) != 0 || ::dup2(fds[0], 0) < 0) std::abort();
    ::close(fds[0]);
    writer_ = std::thread([this, bytes, fd = fds[1]] { write_parts(bytes, fd); });
  }
  ~PipedInput() {
    over_ = true;
    // The read end closed: a write that waits fails, and the thread ends.
    if (::dup2(saved_, 0) < 0) std::abort();
    ::close(saved_);
    writer_.join();
  }
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

 private:
  static bool write_all(int fd, const char* data, size_t len) {
    while (len > 0) {
      const ssize_t n = ::write(fd, data, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      len -= static_cast<size_t>(n);
    }
    return true;
  }
  void write_parts(const std::string& bytes, int fd) {
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == bytes.size()) ascii = 0;
    bool ok = write_all(fd, bytes.data(), ascii);
    // Until the reader has taken the first part.
    int unread = 1;
    while (ok && ascii > 0 && !over_ && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0)
      ::usleep(20);
    if (ok) write_all(fd, bytes.data() + ascii, bytes.size() - ascii);
    ::close(fd);
  }

  int saved_ = -1;
  std::atomic<bool> over_{false};
  std::thread writer_;
};

}  // namespace

FuzzResult fuzz_run(const FuzzCase& c) {
  for (const FuzzFile& f : c.files) put_file(f);
  std::optional<PipedInput> piped;
  if (c.from_pipe) piped.emplace(c.piped);
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || ::chdir(scratch().c_str()) != 0) std::abort();

  std::vector<std::string> args = c.args;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  FuzzResult result;
  // The case's switches alone: no user control file of the machine.
  ::setenv("KIVO_NO_RC", "1", 1);
  // A run's records are its own: nothing of this run is left to the next.
  RunCapture capture;
  capture.document = &result.document;
  result.status = run_main(static_cast<int>(args.size()), argv.data(), capture);
  piped.reset();

  if (::fchdir(back) != 0) std::abort();
  ::close(back);
  return result;
}

FuzzCase grammar_case(const uint8_t* data, size_t size) {
  Choices in{data, size};
  FuzzCase c;
  c.args = {"kivo", "-fp", "."};  // the case's own fonts, never the system's
  // The first choice (the number of switches) reads its low bits only.
  if (pdf_bit_set("grammar", data, size)) c.args.insert(c.args.end(), {"-of", "pdf"});
  char control = '@';
  const std::vector<std::string> switches = switches_of(in, &control);
  c.args.insert(c.args.end(), switches.begin(), switches.end());
  // A control file of switches of its own (which may name it again).
  char file_control = control;
  std::string control_file;
  for (const std::string& word : switches_of(in, &file_control)) control_file += word + "\n";
  c.files = fuzz_fixed_files();
  c.files.push_back({"ctl.txt", control_file});
  // -tc: the sizes scaled to 20..400 columns, where bits 3 and 4 of the
  // first byte (which the count of switches does not read) are both set.
  // The choices read are the same, and no input kept sets both.
  if (size > 0 && (data[0] & 0x18) == 0x18)
    c.args.insert(c.args.end(), {"-tc", std::to_string(kTextColumnsMin + size % 381)});
  // -tv where bit 5 of the first byte is set and bits 3 and 4 are clear,
  // which no input kept has; its text then turns vertical writing off and
  // on again at its end.
  const bool vertical = size > 0 && (data[0] & 0x38) == 0x20;
  if (vertical) c.args.push_back("-tv");
  std::string tail;
  if (vertical)
    tail = std::string("\n") + control + "tv0" + control + "across\n" + control + "tv1" + control +
           "\xA4\x40(A)\n";
  if (size > 0 && (data[0] & 0x40) != 0) {
    c.args.push_back("-");
    c.from_pipe = true;
    c.piped = text_of(in, control) + tail;
  } else {
    c.args.push_back("doc.txt");
    c.files.push_back({"doc.txt", text_of(in, control) + tail});
  }
  return c;
}

std::string pdf_input(const std::string& kind, std::string input) {
  for (const PdfBit& b : kPdfBits) {
    if (kind != b.kind) continue;
    if (input.size() <= b.byte) input.resize(b.byte + 1, '\0');
    input[b.byte] = static_cast<char>(input[b.byte] | 1 << b.bit);
  }
  return input;
}

bool is_pdf(const std::string& document) {
  return document.rfind("%PDF-", 0) == 0;
}
