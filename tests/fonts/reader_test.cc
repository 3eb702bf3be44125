// The TrueType reader: the cursor, fonts refused when they open, the
// format 2 character map, the head table and the reading of glyphs.
#include "fonts/reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "ps/paths.h"
#include "support/test_run.h"

namespace {

// The idRangeOffset of sub-header k of s whose range starts at glyph entry e.
uint16_t range_offset(size_t k, size_t s, size_t e) {
  // The value counts in bytes from the idRangeOffset field itself, which is byte 6 of an 8-byte
  // sub-header. From there 8 * (s - k) - 6 bytes lead to the end of the sub-headers, where the
  // two-byte glyph entries start. For example range_offset(1, 2, 256) is 8 - 6 + 512 = 514.
  return static_cast<uint16_t>(8 * (s - k) - 6 + 2 * e);
}

// ---- The cursor ------------------------------------------------------------------

TEST(TtfCursor, ReadsBigEndianAndFailsPastTheEnd) {
  // Seven bytes: the u16, i16 and u8 reads use five and leave two, so the u32 read below has too
  // little while a later u16 still fits.
  const uint8_t bytes[] = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01, 0x02};
  Cursor c = cursor_over(bytes, sizeof bytes);
  EXPECT_EQ(cursor_u16(c), 0x1234);
  EXPECT_EQ(cursor_i16(c), -2);
  EXPECT_EQ(cursor_u8(c), 0x00);
  EXPECT_FALSE(c.failed);
  EXPECT_EQ(cursor_u32(c), 0u);  // two bytes left: no read
  EXPECT_TRUE(c.failed);
  // A read that does not fit returns 0 and leaves the position alone, which is why the next u16
  // still starts at byte 5.
  EXPECT_EQ(c.pos, 5u);
  EXPECT_EQ(cursor_u16(c), 0x0102);  // what fits still reads; the flag stays
  EXPECT_TRUE(c.failed);
}

TEST(TtfCursor, SlicesStayInsideTheirView) {
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Cursor whole = cursor_over(bytes, sizeof bytes);
  // The slice holds the bytes 3, 4, 5, 6. The u8 read after the u32 has to fail at the slice's own
  // end, though the view behind it goes on with 7 and 8.
  Cursor part = cursor_slice(whole, 2, 4);
  EXPECT_FALSE(part.failed);
  EXPECT_EQ(cursor_u32(part), 0x03040506u);
  EXPECT_EQ(cursor_u8(part), 0);
  EXPECT_TRUE(part.failed);
  // 6 + 3 is 9, one past the eight bytes. An offset of 9 fails even with length 0, while offset 8
  // with length 0 is the empty slice at the end and is allowed.
  EXPECT_TRUE(cursor_slice(whole, 6, 3).failed);
  EXPECT_TRUE(cursor_slice(whole, 9, 0).failed);
  EXPECT_FALSE(cursor_slice(whole, 8, 0).failed);
  // No overflow for offsets and lengths near the top of the range.
  EXPECT_FALSE(cursor_fits(whole, SIZE_MAX, 2));
  // 2 + SIZE_MAX wraps round to 1, so a check that simply added the two and compared with the size
  // would wrongly say yes.
  EXPECT_FALSE(cursor_fits(whole, 2, SIZE_MAX));
  Cursor c = whole;
  cursor_seek(c, 9);
  EXPECT_TRUE(c.failed);
  // The failed flag is sticky, so the skip checks start from a fresh copy of the unfailed cursor.
  // Skipping exactly to the end is fine; one byte more is not.
  c = whole;
  cursor_skip(c, 8);
  EXPECT_FALSE(c.failed);
  cursor_skip(c, 1);
  EXPECT_TRUE(c.failed);
}

// ---- Fonts refused when they open ------------------------------------------------

TtfFont good_font() {
  // Code A440 maps to glyph 1, because simple_font puts the given glyphs after a glyph 0. The
  // helpers below change one thing in this font, so a refusal can be traced to that change.
  return simple_font({ttf_rect_glyph(100, 100, 900, 900)}, {{0xA440, 1}});
}

// One font that must not open. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits.
struct RefusalCase {
  const char* name;
  // A function rather than a string, so the font is built when its test runs and not while the
  // table is set up.
  std::function<std::string()> bytes;
  const char* why;  // what follows "Font no.3 (FILE) "
};

class TtfRefusedFont : public ::testing::TestWithParam<RefusalCase> {};

// Runs once for each entry of kRefusals. It checks the message, the state left in the slot, and
// that a second request neither changes the answer nor repeats the message.
TEST_P(TtfRefusedFont, RefusedWithOneMessage) {
  auto run = make_test_run();
  TempDir dir;
  // With no number given the font goes in as font 3, stored as font3.ttf in the temporary
  // directory; the expected message relies on both.
  OpenResult r = open_font_bytes(*run, dir, GetParam().bytes());
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.messages, Messages{"Font no.3 (" + dir.path + "/font3.ttf) " + GetParam().why});
  // State -1 records the refusal, and it is kept apart from 1 for an open font. No file or partly
  // read map may stay behind, even when the fault was found late, in the character map or the head
  // table.
  EXPECT_EQ(font_slot(run->fonts, 3).state, -1);
  EXPECT_EQ(font_slot(run->fonts, 3).file, nullptr);
  EXPECT_TRUE(font_slot(run->fonts, 3).sub_headers.empty());
  // Asked again: the same answer, nothing more said.
  OpenResult again = open_font(*run, 3);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(again.messages, Messages{});
  EXPECT_FALSE(glyph_load(*run, 3, 0xA4, 0x40));
}

// The table is left out when the font is written, so its directory has no record for the tag.
TtfFont without(const char* tag) {
  TtfFont f = good_font();
  f.omit_tables.insert(tag);
  return f;
}

// Changes one field of a table's 16-byte directory record after the font is built. Field 8 is the
// table's offset and 12 its length; the table data stays as it was.
std::string with_record(const char* tag, size_t field, uint32_t v) {
  std::string bytes = build_ttf(good_font());
  patch_u32(bytes, table_record_at(bytes, tag) + field, v);
  return bytes;
}

TtfFont with_format2(const TtfFormat2Raw& raw) {
  TtfFont f = good_font();
  f.format2_raw = raw;
  return f;
}

