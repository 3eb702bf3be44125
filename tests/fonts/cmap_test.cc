// Unicode character maps: Big5 codes looked up through their Unicode
// values in format 4 and format 12 subtables, the order in which subtables
// are chosen, and the subtables passed over or refused as damaged.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/big5_unicode.h"
#include "fonts/fonts.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "ps/glyphs.h"
#include "support/test_run.h"

namespace {

// A case pairs a Big5 code, lead byte high and trail byte low, with the glyph it must give. The
// glyph is an int, not a uint16_t, so that -1 stays distinct from glyph 65535, which one of the
// tests expects.
struct CodeCase {
  uint16_t big5;
  int glyph;  // -1: no glyph
};

// Looks each code up in font slot 3, where the tests open their font. For a case of -1 only the
// return value is checked; for the others both the return value and the glyph must match.
void expect_codes(const TestRun& run, const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) {
    // Starts at 0, which no case expects: a lookup that returned true without storing a glyph
    // would still fail the comparison.
    uint16_t glyph = 0;
    bool found = ttf_lookup(font_slot(run.fonts, 3), static_cast<uint8_t>(c.big5 >> 8),
                            static_cast<uint8_t>(c.big5), &glyph);
    if (c.glyph < 0) {
      EXPECT_FALSE(found) << std::hex << c.big5 << " gave glyph " << std::dec << glyph;
    } else {
      EXPECT_TRUE(found) << std::hex << c.big5;
      EXPECT_EQ(glyph, c.glyph) << std::hex << c.big5;
    }
  }
}

// Big5 codes and their Unicode characters (glibc's BIG5, CP950 for the euro).
constexpr uint16_t kYi = 0xA440;     // U+4E00
constexpr uint16_t kYi2 = 0xA441;    // U+4E59
constexpr uint16_t kDing = 0xA442;   // U+4E01
constexpr uint16_t kQi = 0xA443;     // U+4E03
constexpr uint16_t kZhong = 0xA4A4;  // U+4E2D
constexpr uint16_t kWen = 0xA4E5;    // U+6587
constexpr uint16_t kWang = 0xBAF4;   // U+7DB2
constexpr uint16_t kLast = 0xF9D5;   // U+9F98
constexpr uint16_t kEuro = 0xA3E1;   // U+20AC

// Pins the conversion behind the constants above. If a lookup test fails while this one passes,
// the fault lies in reading the map, not in turning Big5 into Unicode.
TEST(TtfUnicodeMap, TheCodesUsedHere) {
  EXPECT_EQ(big5_to_unicode(0xA4, 0x40), 0x4E00u);
  EXPECT_EQ(big5_to_unicode(0xA4, 0x41), 0x4E59u);
  EXPECT_EQ(big5_to_unicode(0xA4, 0x42), 0x4E01u);
  EXPECT_EQ(big5_to_unicode(0xA4, 0x43), 0x4E03u);
  EXPECT_EQ(big5_to_unicode(0xA4, 0xA4), 0x4E2Du);
  EXPECT_EQ(big5_to_unicode(0xA4, 0xE5), 0x6587u);
  EXPECT_EQ(big5_to_unicode(0xBA, 0xF4), 0x7DB2u);
  EXPECT_EQ(big5_to_unicode(0xF9, 0xD5), 0x9F98u);
  EXPECT_EQ(big5_to_unicode(0xA3, 0xE1), 0x20ACu);
}

// Nine small squares after .notdef, and no map of their own.
TtfFont squares() {
  std::vector<TtfGlyph> glyphs;
  // Glyph i spans x from 10 * i to 10 * i + 5, so an outline tells which glyph was loaded: glyph 4
  // runs from 40 to 45.
  for (int16_t i = 1; i <= 9; ++i) glyphs.push_back(ttf_rect_glyph(10 * i, 0, 10 * i + 5, 5));
  TtfFont f = simple_font(glyphs, {});
  // Turned off so that a test gets a Big5 map only by asking for it. Left on, it would be chosen
  // ahead of the Unicode maps under test.
  f.write_format2 = false;
  return f;
}

