// The command line and control files: every switch applied to the settings,
// control files expanded in place into the argument table.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "base/report.h"
#include "base/sink.h"

// A control file whose words are still being processed: its identity and
// the index one past its last inserted word.
struct OpenControlFile {
  dev_t dev;
  ino_t ino;
  size_t end;
};

// The arguments of a run: the table (entry 0 is the program name;
// control-file words are inserted in place), the text files they name in
// order ("-" is standard input), and what reading control files keeps.
struct Arguments {
  std::vector<std::string> table;
  std::vector<std::string> text_files;
  std::vector<OpenControlFile> open_control_files;
  // The words all control files of the run have given so far.
  size_t control_words = 0;
  // The user control file read for the run, and the index one past the
  // words it gave (with those of the control files it named); entries from
  // 1 up to that index came from it. 0 when none was read.
  std::string user_control_name;
  size_t user_control_end = 0;
  // The entries of the -o switches (each followed by its file name): they
  // say where the document goes, not what it holds, and the document's
  // generating-command comment leaves them out.
  std::vector<size_t> output_words;
};

// What the switches act on: the options they set, the reporter for their
// messages, and the stream help screens go to.
struct ArgsContext {
  Arguments& args;
  Options& options;
  Reporter& report;
  Sink& out;
};

// What the arguments leave the run: it goes on, or it ends now with the
// status (a help screen, 0; a bad switch, 1, its message written).
struct ArgsEnd {
  bool ends = false;
  int status = 0;
};

// Applies entries 1.. of the table in order; every entry that is not a
// switch names a text file. A text file name among the user control
// file's words, or a switch there whose parameter would be the first word
// after them, ends the run with status 1.
ArgsEnd process_arguments(ArgsContext& ctx);

// The user control file: where it is looked for, and whether a file
// missing there is reported (a file KIVORC names is) or passed over.
// An empty name when none is looked for.
struct UserControlFile {
  std::string name;
  bool report_missing = false;
};

// The file KIVORC names when it is set and not empty; else kivo/kivorc in
// XDG_CONFIG_HOME when that is an absolute path; else in HOME/.config (no
// file when HOME is unset or empty). None when the first argument is -cn
// or KIVO_NO_RC is set to anything but "" or "0".
UserControlFile user_control_file(const Arguments& args);

// Inserts the words of the user control file before entry 1 of the
// table, as if they came first on the command line. True when there
// is no file or it was read (a missing file reported or not as
// user_control_file says); false after the message for a file that must
// end the run (see expand_control_file).
bool insert_user_control_file(Arguments& args, Reporter& report, const UserControlFile& file);

// The most control files are read for: lines of a file, bytes of a line,
// and words of all the files of a run together (files that name others
// grow with every level); more ends the run.
constexpr size_t kControlLinesMax = 65536;
constexpr size_t kControlLineBytesMax = 1 << 20;
constexpr size_t kControlWordsMax = 65536;

// Reads the control file named by entry `index` and inserts its words
// right after it. False after the message for a file that must end the
// run (one that names itself on the way, or one too long).
bool expand_control_file(Arguments& args, Reporter& report, size_t index);

// The decimal value of an all-digit text, or -1 when any character is not
// a decimal digit.
long parse_font_id(std::string_view text);

// Replaces row id of the English font table from "family,s0,s1,s2,s3".
void set_english_row(EnglishFontTable& table, int id, std::string_view text);

// "Illegal option -" and the three characters.
std::string illegal_option_message(char c1, char c2, char c3);

// -tc: the sizes scaled so that the line (after a gutter of so many
// English cells for line numbers) holds the English columns asked for.
// The Chinese pitch becomes 2 x width / columns, to a hundredth of a point
// below; the cell's size, -dx and the line advance scale with it. The
// options are unchanged unless the sizes fit.
enum class TextColumnsFit : uint8_t {
  fits,
  no_room,      // the line has no width for the columns
  no_pitch,     // -fsx + -dx is not above 0: nothing to scale from
  out_of_range  // a size would be 0 or less, or above 32767 points
};
TextColumnsFit fit_text_columns(Options& o, int gutter_cells);

// The C library's atol on a 32-bit value: blanks, a sign, then digits.
int32_t parse_number(std::string_view text);

// The spelling of the switches, for generators of command lines (the
// grammar fuzzer): the letters upper case, second '\0' for a switch of one
// letter; third '\0' for none, kSwitchAnyThird where any letter may
// follow, kSwitchDigitThird for a font table row's id.
constexpr char kSwitchAnyThird = '\x01';
constexpr char kSwitchDigitThird = '\x02';
struct SwitchSpelling {
  char first;
  char second;
  char third;
  bool takes_param;
};
std::vector<SwitchSpelling> switch_spellings();