// The extent can be larger than an int16_t even though the corners are not: yMin -32768 with yMax
// 0 is 32768 units high. The limit is 32747, so the case with xMin -100 and xMax 32648 is 32748
// wide and misses it by one.
TtfFont with_box(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
  TtfFont f = good_font();
  f.box = TtfBox{x_min, y_min, x_max, y_max};
  return f;
}

// A map of two sub-headers: 0 for single bytes, 1 for lead A4 with the
// given range.
TtfFormat2Raw two_sub_headers(uint16_t entry_count, uint16_t range) {
  // A key is the sub-header's index times 8, its byte offset among the sub-headers. Leads without
  // a key of their own keep 0 and so share sub-header 0.
  TtfFormat2Raw raw;
  raw.keys[0xA4] = 8;  // lead A4 -> sub-header 1
  raw.sub_headers = {
      {0, 256, 0, range_offset(0, 2, 0)},  // one-byte codes, entries 0..255
      {0x40, entry_count, 0, range},       // A4 40 ..
  };
  // 256 entries for the one-byte codes plus three for A4 40 to A4 42. From entry 256 an
  // entry_count of 3 just fits, while 4 would need entry 259, one past the end.
  raw.glyph_ids.assign(259, 0);
  raw.glyph_ids[256] = 1;
  // With a range of 0 sub-header 1 would point at its own idRangeOffset field, two bytes before
  // the first glyph entry, so even a count of 1 is refused.
  return raw;
}

// The table is roughly in groups: missing tables, records and directories that leave the file,
// collections, character maps, then the head table. Each text must match to the letter, numbers
// included, because the test compares whole messages.
const RefusalCase kRefusals[] = {
    {"NoCmap", [] { return build_ttf(without("cmap")); }, "has no cmap table"},
    {"NoGlyf", [] { return build_ttf(without("glyf")); }, "has no glyf table"},
    {"NoHead", [] { return build_ttf(without("head")); }, "has no head table"},
    {"NoLoca", [] { return build_ttf(without("loca")); }, "has no loca table"},
    {"CffOutlines",
     [] {
       // Both glyf and loca are missing here, and the expected text is FreeType's complaint about
       // loca, not the plain "has no glyf table" of the NoGlyf case. The "CFF " table does not
       // make up for them.
       TtfFont f = good_font();
       f.omit_tables = {"glyf", "loca"};
       f.extra_tables["CFF "] = std::string(64, '\1');
       return build_ttf(f);
     },
     "is damaged: FreeType cannot read it (locations (loca) table missing)"},
    {"OttoWithoutGlyf",
     [] {
       std::string bytes = build_ttf(without("glyf"));
       // The first four bytes are the file's type tag, and OTTO announces CFF outlines. The same
       // font without glyf but with its usual tag gets the message of NoGlyf instead.
       bytes.replace(0, 4, "OTTO");
       return bytes;
     },
     "is damaged: FreeType cannot read it (SFNT font table missing)"},
    {"GlyfLengthPastTheFile", [] { return with_record("glyf", 12, 0x7FFFFFFF); },
     "is damaged: its glyf table runs past the end of the file"},
    {"LocaOffsetPastTheFile", [] { return with_record("loca", 8, 0xFFFFFFF0); },
     "is damaged: its loca table runs past the end of the file"},
    {"HeadOffsetPastTheFile", [] { return with_record("head", 8, 0xFFFFFFFF); },
     "is damaged: its head table runs past the end of the file"},
    {"CmapLengthPastTheFile", [] { return with_record("cmap", 12, 0x01000000); },
     "is damaged: its cmap table runs past the end of the file"},
    {"DirectoryPastTheFile", [] { return build_ttf(good_font()).substr(0, 60); },
     "is too short for its table directory"},
    {"FourBytes", [] { return std::string("\0\1\0\0", 4); },
     "is too short for its table directory"},
    {"Empty", [] { return std::string(); }, "is empty"},
    {"CollectionHeaderPastTheFile",
     [] {
       // A collection starts with "ttcf", a version and, at byte 8, the number of faces. The
       // directory offsets follow from byte 12, four bytes each, so face 1's offset is at byte 16.
       std::string bytes = build_ttc({good_font()});
       patch_u32(bytes, 8, 0x40000000);  // numFonts: far more offsets than the file holds
       return bytes;
     },
     "is damaged: its collection header runs past the end of the file"},
    {"CollectionTooShortForItsCount", [] { return std::string("ttcf\0\1\0\0", 8); },
     "is damaged: its collection header runs past the end of the file"},
    {"CollectionOfNoFaces",
     [] {
       std::string bytes = build_ttc({good_font()});
       // The header itself fits in the file, so this is told apart from a header that runs past
       // the end.
       patch_u32(bytes, 8, 0);
       return bytes;
     },
     "is damaged: its collection header lists no faces"},
    {"CollectionFaceOutsideTheFile",
     [] {
       // Two faces are needed: face 0 stays good, and the message must name face 1 as the one that
       // is out of range.
       std::string bytes = build_ttc({good_font(), good_font()});
       patch_u32(bytes, 16, 0xFFFFFFF0);  // face 1's directory
       return bytes;
     },
     "is damaged: the table directory of face 1 of its collection lies outside the file"},
    {"CollectionFaceRecordsOutsideTheFile",
     [] {
       std::string bytes = build_ttc({good_font()});
       patch_u32(bytes, 12, static_cast<uint32_t>(bytes.size() - 12));  // a header, no records
       bytes.replace(bytes.size() - 8, 2, "\x00\x09");                  // numTables 9
       return bytes;
     },
     "is damaged: the table directory of face 0 of its collection lies outside the file"},
    {"NoUsableCharacterMap",
     [] {
       TtfFont f = good_font();
       // With the format 2 map switched off, the map added through cmap_extra is the one left to
       // choose from, and one byte per code cannot hold Big5 characters.
       f.write_format2 = false;
       std::string format0;
       ttf_put_u16(format0, 0);    // format 0: one byte per code
       // 262 is the 6 bytes of header plus 256 one-byte glyph numbers, so the map is well formed
       // and is turned down for its format, not for damage.
       ttf_put_u16(format0, 262);  // length
       ttf_put_u16(format0, 0);    // language
       format0 += std::string(256, '\1');
       f.cmap_extra = {{1, 0, format0}};
       return build_ttf(f);
     },
     "has no character map KIVO can use (a format 2 Big5 map, or a Unicode map in format 4 or "
     "12)"},
    {"Format4OnlyOnSymbolPlatform",
     [] {
       TtfFont f = good_font();
       f.write_format2 = false;
       // Platform 3 with encoding 0 is the symbol encoding. The map has a format KIVO can read,
       // but its codes do not count as Unicode, so the format alone is not enough.
       f.cmap_extra = {{3, 0, build_cmap_format4({{0x4E00, 1}})}};
       return build_ttf(f);
     },
     "has no character map KIVO can use (a format 2 Big5 map, or a Unicode map in format 4 or "
     "12)"},
    {"CmapRecordsPastTheTable",
     [] {
       TtfFont f = good_font();
       std::string cmap;
       ttf_put_u16(cmap, 0);  // version
       // Three records of 8 bytes would need 24 bytes after this header, and the table ends right
       // here.
       ttf_put_u16(cmap, 3);  // numTables: three records, none present
       f.replace_tables["cmap"] = cmap;
       return build_ttf(f);
     },
     "is damaged: its character map's encoding records run past the cmap table"},
    {"Format2HeaderPastTheCmap",
     [] {
       TtfFont f = good_font();
       std::string sub;
       ttf_put_u16(sub, 2);                                   // format
       // Format 2 needs 6 bytes of header and 256 two-byte keys, 518 in all, before the first
       // sub-header. Only the 6 are written.
       ttf_put_u16(sub, 600);                                 // length
       ttf_put_u16(sub, 0);                                   // language
       f.replace_tables["cmap"] = build_cmap({{3, 4, sub}});  // keys missing
       return build_ttf(f);
     },
     "is damaged: its format 2 character map runs past the cmap table"},
    {"Format2LengthPastTheCmap",
     [] {
       TtfFormat2Raw raw = two_sub_headers(3, range_offset(1, 2, 256));
       // The length still fits its 16-bit field but is far more than the cmap table holds, so the
       // declared length has to be checked against the table.
       raw.length_override = 60000;
       return build_ttf(with_format2(raw));
     },
     "is damaged: its format 2 character map runs past the cmap table"},
    {"Format2TooShortForItsSubHeaders",
     [] {
       TtfFormat2Raw raw = two_sub_headers(3, range_offset(1, 2, 256));
       // The highest key decides how many sub-headers there must be: 16 / 8 = 2, so sub-headers 0,
       // 1 and 2. They need 518 + 24 = 542 bytes and the length given below is 534.
       raw.keys[0xA5] = 16;                // three sub-headers wanted
       raw.length_override = 518 + 8 * 2;  // room for two
       return build_ttf(with_format2(raw));
     },
     "is damaged: its format 2 character map is too short for its 3 sub-headers"},
    {"SubHeaderRangePastTheEntries",
     [] { return build_ttf(with_format2(two_sub_headers(4, range_offset(1, 2, 256)))); },
     "is damaged: sub-header 1 of its format 2 character map points outside the map's glyph "
     "entries"},
    {"SubHeaderRangeBeforeTheEntries",
     [] { return build_ttf(with_format2(two_sub_headers(1, 0))); },
     "is damaged: sub-header 1 of its format 2 character map points outside the map's glyph "
     "entries"},
    {"HeadTooShort",
     [] {
       TtfFont f = good_font();
       // The loca format is the two-byte field at byte 50 of the head table, so 50 bytes stop just
       // before it.
       f.replace_tables["head"] = std::string(50, '\0');
       return build_ttf(f);
     },
     "is damaged: its head table is too short"},
    {"BoxWithoutWidth", [] { return build_ttf(with_box(0, 0, 0, 1000)); },
     "is damaged: its font box has no width (xMin 0, yMin 0, xMax 0, yMax 1000)"},
    {"BoxWithoutHeight", [] { return build_ttf(with_box(0, 50, 1000, 50)); },
     "is damaged: its font box has no height (xMin 0, yMin 50, xMax 1000, yMax 50)"},
    {"BoxInverted", [] { return build_ttf(with_box(100, 0, 50, 1000)); },
     "is damaged: its font box has no width (xMin 100, yMin 0, xMax 50, yMax 1000)"},
    {"BoxTooWide", [] { return build_ttf(with_box(-100, 0, 32648, 1000)); },
     "has a font box wider than 32747 units, too large for PostScript user paths "
     "(xMin -100, yMin 0, xMax 32648, yMax 1000)"},
    {"BoxTooTall", [] { return build_ttf(with_box(0, -32768, 1000, 0)); },
     "has a font box taller than 32747 units, too large for PostScript user paths "
     "(xMin 0, yMin -32768, xMax 1000, yMax 0)"},
};