// The Unicode map most cases use: runs the writer turns into delta
// segments and into segments with glyph entries.
const std::map<uint32_t, uint16_t> kUnicode = {
    {0x4E00, 1}, {0x4E01, 2}, {0x4E03, 3},               // a run of two, one alone
    {0x4E2D, 4}, {0x6587, 9}, {0x6588, 5}, {0x6589, 6},  // glyphs out of step: entries
    {0x7DB2, 7}, {0x9F98, 8}, {0x20AC, 9},
};

// Shared by the format 4 and format 12 tests, so both readers must give the same answers. The
// cases cover codes with a glyph, characters the map lacks, and codes that have no Unicode
// character to look up.
const std::vector<CodeCase> kUnicodeCases = {
    {kYi, 1},     {kDing, 2}, {kQi, 3},   {kZhong, 4}, {kWen, 9},
    {kWang, 7},   {kLast, 8}, {kEuro, 9}, {kYi2, -1},  // U+4E59: not in the map
    {0xC87E, -1},                                      // no character at this code
    {0x8140, -1},                                      // user-defined area: no Unicode character
    {0xA140, -1},                                      // the ideographic space: not in the map
    {0x0041, -1},                                      // a single byte is no Big5 code
    {0x0000, -1},
};

// The writer builds the subtable from kUnicode here; the hand-made maps further down test the
// single fields.
TEST(TtfUnicodeMap, Format4ThroughUnicode) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format4 = true;
  f.unicode = kUnicode;
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::unicode_bmp);
  expect_codes(*run, kUnicodeCases);
}

TEST(TtfUnicodeMap, Format12ThroughUnicode) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format12 = true;
  f.unicode = kUnicode;
  f.unicode[0x20000] = 3;  // beyond the BMP: no Big5 code reaches it
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::unicode_full);
  expect_codes(*run, kUnicodeCases);
}

// ---- Hand-made subtables ---------------------------------------------------------

struct Segment {
  // Both ends are inclusive, so a segment of a single code has start equal to end.
  uint16_t start, end;
  // With a range_offset of 0 the glyph is the code plus delta, modulo 65536: 1 - 0x4E00 takes 4E00
  // to 1 and 4E01 to 2. With glyph entries, delta is added to the entry found, unless that entry
  // is 0.
  int16_t delta;
  // Written as it stands: 0 for a segment that works by delta alone, otherwise a distance in bytes
  // to the entry of the start code, as to_entry computes it.
  uint16_t range_offset;
};

// The idRangeOffset of segment k of n that points at glyph entry e.
uint16_t to_entry(size_t k, size_t n, size_t e) {
  // The offset counts bytes from its own word. From word k there are n - k words to the end of the
  // offset array, where the glyph entries begin. Segment 2 of 6 pointing at entry 0 gives 2 * 4 =
  // 8; segment 3 of 6 pointing at entry 5 gives 6 + 10 = 16.
  return static_cast<uint16_t>(2 * (n - k) + 2 * e);
}

// Encodes a format 4 subtable exactly as told: segments are neither sorted nor checked, and the
// closing FFFF segment is the caller's to add. length and seg_count_x2 replace only the header
// fields, not the data that follows, which is how the damaged maps get headers that disagree with
// their contents.
std::string format4(const std::vector<Segment>& segments, const std::vector<uint16_t>& entries,
                    std::optional<uint16_t> length = {},
                    std::optional<uint16_t> seg_count_x2 = {}) {
  const size_t n = segments.size();
  std::string t;
  ttf_put_u16(t, 4);  // format
  // 14 bytes of header, 2 of padding and four 2-byte arrays of n make 16 + 8 * n. Six segments
  // with six entries come to 16 + 48 + 12 = 76 bytes.
  ttf_put_u16(t, length.value_or(static_cast<uint16_t>(16 + 8 * n + 2 * entries.size())));
  ttf_put_u16(t, 0);  // language
  ttf_put_u16(t, seg_count_x2.value_or(static_cast<uint16_t>(2 * n)));
  ttf_put_u16(t, 0);  // searchRange, entrySelector, rangeShift: not read
  ttf_put_u16(t, 0);
  ttf_put_u16(t, 0);
  // The format stores each field as an array of its own, end codes first, hence one loop per
  // field. The glyph entries must follow the offsets directly, as to_entry relies on that
  // distance.
  for (const Segment& s : segments) ttf_put_u16(t, s.end);    // endCode
  ttf_put_u16(t, 0);                                          // reservedPad
  for (const Segment& s : segments) ttf_put_u16(t, s.start);  // startCode
  for (const Segment& s : segments) ttf_put_i16(t, s.delta);  // idDelta
  for (const Segment& s : segments) ttf_put_u16(t, s.range_offset);
  for (uint16_t g : entries) ttf_put_u16(t, g);  // glyphIdArray
  return t;
}

