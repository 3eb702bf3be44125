/*
 * Builds small fonts in memory with the writer and checks them from two sides: the raw bytes
 * against values worked out by hand, and the same fonts opened through FreeType. FreeType serves
 * as an independent reader, so a layout error shared by the writer and its own helpers can still
 * show up as a wrong glyph index, outline or name. Most tests start from big5_font(), change a few
 * fields and call build_ttf() again, so the glyph order and the code map in that function are
 * assumed by expectations all over the tests. FtFace owns the FreeType handles, and load_outline()
 * copies results out of the face so that several glyphs can be compared.
 */
#include "support/ttf_builder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One FreeType face opened from memory; the bytes live as long as the face.
struct FtFace {
  // FT_New_Memory_Face() does not copy its input, so the face keeps reading from this string until
  // FT_Done_Face().
  std::string bytes;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FT_Error error = 0;

  // The data is moved into the member before its address is taken, so FreeType points at the final
  // buffer. The first failing call leaves its code in error and face stays null, which is why
  // tests assert error == 0 before they touch face.
  FtFace(std::string data, long index = 0) : bytes(std::move(data)) {
    error = FT_Init_FreeType(&lib);
    if (error == 0) {
      error = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), index, &face);
    }
  }
  // The face goes before the library, because FT_Done_FreeType() also destroys the faces still
  // open in it. The null checks cover a constructor that stopped half way. The bytes member is
  // destroyed after this body has run.
  ~FtFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
  // A copy would release the same handles twice, and its face would point into the other object's
  // bytes.
  FtFace(const FtFace&) = delete;
  FtFace& operator=(const FtFace&) = delete;

  // Selects a charmap by exact platform and encoding ID, false when there is none.
  // FT_Select_Charmap() cannot do this for Unicode: 3/1 and 3/10 carry the same encoding tag, and
  // it prefers the full-range map. The face must have opened.
  bool use_cmap(FT_UShort platform, FT_UShort encoding) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
      FT_CharMap cm = face->charmaps[i];
      if (cm->platform_id == platform && cm->encoding_id == encoding) {
        return FT_Set_Charmap(face, cm) == 0;
      }
    }
    return false;
  }
};

// The coordinates are long to match FreeType's FT_Pos, so nothing is narrowed before a comparison.
// The defaulted equality is what lets whole vectors of points be compared in one expectation.
struct Pt {
  long x, y;
  bool on;
  bool operator==(const Pt&) const = default;
};

// Lets GoogleTest print points in a failure message, for example (50,100,off), instead of dumping
// their bytes.
std::ostream& operator<<(std::ostream& os, const Pt& p) {
  return os << "(" << p.x << "," << p.y << (p.on ? ",on)" : ",off)");
}

// A copy of a loaded glyph. ends holds the index of the last point of each contour, inclusive, so
// contours of 4 and 3 points give {3, 6}. Both vectors stay empty when error is set.
struct Outline {
  FT_Error error = 0;
  std::vector<int> ends;
  std::vector<Pt> points;
};

// Unscaled loading returns coordinates in font units, so no character size has to be set and the
// points can be compared with the source numbers. Composite glyphs arrive flattened into plain
// points. The data is copied because the next FT_Load_Glyph() on the face overwrites the glyph
// slot.
Outline load_outline(FT_Face face, FT_UInt glyph) {
  Outline o;
  o.error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  if (o.error != 0) return o;
  const FT_Outline& ol = face->glyph->outline;
  for (int i = 0; i < ol.n_contours; ++i) o.ends.push_back(ol.contours[i]);
  for (int i = 0; i < ol.n_points; ++i) {
    // FT_CURVE_TAG() keeps only the low bits that tell the point type, since the tag byte can
    // carry other flags as well.
    o.points.push_back(
        {ol.points[i].x, ol.points[i].y, FT_CURVE_TAG(ol.tags[i]) == FT_CURVE_TAG_ON});
  }
  return o;
}

// The middle point is a quadratic control, so the curve itself never reaches y = 100. The
// composite test relies on the box still counting that point.
TtfGlyph triangle() {
  TtfGlyph g;
  g.contours.push_back({{0, 0, true}, {50, 100, false}, {100, 0, true}});
  return g;
}

// A glyph whose deltas use every coordinate form: zero, one byte either
// sign, exactly 255, and 16-bit values either sign.
TtfGlyph mixed_glyph() {
  TtfGlyph g;
  // From the origin the y deltas are 100, 255, 0 and -255, and the x deltas 100, 0, 256 and 0. 255
  // is the largest one-byte delta and 256 the first that needs two bytes.
  g.contours.push_back({{100, 100, true}, {100, 355, true}, {356, 355, false}, {356, 100, true}});
  // Deltas carry on across contours: this one starts at -1000 - 356 = -1356 in x and -1000 - 100 =
  // -1100 in y.
  g.contours.push_back({{-1000, -1000, true}, {-1000, -999, false}, {-500, -999, true}});
  return g;
}

// The points of mixed_glyph() with both contours run together, as FreeType lists them. The two
// must be changed together.
const std::vector<Pt> kMixedPoints = {{100, 100, true},  {100, 355, true},     {356, 355, false},
                                      {356, 100, true},  {-1000, -1000, true}, {-1000, -999, false},
                                      {-500, -999, true}};