// The last argument names each test after its case, so a failure shows for instance NoCmap instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Ttf, TtfRefusedFont, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusals: the unchanged font opens with result 1 and no message. It also
// covers both ways of holding the file, in pieces and whole.
TEST(TtfOpen, GoodFontOpensSilently) {
  auto run = make_test_run();
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(good_font()));
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, Messages{});
  const FontSlot& slot = font_slot(run->fonts, 3);
  EXPECT_EQ(slot.state, 1);
  // Width and height are the extent of the font box in the head table, not that of the rectangle
  // glyph, which is 800 by 800.
  EXPECT_EQ(slot.width, 1000);
  EXPECT_EQ(slot.height, 1000);
  EXPECT_FALSE(slot.short_loca);
  // Read in pieces (as the tests read every file): the descriptor is the
  // file's, open while the font is; the tables the readers need are held,
  // the glyph data is not.
  EXPECT_EQ(slot.fd, -1);
  // An ASSERT, because the lines after it read through the pointer.
  ASSERT_NE(slot.file, nullptr);
  EXPECT_EQ(slot.file->whole, nullptr);
  EXPECT_GE(slot.file->fd, 0);
  EXPECT_NE(slot.cmap.bytes, nullptr);
  EXPECT_NE(slot.loca.bytes, nullptr);
  EXPECT_EQ(slot.glyf.bytes, nullptr);
  EXPECT_FALSE(slot.file->shrunk);
  // A file no larger than whole_file_max is read whole, its bytes KIVO's own.
  auto whole = make_test_run();
  // The limit has to be set before the font is opened, since that is when the way of reading is
  // chosen. A second run is used because font 3 of the first is already open in pieces.
  whole->fonts.search.whole_file_max = kWholeFileMax;
  TempDir other;
  const std::string bytes = build_ttf(good_font());
  ASSERT_EQ(open_font_bytes(*whole, other, bytes).result, 1);
  const FontFile& file = *font_slot(whole->fonts, 3).file;
  ASSERT_NE(file.whole, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.whole.get()), file.size), bytes);
  // The two ways exclude each other: a file held whole keeps no separate pieces.
  EXPECT_TRUE(file.pieces.empty());
}

