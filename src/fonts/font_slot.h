// The slots of the font table: what the readers fill when a font opens
// and read again for every lookup and glyph.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
// file size before anything reads it. A table read when the font opened
// has its bytes held (`bytes`, for as long as the file is); the glyph data
// (glyf) is not held: each glyph's bytes are read when it is asked for.
struct TableSlice {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool present = false;
  const uint8_t* bytes = nullptr;
};

// The character map a font's codes go through.
enum class CharMapKind : uint8_t {
  none,
  big5,          // format 2: the Big5 code itself
  unicode_bmp,   // format 4: the code's Unicode value (big5_to_unicode)
  unicode_full,  // format 12: likewise
};

// One segment of a format 4 map, checked at open: segments are in
// increasing order without overlap, and a segment that maps through the
// glyph entries has every entry inside the subtable.
struct Format4Segment {
  uint16_t start_code = 0;
  uint16_t end_code = 0;
  uint16_t id_delta = 0;
  // Byte offset inside the subtable of the glyph entry for start_code; 0
  // when the segment maps by id_delta alone, kFormat4NoEntries when it
  // gives no glyph at all (a closing segment whose offset goes nowhere).
  uint32_t entry_at = 0;
};
constexpr uint32_t kFormat4NoEntries = 0xFFFFFFFF;

// One group of a format 12 map: start_code..end_code map to start_glyph
// onwards. Checked at open: increasing, no overlap, glyphs below 65536.
struct Format12Group {
  uint32_t start_code = 0;
  uint32_t end_code = 0;
  uint32_t start_glyph = 0;
};

// A base name split into the file's base name and the face asked for.
struct FontFileName {
  std::string base;
  int32_t face = -1;  // -1: the face chosen by default
  // The face's number as written after the colon ("0012"); the number
  // itself stops at INT32_MAX.
  std::string face_written;
};

// A face opened through FreeType (freetype.cc), done when the slot lets go.
struct FreeTypeFace;
struct FreeTypeFaceDeleter {
  void operator()(FreeTypeFace* face) const;
};

// A font file as the run reads it: open from the first slot that reads it
// to the last, and its size as it was then. Every read is a pread of the
// bytes asked for, checked against that size; a file that has become
// shorter since gives a short read, which the reader reports, never a
// signal (a memory map of it would end the process with a bus error).
// A file no larger than FontSearch::whole_file_max is read whole when it
// opens, in one read (fewer than its tables would take, and it cannot
// change under the run); a larger one in pieces: its directory and the
// small tables the readers need held for the run, each glyph's bytes read
// when the glyph is asked for. Slots that read the same file (by device
// and inode) share it, and the pieces held.
struct FontFile {
  int fd = -1;
  uint64_t size = 0;
  std::unique_ptr<uint8_t[]> whole;  // the whole file, when read whole
  // The pieces held, by where they start in the file and their length,
  // and the longest.
  std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<uint8_t[]>> pieces;
  uint64_t largest_piece = 0;
  // Set when a read has come up short: the file is shorter than it was.
  bool shrunk = false;

  FontFile() = default;
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
};

// The FreeType library (freetype.cc), made with the first face that needs
// it and done when the fonts are.
struct FreeTypeLibrary;
struct FreeTypeLibraryDeleter {
  void operator()(FreeTypeLibrary* library) const;
};

struct FontSlot {
  int16_t state = 0;  // 0 never asked for, 1 open, -1 asked for and unusable
  // The name it was asked for by (the font table's, or a fallback's).
  std::string asked;
  // The longest side of a cell the writer can take (from the search).
  int32_t box_side_max = 0;
  int fd = -1;  // the font file found, open until the slot reads it (then `file`'s)
  std::string file_name;
  // The first file the search found but could not take, and why ("./k.ttf
  // is not a regular file"): said where the font is not found otherwise.
  std::string unreadable;

  // The file the font is read from (FontFile), shared with the other
  // slots that read it; null until the slot reads it and once released.
  std::shared_ptr<FontFile> file;

  // The face read: its index (0 in a single font), the number of faces of
  // the collection (0 for a single font), the face asked for by the base
  // name (-1: none) and where the face's table directory starts.
  uint32_t face = 0;
  uint32_t face_count = 0;
  int32_t face_wanted = -1;
  std::string face_written;  // face_wanted as the name wrote it, or empty
  uint32_t directory_at = 0;

  TableSlice cmap, glyf, head, loca, os2, base, hhea, hmtx;

  // The outlines: from loca and glyf, or (CFF and CFF2 outlines) through
  // FreeType.
  bool freetype = false;
  std::unique_ptr<FreeTypeFace, FreeTypeFaceDeleter> ft_face;

  // From the head table: the font box and the em.
  int16_t x_min = 0;
  int16_t y_min = 0;
  uint16_t width = 0;   // xMax - xMin, 1..32747
  uint16_t height = 0;  // yMax - yMin, 1..32747
  uint16_t units_per_em = 0;
  bool short_loca = false;

  // The cell a glyph is scaled into: its lower-left corner, in font units,
  // is the outline's origin. The font box for a font read through its Big5
  // map; the ideographic em box for one read through a Unicode map.
  int32_t cell_x = 0;
  int32_t cell_y = 0;
  uint16_t cell_width = 0;
  uint16_t cell_height = 0;
  bool em_cell = false;

  CharMapKind map_kind = CharMapKind::none;

  // The format 2 character map: sub-header index (the file's key / 8) per
  // lead byte, the sub-headers and the glyph entries.
  std::array<uint16_t, 256> sub_header_keys{};
  std::vector<SubHeader> sub_headers;
  std::vector<uint16_t> glyph_ids;

  // A Unicode character map: the subtable (its glyph entries are read from
  // the file's bytes) and its segments (format 4) or groups (format 12).
  TableSlice unicode_map;
  std::vector<Format4Segment> segments;
  std::vector<Format12Group> groups;

  // Glyph indexes found unusable (damaged, empty, too large):
  // asked for again, they are refused without reading the file. Sized to
  // 65536 on the first refusal.
  std::vector<bool> glyph_unusable;

  // The vertical forms of the font's glyphs (gsub.cc), read when vertical
  // writing first asks: each glyph and its substitute through the GSUB
  // features vert and vrt2, by glyph.
  bool vertical_read = false;
  std::vector<std::pair<uint16_t, uint16_t>> vertical_forms;
};

// The font files read in this run, by device and inode: however many
// slots name a file, it is opened once, and a piece of it is read once.
// An entry lives only as long as some slot holds the file.
using FontFiles = std::map<std::pair<uint64_t, uint64_t>, std::weak_ptr<FontFile>>;

// "NAME:N" (N decimal digits, NAME not empty) is face N of NAME; any other
// name is a base name as it stands.
FontFileName split_font_name(const std::string& name);

// Frees what the slot holds in memory (the character map) and lets its
// file go (closed with the last slot that read it).
void font_release(FontSlot& slot);

// The file name tried in one entry of the font path.
std::string font_file_candidate(const std::string& entry, const std::string& base,
                                const char* extension = ".ttf");