// Takes ints so that values above 0x7F need no cast at the call site, and keeps embedded zero
// bytes, which a string literal turned into std::string would cut off.
std::string bytes_of(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// Glyph 3 has the lowest coordinates (-1000) and glyph 1 the highest top (800), so the font box
// must be a true union of glyph boxes.
TtfFont big5_font() {
  TtfFont f;
  f.glyphs = {ttf_rect_glyph(50, 0, 450, 700), ttf_rect_glyph(100, -100, 900, 800), triangle(),
              mixed_glyph(), ttf_rect_glyph(0, 0, 10, 10)};
  // One single-byte code and three lead bytes. Lead A4 leaves a hole at A442 and then jumps to
  // trail A1, so its range holds many unmapped entries; C9 and F9 have one trail each.
  f.big5 = {{0x41, 1},   {0xA440, 1}, {0xA441, 2}, {0xA443, 3},
            {0xA4A1, 4}, {0xC94A, 2}, {0xF9D5, 3}};
  return f;
}

TEST(TtfBuilderDirectory, TablesSortedAlignedAndChecksummed) {
  TtfFont f = big5_font();
  // Dropping name from the eight built tables and adding two gives the nine expected below. The
  // 3-byte "zzzz" sorts last, so both its unpadded length and the padding at the end of the file
  // are exercised.
  f.omit_tables = {"name"};
  f.extra_tables = {{"zzzz", "abc"}, {"OS/2", std::string(78, '\0')}};
  std::string ttf = build_ttf(f);

  ASSERT_EQ(ttf_get_u32(ttf, 0), 0x00010000u);
  uint16_t n = ttf_get_u16(ttf, 4);
  EXPECT_EQ(n, 9);
  // The largest power of two not above 9 is 8, so searchRange is 8 * 16 = 128, entrySelector is
  // log2(8) = 3 and rangeShift is 144 - 128 = 16.
  EXPECT_EQ(ttf_get_u16(ttf, 6), 8 * 16);  // searchRange
  EXPECT_EQ(ttf_get_u16(ttf, 8), 3);       // entrySelector
  EXPECT_EQ(ttf_get_u16(ttf, 10), n * 16 - 8 * 16);
  std::string prev;
  std::vector<std::string> tags;
  for (uint16_t i = 0; i < n; ++i) {
    // The directory header takes 12 bytes and each record 16: tag, checksum, offset, length.
    size_t rec = 12 + 16 * i;
    std::string tag = ttf.substr(rec, 4);
    tags.push_back(tag);
    // A strict comparison rules out duplicate tags too. Byte order puts the capitals of "OS/2"
    // before the lowercase tags.
    EXPECT_LT(prev, tag);
    prev = tag;
    uint32_t sum = ttf_get_u32(ttf, rec + 4);
    uint32_t off = ttf_get_u32(ttf, rec + 8);
    uint32_t len = ttf_get_u32(ttf, rec + 12);
    EXPECT_EQ(off % 4, 0u) << tag;
    ASSERT_LE(off + len, ttf.size()) << tag;
    std::string body = ttf.substr(off, len);
    // The checksum of head is defined with checkSumAdjustment (bytes 8 to 11) taken as zero, while
    // the finished file holds the real value there.
    if (tag == "head") body.replace(8, 4, std::string(4, '\0'));
    EXPECT_EQ(ttf_checksum(body), sum) << tag;
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca",
                                            "maxp", "zzzz"}));
  EXPECT_EQ(ttf.size() % 4, 0u);
  // The adjustment is picked so that the complete file sums to this constant. It can do so because
  // the field sits on a 4-byte boundary and thus counts as one whole word.
  EXPECT_EQ(ttf_checksum(ttf), 0xB1B0AFBAu);
  EXPECT_FALSE(find_table(ttf, "name"));
  auto zz = find_table(ttf, "zzzz");
  ASSERT_TRUE(zz);
  EXPECT_EQ(ttf.substr(zz->offset, zz->length), "abc");

  auto head = find_table(ttf, "head");
  ASSERT_TRUE(head);
  ASSERT_EQ(head->length, 54u);
  EXPECT_EQ(ttf_get_u32(ttf, head->offset + 12), 0x5F0F3CF5u);
  EXPECT_EQ(ttf_get_u16(ttf, head->offset + 18), 1000);
  // ttf_get_u16() returns an unsigned value, so signed fields need the cast before they are
  // compared with negative numbers.
  EXPECT_EQ(static_cast<int16_t>(ttf_get_u16(ttf, head->offset + 36)), -1000);  // xMin
  EXPECT_EQ(static_cast<int16_t>(ttf_get_u16(ttf, head->offset + 38)), -1000);  // yMin
  EXPECT_EQ(ttf_get_u16(ttf, head->offset + 42), 800);                          // yMax
  EXPECT_EQ(ttf_get_u16(ttf, head->offset + 50), 1);                            // indexToLocFormat
  // loca has one entry more than there are glyphs, the last marking the end of glyf: 5 glyphs give
  // 6 offsets of 4 bytes.
  EXPECT_EQ(find_table(ttf, "loca")->length, 4u * 6);
  EXPECT_EQ(ttf_get_u16(ttf, find_table(ttf, "maxp")->offset + 4), 5);
  EXPECT_EQ(find_table(ttf, "hmtx")->length, 4u * 5);

  // A replaced table is written as given, without any patching.
  TtfFont r = big5_font();
  // Every byte is nonzero, so a patched checkSumAdjustment would show up as a difference.
  std::string fake_head(54, '\x01');
  r.replace_tables = {{"head", fake_head}};
  std::string rt = build_ttf(r);
  auto rh = find_table(rt, "head");
  ASSERT_TRUE(rh);
  EXPECT_EQ(rt.substr(rh->offset, rh->length), fake_head);
  // Here the checksum covers bytes 8 to 11 as given, unlike the built head above, where they count
  // as zero.
  EXPECT_EQ(rh->checksum, ttf_checksum(fake_head));
}