TEST(TtfOpen, LargestBoxOpens) {
  auto run = make_test_run();
  TempDir dir;
  // -21 - (-32768) = 32747, exactly the largest extent allowed. Both corners are negative and the
  // lower one is the smallest int16_t, so the subtraction is tested at the edge of its range too.
  OpenResult r = open_font_bytes(*run, dir, build_ttf(with_box(-32768, -32768, -21, -21)));
  EXPECT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(font_slot(run->fonts, 3).width, 32747);
  EXPECT_EQ(font_slot(run->fonts, 3).height, 32747);
}

TEST(TtfOpen, CffBesideGlyfIsTrueType) {
  auto run = make_test_run();
  TempDir dir;
  TtfFont f = good_font();
  // The four bytes are no valid CFF data, yet the font opens: with glyf and loca present, the
  // extra table does not count against it.
  f.extra_tables["CFF "] = "junk";
  EXPECT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
}

TEST(TtfOpen, RefusedAtValidationEndsTheRun) {
  // The whole program this time: font 3 is named on the command line and found as ./bad.ttf. The
  // refusal must come before any output, so out is empty, the status is 1 and the message stands
  // alone in err.
  RunResult r = run_kivo({"-fp", ".", "-fc3", "bad", "doc.txt"},
                         {{"bad.ttf", build_ttf(without("loca"))}, {"doc.txt", "x\n"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Font no.3 (./bad.ttf) has no loca table\n");
}

// ---- The format 2 character map ----------------------------------------------------

struct CodeCase {
  // Lead byte in the high half, second byte in the low half: 0xA440 is A4 40.
  uint16_t code;
  int glyph;  // -1: no glyph
};

// Looks each code up in font 3 of the run. It goes straight to the character map and reads no
// glyph, so the glyph numbers need not exist in the font.
void expect_codes(const TestRun& run, const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) {
    // Set beforehand so that the failure text below has a defined value to print, whatever the
    // lookup does with it.
    uint16_t glyph = 0;
    bool found = ttf_lookup(font_slot(run.fonts, 3), static_cast<uint8_t>(c.code >> 8),
                            static_cast<uint8_t>(c.code), &glyph);
    // For a code without a glyph only the return value counts; the glyph number is printed but not
    // compared.
    if (c.glyph < 0) {
      EXPECT_FALSE(found) << std::hex << c.code << " gave glyph " << std::dec << glyph;
    } else {
      EXPECT_TRUE(found) << std::hex << c.code;
      EXPECT_EQ(glyph, c.glyph) << std::hex << c.code;
    }
  }
}

// Uses three sub-headers written by hand so that each rule of the lookup has its own code: the
// edges of a range, entry 0, idDelta, and leads that fall to sub-header 0.
TEST(TtfCmap, HandMadeSubHeaders) {
  auto run = make_test_run();
  TtfFormat2Raw raw;
  raw.keys[0xA4] = 8;   // lead A4 -> sub-header 1
  raw.keys[0xA5] = 16;  // lead A5 -> sub-header 2
  raw.sub_headers = {
      {0, 256, 0, range_offset(0, 3, 0)},      // one-byte codes: entries 0..255
      {0x40, 3, 0, range_offset(1, 3, 256)},   // A4 40..42: entries 256..258
      {0xA1, 2, 32, range_offset(2, 3, 259)},  // A5 A1..A2: entries 259..260, idDelta 32
  };
  // 256 + 3 + 2 entries, one block after another in the order of the sub-headers.
  raw.glyph_ids.assign(261, 0);
  // This entry is filled on purpose: code 0041 must still find nothing below, which shows that
  // one-byte entries are not handed out for two-byte codes.
  raw.glyph_ids[0x41] = 1;     // the one-byte code "A"
  raw.glyph_ids[256] = 1;      // A4 40
  raw.glyph_ids[257] = 2;      // A4 41
  raw.glyph_ids[258] = 0;      // A4 42: no glyph
  raw.glyph_ids[259] = 65520;  // A5 A1: 65520 + 32 wraps to 16
  raw.glyph_ids[260] = 0;      // A5 A2: entry 0, whatever the idDelta
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(with_format2(raw))).result, 1);
  EXPECT_EQ(font_slot(run->fonts, 3).sub_headers.size(), 3u);
  // The key is stored as an index, 16 / 8 = 2, not as the byte offset found in the file.
  EXPECT_EQ(font_slot(run->fonts, 3).sub_header_keys[0xA5], 2);
  EXPECT_EQ(font_slot(run->fonts, 3).glyph_ids.size(), 261u);
  // The idRangeOffset is stored as an index into glyph_ids: the field holds 520, its distance to
  // the entries is 2, and (520 - 2) / 2 = 259.
  EXPECT_EQ(font_slot(run->fonts, 3).sub_headers[2].range_index, 259);
  expect_codes(*run, {
                         {0xA440, 1},
                         {0xA441, 2},
                         {0xA442, -1},  // glyph entry 0
                         {0xA443, -1},  // first_code + entry_count: outside the range
                         {0xA43F, -1},  // below first_code
                         {0xA5A1, 16},  // idDelta wraps
                         {0xA5A2, -1},  // entry 0 with an idDelta
                         {0xA5A3, -1},
                         {0xA641, -1},  // lead keyed to sub-header 0: no two-byte glyph ...
                         {0x8141, -1},
                         {0x0041, -1},  // ... not even for a "lead" below 128
                     });
}

TEST(TtfCmap, WriterMapWithIdDeltas) {
  auto run = make_test_run();
  std::vector<TtfGlyph> glyphs;
  // Six glyphs, so that the numbers 1 to 6 in the map are all real.
  for (int i = 0; i < 6; ++i) glyphs.push_back(ttf_rect_glyph(0, 0, 10, 10 + i));
  TtfFont f = simple_font(
      glyphs,
      {{0xA440, 1}, {0xA441, 2}, {0xA4FE, 3}, {0xC940, 4}, {0xF9D5, 5}, {0xF9D6, 6}, {0x20, 1}});
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  // A442 lies in the gap between two mapped codes of lead A4, C941 and F9D7 come right after the
  // last mapped code of their leads, and A5 has no codes at all. 0020 was given as a one-byte code
  // and must not be found as a pair.
  expect_codes(*run, {{0xA440, 1},
                      {0xA441, 2},
                      {0xA442, -1},
                      {0xA4FE, 3},
                      {0xC940, 4},
                      {0xC941, -1},
                      {0xF9D5, 5},
                      {0xF9D6, 6},
                      {0xF9D7, -1},
                      {0xA540, -1},
                      {0x0020, -1}});
}

