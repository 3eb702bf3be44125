// The Chinese font table: font ids 0..39 name TrueType files by base name,
// looked for along the font path; each id has one slot that holds the open
// file, its bytes and the tables read from it for the rest of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kChineseFontCount = 40;
constexpr int kChineseNameMax = 9;

// The current Chinese font id (default 3) and the search path.
extern int16_t chinese_font;
extern std::string font_path;
extern std::array<std::string, kChineseFontCount> chinese_font_names;

extern const char* const kDefaultFontPath;

// One sub-header of a format 2 character map. range_index is the index in
// the slot's glyph_ids of the entry for first_code (not the file's byte
// offset); it has been checked at open so that the whole range lies in
// glyph_ids.
struct SubHeader {
  uint16_t first_code = 0;
  uint16_t entry_count = 0;
  int16_t id_delta = 0;
  uint16_t range_index = 0;
};

// Where a table lies in the file; its extent has been checked against the
// file size before anything reads it.
struct TableSlice {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool present = false;
};

struct FontSlot {
  int16_t state = 0;  // 0 never asked for, 1 open, -1 asked for and unusable
  int fd = -1;        // the open font file
  std::string file_name;

  // The file's bytes: a read-only memory map of the whole file, or, where
  // the file cannot be mapped, one copy read into `copy`.
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool mapped = false;
  std::vector<uint8_t> copy;

  TableSlice cmap, glyf, head, loca;

  // From the head table.
  int16_t x_min = 0;
  int16_t y_min = 0;
  uint16_t width = 0;   // xMax - xMin, 1..32747
  uint16_t height = 0;  // yMax - yMin, 1..32747
  bool short_loca = false;

  // The format 2 character map: sub-header index (the file's key / 8) per
  // lead byte, the sub-headers and the glyph entries.
  std::array<uint16_t, 256> sub_header_keys{};
  std::vector<SubHeader> sub_headers;
  std::vector<uint16_t> glyph_ids;

  // Glyph indexes found unusable (damaged, empty, composite, too large):
  // asked for again, they are refused without reading the file. Sized to
  // 65536 on the first refusal.
  std::vector<bool> glyph_unusable;
  bool damage_reported = false;
  bool size_reported = false;
};

extern std::array<FontSlot, kChineseFontCount> font_slots;

// Makes font id usable: 1 when open and its tables are read, -1 when it
// cannot be used (the reason has been written to standard error).
int16_t ttf_open_font(int16_t id);

// Searches font_path for the file of font id; on success the slot holds it.
bool ttf_find_font_file(int16_t id);

// Frees what the slot holds in memory (the character map and the view of
// the file); the file stays open.
void ttf_release_font(int16_t id);

// The file names tried for font id, in search order.
std::string font_file_candidate(const std::string& entry, const std::string& base);

// Back to the start of a run: default names and path, every slot closed.
void ttf_fonts_reset();
