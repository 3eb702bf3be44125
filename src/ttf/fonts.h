// The Chinese font table: font ids 0..39 name TrueType files by base name,
// looked for along the font path; each id has one slot that holds the open
// file for the rest of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kChineseFontCount = 40;
constexpr int kChineseNameMax = 9;

// The current Chinese font id (default 3) and the search path.
extern int16_t chinese_font;
extern std::string font_path;
extern std::array<std::string, kChineseFontCount> chinese_font_names;

extern const char* const kDefaultFontPath;

struct FontSlot {
  int16_t state = 0;  // 0 never asked for, 1 open, -1 asked for and unusable
  int fd = -1;        // the open font file
  std::string file_name;
};

extern std::array<FontSlot, kChineseFontCount> font_slots;

// Makes font id usable: 1 when open, -1 when it cannot be used (the reason
// has been written to standard error).
int16_t ttf_open_font(int16_t id);

// Searches font_path for the file of font id; on success the slot holds it.
bool ttf_find_font_file(int16_t id);

// Frees what the slot holds in memory; the file stays open.
void ttf_release_font(int16_t id);

// The file names tried for font id, in search order.
std::string font_file_candidate(const std::string& entry, const std::string& base);

// Back to the start of a run: default names and path, every slot closed.
void ttf_fonts_reset();
