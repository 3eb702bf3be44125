// The font file as a run reads it: a small file whole, a large one in
// pieces (its directory and the small tables held, each glyph's bytes read
// when the glyph is asked for, FreeType's reads through a stream of its
// own); and a file that becomes shorter under the run, which makes damaged
// glyphs with their reason, never a read outside what was read or a
// signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fonts/collection.h"
#include "fonts/font_slot.h"
#include "fonts/fonts.h"
#include "fonts/freetype.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "support/cff_fonts.h"
#include "support/test_run.h"

namespace {

const std::string kCutShort =
    "its data cannot be read: the font file has become shorter since it was opened";

// Glyph 1 a composite of glyphs 2 and count + 1, at Big5 A440; glyphs
// 2..count + 1 squares of their own sizes, at A441 onwards.
TtfFont squares(int count) {
  TtfFont f;
  f.glyphs.push_back(TtfGlyph{});
  TtfGlyph composite;
  composite.components = {TtfComponent{2, 0, 0},
                          TtfComponent{static_cast<uint16_t>(count + 1), 300, 0}};
  f.glyphs.push_back(composite);
  f.big5[0xA440] = 1;
  for (int i = 0; i < count; ++i) {
    f.glyphs.push_back(ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + i), 500));
    f.big5[static_cast<uint16_t>(0xA441 + i)] = static_cast<uint16_t>(i + 2);
  }
  f.box = TtfBox{0, 0, 1000, 1000};
  return f;
}

// Where glyph g's data starts in the file (the built font's glyf and loca,
// long offsets).
size_t glyph_at(const std::string& bytes, uint16_t g) {
  const size_t glyf = ttf_get_u32(bytes, table_record_at(bytes, "glyf") + 8);
  const size_t loca = ttf_get_u32(bytes, table_record_at(bytes, "loca") + 8);
  const bool short_loca =
      ttf_get_u16(bytes, ttf_get_u32(bytes, table_record_at(bytes, "head") + 8) + 50) == 0;
  return glyf +
         (short_loca ? 2 * ttf_get_u16(bytes, loca + 2 * g) : ttf_get_u32(bytes, loca + 4 * g));
}

GlyphLoad load(TestRun& run, uint16_t glyph, std::string* why) {
  Outline out;
  why->clear();
  return font_load_glyph(run.fonts, 3, glyph, 0xFFFF, out, why);
}

// A file read in pieces holds its directory and the tables the readers
// need, never the glyph data; the glyphs' bytes are read when they are
// asked for and not kept. A piece is read once, however often asked for.
TEST(FontFileInPieces, HoldsTheTablesNotTheGlyphs) {
  auto run = make_test_run();
  TempDir dir;
  const std::string bytes = build_ttf(squares(40));
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  const FontSlot& slot = font_slot(run->fonts, 3);
  const FontFile& file = *slot.file;
  EXPECT_EQ(file.whole, nullptr);
  EXPECT_EQ(file.size, bytes.size());
  const uint64_t glyf_start = slot.glyf.offset, glyf_end = glyf_start + slot.glyf.length;
  size_t held_bytes = 0;
  for (const auto& [where, piece] : file.pieces) {
    const uint64_t start = where.first, end = where.first + where.second;
    EXPECT_TRUE(end <= glyf_start || start >= glyf_end) << "a piece of glyf at " << start;
    held_bytes += where.second;
  }
  EXPECT_LT(held_bytes, bytes.size() - slot.glyf.length + 200);  // the directory read twice
  const size_t pieces = file.pieces.size();
  std::string why;
  for (uint16_t g = 1; g <= 41; ++g) EXPECT_EQ(load(*run, g, &why), GlyphLoad::ok) << g << why;
  EXPECT_EQ(file.pieces.size(), pieces);
  // Asked for again: the same bytes, not read again.
  const TableSlice name = ttf_table(slot, "name");
  ASSERT_TRUE(name.present);
  EXPECT_EQ(ttf_table(slot, "name").bytes, name.bytes);
  EXPECT_EQ(file.pieces.size(), pieces + 1);
  EXPECT_FALSE(file.shrunk);
}

