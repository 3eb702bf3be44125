// The ToUnicode map of a font: the text each code copies as.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The CMap's text for the codes (one or two bytes each), code and code
// point pairs in any order; codes without a code point (0) are left out.
// Runs of codes whose code points follow one another are ranges.
std::string to_unicode_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, int code_bytes);
