// A small TrueType writer for the tests: it turns a plain description of a
// font (glyph outlines, a Big5 map, a Unicode map, names) into the bytes of
// a .ttf file or of a TrueType Collection. Every layer can be bypassed with
// raw bytes so that tests can also produce damaged or unusual fonts.
//
// Layout choices:
//  * Tables are written in tag order, each starting on a 4-byte boundary
//    and padded with zeros; directory lengths are the unpadded sizes.
//  * Table checksums are always correct. build_ttf() also computes the head
//    checkSumAdjustment (0xB1B0AFBA minus the whole-file sum); in a
//    collection it is left at 0. A head given through replace_tables or
//    extra_tables is never patched.
//  * Glyph records in glyf are padded to 2 bytes (short loca) or 4 bytes
//    (long loca).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TtfBox {
  int16_t x_min = 0;
  int16_t y_min = 0;
  int16_t x_max = 0;
  int16_t y_max = 0;
};

struct TtfPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool on = true;  // on-curve point; off-curve points are quadratic controls
};

// How the points of a simple glyph are packed into flags and coordinates.
// With everything on (the default) the writer emits the compact form:
// repeated flags, one-byte deltas with a sign bit, "same" bits for zeros.
struct TtfGlyphEncoding {
  bool repeat_flags = true;  // a run of equal flags becomes flag|REPEAT, count
  bool short_deltas = true;  // |delta| <= 255 is written as one byte
  bool same_bit = true;      // a zero delta is written as no byte at all
};

enum class TtfScaleKind : uint8_t {
  none,        // no transform
  uniform,     // WE_HAVE_A_SCALE: one F2Dot14 (scale_x)
  x_and_y,     // WE_HAVE_AN_X_AND_Y_SCALE: scale_x, scale_y
  two_by_two,  // WE_HAVE_A_TWO_BY_TWO: scale_x, scale01, scale10, scale_y
};

// One component of a composite glyph. The transform maps a component point
// (x, y) to (scale_x*x + scale10*y + dx, scale01*x + scale_y*y + dy).
// Scale values are converted to F2Dot14 (rounded to 1/16384).
struct TtfComponent {
  uint16_t glyph = 0;
  int16_t dx = 0;  // x offset, or the parent's point number when !args_are_xy
  int16_t dy = 0;  // y offset, or the component's point number when !args_are_xy
  TtfScaleKind scale_kind = TtfScaleKind::none;
  double scale_x = 1.0;
  double scale01 = 0.0;
  double scale10 = 0.0;
  double scale_y = 1.0;
  bool args_are_xy = true;
  // Arguments are written as bytes when they fit (int8 for offsets, uint8
  // for point numbers) unless this is set.
  bool force_words = false;
  // OR-ed into the component flags (ROUND_XY_TO_GRID 0x0004,
  // USE_MY_METRICS 0x0200, OVERLAP_COMPOUND 0x0400, ...).
  uint16_t extra_flags = 0;
};

// A glyph: simple when components is empty, composite otherwise. A glyph
// with neither contours nor components is empty (zero bytes in glyf).
struct TtfGlyph {
  std::vector<std::vector<TtfPoint>> contours;
  std::vector<TtfComponent> components;
  std::vector<uint8_t> instructions;
  // Header box; computed from the points (or the transformed component
  // boxes) when not given.
  std::optional<TtfBox> box;
  // hmtx advance width; units_per_em when not given.
  std::optional<uint16_t> advance;
  // hmtx left side bearing; the glyph's xMin when not given.
  std::optional<int16_t> lsb;
  TtfGlyphEncoding encoding;
  // Exact glyf bytes, written as they are when use_raw is set.
  std::vector<uint8_t> raw;
  bool use_raw = false;
};