// A file cut short after it opened: the glyphs whose bytes lie before the
// cut are read as before; one whose bytes reach past it (wholly or in
// part), and a composite whose component does, is damaged with the reason,
// and refused when asked again. A file read whole has every glyph still.
TEST(FontFileInPieces, GlyphsPastTheNewEnd) {
  const std::string bytes = build_ttf(squares(40));
  struct Case {
    const char* name;
    size_t whole_file_max;
    size_t cut_at;  // the file's new size
    uint16_t glyph;
    GlyphLoad load;
    std::string why;
  };
  const size_t glyph20 = glyph_at(bytes, 20);
  const Case cases[] = {
      {"BeforeTheCut", 0, glyph20, 19, GlyphLoad::ok, ""},
      {"AfterTheCut", 0, glyph20, 21, GlyphLoad::damaged, kCutShort},
      {"CutInIt", 0, glyph20 + 4, 20, GlyphLoad::damaged, kCutShort},
      {"ComponentAfterTheCut", 0, glyph20, 1, GlyphLoad::damaged,
       "its component glyph 41: " + kCutShort},
      {"CutToNothing", 0, 0, 2, GlyphLoad::damaged, kCutShort},
      {"ReadWholeCutToNothing", kWholeFileMax, 0, 1, GlyphLoad::ok, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = make_test_run();
    run->fonts.search.whole_file_max = c.whole_file_max;
    TempDir dir;
    ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
    std::string why;
    ASSERT_EQ(load(*run, 5, &why), GlyphLoad::ok);
    ASSERT_EQ(::truncate((dir.path + "/font3.ttf").c_str(), static_cast<off_t>(c.cut_at)), 0);
    EXPECT_EQ(load(*run, c.glyph, &why), c.load);
    EXPECT_EQ(why, c.why);
    if (c.load == GlyphLoad::damaged) {
      EXPECT_TRUE(font_slot(run->fonts, 3).file->shrunk);
      EXPECT_EQ(load(*run, c.glyph, &why), GlyphLoad::refused);
    }
    // The character map and the metrics are held: still there.
    uint16_t glyph = 0;
    EXPECT_TRUE(font_glyph_of(run->fonts, 3, big5_character(0xA4, 0x60), &glyph));
    EXPECT_EQ(glyph, 33);  // A460: the 32nd square
  }
}

// A file that becomes shorter while it opens: whichever piece comes up
// short, the font is refused with the reason.
TEST(FontFileInPieces, CutWhileItOpens) {
  const std::string single = build_ttf(squares(4));
  const std::string collection = build_ttc({squares(4), squares(5)});
  struct Case {
    const char* name;
    const std::string* bytes;
    size_t cut_at;
  };
  const Case cases[] = {
      {"Directory", &single, 14},
      {"Cmap", &single,
       static_cast<size_t>(ttf_get_u32(single, table_record_at(single, "cmap") + 8)) + 2},
      {"CollectionHeader", &collection, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write({"f.ttf", *c.bytes});
    FontFiles files;
    FontSlot slot;
    std::string why;
    ASSERT_TRUE(font_take_file(files, 0, slot, dir.path + "/f.ttf", &why)) << why;
    ASSERT_EQ(::truncate((dir.path + "/f.ttf").c_str(), static_cast<off_t>(c.cut_at)), 0);
    why.clear();
    const bool read = ttf_read_collection(slot, &why) && ttf_read_table_directory(slot, &why);
    EXPECT_FALSE(read);
    EXPECT_EQ(why, kShorterWhileRead);
    EXPECT_TRUE(slot.file->shrunk);
  }
}

// CFF outlines through FreeType's stream: a file read in pieces opens
// through it, its glyphs read as they are asked for; cut short, a glyph
// FreeType can no longer read is damaged with the reason, and FreeType
// cannot open the face again. A file read whole has its glyphs still.
// (Twelve long glyphs come first, so that the test glyphs' charstrings lie
// past what the room holds of the CFF's start. Two long ones come last:
// each is more than the stream reads in a block for FreeType's small
// reads, so it is read from the file whenever it is asked for, where the
// square's and the circle's short charstrings may come from the block
// read for the square.)
TEST(FontFileInPieces, FreeTypeStreamCutShort) {
  SKIP_WITHOUT_CFF_BUILDER();
  std::string glyphs = cff_test_glyphs_json();
  std::string long_glyphs;
  for (int i = 0; i < 12; ++i) long_glyphs += R"({"zigzag": 3000}, )";
  glyphs.insert(glyphs.find('[') + 1, long_glyphs);
  // Two more after the test glyphs: glyphs 16 and 17.
  glyphs.insert(glyphs.rfind(']'), R"(, {"zigzag": 3000}, {"zigzag": 3000})");
  const std::string bytes = cff_font("{" + glyphs + "}");
  ASSERT_FALSE(bytes.empty());
  for (const size_t whole_file_max : {size_t{0}, kWholeFileMax}) {
    SCOPED_TRACE(whole_file_max);
    const bool in_pieces = whole_file_max == 0;
    auto run = make_test_run();
    run->fonts.search.whole_file_max = whole_file_max;
    TempDir dir;
    ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
    FontSlot& slot = font_slot(run->fonts, 3);
    ASSERT_TRUE(slot.freetype);
    uint16_t square = 0, circle = 0;
    ASSERT_TRUE(font_glyph_of(run->fonts, 3, big5_character(0xA4, 0x40), &square));
    ASSERT_TRUE(font_glyph_of(run->fonts, 3, big5_character(0xA4, 0x41), &circle));
    std::string why;
    ASSERT_EQ(load(*run, square, &why), GlyphLoad::ok) << why;
    Outline out;
    ASSERT_EQ(ft_read_outline(slot, 16, 0, 0, 0xFFFF, out, &why), GlyphRead::ok) << why;
    ASSERT_EQ(::truncate((dir.path + "/font3.ttf").c_str(), 0), 0);
    EXPECT_EQ(load(*run, 17, &why), in_pieces ? GlyphLoad::damaged : GlyphLoad::ok);
    EXPECT_EQ(why, in_pieces ? kCutShort : "");
    // One read before: its bytes are read again.
    EXPECT_EQ(ft_read_outline(slot, 16, 0, 0, 0xFFFF, out, &why),
              in_pieces ? GlyphRead::damaged : GlyphRead::ok);
    EXPECT_EQ(load(*run, circle, &why), GlyphLoad::ok) << why;
  }
  // Cut before FreeType opens the face (the directory and the readers'
  // tables read): the face is refused with the reason.
  TempDir dir;
  dir.write({"f.otf", bytes});
  FontFiles files;
  FontSlot slot;
  std::string why;
  ASSERT_TRUE(font_take_file(files, 0, slot, dir.path + "/f.otf", &why)) << why;
  ASSERT_TRUE(ttf_read_collection(slot, &why) && ttf_read_table_directory(slot, &why)) << why;
  ASSERT_TRUE(slot.freetype);
  ASSERT_EQ(::truncate((dir.path + "/f.otf").c_str(), 200), 0);
  FreeTypeHandle library;
  EXPECT_FALSE(ft_open_face(library, slot, &why));
  EXPECT_EQ(why, kShorterWhileRead);
  slot.ft_face.reset();
}

}  // namespace