TEST(TtfBuilderFormat2, LayoutAndFreeTypeLookup) {
  const TtfFont base = big5_font();
  TtfFormat2Raw raw = format2_from_big5(base.big5, true);
  ASSERT_EQ(raw.sub_headers.size(), 4u);  // single bytes, then leads A4, C9, F9
  EXPECT_EQ(raw.keys[0x41], 0);
  EXPECT_EQ(raw.keys[0xA4], 8);
  EXPECT_EQ(raw.keys[0xC9], 16);
  EXPECT_EQ(raw.keys[0xF9], 24);
  EXPECT_EQ(raw.sub_headers[0].first_code, 0);
  EXPECT_EQ(raw.sub_headers[0].entry_count, 256);
  // The distance runs from the field, at byte 6 of its 8-byte sub-header, to the array behind all
  // four sub-headers: 4 * 8 - 6 = 26.
  EXPECT_EQ(raw.sub_headers[0].id_range_offset, 4 * 8 - 6);
  EXPECT_EQ(raw.sub_headers[1].first_code, 0x40);
  // Trails 40 to A1 make 98 entries although only four of them are mapped; the others hold 0.
  EXPECT_EQ(raw.sub_headers[1].entry_count, 0xA1 - 0x40 + 1);
  EXPECT_EQ(raw.sub_headers[1].id_delta, 0);  // smallest glyph 1
  EXPECT_EQ(raw.sub_headers[2].id_delta, 1);  // C9: glyph 2
  // Two sub-headers are left from here, giving 2 * 8 - 6 = 10 bytes, and then the 256 + 98 entries
  // of the earlier sub-headers are skipped: 10 + 708 = 718.
  EXPECT_EQ(raw.sub_headers[2].id_range_offset, 2 * 8 - 6 + 2 * (256 + 98));
  EXPECT_EQ(raw.glyph_ids[256 + 98], 1);  // 2 - idDelta
  EXPECT_EQ(raw.sub_headers[3].id_delta, 2);
  std::string sub = encode_format2(raw);
  EXPECT_EQ(ttf_get_u16(sub, 0), 2);
  EXPECT_EQ(ttf_get_u16(sub, 2), sub.size());
  // 518 is the 6-byte header plus 256 two-byte keys. With 256 + 98 + 1 + 1 = 356 array entries the
  // subtable takes 518 + 32 + 712 = 1262 bytes.
  EXPECT_EQ(sub.size(), 518u + 4 * 8 + 2 * raw.glyph_ids.size());

  // The two settings store different numbers in the array but must map every code to the same
  // glyph.
  for (bool delta : {true, false}) {
    SCOPED_TRACE(delta ? "idDelta" : "no idDelta");
    TtfFont f = base;
    f.format2_id_delta = delta;
    FtFace ft(build_ttf(f));
    ASSERT_EQ(ft.error, 0);
    EXPECT_EQ(ft.face->num_glyphs, 5);
    ASSERT_EQ(ft.face->num_charmaps, 1);
    ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_BIG5), 0);
    EXPECT_EQ(ft.face->charmap->platform_id, 3);
    EXPECT_EQ(ft.face->charmap->encoding_id, 4);
    EXPECT_EQ(FT_Get_CMap_Format(ft.face->charmap), 2);
    for (const auto& [code, glyph] : f.big5) {
      EXPECT_EQ(FT_Get_Char_Index(ft.face, code), glyph) << std::hex << code;
    }
    // Each code misses in its own way: an unmapped single byte, a hole inside a range, a trail
    // just below and just above the range, a lead without a sub-header, a trail past a one-entry
    // range, and a lead byte alone.
    for (FT_ULong code : {0x42ul, 0xA442ul, 0xA43Ful, 0xA4A2ul, 0xA540ul, 0xC94Bul, 0xA4ul}) {
      EXPECT_EQ(FT_Get_Char_Index(ft.face, code), 0u) << std::hex << code;
    }
  }
}