TEST(TtfCmap, Format2AfterFormat4IsTaken) {
  auto run = make_test_run();
  TtfFont f = good_font();
  f.write_format4 = true;
  f.unicode = {{0x4E00, 1}};
  // The format 4 map comes first in the table, so taking the first usable map would pick the wrong
  // one.
  f.cmap_order = {TtfCmapKind::format4, TtfCmapKind::format2};
  std::string bytes = build_ttf(f);
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  // 4E00 has a glyph in the Unicode map alone; that it is not found shows the lookup goes through
  // format 2.
  expect_codes(*run, {{0xA440, 1}, {0x4E00, -1}});
}

// One bad record does not spoil the font as long as another leads to a usable map. This differs
// from records that are themselves missing from the table, which get the font refused.
TEST(TtfCmap, RecordPointingOutsideIsPassedOver) {
  auto run = make_test_run();
  TtfFont f = good_font();
  TtfFormat2Raw raw = format2_from_big5(f.big5, true);
  std::string cmap;
  ttf_put_u16(cmap, 0);           // version
  ttf_put_u16(cmap, 2);           // numTables
  ttf_put_u16(cmap, 3);           // record 0: platform 3
  ttf_put_u16(cmap, 1);           //   encoding 1
  ttf_put_u32(cmap, 0x00FFFFFF);  //   offset: outside the table
  ttf_put_u16(cmap, 3);           // record 1: platform 3
  ttf_put_u16(cmap, 4);           //   encoding 4
  // 20 is the 4-byte header plus two records of 8 bytes, and offsets count from the start of the
  // cmap table.
  ttf_put_u32(cmap, 20);          //   offset: right after the records
  cmap += encode_format2(raw);
  f.replace_tables["cmap"] = cmap;
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  expect_codes(*run, {{0xA440, 1}});
}

TEST(TtfCmap, EmptySubHeaderRangeNeedsNoEntries) {
  auto run = make_test_run();
  TempDir dir;
  // Sub-header 1 has no codes; its offset points nowhere and is not used.
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(with_format2(two_sub_headers(0, 0xFFFF)))).result,
            1);
  // Lead A4 is still keyed to sub-header 1, but with a count of 0 even its first code, 40, is
  // outside the range. The same kind of stray offset with a count of 1 is refused when the font
  // opens.
  expect_codes(*run, {{0xA440, -1}});
}

TEST(TtfCmap, ReleaseFreesTheMap) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(good_font())).result, 1);
  // Releasing must leave the slot in a state that can still be asked: the lookup and glyph_load
  // below answer "no glyph" and do not touch the emptied vectors or the closed file.
  font_release(font_slot(run->fonts, 3));
  EXPECT_TRUE(font_slot(run->fonts, 3).sub_headers.empty());
  EXPECT_TRUE(font_slot(run->fonts, 3).glyph_ids.empty());
  EXPECT_EQ(font_slot(run->fonts, 3).file, nullptr);
  expect_codes(*run, {{0xA440, -1}});
  EXPECT_FALSE(glyph_load(*run, 3, 0xA4, 0x40));
}

// ---- The head table ------------------------------------------------------------------

TEST(TtfHead, OriginMovesToTheBoxCorner) {
  auto run = make_test_run();
  TtfGlyph g;
  // The points lie outside the positive quarter on purpose; the box below has its corner at (-100,
  // -200).
  g.contours = {{{0, 0, true}, {800, -200, true}, {-100, 800, true}}};
  TempDir dir;
  ASSERT_EQ(open_font_bytes(
                *run, dir, build_ttf(simple_font({g}, {{0xA440, 1}}, TtfBox{-100, -200, 900, 800})))
                .result,
            1);
  EXPECT_EQ(font_slot(run->fonts, 3).x_min, -100);
  EXPECT_EQ(font_slot(run->fonts, 3).y_min, -200);
  EXPECT_EQ(font_slot(run->fonts, 3).width, 1000);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  // Each x has xMin taken off and each y has yMin: 0 + 100 = 100, 800 + 100 = 900, -100 + 100 = 0,
  // and for y -200 + 200 = 0. Coordinates therefore start at 0 at the box corner.
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{100, 900, 0}));
  EXPECT_EQ(glyph_outline.ys, (std::vector<int16_t>{200, 0, 1000}));
  // glyph_load fills the shared glyph_outline, and each successful load in these tests is paired
  // with a release before the next one. Check the outline before releasing it.
  glyph_release(run->ps);
}

TEST(TtfHead, ShortLocaSaidOnceAndReadTimesTwo) {
  auto run = make_test_run();
  TtfFont f = simple_font({ttf_rect_glyph(1, 2, 3, 4), ttf_rect_glyph(10, 20, 30, 40)},
                          {{0xA440, 1}, {0xA441, 2}});
  // Format 0 stores half of each offset in 16 bits, so the reader has to double them.
  f.index_to_loc_format = 0;
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, Messages{"Short version of loca table."});
  EXPECT_TRUE(font_slot(run->fonts, 3).short_loca);
  // Glyph 2 goes first because its data starts further into glyf; offsets that were not doubled
  // would land in the wrong place.
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x41));
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{10, 30, 30, 10}));
  EXPECT_EQ(glyph_outline.ys, (std::vector<int16_t>{20, 20, 40, 40}));
  glyph_release(run->ps);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{1, 3, 3, 1}));
  glyph_release(run->ps);
  // The note on the short table belongs to opening the font; loading two glyphs must not add
  // another.
  EXPECT_EQ(run->take_messages(), "");
}