// A format 2 ("high-byte mapping through table") cmap subtable, field by
// field. keys hold the stored subHeaderKeys values (sub-header index * 8);
// id_range_offset is the stored byte distance from that field to the first
// glyphIdArray entry of the sub-header.
struct TtfFormat2SubHeader {
  uint16_t first_code = 0;
  uint16_t entry_count = 0;
  int16_t id_delta = 0;
  uint16_t id_range_offset = 0;
};

struct TtfFormat2Raw {
  std::array<uint16_t, 256> keys{};
  std::vector<TtfFormat2SubHeader> sub_headers;
  std::vector<uint16_t> glyph_ids;
  uint16_t language = 0;
  std::optional<uint16_t> length_override;  // stored length field
};

// Which built subtables go into the cmap.
enum class TtfCmapKind : uint8_t {
  format2,   // Big5 map (platform/encoding from TtfFont, default 3/4)
  format4,   // Unicode BMP map, 3/1
  format12,  // Unicode full map, 3/10
  extra,     // the TtfFont::cmap_extra entries, in their listed order
};

// A cmap subtable given as bytes.
struct TtfCmapEntry {
  uint16_t platform_id = 3;
  uint16_t encoding_id = 1;
  std::string bytes;
};

// A name record given as bytes (already in the record's encoding).
struct TtfNameRecord {
  uint16_t platform_id = 3;
  uint16_t encoding_id = 1;
  uint16_t language_id = 0x0409;
  uint16_t name_id = 1;
  std::string bytes;
};

// Everything build_ttf() needs to write one font.
struct TtfFont {
  // Glyph 0 is .notdef. An empty list is written as one empty glyph.
  std::vector<TtfGlyph> glyphs;
  // head box; the union of the glyph boxes when not given.
  std::optional<TtfBox> box;
  uint16_t units_per_em = 1000;
  int16_t index_to_loc_format = 1;  // 0 = short (offset / 2), 1 = long
  uint16_t head_flags = 0x000B;
  uint16_t mac_style = 0;
  // maxp numGlyphs; the glyph count when not given.
  std::optional<uint16_t> maxp_num_glyphs;
  // hhea ascender / descender; the box top / bottom when not given.
  std::optional<int16_t> ascender;
  std::optional<int16_t> descender;

  // Big5 code (lead << 8 | trail, or a single byte below 0x100) -> glyph.
  std::map<uint16_t, uint16_t> big5;
  // Unicode code point -> glyph. Format 4 holds the codes up to 0xFFFF.
  std::map<uint32_t, uint16_t> unicode;
  bool write_format2 = true;
  bool write_format4 = false;
  bool write_format12 = false;
  uint16_t format2_platform = 3;
  uint16_t format2_encoding = 4;
  // Format 2 idDelta: when set, each lead's sub-header gets
  // idDelta = (smallest glyph of that lead) - 1 and the array holds
  // glyph - idDelta, so readers must apply idDelta; otherwise idDelta = 0.
  bool format2_id_delta = true;
  // Written instead of the format 2 subtable built from big5.
  std::optional<TtfFormat2Raw> format2_raw;
  std::vector<TtfCmapEntry> cmap_extra;
  // Order of the cmap records (and of the subtables). Empty: sorted by
  // platform and encoding. Enabled kinds left out are appended in the
  // order format2, format4, format12, extra.
  std::vector<TtfCmapKind> cmap_order;

  // name table: (3, 1, name_language) records for IDs 1, 2, 4 and 6 that
  // are not empty, UTF-8 input stored as UTF-16BE. mac_names adds (1, 0, 0)
  // records with the bytes as given.
  std::string family_name = "KIVO Test";
  std::string subfamily_name = "Regular";
  std::string full_name = "KIVO Test Regular";
  std::string postscript_name = "KIVOTest-Regular";
  uint16_t name_language = 0x0409;  // 0x0404 = zh-TW
  bool mac_names = false;
  std::vector<TtfNameRecord> extra_names;