TEST(TtfBuilderFormat2, RawSubHeadersWrittenAsGiven) {
  TtfFormat2Raw raw;
  raw.keys[0x81] = 8;
  raw.keys[0x82] = 16;
  raw.keys[0x83] = 8;  // shares the 0x81 sub-header
  // The range offsets are filled in further down, once the glyph array is laid out. The deltas are
  // chosen to test 16-bit arithmetic: a negative one, and one that overflows.
  raw.sub_headers = {{0, 256, 0, 0}, {0x40, 3, -100, 0}, {0x40, 1, 0x7FFF, 0}};
  raw.glyph_ids.assign(256, 0);
  raw.glyph_ids[0x20] = 4;
  // With idDelta -100 the first three entries read as 1, missing and 3. A stored 0 means no glyph
  // and must not have the delta added. The last entry belongs to the 0x82 sub-header.
  raw.glyph_ids.insert(raw.glyph_ids.end(), {101, 0, 103, 0x8003});
  // Each offset has 8 bytes less of sub-headers to cross than the one before, and additionally
  // skips the array entries already used: 18, then 10 + 512 = 522, then 2 + 518 = 520.
  raw.sub_headers[0].id_range_offset = 3 * 8 - 6;
  raw.sub_headers[1].id_range_offset = 2 * 8 - 6 + 2 * 256;
  raw.sub_headers[2].id_range_offset = 1 * 8 - 6 + 2 * 259;

  TtfFont f = big5_font();
  f.format2_raw = raw;
  FtFace ft(build_ttf(f));
  ASSERT_EQ(ft.error, 0);
  ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_BIG5), 0);
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x20), 4u);
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8140), 1u);
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8141), 0u);
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8142), 3u);
  // One past entry_count. The next array slot holds 0x8003, which must not be reached through this
  // sub-header.
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8143), 0u);
  // The sum is 0x10002, and glyph indexes are taken modulo 0x10000, which leaves 2.
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8240), 2u);  // 0x8003 + 0x7FFF wraps
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x8342), 3u);
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0x81), 0u);  // a lead byte alone

  // The font above keeps its own copy of raw, so these changes affect only the direct encoding.
  // The override alters the stored length field alone; the real size is still 518 + 24 + 520 =
  // 1062.
  raw.length_override = 0x1234;
  raw.language = 7;
  std::string sub = encode_format2(raw);
  EXPECT_EQ(sub.substr(0, 6), bytes_of({0x00, 0x02, 0x12, 0x34, 0x00, 0x07}));
  EXPECT_EQ(sub.size(), 518u + 3 * 8 + 2 * 260);
}

TEST(TtfBuilderCmap, UnicodeFormats4And12AndRecordOrder) {
  TtfFont f = big5_font();
  // 41 to 43 map to consecutive glyphs, while the 4E00 and 5000 runs have consecutive codes but
  // unordered glyphs. FFFF is a real mapping on the code that also ends a format 4 table, and
  // 20000 fits only in format 12.
  f.unicode = {{0x41, 1},   {0x42, 2},   {0x43, 3},   {0x4E00, 4}, {0x4E01, 2}, {0x4E02, 1},
               {0x5000, 3}, {0x5001, 1}, {0x9F8D, 3}, {0xFFFF, 4}, {0x20000, 4}};
  f.write_format4 = true;
  f.write_format12 = true;

  {
    FtFace ft(build_ttf(f));
    ASSERT_EQ(ft.error, 0);
    ASSERT_EQ(ft.face->num_charmaps, 3);
    // Default order: sorted by platform and encoding.
    EXPECT_EQ(ft.face->charmaps[0]->encoding_id, 1);
    EXPECT_EQ(ft.face->charmaps[1]->encoding_id, 4);
    EXPECT_EQ(ft.face->charmaps[2]->encoding_id, 10);
  }

  f.cmap_order = {TtfCmapKind::format12, TtfCmapKind::format2};  // format 4 appended
  FtFace ft(build_ttf(f));
  ASSERT_EQ(ft.error, 0);
  ASSERT_EQ(ft.face->num_charmaps, 3);
  EXPECT_EQ(ft.face->charmaps[0]->encoding_id, 10);
  EXPECT_EQ(ft.face->charmaps[1]->encoding_id, 4);
  EXPECT_EQ(ft.face->charmaps[2]->encoding_id, 1);
  EXPECT_EQ(FT_Get_CMap_Format(ft.face->charmaps[0]), 12);
  EXPECT_EQ(FT_Get_CMap_Format(ft.face->charmaps[1]), 2);
  EXPECT_EQ(FT_Get_CMap_Format(ft.face->charmaps[2]), 4);

  for (FT_UShort enc : {1, 10}) {
    SCOPED_TRACE(enc);
    ASSERT_TRUE(ft.use_cmap(3, enc));
    for (const auto& [code, glyph] : f.unicode) {
      // Format 4 holds 16-bit codes, so U+20000 must be missing there and present in format 12.
      FT_UInt want = (enc == 1 && code > 0xFFFF) ? 0 : glyph;
      EXPECT_EQ(FT_Get_Char_Index(ft.face, code), want) << std::hex << code;
    }
    // Neighbours just outside the mapped runs, to catch segments or groups that reach one code too
    // far.
    for (FT_ULong code : {0x40ul, 0x44ul, 0x4DFFul, 0x4E03ul, 0x5002ul, 0x9F8Eul, 0x20001ul}) {
      EXPECT_EQ(FT_Get_Char_Index(ft.face, code), 0u) << std::hex << code;
    }
  }
  ASSERT_TRUE(ft.use_cmap(3, 4));
  EXPECT_EQ(FT_Get_Char_Index(ft.face, 0xF9D5), 3u);

  // Format 4 layout: segments 41-43 (delta), 4E00-4E02 and 5000-5001
  // (glyph array), 9F8D (delta), FFFF.
  std::string f4 = build_cmap_format4(f.unicode);
  // Five segments give 10. The largest power of two not above 5 is 4, so searchRange is 8,
  // entrySelector 2 and rangeShift 10 - 8 = 2.
  EXPECT_EQ(ttf_get_u16(f4, 6), 10);  // segCountX2
  EXPECT_EQ(ttf_get_u16(f4, 8), 8);   // searchRange
  EXPECT_EQ(ttf_get_u16(f4, 10), 2);  // entrySelector
  EXPECT_EQ(ttf_get_u16(f4, 12), 2);  // rangeShift
  EXPECT_EQ(ttf_get_u16(f4, 2), f4.size());
  // 16 bytes of fixed fields including the pad word, four 2-byte values per segment, and 3 + 2
  // glyph array entries for the two runs with unordered glyphs: 66 bytes.
  EXPECT_EQ(f4.size(), 16u + 8 * 5 + 2 * 5);
  std::string f12 = build_cmap_format12(f.unicode);
  // A group needs codes and glyphs to rise together, so the 4E00 run splits into three and the
  // 5000 run into two. With 41-43, 9F8D, FFFF and 20000 that makes 1 + 3 + 2 + 3 = 9.
  EXPECT_EQ(ttf_get_u32(f12, 12), 9u);  // 41-43 merged into one group
}