// Codes from start to end, both included, take consecutive glyphs beginning at glyph: {0x4E00,
// 0x4E03, 1} gives 4E03 glyph 4.
struct Group {
  uint32_t start, end, glyph;
};

// The format 12 counterpart of format4: groups are written in the order given, and length and
// count can be made to disagree with them.
std::string format12(const std::vector<Group>& groups, std::optional<uint32_t> length = {},
                     std::optional<uint32_t> count = {}) {
  std::string t;
  ttf_put_u16(t, 12);  // format
  ttf_put_u16(t, 0);   // reserved
  // 16 bytes of header and 12 for each group, so four groups take 64 bytes. Length and count are
  // 32 bits wide here, against 16 in format 4.
  ttf_put_u32(t, length.value_or(static_cast<uint32_t>(16 + 12 * groups.size())));
  ttf_put_u32(t, 0);  // language
  ttf_put_u32(t, count.value_or(static_cast<uint32_t>(groups.size())));
  for (const Group& g : groups) {
    ttf_put_u32(t, g.start);  // startCharCode
    ttf_put_u32(t, g.end);    // endCharCode
    ttf_put_u32(t, g.glyph);  // startGlyphID
  }
  return t;
}

// Opens the squares font with exactly these cmap records, each with the platform and encoding the
// caller names. This lets a test control the record order and the bytes of each subtable.
OpenResult open_with_maps(TestRun& run, const TempDir& dir, std::vector<TtfCmapEntry> maps) {
  TtfFont f = squares();
  f.cmap_extra = std::move(maps);
  f.cmap_order = {TtfCmapKind::extra};  // the records in the order given
  return open_font_bytes(run, dir, build_ttf(f));
}

// One segment for each way a glyph is found or missed. In the third, entries 7 and 3 plus the
// delta of 2 give glyphs 9 and 5 for its first and last codes.
TEST(TtfUnicodeMap, Format4FieldByField) {
  auto run = make_test_run();
  const size_t n = 6;
  const std::string map = format4(
      {
          {0x4E00, 0x4E01, 1 - 0x4E00, 0},         // 4E00 -> 1, 4E01 -> 2
          {0x4E03, 0x4E03, 3 - 0x4E03, 0},         // 4E03 -> 3
          {0x658C, 0x6590, 2, to_entry(2, n, 0)},  // entries 0..4, plus idDelta 2
          {0x7DB2, 0x7DB2, 0, to_entry(3, n, 5)},  // entry 5: 0, no glyph
          {0x9F98, 0x9F98, 0x6070, 0},             // 9F98 + 6070 wraps to 8
          {0xFFFF, 0xFFFF, 1, 0x1234},             // closing segment, offset unset
      },
      {7, 0, 0, 0, 3, 0});
  TempDir dir;
  OpenResult r = open_with_maps(*run, dir, {{3, 1, map}});
  ASSERT_EQ(r.result, 1) << r.text();
  // The ends of the third segment have no constants above, so their conversion is checked here
  // before the lookups depend on it.
  EXPECT_EQ(big5_to_unicode(0xD9, 0x79), 0x658Cu);
  EXPECT_EQ(big5_to_unicode(0xB4, 0xB4), 0x6590u);
  // BAF4 reaches an entry of 0 and must count as having no glyph. A4E5 is U+6587, below the third
  // segment's start at 658C, and falls in a gap.
  expect_codes(*run, {{kYi, 1},
                      {kDing, 2},
                      {kQi, 3},
                      {0xD979, 9},
                      {0xB4B4, 5},
                      {kWen, -1},
                      {kWang, -1},
                      {kZhong, -1},
                      {kLast, 8},
                      {kEuro, -1}});
  // The closing segment is kept along with the others. Its offset of 1234 lies far beyond this
  // 76-byte map, yet the font opens and the segment is marked as having no entries; the same kind
  // of offset in an ordinary segment refuses the map.
  EXPECT_EQ(font_slot(run->fonts, 3).segments.size(), n);
  EXPECT_EQ(font_slot(run->fonts, 3).segments.back().entry_at, kFormat4NoEntries);
}

