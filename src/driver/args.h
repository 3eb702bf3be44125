// The command line and control files: every switch applied to the settings,
// control files expanded in place into the argument table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Entry 0 is the program name; control-file words are inserted in place.
extern std::vector<std::string> arg_table;

// Applies entries 1.. of arg_table in order. A help switch prints its screen
// and ends the run with status 0; a bad switch ends it with status 1.
void process_arguments();

// The most a control file is read for: pieces of up to 255 bytes (lines,
// or parts of longer ones) and words; a longer one ends the run.
constexpr size_t kControlPiecesMax = 65536;
constexpr size_t kControlWordsMax = 65536;

// Reads the control file named by entry `index` and inserts its words
// right after it.
void expand_control_file(size_t index);

// The decimal value of an all-digit text, or -1 when any character is not
// a decimal digit.
long parse_font_id(std::string_view text);

// Replaces row id of the English font table from "family,s0,s1,s2,s3".
void set_english_row(int id, std::string_view text);

// Writes "Illegal option -" and the three characters, then ends with status 1.
[[noreturn]] void illegal_option(char c1, char c2, char c3);

// The C library's atol on a 32-bit value: blanks, a sign, then digits.
int32_t parse_number(std::string_view text);

// ((v mod 101) + 101) mod 101 with the truncating remainder.
int32_t wrap_percent(int32_t v);

void args_reset();