// Only 0 (short) and 1 (long) are loca formats: any other is refused, not
// said to be short and read as long.
TEST(TtfHead, OtherLocaFormatsRefused) {
  // -1 is in the list because the field is shown unsigned: the message must say 65535. Each value
  // gets its own run, so no earlier refusal of font 3 can answer for it.
  for (int16_t format : {2, 3, 0x7FFF, -1}) {
    SCOPED_TRACE(format);
    auto run = make_test_run();
    TtfFont f = simple_font({ttf_rect_glyph(1, 2, 3, 4), ttf_rect_glyph(10, 20, 30, 40)},
                            {{0xA440, 1}, {0xA441, 2}});
    f.index_to_loc_format = format;  // the writer writes long offsets
    TempDir dir;
    OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.messages,
              Messages{"Font no.3 (" + dir.path +
                       "/font3.ttf) is damaged: its head table gives an unknown loca format (" +
                       std::to_string(static_cast<uint16_t>(format)) + ")"});
  }
}

// ---- Reading glyphs --------------------------------------------------------------------

// The start of a simple glyph: numberOfContours and a box.
std::string glyph_header(int16_t contours) {
  // Ten bytes in all. The box is not held against the points when a glyph is read: the wrapping
  // test below loads an x of 30000 under this box of 100.
  std::string g;
  ttf_put_i16(g, contours);  // numberOfContours
  ttf_put_i16(g, 0);         // xMin
  ttf_put_i16(g, 0);         // yMin
  ttf_put_i16(g, 100);       // xMax
  ttf_put_i16(g, 100);       // yMax
  return g;
}

// Opens a font whose glyph 1 (at A4 40) is given as bytes.
void open_with_glyph(TestRun& run, const TempDir& dir, const std::string& bytes) {
  // ASSERT_EQ leaves this helper but not the test that called it, so the callers check glyph_load
  // with an ASSERT of their own before they look at the outline.
  ASSERT_EQ(
      open_font_bytes(run, dir, build_ttf(simple_font({raw_glyph(bytes)}, {{0xA440, 1}}))).result,
      1);
}

TEST(TtfGlyphRead, FlagRepeat) {
  auto run = make_test_run();
  std::string g = glyph_header(1);
  ttf_put_u16(g, 3);    // endPtsOfContours[0]: four points
  ttf_put_u16(g, 0);    // instructionLength
  // 0x09 is on curve (0x01) plus repeat (0x08). With the short and same bits clear, each of the
  // four points has a two-byte x and a two-byte y.
  ttf_put_u8(g, 0x09);  // flag: on curve, repeated ...
  ttf_put_u8(g, 3);     // ... three more times; x and y as i16
  // Coordinates are deltas, and the whole x list comes before the y list. The sums are 10, 30, 60,
  // 100 for x and 0, 5, 0, 100 for y.
  for (int16_t dx : {10, 20, 30, 40}) ttf_put_i16(g, dx);
  for (int16_t dy : {0, 5, -5, 100}) ttf_put_i16(g, dy);
  TempDir dir;
  open_with_glyph(*run, dir, g);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  const GlyphOutline& o = glyph_outline;
  EXPECT_EQ(o.contour_count, 1);
  EXPECT_EQ(o.point_count, 4);
  EXPECT_EQ(o.end_points, (std::vector<uint16_t>{3}));
  // One flag is kept for each point, with the repeat bit left in, so code that wants to know
  // whether a point is on the curve has to mask with 1.
  EXPECT_EQ(o.flags, (std::vector<uint8_t>{9, 9, 9, 9}));
  EXPECT_EQ(o.xs, (std::vector<int16_t>{10, 30, 60, 100}));
  EXPECT_EQ(o.ys, (std::vector<int16_t>{0, 5, 0, 100}));
  glyph_release(run->ps);
  // After the release no numbers or operators of the path may be left to run into the next glyph.
  EXPECT_TRUE(run->ps.path.numbers.empty());
  EXPECT_TRUE(run->ps.path.ops.empty());
}

TEST(TtfGlyphRead, OneByteAndSameDeltas) {
  auto run = make_test_run();
  std::string g = glyph_header(1);
  ttf_put_u16(g, 3);    // endPtsOfContours[0]
  // The flags begin right after the instructions, so a wrong skip would take 0xB0 as the first
  // flag.
  ttf_put_u16(g, 2);    // instructionLength
  ttf_put_u8(g, 0xB0);  // instructions, skipped
  ttf_put_u8(g, 0x00);
  ttf_put_u8(g, 0x01);  // point 0: on; x i16, y i16
  // Bit 0x10 has two meanings. With the short x bit 0x02 set it is the sign, so 0x33 adds and 0x23
  // subtracts; without it, as in 0x15, it says that x does not change and has no byte. Bit 0x20
  // does the same for y with 0x04.
  ttf_put_u8(g, 0x33);  // point 1: x one byte, positive; y same
  ttf_put_u8(g, 0x23);  // point 2: x one byte, negative; y same
  ttf_put_u8(g, 0x15);  // point 3: x same (no byte); y one byte, negative
  ttf_put_i16(g, 100);  // x0
  ttf_put_u8(g, 5);     // x1: +5
  ttf_put_u8(g, 5);     // x2: -5
  ttf_put_i16(g, 7);    // y0
  ttf_put_u8(g, 2);     // y3: -2
  TempDir dir;
  open_with_glyph(*run, dir, g);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  // The x values are 100, then +5, -5 and unchanged. For y, two points repeat the 7 and the last
  // takes off 2.
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{100, 105, 100, 100}));
  EXPECT_EQ(glyph_outline.ys, (std::vector<int16_t>{7, 7, 7, 5}));
  glyph_release(run->ps);
}

TEST(TtfGlyphRead, PositionsWrapInSixteenBits) {
  auto run = make_test_run();
  std::string g = glyph_header(1);
  ttf_put_u16(g, 1);    // endPtsOfContours[0]: two points
  ttf_put_u16(g, 0);    // instructionLength
  ttf_put_u8(g, 0x21);  // on, x i16, y same
  ttf_put_u8(g, 0x21);
  // Each delta fits in 16 bits and only their sum does not: 60000 - 65536 = -5536. The glyph still
  // loads, with the position wrapped and no damage reported.
  ttf_put_i16(g, 30000);  // x0
  ttf_put_i16(g, 30000);  // x1: 60000 wraps to -5536
  TempDir dir;
  open_with_glyph(*run, dir, g);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{30000, -5536}));
  glyph_release(run->ps);
}