TEST(TtfUnicodeMap, Format4SegmentWithoutGlyphs) {
  auto run = make_test_run();
  // An idRangeOffset of FFFF marks a segment without glyphs.
  const std::string map = format4({{0x4E00, 0x4E03, 1, 0xFFFF}, {0xFFFF, 0xFFFF, 1, 0}}, {});
  TempDir dir;
  // The font must open: FFFF is taken as a marker here, not as an offset that points outside the
  // map.
  ASSERT_EQ(open_with_maps(*run, dir, {{3, 1, map}}).result, 1);
  expect_codes(*run, {{kYi, -1}, {kDing, -1}});
}

// Glyphs count up from the group's start, so 4E03 gets 1 + 3 = 4. Glyph 0 means no glyph, and
// 65535 is the highest number allowed. The lookup returns 65535 although the font has only ten
// glyphs, so it does not check against the glyph count.
TEST(TtfUnicodeMap, Format12FieldByField) {
  auto run = make_test_run();
  const std::string map = format12({
      {0x20AC, 0x20AC, 9},
      {0x4E00, 0x4E03, 1},  // 4E00 1, 4E01 2, 4E02 3, 4E03 4
      {0x7DB2, 0x7DB2, 0},  // glyph 0: none
      {0x9F98, 0x9F98, 65535},
  });
  TempDir dir;
  ASSERT_EQ(open_with_maps(*run, dir, {{3, 10, map}}).result, 1);
  expect_codes(
      *run, {{kEuro, 9}, {kYi, 1}, {kDing, 2}, {kQi, 4}, {kYi2, -1}, {kWang, -1}, {kLast, 65535}});
}

// ---- Which subtable is taken ------------------------------------------------------

TEST(TtfUnicodeMap, Format2StaysFirstChoice) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format2 = true;
  f.big5 = {{kYi, 5}};
  f.write_format4 = true;
  f.write_format12 = true;
  f.unicode = kUnicode;
  // The Big5 map's record comes last, so taking the first usable record would pick another map.
  f.cmap_order = {TtfCmapKind::format12, TtfCmapKind::format4, TtfCmapKind::format2};
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::big5);
  // U+4E01 has a glyph in both Unicode maps, but the chosen Big5 map lacks it. The choice holds
  // for the whole font; a code missing there is not sought in another map.
  expect_codes(*run, {{kYi, 5}, {kDing, -1}});
}

