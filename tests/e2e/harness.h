// Runs the built kivo in a temporary directory and checks its documents
// with Ghostscript.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileEntry {
  std::string name;     // relative to the run's directory; folders are made
  std::string content;  // bytes as they are
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kivo with the arguments (argv[0] is "kivo") in a fresh directory that
// holds the files. Each entry of env ("NAME=value") is set for the run;
// "@DIR@" in a value, and in the content of a file, stands for the run's
// directory. KIVO_NO_RC is 1, so that no user control file is read, unless
// an entry sets it.
RunResult run_kivo(const std::vector<std::string>& args, const std::vector<FileEntry>& files,
                   const std::vector<std::string>& env = {});

// Runs any program (argv[0] a path) in the directory, with optional stdin
// (a pipe that holds the input; /dev/null when there is none) and
// environment entries ("NAME=value"). KIVO_NO_RC is 1 unless an entry sets
// it, for KIVO and the programs that run it.
RunResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                      const std::string& input = "", const std::vector<std::string>& env = {});

// Hands a document to Ghostscript; "" when it ran to its end without an
// error, else what Ghostscript said.
std::string gs_check(const std::string& document);

// The bytes of a file ("" when it cannot be read), and of a file of the
// source tree (a path relative to its top).
std::string read_file(const std::string& path);
std::string read_source(const std::string& name);

// The text converted with the C library's iconv; "" when a character does
// not convert.
std::string convert(const std::string& text, const char* from, const char* to);

// The text of scripts/real_text.sh NAME; "" with the reason in `absent`
// when its package (or a tool it needs) is not installed.
std::string real_text(const std::string& name, std::string* absent);

// Each page of a PostScript or PDF file (named `name` in a scratch
// directory) as Ghostscript draws it at 100 dpi on US Letter, pages
// first..last (0: all), as pgmraw images.
std::vector<std::string> pages_of(const std::string& name, const std::string& bytes, int first = 0,
                                  int last = 0);

// A gray image, as Ghostscript's pgmraw device writes one (P5, 255 levels,
// comments in the header): row 0 at the top; 0 black, 255 white.
struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
// False when the file is no such image.
bool read_pgm(const std::string& path, Gray* image);

// The box of an image's dots darker than mid grey, within the columns
// [x_from, x_to) and rows [y_from, y_to) (-1: to the image's edge); x1 is
// -1 where there are none.
struct DarkBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
DarkBox dark_box(const Gray& g, int x_from = 0, int x_to = -1, int y_from = 0, int y_to = -1);

// A real Traditional Chinese text: the Debian New Maintainers' Guide
// (package maint-guide-zh-tw, which the test set-up installs), in UTF-8;
// "" when it is not installed (say kRealTextAbsent and skip).
std::string real_text_utf8();
constexpr const char* kRealTextAbsent = "maint-guide-zh-tw is not installed";

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);

// "" when the wanted lines occur in the text in this order (not
// necessarily adjacent); else a description of the first one missing.
std::string lines_in_order(const std::string& text, const std::vector<std::string>& wanted);

// ---- The text of a document read back, against its source

// The Chinese font the tests take from fonts-arphic-bkai00mp: whether it
// is installed, and the arguments that make it the font of kivo's Chinese
// fonts 3 and 4 (added after `args`).
bool have_kai();
std::vector<std::string> kai_args(std::vector<std::string> args);

// The code points of a UTF-8 string (a sequence cut short takes what is
// there).
std::vector<uint32_t> code_points(const std::string& s);

// Blanks, and the rule characters a text extractor runs together (of a
// line of dashes it may drop some), are left out of the comparisons.
bool dropped(char c);

// The marks no line may start with (closing) or end with (opening) under
// -tw: the ASCII , . ; : ? ! ) ] }, and ( [ {; the Chinese and fullwidth
// closing and opening punctuation (，。、」』）：；！？〉》】〕, and
// 「『（〈《【〔); and “, which opens.
bool closing_mark(uint32_t code_point);
bool opening_mark(uint32_t code_point);

// The text's lines, blanks (and no-break spaces) and the dropped
// characters taken out; lines left empty are left out.
std::vector<std::string> paragraphs_of(const std::string& text);

// Where a line of a document's text lies in the paragraphs it was set
// from, laid one after the other: it begins in `paragraph` at byte
// `offset`; `starts` when that is the paragraph's start, `ends` when the
// line ends where a paragraph ends (a line the extractor joins across two
// paragraphs is read across).
struct LaidLine {
  size_t paragraph = 0, offset = 0;
  bool starts = false, ends = false;
};

// "" when the lines (without blanks and dropped characters, as
// paragraphs_of makes them) are the paragraphs' text, in order and whole,
// and `laid` says where each one lies; else where they part: the first
// line out of order, or the text missing after the last line.
std::string lay_lines(const std::vector<std::string>& lines,
                      const std::vector<std::string>& paragraphs, std::vector<LaidLine>* laid);

// Every line break the layout made (not one of the text's own) puts no
// closing mark first and no opening mark last, and the lines are the
// paragraphs' text in order (lay_lines); "" when so, else the first fault.
std::string breaks_follow_the_rules(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& paragraphs);

// A scratch directory removed when the object goes.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  void write(const FileEntry& file) const;
};