TEST(TtfGlyphRead, WholeGlyphFromTheWriter) {
  auto run = make_test_run();
  TtfGlyph g;
  // Two contours of three and four points. The last point's number in each gives the end points 2
  // and 6, as points are counted through the whole glyph.
  g.contours = {{{0, 0, true}, {500, 300, false}, {1000, 0, true}},
                {{-300, 700, true}, {-300, -20, true}, {400, 400, false}, {400, 900, false}}};
  g.instructions = {1, 2, 3};
  TempDir dir;
  ASSERT_EQ(open_font_bytes(
                *run, dir, build_ttf(simple_font({g}, {{0xA440, 1}}, TtfBox{-300, -20, 1000, 900})))
                .result,
            1);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x40));
  const GlyphOutline& o = glyph_outline;
  EXPECT_EQ(o.end_points, (std::vector<uint16_t>{2, 6}));
  // Moved by the box corner (-300, -20): the second contour's first point (-300, 700) becomes (0,
  // 720). The running position is carried from one contour to the next.
  EXPECT_EQ(o.xs, (std::vector<int16_t>{300, 800, 1300, 0, 0, 700, 700}));
  EXPECT_EQ(o.ys, (std::vector<int16_t>{20, 320, 20, 720, 0, 420, 920}));
  std::vector<uint8_t> on;
  // The other bits depend on how the writer packs the coordinates, so the test compares the
  // on-curve bit alone.
  for (uint8_t f : o.flags) on.push_back(f & 1);
  EXPECT_EQ(on, (std::vector<uint8_t>{1, 0, 1, 1, 1, 0, 0}));
  glyph_release(run->ps);
}

// ---- Glyphs that cannot be drawn ---------------------------------------------------------

struct DamageCase {
  const char* name;
  // Gives a font, not bytes, because such a font has to open without complaint; the damage shows
  // when the glyph is wanted.
  std::function<TtfFont()> font;  // glyph 1 at A4 40 is the bad one
  const char* why;
};

TtfFont font_with_raw_glyph(const std::string& bytes) {
  return simple_font({raw_glyph(bytes)}, {{0xA440, 1}});
}

// A font whose loca table is given as long offsets.
TtfFont font_with_loca(std::vector<uint32_t> offsets) {
  // The font has glyphs 0 and 1, so a full table has three offsets. Glyph 1 runs from offsets[1]
  // to offsets[2].
  TtfFont f = good_font();
  std::string loca;
  for (uint32_t v : offsets) ttf_put_u32(loca, v);
  f.replace_tables["loca"] = loca;
  return f;
}

// Four points of one contour, the flags and coordinates as given.
std::string four_points(const std::string& rest) {
  // The header, one end point and the instruction length make 14 bytes, which the padding notes in
  // the cases below build on.
  std::string g = glyph_header(1);
  ttf_put_u16(g, 3);  // endPtsOfContours[0]
  ttf_put_u16(g, 0);  // instructionLength
  return g + rest;
}

class TtfDamagedGlyph : public ::testing::TestWithParam<DamageCase> {};

// A damaged glyph costs its own character and not the run: drawing gives an empty string, nothing
// is defined in the PostScript output, and the one message names the glyph and the reason.
TEST_P(TtfDamagedGlyph, MissingWithOneMessage) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(GetParam().font())).result, 1);
  std::string first = draw_character(*run, 3, 0xA4, 0x40);
  // The second call must be answered from what the first one found out, without reading or
  // reporting again.
  std::string second = draw_character(*run, 3, 0xA4, 0x40);
  std::string err = run->take_messages();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  EXPECT_EQ(run->ps.defined.count, 0u);
  uint16_t glyph = 0;
  // The glyph number is looked up rather than fixed at 1, since IndexPastLoca maps the code to
  // glyph 40.
  ASSERT_TRUE(ttf_lookup(font_slot(run->fonts, 3), 0xA4, 0x40, &glyph));
  EXPECT_EQ(err, "Font no.3 (" + dir.path + "/font3.ttf): glyph " + std::to_string(glyph) +
                     " is damaged (" + GetParam().why +
                     "); characters with damaged glyphs are left as empty cells\n");
  EXPECT_EQ(font_glyph_reads(run->fonts), 1u);  // the second time, the file is not read
  EXPECT_TRUE(run->ps.path.numbers.empty());
}

std::string u8s(std::initializer_list<uint8_t> bytes) {
  // Built from a list because the bytes include zeros, at which a plain string literal would end.
  return std::string(bytes.begin(), bytes.end());
}

const DamageCase kDamage[] = {
    {"IndexPastLoca",
     [] {
       // Glyph 40 would need offsets 40 and 41, and this font of two glyphs has three offsets. The
       // map is not checked against loca when the font opens.
       return simple_font({ttf_rect_glyph(0, 0, 5, 5)}, {{0xA440, 40}});
     },
     "its index lies past the loca table"},
    {"LastGlyphWithoutEndOffset",
     [] {
       // The start of glyph 1 is there, but its end would be the third offset, so having the first
       // of the two is not enough.
       return font_with_loca({0, 0});
     },
     "its index lies past the loca table"},
    {"OffsetPastGlyf",
     [] {
       return font_with_loca({0, 0, 0x00100000});
     },
     "its data lies past the end of the glyf table"},
    {"LocaDecreases",
     [] {
       // End minus start would be 20 - 40, which is no usable length.
       return font_with_loca({0, 40, 20});
     },
     "its loca offsets decrease"},
    {"HeaderPastData",
     [] {
       // Six of the header's ten bytes.
       return font_with_raw_glyph(u8s({0, 1, 0, 0, 0, 0}));
     },
     "its header runs past its data"},
    {"EndPointsPastData",
     [] {
       std::string g = glyph_header(5);  // five contours ...
       // Five contours need 10 bytes of end points and only 4 are given; padding to a multiple of
       // four adds 2 at most.
       ttf_put_u16(g, 1);                // ... two end points given
       ttf_put_u16(g, 2);
       return font_with_raw_glyph(g);
     },
     "its contour end points run past its data"},
    {"EndPointsDecrease",
     [] {
       std::string g = glyph_header(2);
       ttf_put_u16(g, 3);  // endPtsOfContours[0]
       ttf_put_u16(g, 2);  // endPtsOfContours[1]: smaller
       ttf_put_u16(g, 0);
       // 0x39 is on curve, repeat, and x and y unchanged. With the count 3 it describes four
       // points that need no coordinate bytes, so the end points are the one thing wrong with this
       // glyph.
       return font_with_raw_glyph(g + u8s({0x39, 3}));
     },
     "the end points of its contours do not increase"},
    {"EndPointsRepeat",
     [] {
       std::string g = glyph_header(2);
       ttf_put_u16(g, 3);
       ttf_put_u16(g, 3);  // an empty contour
       ttf_put_u16(g, 0);
       return font_with_raw_glyph(g + u8s({0x39, 3}));
     },
     "the end points of its contours do not increase"},
    {"TooManyPoints",
     [] {
       std::string g = glyph_header(1);
       // The count is the last end point plus one, and 65536 no longer fits in 16 bits, where it
       // would turn into 0.
       ttf_put_u16(g, 0xFFFF);  // 65536 points
       ttf_put_u16(g, 0);
       return font_with_raw_glyph(g);
     },
     "it has more points than a glyph can hold"},
    {"InstructionsPastData",
     [] {
       std::string g = glyph_header(1);
       ttf_put_u16(g, 3);
       ttf_put_u16(g, 200);  // instructionLength
       return font_with_raw_glyph(g + u8s({0x39, 3}));
     },
     "its instructions run past its data"},
    // 15 bytes, padded to 16: the second flag is the padding, the third is
    // not there.
    {"FlagsPastData", [] { return font_with_raw_glyph(four_points(u8s({0x31}))); },
     "its flags run past its data"},
    {"FlagRepeatPastLastPoint",
     [] {
       // The flag itself and four repeats make five points, one more than the four the glyph has.
       return font_with_raw_glyph(four_points(u8s({0x39, 4})));
     },
     "a flag repeat runs past its last point"},
    // Four i16 x coordinates wanted; two given and two bytes of padding.
    {"XPastData",
     [] {
       // 0x29 leaves y unchanged, so x is the list that runs out: it needs 8 bytes.
       return font_with_raw_glyph(four_points(u8s({0x29, 3, 0, 1})));
     },
     "its x coordinates run past its data"},
    {"YPastData",
     [] {
       // 0x19 leaves x unchanged and asks for four two-byte y values. The glyph is 16 bytes long,
       // so there is no padding and not one y byte.
       return font_with_raw_glyph(four_points(u8s({0x19, 3})));
     },
     "its y coordinates run past its data"},
};