TEST(TtfUnicodeMap, Format12BeforeFormat4) {
  auto run = make_test_run();
  TempDir dir;
  // The format 4 record comes first and maps U+4E00 to 2; format 12 to 1.
  OpenResult r = open_with_maps(
      *run, dir,
      {{3, 1, format4({{0x4E00, 0x4E00, 2 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})},
       {3, 10, format12({{0x4E00, 0x4E00, 1}})}});
  ASSERT_EQ(r.result, 1) << r.text();
  expect_codes(*run, {{kYi, 1}});
}

// Records of platform 0 are taken too, with the same preference: format 12 on (0, 4) wins over an
// earlier format 4 on (0, 3), which is used once it stands alone.
TEST(TtfUnicodeMap, UnicodePlatformRecords) {
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_with_maps(
                *run, dir,
                {{0, 3, format4({{0x4E00, 0x4E00, 2 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})},
                 {0, 4, format12({{0x4E00, 0x4E00, 1}})}})
                .result,
            1);
  expect_codes(*run, {{kYi, 1}});
  // A new run, so that slot 3 starts without the first font's map.
  run = make_test_run();
  TempDir other;
  ASSERT_EQ(open_with_maps(
                *run, other,
                {{0, 3, format4({{0x4E00, 0x4E00, 2 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})}})
                .result,
            1);
  expect_codes(*run, {{kYi, 2}});
}

TEST(TtfUnicodeMap, OtherPlatformsAreNotTaken) {
  auto run = make_test_run();
  TempDir dir;
  // Format 12 on (3, 1) and format 4 on (3, 10) are not among the choices;
  // the (3, 1) format 4 map is.
  OpenResult r = open_with_maps(
      *run, dir,
      {{3, 1, format12({{0x4E00, 0x4E00, 1}})},
       {3, 10, format4({{0x4E00, 0x4E00, 3 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})},
       {3, 1, format4({{0x4E00, 0x4E00, 2 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})}});
  ASSERT_EQ(r.result, 1) << r.text();
  // Each map gives U+4E00 a different glyph, so a wrong choice shows: 1 or 3 would mean that a
  // record with a mismatched format had been taken.
  expect_codes(*run, {{kYi, 2}});
}

// A format 2 map is a Big5 map only on (3, 4) or (1, 2): a GB2312 map (as in
// WenQuanYi Zen Hei), Shift-JIS, Wansung or Johab is passed over, and the
// Unicode map is used.
TEST(TtfUnicodeMap, Format2OnlyWhenItIsBig5) {
  // The same bytes go under every platform and encoding below, so only the record's ids can make
  // the difference: glyph 5 means the format 2 map was taken, 2 the Unicode map.
  const std::string big5_map = encode_format2(format2_from_big5({{kYi, 5}}, false));
  const std::string unicode_map =
      format4({{0x4E00, 0x4E00, 2 - 0x4E00, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {});
  const struct {
    uint16_t platform, encoding;
    int glyph;  // what A4 40 draws
  } cases[] = {{3, 4, 5}, {1, 2, 5},  {3, 3, 2}, {3, 2, 2}, {3, 5, 2},
               {3, 6, 2}, {1, 25, 2}, {1, 1, 2}, {0, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.platform) + "," + std::to_string(c.encoding));
    auto run = make_test_run();
    TempDir dir;
    ASSERT_EQ(
        open_with_maps(*run, dir, {{c.platform, c.encoding, big5_map}, {3, 1, unicode_map}}).result,
        1);
    expect_codes(*run, {{kYi, c.glyph}});
  }
}

// The ETen characters are looked for at their code points first, then at
// the private-use code points where the Big5-era fonts keep them.
TEST(TtfUnicodeMap, EtenCodePointsBeforePrivateUse) {
  const uint16_t circumflex = 0xC6D9;    // U+02C6, private use U+F6E9
  const uint16_t user_defined = 0xFA40;  // private use U+E000 alone
  // The maps hold in turn both code points of the circumflex, the private one alone, the standard
  // one alone, and neither.
  struct {
    std::map<uint32_t, uint16_t> map;
    int circumflex_glyph, user_glyph;
  } cases[] = {
      {{{0x02C6, 1}, {0xF6E9, 2}, {0xE000, 3}}, 1, 3},
      {{{0xF6E9, 2}}, 2, -1},
      {{{0x02C6, 1}}, 1, -1},
      {{{0x4E00, 1}}, -1, -1},
  };
  for (const auto& c : cases) {
    auto run = make_test_run();
    TtfFont f = squares();
    f.write_format2 = false;
    f.write_format12 = true;
    f.unicode = c.map;
    TempDir dir;
    ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
    expect_codes(*run, {{circumflex, c.circumflex_glyph}, {user_defined, c.user_glyph}});
  }
}

// ---- Damaged subtables ---------------------------------------------------------------

struct DamagedMap {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  uint16_t platform, encoding;
  // Called by each test to build the subtable afresh.
  std::function<std::string()> bytes;
  // The end of the message, after the font's number and path. It is compared in full, so a change
  // of wording in the reader has to be made here as well.
  const char* why;
};

// The segment that closes a format 4 map. FFFF plus a delta of 1 wraps to 0, so the code FFFF has
// no glyph.
const std::vector<Segment> kCloser = {{0xFFFF, 0xFFFF, 1, 0}};

const DamagedMap kDamagedMaps[] = {
    {"Format4LengthPastTheCmap", 3, 1,
     [] {
       // The map is really 32 bytes long and claims 65520.
       return format4({{0x4E00, 0x4E00, 1, 0}, kCloser[0]}, {}, 0xFFF0);
     },
     "is damaged: its format 4 character map runs past the cmap table"},
    {"Format4LengthBelowItsHeader", 3, 1,
     [] {
       // A length too small for the header gets the same message as one that is too large.
       return format4({{0x4E00, 0x4E00, 1, 0}, kCloser[0]}, {}, 10);
     },
     "is damaged: its format 4 character map runs past the cmap table"},
    {"Format4OddSegmentCount", 3, 1,
     [] {
       return format4({{0x4E00, 0x4E00, 1, 0}, kCloser[0]}, {}, {}, 3);
     },
     "is damaged: its format 4 character map's segment count (segCountX2 3) is not a positive "
     "even number"},
    {"Format4NoSegments", 3, 1, [] { return format4({}, {}); },
     "is damaged: its format 4 character map's segment count (segCountX2 0) is not a positive "
     "even number"},
    {"Format4TooShortForItsSegments", 3, 1,
     [] {
       // 200 segments would need 16 + 8 * 200 = 1616 bytes, while the length still says 32.
       return format4({{0x4E00, 0x4E00, 1, 0}, kCloser[0]}, {}, {}, 400);
     },
     "is damaged: its format 4 character map is too short for its 200 segments"},
    {"Format4SegmentEndsBeforeItStarts", 3, 1,
     [] {
       return format4({{0x4E05, 0x4E00, 1, 0}, kCloser[0]}, {});
     },
     "is damaged: segment 0 of its format 4 character map ends before it starts (startCode "
     "19973, endCode 19968)"},
    {"Format4SegmentsOverlap", 3, 1,
     [] {
       // Ends are inclusive, so sharing the single code 4E05 is already an overlap.
       return format4({{0x4E00, 0x4E05, 1, 0}, {0x4E05, 0x4E09, 1, 0}, kCloser[0]}, {});
     },
     "is damaged: segment 1 of its format 4 character map is out of order or overlaps the one "
     "before"},
    {"Format4SegmentsOutOfOrder", 3, 1,
     [] {
       // Each segment is sound by itself; only their order is wrong.
       return format4({{0x6000, 0x6001, 1, 0}, {0x4E00, 0x4E01, 1, 0}, kCloser[0]}, {});
     },
     "is damaged: segment 1 of its format 4 character map is out of order or overlaps the one "
     "before"},
    {"Format4RangeOffsetPastTheTable", 3, 1,
     [] {
       // The offset of 16384 bytes leads far past the end of a 34-byte map.
       return format4({{0x4E00, 0x4E00, 0, 0x4000}, kCloser[0]}, {1});
     },
     "is damaged: segment 0 of its format 4 character map points outside the map's glyph "
     "entries"},
    {"Format4RangeRunsPastTheTable", 3, 1,
     [] {
       // The first code's entry exists, but four codes need four entries and there are three.
       // Checking only where the range begins would miss this.
       return format4({{0x4E00, 0x4E03, 0, to_entry(0, 2, 0)}, kCloser[0]}, {1, 2, 3});
     },
     "is damaged: segment 0 of its format 4 character map points outside the map's glyph "
     "entries"},
    {"Format4RangeOffsetBeforeTheEntries", 3, 1,
     [] {
       // With two segments the entries begin 4 bytes after the first offset word, so 2 falls short
       // of them although it is still inside the map.
       return format4({{0x4E00, 0x4E00, 0, 2}, kCloser[0]}, {1});
     },  // at the next offset
     "is damaged: segment 0 of its format 4 character map points outside the map's glyph "
     "entries"},
    {"Format12LengthPastTheCmap", 3, 10,
     [] {
       // The map is 28 bytes long; the claimed length needs the full 32-bit field.
       return format12({{0x4E00, 0x4E00, 1}}, 0x10000000);
     },
     "is damaged: its format 12 character map runs past the cmap table"},
    {"Format12LengthBelowItsHeader", 3, 10, [] { return format12({}, 12); },
     "is damaged: its format 12 character map runs past the cmap table"},
    {"Format12TooShortForItsGroups", 3, 10,
     [] {
       // The count is chosen at the edge of 32-bit arithmetic: 357913941 * 12 + 16 is 4294967308,
       // which would wrap to 12 and seem to fit the map's 28 bytes. The size has to be compared
       // without wrapping.
       return format12({{0x4E00, 0x4E00, 1}}, {}, 0x15555555);
     },
     "is damaged: its format 12 character map is too short for its 357913941 groups"},
    {"Format12GroupEndsBeforeItStarts", 3, 10,
     [] {
       // The first group is good, so the message must name group 1: the index counts from 0.
       return format12({{0x4E00, 0x4E00, 1}, {0x4E09, 0x4E08, 1}});
     },
     "is damaged: group 1 of its format 12 character map ends before it starts"},
    {"Format12GroupsOutOfOrder", 3, 10,
     [] {
       return format12({{0x6000, 0x6000, 1}, {0x4E00, 0x4E00, 1}});
     },
     "is damaged: group 1 of its format 12 character map is out of order or overlaps the one "
     "before"},
    {"Format12GroupsOverlap", 3, 10,
     [] {
       // Both groups claim 4E10, the last code of one and the first of the other.
       return format12({{0x4E00, 0x4E10, 1}, {0x4E10, 0x4E20, 1}});
     },
     "is damaged: group 1 of its format 12 character map is out of order or overlaps the one "
     "before"},
    {"Format12GroupPastGlyph65535", 3, 10,
     [] {
       // 17 codes starting at glyph 65530 would end at 65546. Cut to 16 bits that is glyph 10, so
       // the end must be checked before it is narrowed.
       return format12({{0x4E00, 0x4E10, 65530}});
     },
     "is damaged: group 0 of its format 12 character map maps past glyph 65535"},
};

// Runs every row of kDamagedMaps through two tests: as the font's only map, and ahead of a good
// one.
class TtfDamagedUnicodeMap : public ::testing::TestWithParam<DamagedMap> {};

// The only usable map is damaged: the font is refused, with its fault.
TEST_P(TtfDamagedUnicodeMap, AloneRefusesTheFont) {
  auto run = make_test_run();
  const DamagedMap& c = GetParam();
  TempDir dir;
  OpenResult r = open_with_maps(*run, dir, {{c.platform, c.encoding, c.bytes()}});
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.messages, Messages{"Font no.3 (" + dir.path + "/font3.ttf) " + c.why});
  // Nothing may remain of the refused map, not even the segments or groups read before the fault
  // was found.
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::none);
  EXPECT_TRUE(font_slot(run->fonts, 3).segments.empty());
  EXPECT_TRUE(font_slot(run->fonts, 3).groups.empty());
}

// A usable map of lower choice after it: the damaged one is passed over,
// silently.
TEST_P(TtfDamagedUnicodeMap, PassedOverForAGoodOne) {
  auto run = make_test_run();
  const DamagedMap& c = GetParam();
  TempDir dir;
  // The good map is on (0, 3), which is chosen after the (3, 1) and (3, 10) records that the
  // damaged maps use, so the reader meets the damage first.
  OpenResult r =
      open_with_maps(*run, dir,
                     {{c.platform, c.encoding, c.bytes()},
                      {0, 3, format4({{0x4E00, 0x4E00, 7 - 0x4E00, 0}, kCloser[0]}, {})}});
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(r.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::unicode_bmp);
  // Some of the damaged maps cover U+4E01, while the good one has U+4E00 alone. Finding no glyph
  // for it shows that no segment of the damaged map was kept.
  expect_codes(*run, {{kYi, 7}, {kDing, -1}});
}

INSTANTIATE_TEST_SUITE_P(Ttf, TtfDamagedUnicodeMap, ::testing::ValuesIn(kDamagedMaps),
                         [](const auto& info) { return std::string(info.param.name); });

// The first choice can fail too: a damaged Big5 map gives way to the Unicode map instead of
// refusing the font.
TEST(TtfUnicodeMap, DamagedFormat2PassedOverForUnicode) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format2 = true;
  TtfFormat2Raw raw = format2_from_big5({{kYi, 5}}, false);
  raw.length_override = 60000;  // past the cmap table
  f.format2_raw = raw;
  f.write_format4 = true;
  f.unicode = kUnicode;
  TempDir dir;
  OpenResult r = open_font_bytes(*run, dir, build_ttf(f));
  ASSERT_EQ(r.result, 1) << r.text();
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::unicode_bmp);
  // The sub-headers belong to the format 2 map and must not stay behind in a slot that now uses a
  // format 4 map.
  EXPECT_TRUE(font_slot(run->fonts, 3).sub_headers.empty());
  // Glyph 1 comes from kUnicode; the damaged Big5 map would have given 5.
  expect_codes(*run, {{kYi, 1}});
}

// Both maps are damaged and the format 4 record comes first in the table. Exactly one message is
// expected, and it follows the order of choice, not the order of the records.
TEST(TtfUnicodeMap, FirstFaultIsTheOneSaid) {
  auto run = make_test_run();
  TempDir dir;
  OpenResult r = open_with_maps(*run, dir,
                                {{3, 1, format4({{0x4E05, 0x4E00, 1, 0}, kCloser[0]}, {})},
                                 {3, 10, format12({{0x4E00, 0x4E10, 65530}})}});
  EXPECT_EQ(r.result, -1);
  // Format 12 is tried first, so its fault is the one said.
  EXPECT_EQ(r.messages, Messages{"Font no.3 (" + dir.path +
                                 "/font3.ttf) is damaged: group 0 of its format 12 character "
                                 "map maps past glyph 65535"});
}

TEST(TtfUnicodeMap, ReleaseFreesTheMaps) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format12 = true;
  f.unicode = kUnicode;
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  // Checked before the release, so that finding the groups empty afterwards proves something.
  EXPECT_FALSE(font_slot(run->fonts, 3).groups.empty());
  font_release(font_slot(run->fonts, 3));
  EXPECT_TRUE(font_slot(run->fonts, 3).groups.empty());
  EXPECT_EQ(font_slot(run->fonts, 3).map_kind, CharMapKind::none);
  // A released slot can still be asked: the lookup finds nothing, and loading a glyph returns
  // false.
  expect_codes(*run, {{kYi, -1}});
  EXPECT_FALSE(glyph_load(*run, 3, 0xA4, 0x40));
}

// Follows a code all the way to an outline: Big5 to Unicode, through the map to a glyph number,
// and on to that glyph's points.
TEST(TtfUnicodeMap, GlyphsDrawThroughUnicode) {
  auto run = make_test_run();
  TtfFont f = squares();
  f.write_format4 = true;
  f.unicode = kUnicode;
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, build_ttf(f)).result, 1);
  ASSERT_TRUE(glyph_load(*run, 3, 0xA4, 0xA4));  // U+4E2D, glyph 4: x 40..45
  // The outline is read while the glyph is still loaded, before glyph_release.
  EXPECT_EQ(glyph_outline.xs, (std::vector<int16_t>{40, 45, 45, 40}));
  glyph_release(run->ps);
}

}  // namespace
