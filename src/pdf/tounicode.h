// The maps of a font's codes, as CMaps: the code space, the CID each code
// shows (the font's encoding) and the text each code copies as (its
// ToUnicode map).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a font's codes are written in its strings: one byte each (a Type 3
// font), two bytes each, or one byte for codes 00..7F and two for
// 8000..FFFF (the first glyphs of a font one byte, the rest two).
enum class CodeSpace : uint8_t { one_byte, two_bytes, mixed };

// The bytes of a code in the space.
int code_length(CodeSpace space, uint32_t code);

// The ToUnicode CMap for the codes, code and code point pairs in any order;
// codes without a code point (0) are left out. Runs of codes whose code
// points follow one another are ranges.
std::string to_unicode_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, CodeSpace space);

// The CMap that takes each code to its CID (code and CID pairs in any
// order), named `name`: runs of codes with CIDs in a row are ranges.
std::string cid_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, CodeSpace space,
                     const std::string& name);