  // Tag -> bytes added as they are (a built table of the same tag is
  // replaced).
  std::map<std::string, std::string> extra_tables;
  // Tags left out of the file (e.g. "loca").
  std::set<std::string> omit_tables;
  // Tag -> bytes written in place of the built table.
  std::map<std::string, std::string> replace_tables;
};

// Big-endian appenders.
void ttf_put_u8(std::string& out, uint8_t v);
void ttf_put_u16(std::string& out, uint16_t v);
void ttf_put_i16(std::string& out, int16_t v);
void ttf_put_u32(std::string& out, uint32_t v);
uint16_t ttf_get_u16(std::string_view bytes, size_t offset);
uint32_t ttf_get_u32(std::string_view bytes, size_t offset);

// F2Dot14 value of v, rounded to nearest.
int16_t ttf_f2dot14(double v);

// Sum of the big-endian 32-bit words of bytes, zero-padded to 4 bytes.
uint32_t ttf_checksum(std::string_view bytes);

// The glyf bytes of one glyph. encode_simple_glyph() follows g.encoding and
// ignores g.components; encode_composite_glyph() writes g.components with
// the given header box. encode_glyph() picks the form (raw, empty, simple,
// composite), computing composite boxes from the other glyphs.
std::string encode_simple_glyph(const TtfGlyph& g);
std::string encode_composite_glyph(const TtfGlyph& g, const TtfBox& box);
std::string encode_glyph(const std::vector<TtfGlyph>& glyphs, size_t index);

// Header box of glyphs[index] as the writer stores it.
TtfBox glyph_box(const std::vector<TtfGlyph>& glyphs, size_t index);

// A closed rectangle contour (four on-curve points, counter-clockwise).
TtfGlyph ttf_rect_glyph(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max);

// The format 2 layout used by build_ttf(): sub-header 0 covers all 256
// single bytes (codes below 0x100 in the map), then one sub-header per
// lead byte in increasing order, covering its lowest to highest trail.
TtfFormat2Raw format2_from_big5(const std::map<uint16_t, uint16_t>& big5, bool use_id_delta);
std::string encode_format2(const TtfFormat2Raw& raw);
std::string build_cmap_format4(const std::map<uint32_t, uint16_t>& unicode);
std::string build_cmap_format12(const std::map<uint32_t, uint16_t>& unicode);
// A whole cmap table with the records in the given order.
std::string build_cmap(const std::vector<TtfCmapEntry>& entries);

// All tables of a font, by tag, as build_ttf() writes them (replace_tables,
// extra_tables and omit_tables applied); head has a zero checkSumAdjustment.
std::map<std::string, std::string> build_tables(const TtfFont& font);

std::string build_ttf(const TtfFont& font);

// An OS/2 table (version 4, 96 bytes) with the typo ascender and descender
// given and zeros elsewhere, for extra_tables["OS/2"].
std::string build_os2(int16_t typo_ascender, int16_t typo_descender);
// A BASE table (1.0) with a horizontal axis of the tags ideo (and idtp when
// given) and one script, `script`, with their coordinates (format 1), for
// extra_tables["BASE"].
std::string build_base(int16_t ideo, std::optional<int16_t> idtp = std::nullopt,
                       const char* script = "hani");
// A collection ('ttcf' 1.0). Byte-identical tables of different faces are
// stored once when share_tables is set.
std::string build_ttc(const std::vector<TtfFont>& fonts, bool share_tables = true);

// Table record lookup in a built file; dir_offset is where the table
// directory starts (0 for a .ttf, a face offset for a collection).
struct TtfTableRecord {
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};
std::optional<TtfTableRecord> find_table(std::string_view file, std::string_view tag,
                                         size_t dir_offset = 0);

// The two bytes of a Big5 code, lead byte first.
std::string big5_pair(uint16_t code);

// Writes bytes to path; false when the file cannot be written in full.
bool write_file(const std::string& path, const std::string& bytes);
