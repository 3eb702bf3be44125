// The text file: a byte stream read once, with one byte of push-back.
#pragma once

#include <string>

extern std::string text_file_name;

constexpr int kTextEnd = -1;

enum class TextOpen { ok, missing, directory };

TextOpen text_open(const std::string& name);

// The next byte (0..255), or kTextEnd at the end of the file. A read that
// fails reads as the end, and text_failed says so from then on.
int text_getc();

// True once a read of the text file has failed; the message says why.
bool text_failed();
const std::string& text_failure();

// Returns a byte to the stream; pushing back kTextEnd has no effect.
void text_ungetc(int c);

void text_close();

// Test support: read from a string instead of a file.
void text_open_string(const std::string& bytes);