TEST(TtfBuilderGlyf, SimpleGlyphEncodings) {
  // Default encoding of a 10x10 square, byte by byte.
  std::string sq = encode_simple_glyph(ttf_rect_glyph(0, 0, 10, 10));
  // In the flags, 0x31 is an on-curve point with both deltas zero, 0x33 adds a positive x byte,
  // 0x35 a positive y byte, and 0x23 an x byte without the sign bit, meaning -10. Only three
  // coordinate bytes remain: two for x, then one for y.
  EXPECT_EQ(sq, bytes_of({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0A,  // header
                          0x00, 0x03, 0x00, 0x00,  // end, no code
                          0x31, 0x33, 0x35, 0x23,  // flags
                          0x0A, 0x0A, 0x0A}));
  // Equal flags collapse into one flag with the repeat bit and a count.
  TtfGlyph diag;
  diag.contours.push_back({{10, 10, true}, {20, 20, true}, {30, 30, true}, {40, 40, true}});
  std::string d = encode_simple_glyph(diag);
  // The outline data starts at 14, after the 10-byte header, one contour end and the instruction
  // length. 0x3F is the shared flag with the repeat bit, and the count 3 means three further
  // copies, four points in all.
  EXPECT_EQ(d.substr(14), bytes_of({0x3F, 0x03, 10, 10, 10, 10, 10, 10, 10, 10}));
  // Everything forced to the long forms.
  TtfGlyph wide = ttf_rect_glyph(0, 0, 10, 10);
  wide.encoding = {false, false, false};
  // Four plain flags are followed by all x deltas (0, 10, 0, -10) and then all y deltas (0, 0, 10,
  // 0), two bytes each; -10 is FF F6.
  EXPECT_EQ(encode_simple_glyph(wide).substr(14),
            bytes_of({0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                      0xFF, 0xF6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00}));
  // Instructions are kept.
  TtfGlyph ins = ttf_rect_glyph(0, 0, 10, 10);
  ins.instructions = {0xB0, 0x00};
  EXPECT_EQ(encode_simple_glyph(ins).substr(12, 4), bytes_of({0x00, 0x02, 0xB0, 0x00}));

  // FreeType reads back the same outline from every encoding.
  const TtfGlyphEncoding encodings[] = {{true, true, true},    {false, true, true},
                                        {true, false, true},   {true, true, false},
                                        {false, false, false}, {true, false, false}};
  for (const TtfGlyphEncoding& enc : encodings) {
    SCOPED_TRACE(testing::Message() << enc.repeat_flags << enc.short_deltas << enc.same_bit);
    TtfFont f = big5_font();
    f.glyphs[3].encoding = enc;
    f.glyphs[3].instructions = {0xB0, 0x00};
    FtFace ft(build_ttf(f));
    ASSERT_EQ(ft.error, 0);
    Outline o = load_outline(ft.face, 3);
    ASSERT_EQ(o.error, 0);
    EXPECT_EQ(o.ends, (std::vector<int>{3, 6}));
    EXPECT_EQ(o.points, kMixedPoints);
    // No advance is set on the glyph, so units_per_em is used.
    EXPECT_EQ(ft.face->glyph->metrics.horiAdvance, 1000);
    // Glyph 4 lies right after glyph 3 in glyf, so reading it back also shows that its loca offset
    // follows the changing size of glyph 3.
    Outline sq = load_outline(ft.face, 4);
    EXPECT_EQ(sq.points,
              (std::vector<Pt>{{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}}));
  }
}

