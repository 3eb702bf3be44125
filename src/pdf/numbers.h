// Numbers and strings as a PDF's content and dictionaries hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// v with at most `decimals` decimals (0 to 9), trailing zeros and a bare
// point left out ("12", "0.5", "-3.25"); "-0" is written "0". Rounded as
// printf's "%.*f" rounds. Returns the value a reader takes the digits for.
double pdf_number(std::string& to, double v, int decimals);
// The value pdf_number would write v as, without writing it.
double pdf_rounded(double v, int decimals);

// A whole number.
void pdf_int(std::string& to, int64_t v);

// The bytes as a literal string, "(...)" with (, ), \ and the carriage
// return escaped (a bare line end in a string reads as a newline).
void pdf_literal(std::string& to, std::string_view bytes);

// A text string (the Info dictionary's): printable ASCII as a literal
// string; valid UTF-8 otherwise as UTF-16BE with its byte-order mark; any
// other bytes as they are, escaped.
void pdf_text_string(std::string& to, std::string_view text);

// A code point as UTF-16BE hex digits (a surrogate pair beyond the BMP).
void pdf_utf16_hex(std::string& to, uint32_t code_point);

// A name's characters: those outside ! to ~, and # ( ) < > [ ] { } / %,
// as #XX.
void pdf_name(std::string& to, std::string_view name);