INSTANTIATE_TEST_SUITE_P(Ttf, TtfDamagedGlyph, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfGlyphRead, DamageSaidOncePerFont) {
  auto run = make_test_run();
  std::string bad = four_points(u8s({0x39, 4}));
  TtfFont f = simple_font({raw_glyph(bad), raw_glyph(bad), ttf_rect_glyph(0, 0, 9, 9)},
                          {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}});
  TempDir dir;
  // The same bytes are opened as fonts 3 and 12, because the message is limited for each font and
  // not for the run as a whole.
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f), 3).result, 1);
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f), 12).result, 1);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), "");
  // Glyph 2 of font 3 is just as damaged but stays unmentioned, as glyph 1 has already been
  // reported. In font 12 glyph 2 is the first one met, so there the message names it.
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x41), "");
  EXPECT_NE(draw_character(*run, 3, 0xA4, 0x42), "");  // a good glyph still draws
  EXPECT_EQ(draw_character(*run, 12, 0xA4, 0x41), "");
  std::string err = run->take_messages();
  EXPECT_EQ(err,
            "Font no.3 (" + dir.path +
                "/font3.ttf): glyph 1 is damaged (a flag repeat runs "
                "past its last point); characters with damaged glyphs are left as empty cells\n"
                "Font no.12 (" +
                dir.path +
                "/font12.ttf): glyph 2 is damaged (a flag repeat "
                "runs past its last point); characters with damaged glyphs are left as empty "
                "cells\n");
}

// A glyph without anything to draw is no damage: it is left out like a damaged one, but without a
// message.
struct EmptyCase {
  const char* name;
  std::function<TtfFont()> font;
};

class TtfEmptyGlyph : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(TtfEmptyGlyph, MissingWithoutMessage) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(GetParam().font())).result, 1);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), "");
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x40), "");
  EXPECT_EQ(run->take_messages(), "");
  EXPECT_EQ(run->ps.defined.count, 0u);
  // Emptiness is remembered as well, so the second call reads nothing; a composite with its two
  // components also counts as one read.
  EXPECT_EQ(font_glyph_reads(run->fonts), 1u);
  // The glyph after it is its own.
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0x41));
  // An empty glyph must not leave the outline or the file position in a state that affects the
  // square stored after it.
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{10, 90, 90, 10}));
  glyph_release(run->ps);
}

TtfFont then_square(TtfGlyph first) {
  // The glyph under test is number 1 and the square is number 2.
  return simple_font({std::move(first), ttf_rect_glyph(10, 10, 90, 90)},
                     {{0xA440, 1}, {0xA441, 2}});
}

const EmptyCase kEmpty[] = {
    {"NoOutlineData", [] { return then_square(TtfGlyph{}); }},
    {"NoContours", [] { return then_square(raw_glyph(glyph_header(0))); }},
    {"CompositeOfEmptyGlyphs",
     [] {
       TtfGlyph g;
       // Glyph 3 is used twice, once at an offset, and still adds no points. It is appended after
       // simple_font has numbered 0 to 2, which is what makes it 3.
       g.components = {TtfComponent{3, 0, 0}, TtfComponent{3, 5, 5}};
       TtfFont f = then_square(g);
       f.glyphs.push_back(TtfGlyph{});  // 3: empty
       return f;
     }},
};

INSTANTIATE_TEST_SUITE_P(Ttf, TtfEmptyGlyph, ::testing::ValuesIn(kEmpty),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtfGlyphRead, NoGlyphInTheMapReadsNothing) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(good_font())).result, 1);
  EXPECT_EQ(draw_character(*run, 3, 0xA4, 0x41), "");
  EXPECT_EQ(draw_character(*run, 3, 0xB0, 0x40), "");
  // The character map settles both codes, a gap in lead A4 and a lead without codes, before any
  // glyph data is wanted.
  EXPECT_EQ(font_glyph_reads(run->fonts), 0u);
  EXPECT_FALSE(glyph_load(*run, 5, 0xA4, 0x40));  // a font never opened
  // Numbers that cannot name an open font get the same false as a font that was never opened, so
  // callers need no range check of their own.
  EXPECT_FALSE(glyph_load(*run, -1, 0xA4, 0x40));
  EXPECT_FALSE(glyph_load(*run, 40, 0xA4, 0x40));
}

}  // namespace