TEST(TtfBuilderGlyf, CompositeGlyphs) {
  TtfFont f;
  f.glyphs.push_back(TtfGlyph{});                      // 0: empty .notdef
  f.glyphs.push_back(ttf_rect_glyph(0, 0, 100, 200));  // 1
  f.glyphs.push_back(triangle());                      // 2
  TtfGlyph c3;                                         // 3: offset + uniform scale
  c3.components = {
      {.glyph = 1, .dx = 10, .dy = -20},
      {.glyph = 2, .dx = 300, .dy = 400, .scale_kind = TtfScaleKind::uniform, .scale_x = 0.5}};
  f.glyphs.push_back(c3);
  TtfGlyph c4;  // 4: 2x2 rotation and x/y scale
  // The matrix turns (x, y) into (-y, x), a quarter turn that takes the control point (50, 100) to
  // (-100, 50). The second component maps the corner (100, 200) to (150, 100).
  c4.components = {{.glyph = 2,
                    .scale_kind = TtfScaleKind::two_by_two,
                    .scale_x = 0,
                    .scale01 = 1,
                    .scale10 = -1,
                    .scale_y = 0},
                   {.glyph = 1,
                    .scale_kind = TtfScaleKind::x_and_y,
                    .scale_x = 1.5,
                    .scale_y = 0.5,
                    .force_words = true}};
  f.glyphs.push_back(c4);
  TtfGlyph c5;  // 5: a composite of a composite
  c5.components = {{.glyph = 3, .dx = 1000, .dy = 0}};
  c5.instructions = {0xB0, 0x00};
  f.glyphs.push_back(c5);
  f.big5 = {{0xA440, 3}, {0xA441, 4}, {0xA442, 5}};

  TtfBox b3 = glyph_box(f.glyphs, 3);
  EXPECT_EQ(b3.x_min, 10);
  EXPECT_EQ(b3.y_min, -20);
  // The scaled triangle sets the upper corner: 300 + 100 * 0.5 = 350 and 400 + 100 * 0.5 = 450,
  // the latter from its off-curve point. The lower corner comes from the shifted rectangle.
  EXPECT_EQ(b3.x_max, 350);
  EXPECT_EQ(b3.y_max, 450);
  std::string e3 = encode_glyph(f.glyphs, 3);
  // A contour count of -1 marks a composite glyph. The box follows as 10, -20, 350, 450.
  EXPECT_EQ(e3.substr(0, 10),
            bytes_of({0xFF, 0xFF, 0x00, 0x0A, 0xFF, 0xEC, 0x01, 0x5E, 0x01, 0xC2}));
  // First component: MORE_COMPONENTS | ARGS_ARE_XY, glyph 1, byte args.
  EXPECT_EQ(e3.substr(10, 6), bytes_of({0x00, 0x22, 0x00, 0x01, 0x0A, 0xEC}));
  // Second: WE_HAVE_A_SCALE | ARGS_ARE_XY | ARG_1_AND_2_ARE_WORDS, scale 0.5 = 0x2000.
  EXPECT_EQ(e3.substr(16), bytes_of({0x00, 0x0B, 0x00, 0x02, 0x01, 0x2C, 0x01, 0x90, 0x20, 0x00}));

  // The outlines must not depend on how loca stores the glyph offsets.
  for (int16_t loca : {1, 0}) {
    SCOPED_TRACE(loca);
    f.index_to_loc_format = loca;
    FtFace ft(build_ttf(f));
    ASSERT_EQ(ft.error, 0);
    ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_BIG5), 0);
    ASSERT_EQ(FT_Get_Char_Index(ft.face, 0xA440), 3u);

    Outline o3 = load_outline(ft.face, 3);
    ASSERT_EQ(o3.error, 0);
    EXPECT_EQ(o3.ends, (std::vector<int>{3, 6}));
    EXPECT_EQ(o3.points, (std::vector<Pt>{{10, -20, true},
                                          {110, -20, true},
                                          {110, 180, true},
                                          {10, 180, true},
                                          {300, 400, true},
                                          {325, 450, false},
                                          {350, 400, true}}));
    Outline o4 = load_outline(ft.face, 4);
    ASSERT_EQ(o4.error, 0);
    EXPECT_EQ(o4.points, (std::vector<Pt>{{0, 0, true},
                                          {-100, 50, false},
                                          {0, 100, true},
                                          {0, 0, true},
                                          {150, 0, true},
                                          {150, 100, true},
                                          {0, 100, true}}));
    Outline o5 = load_outline(ft.face, 5);
    ASSERT_EQ(o5.error, 0);
    ASSERT_EQ(o5.points.size(), 7u);
    EXPECT_EQ(o5.points[0], (Pt{1010, -20, true}));
    // The nested offset adds up: glyph 3 places this point at x = 350, and glyph 5 moves it by
    // another 1000.
    EXPECT_EQ(o5.points[6], (Pt{1350, 400, true}));
    Outline o0 = load_outline(ft.face, 0);
    ASSERT_EQ(o0.error, 0);
    EXPECT_TRUE(o0.points.empty());

    // Without recursion the glyph slot keeps the list of components instead of a flattened
    // outline, so the stored arguments and scale can be read back.
    ASSERT_EQ(FT_Load_Glyph(ft.face, 3, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
    ASSERT_EQ(ft.face->glyph->format, FT_GLYPH_FORMAT_COMPOSITE);
    ASSERT_EQ(ft.face->glyph->num_subglyphs, 2u);
    FT_Int index, arg1, arg2;
    FT_UInt flags;
    FT_Matrix m;
    ASSERT_EQ(FT_Get_SubGlyph_Info(ft.face->glyph, 1, &index, &flags, &arg1, &arg2, &m), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(arg1, 300);
    EXPECT_EQ(arg2, 400);
    EXPECT_TRUE(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_WORDS);
    EXPECT_TRUE(flags & FT_SUBGLYPH_FLAG_SCALE);
    // FreeType reports the matrix in 16.16 fixed point, where 0.5 is 0x8000; in the file the same
    // scale is the F2Dot14 value 0x2000.
    EXPECT_EQ(m.xx, 0x8000);
    EXPECT_EQ(m.yy, 0x8000);
  }

  std::string ttf = build_ttf(f);
  auto maxp = find_table(ttf, "maxp");
  ASSERT_TRUE(maxp);
  // maxPoints counts simple glyphs only, so the rectangle's 4 wins. The composite limits count
  // flattened outlines, 4 + 3 = 7 points in 2 contours. Depth 2 comes from glyph 5, which refers
  // to glyph 3, itself a composite.
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 6), 4);   // maxPoints
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 10), 7);  // maxCompositePoints
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 12), 2);  // maxCompositeContours
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 26), 2);  // maxSizeOfInstructions
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 28), 2);  // maxComponentElements
  EXPECT_EQ(ttf_get_u16(ttf, maxp->offset + 30), 2);  // maxComponentDepth
}

