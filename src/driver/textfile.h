// The text files: each a byte stream read once, with one byte of push-back
// and a look ahead at its first bytes (to tell how it is encoded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text files of the run in order ("-" is standard input); empty when
// the arguments name none.
extern std::vector<std::string> text_file_names;

// The name that stands for standard input, and how it is called in
// messages and the title comment.
constexpr const char* kStandardInputName = "-";
constexpr const char* kStandardInputTitle = "(standard input)";

// The name a text goes by in titles, headers and reports: its file name,
// or kStandardInputTitle for standard input.
inline std::string text_title(const std::string& name) {
  return name == kStandardInputName ? std::string(kStandardInputTitle) : name;
}

constexpr int kTextEnd = -1;

// How much of a text is looked at before it is read.
constexpr size_t kTextHeadBytes = 1 << 16;

enum class TextOpen { ok, missing, directory };

// Opens a text file for reading, or standard input for "-". A text that is
// no regular file (standard input, a pipe such as the shell's <(...), a
// FIFO) can be opened again after text_close: it goes on where it was,
// with what was read ahead and not taken read first.
TextOpen text_open(const std::string& name);

// Whether standard input is a pipe, FIFO, socket or regular file: a run
// whose arguments name no text reads it then.
bool standard_input_has_text();

// The first bytes of the open text, read ahead without being taken: up to
// kTextHeadBytes of a file (fewer only when it is shorter); of a pipe or
// another stream, what it has given by the time it has given some, up to
// the same bound. `whole` is set when the text ends within them.
std::string_view text_head(bool* whole);

// The next byte (0..255), or kTextEnd at the end of the file. A read that
// fails reads as the end, and text_failed says so from then on.
int text_getc();

// True once a read of the text file has failed; the message says why.
bool text_failed();
const std::string& text_failure();

// Returns a byte to the stream; pushing back kTextEnd has no effect.
void text_ungetc(int c);

void text_close();

// Two passes over the same texts (documents whose pages stand alone):
// while the first pass reads, every text that is no regular file is also
// copied into a temporary file (text_copies_make); the second pass then
// opens those copies, from their start, by the same names
// (text_copies_read), and regular files again. text_copies_drop ends it.
void text_copies_make();
void text_copies_read();
void text_copies_drop();

// Back to the start of a run: no file open, nothing kept of standard input.
void text_reset();

// Test support: read from a string instead of a file.
void text_open_string(const std::string& bytes);
