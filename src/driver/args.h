// The command line and control files: every switch applied to the settings,
// control files expanded in place into the argument table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Entry 0 is the program name; control-file words are inserted in place.
extern std::vector<std::string> arg_table;

// What the arguments leave the run: it goes on, or it ends now with the
// status (a help screen, 0; a bad switch, 1, its message written).
struct ArgsEnd {
  bool ends = false;
  int status = 0;
};

// Applies entries 1.. of arg_table in order; the last entry that is not a
// switch names the text file.
ArgsEnd process_arguments();

// The most control files are read for: lines of a file, bytes of a line,
// and words of all the files of a run together (files that name others
// grow with every level); more ends the run.
constexpr size_t kControlLinesMax = 65536;
constexpr size_t kControlLineBytesMax = 1 << 20;
constexpr size_t kControlWordsMax = 65536;

// Reads the control file named by entry `index` and inserts its words
// right after it. False after the message for a file that must end the
// run (one that names itself on the way, or one too long).
bool expand_control_file(size_t index);

// The decimal value of an all-digit text, or -1 when any character is not
// a decimal digit.
long parse_font_id(std::string_view text);

// Replaces row id of the English font table from "family,s0,s1,s2,s3".
void set_english_row(int id, std::string_view text);

// "Illegal option -" and the three characters.
std::string illegal_option_message(char c1, char c2, char c3);

// The C library's atol on a 32-bit value: blanks, a sign, then digits.
int32_t parse_number(std::string_view text);

void args_reset();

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