TEST(TtfBuilderGlyf, ShortLocaRawAndEmptyGlyphs) {
  TtfFont f = big5_font();
  f.index_to_loc_format = 0;
  TtfGlyph raw;
  std::string sq = encode_simple_glyph(ttf_rect_glyph(0, 0, 10, 10));  // 21 bytes, odd
  raw.raw.assign(sq.begin(), sq.end());
  // Byte 9 is the low byte of yMax. The value no longer agrees with the points, so a writer that
  // recomputed the header would be caught.
  raw.raw[9] = 0x0B;  // header yMax 11: the raw bytes are not touched
  raw.use_raw = true;
  f.glyphs.push_back(raw);         // 5
  f.glyphs.push_back(TtfGlyph{});  // 6: empty
  f.glyphs.push_back(triangle());  // 7: after an odd-sized glyph
  std::string ttf = build_ttf(f);

  auto loca = find_table(ttf, "loca");
  ASSERT_TRUE(loca);
  EXPECT_EQ(loca->length, 2u * 9);
  std::vector<uint32_t> offsets;
  // Short loca stores half of each offset, hence the doubling here and the need for every glyph
  // record to have an even size.
  for (int i = 0; i < 9; ++i) offsets.push_back(2u * ttf_get_u16(ttf, loca->offset + 2 * i));
  EXPECT_EQ(offsets[6] - offsets[5], 22u);  // 21 bytes padded to 22
  // Two equal neighbouring offsets are how loca marks a glyph without data.
  EXPECT_EQ(offsets[7], offsets[6]);        // empty glyph
  auto glyf = find_table(ttf, "glyf");
  ASSERT_TRUE(glyf);
  EXPECT_EQ(glyf->length, offsets[8]);
  EXPECT_EQ(ttf.substr(glyf->offset + offsets[5], 21), std::string(raw.raw.begin(), raw.raw.end()));
  EXPECT_EQ(ttf_get_u16(ttf, find_table(ttf, "head")->offset + 50), 0);

  // The font string is moved away here, so the checks on its raw bytes have to come first.
  FtFace ft(std::move(ttf));
  ASSERT_EQ(ft.error, 0);
  EXPECT_EQ(ft.face->num_glyphs, 8);
  EXPECT_EQ(load_outline(ft.face, 3).points, kMixedPoints);
  EXPECT_EQ(load_outline(ft.face, 5).points.size(), 4u);
  Outline empty = load_outline(ft.face, 6);
  EXPECT_EQ(empty.error, 0);
  EXPECT_TRUE(empty.points.empty());
  // This glyph follows the odd-sized one, so it is found only if the padding is counted in its
  // offset.
  Outline tri = load_outline(ft.face, 7);
  ASSERT_EQ(tri.error, 0);
  EXPECT_EQ(tri.points, (std::vector<Pt>{{0, 0, true}, {50, 100, false}, {100, 0, true}}));
}

TEST(TtfBuilderHeader, UnitsBoxAndNames) {
  TtfFont f = big5_font();
  f.units_per_em = 2048;
  // Replaces the union of the glyph boxes. The ascender and descender checked below are not set,
  // so they follow from its top and bottom.
  f.box = TtfBox{-10, -300, 2000, 1900};
  f.family_name = "\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94";  // 細明體
  f.full_name = "MingLiU Test";
  f.name_language = 0x0404;
  f.mac_names = true;
  // Big5 bytes stored as they are under 3/4, next to the UTF-16 records of the same font.
  f.extra_names = {{3, 4, 0x0404, 1, bytes_of({0xB2, 0xD3, 0xA9, 0xFA})}};
  FtFace ft(build_ttf(f));
  ASSERT_EQ(ft.error, 0);
  EXPECT_EQ(ft.face->units_per_EM, 2048);
  EXPECT_EQ(ft.face->bbox.xMin, -10);
  EXPECT_EQ(ft.face->bbox.yMin, -300);
  EXPECT_EQ(ft.face->bbox.xMax, 2000);
  EXPECT_EQ(ft.face->bbox.yMax, 1900);
  EXPECT_EQ(ft.face->ascender, 1900);
  EXPECT_EQ(ft.face->descender, -300);

  FT_UInt count = FT_Get_Sfnt_Name_Count(ft.face);
  // IDs 1, 2, 4 and 6 for each of the two platforms, plus the extra record, make 9.
  EXPECT_EQ(count, 4u * 2 + 1);
  // The checks inside the loop run only for matching records; these flags make a missing record
  // fail as well.
  bool found_family = false, found_big5 = false, found_mac = false;
  int prev_platform = -1;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    ASSERT_EQ(FT_Get_Sfnt_Name(ft.face, i, &n), 0);
    // Name records have to be sorted, so the platform ID may repeat but not go down.
    EXPECT_LE(prev_platform, n.platform_id);
    prev_platform = n.platform_id;
    // The name is not zero-terminated, and UTF-16 text can contain zero bytes, so its length must
    // come from string_len.
    std::string s(reinterpret_cast<const char*>(n.string), n.string_len);
    if (n.platform_id == 3 && n.encoding_id == 1 && n.name_id == 1) {
      EXPECT_EQ(n.language_id, 0x0404);
      EXPECT_EQ(s, bytes_of({0x7D, 0x30, 0x66, 0x0E, 0x9A, 0xD4}));
      found_family = true;
    }
    if (n.platform_id == 3 && n.encoding_id == 4) {
      EXPECT_EQ(s, bytes_of({0xB2, 0xD3, 0xA9, 0xFA}));
      found_big5 = true;
    }
    if (n.platform_id == 1 && n.name_id == 4) {
      EXPECT_EQ(s, "MingLiU Test");
      found_mac = true;
    }
  }
  EXPECT_TRUE(found_family);
  EXPECT_TRUE(found_big5);
  EXPECT_TRUE(found_mac);
}

TEST(TtfBuilderCollection, FacesOpenAndMap) {
  // Face 1 differs from face 0 only in its names and Big5 map, so their other tables can be
  // shared. Face 2 has an extra glyph and short loca, which change glyf and loca.
  std::vector<TtfFont> fonts(3, big5_font());
  fonts[0].family_name = "Face Zero";
  fonts[1].family_name = "Face One";
  fonts[1].big5 = {{0xA440, 4}};
  fonts[2].family_name = "Face Two";
  fonts[2].index_to_loc_format = 0;
  fonts[2].glyphs.push_back(triangle());

  std::string shared = build_ttc(fonts, true);
  std::string separate = build_ttc(fonts, false);
  EXPECT_LT(shared.size(), separate.size());
  for (const std::string* ttc : {&shared, &separate}) {
    ASSERT_EQ(ttc->substr(0, 4), "ttcf");
    EXPECT_EQ(ttf_get_u32(*ttc, 4), 0x00010000u);
    ASSERT_EQ(ttf_get_u32(*ttc, 8), 3u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The face offsets start at byte 12, after the tag, the version and the face count.
      uint32_t dir = ttf_get_u32(*ttc, 12 + 4 * i);
      EXPECT_EQ(ttf_get_u32(*ttc, dir), 0x00010000u);
      auto glyf = find_table(*ttc, "glyf", dir);
      ASSERT_TRUE(glyf);
      EXPECT_EQ(glyf->offset % 4, 0u);
      // Table offsets in a collection count from the start of the file, not from the face's
      // directory, so the offset is applied to the whole string.
      EXPECT_EQ(ttf_checksum(std::string_view(*ttc).substr(glyf->offset, glyf->length)),
                glyf->checksum);

      // Each FtFace takes its own copy of the collection, so the shared and separate strings stay
      // intact for the checks after the loop.
      FtFace ft(*ttc, i);
      ASSERT_EQ(ft.error, 0);
      EXPECT_EQ(ft.face->num_faces, 3);
      EXPECT_EQ(ft.face->face_index, i);
      EXPECT_STREQ(ft.face->family_name, fonts[i].family_name.c_str());
      EXPECT_EQ(ft.face->num_glyphs, i == 2 ? 6 : 5);
      ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_BIG5), 0);
      EXPECT_EQ(FT_Get_Char_Index(ft.face, 0xA440), i == 1 ? 4u : 1u);
      // Face 1 maps only A440, so a hit here would mean that it reads another face's cmap.
      EXPECT_EQ(FT_Get_Char_Index(ft.face, 0xF9D5), i == 1 ? 0u : 3u);
      EXPECT_EQ(load_outline(ft.face, 3).points, kMixedPoints);
      if (i == 2) {
        EXPECT_EQ(load_outline(ft.face, 5).points.size(), 3u);
      }
    }
  }
  // Faces 0 and 1 have the same glyphs: one glyf table serves both.
  uint32_t d0 = ttf_get_u32(shared, 12), d1 = ttf_get_u32(shared, 16);
  EXPECT_EQ(find_table(shared, "glyf", d0)->offset, find_table(shared, "glyf", d1)->offset);
  // Their Big5 maps differ, so these tables must stay apart even with sharing on.
  EXPECT_NE(find_table(shared, "cmap", d0)->offset, find_table(shared, "cmap", d1)->offset);
}

TEST(TtfBuilderFiles, Big5PairAndWriteFile) {
  EXPECT_EQ(big5_pair(0xA440), bytes_of({0xA4, 0x40}));
  EXPECT_EQ(big5_pair(0xF9FE), bytes_of({0xF9, 0xFE}));
  std::string path = testing::TempDir() + "ttf_builder_test.ttf";
  std::string ttf = build_ttf(big5_font());
  ASSERT_TRUE(write_file(path, ttf));
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  // Opens the font by path, so the bytes checked are those that reached the disk.
  ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  EXPECT_EQ(face->num_glyphs, 5);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Removed only after the face is closed, since FreeType may hold the file open until then.
  std::remove(path.c_str());
  // The directory does not exist, so the file cannot be created and the failure must be reported
  // as false.
  EXPECT_FALSE(write_file("/nonexistent-dir/x.ttf", ttf));
}

}  // namespace
