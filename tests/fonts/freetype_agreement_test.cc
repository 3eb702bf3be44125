// KIVO's reader against FreeType on Debian's Chinese fonts: for every Big5
// code, the same glyph from the character map, and for every glyph of the
// font, simple or composite, the same points in font units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/big5_unicode.h"
#include "fonts/debian_fonts.h"
#include "fonts/fonts.h"
#include "fonts/reader.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

// Compares two readings of each listed font that is installed, using FreeType as the reference.
// The font is opened once through KIVO into slot 3 and once through FreeType, and both stay open
// for the whole test. The first pass walks the Big5 codes and compares glyph numbers; the second
// walks the glyph numbers and compares contours, points and on-curve flags. Mismatches are counted
// in full but only the first ten of each pass are printed, so a broken reader does not flood the
// log.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit FreeTypeFace(const DebianFont& f) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, f.path, f.face, &face) != 0) face = nullptr;
    if (face != nullptr) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }
  ~FreeTypeFace() {
    // The face goes before its library, since FT_Done_FreeType destroys the faces still open in
    // it.
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// The gap from 0x7F to 0xA0 holds no trail bytes, which leaves 63 + 94 = 157 trails for each lead.
bool is_big5_trail(int t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

class TtfFreeType : public ::testing::TestWithParam<const DebianFont*> {};

TEST_P(TtfFreeType, SameGlyphsAndSamePoints) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font.path << " not installed";
  auto run = make_test_run();
  const OpenResult opened = open_font_in(*run, font.dir, font.name);
  ASSERT_EQ(opened.result, 1) << opened.text();
  const FontSlot& slot = font_slot(run->fonts, 3);
  FreeTypeFace ft(font);
  ASSERT_NE(ft.face, nullptr);

  // The character map.
  std::set<uint16_t> glyphs;
  size_t mapped = 0, differ = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_big5_trail(trail)) continue;
      // The character's code point, else its private-use one.
      const uint32_t u = big5_to_unicode(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      const uint32_t pua =
          big5_private_use(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      // FreeType answers 0 for a character the font lacks, so 0 means "no glyph" here and lets the
      // private-use code have its turn.
      FT_UInt theirs = u == 0 ? 0 : FT_Get_Char_Index(ft.face, u);
      if (theirs == 0 && pua != 0) theirs = FT_Get_Char_Index(ft.face, pua);
      uint16_t ours = 0;
      // A failed lookup counts as glyph 0, so a code that both readers lack compares equal.
      if (!ttf_lookup(slot, static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), &ours))
        ours = 0;
      if (ours != theirs && ++differ <= 10)
        ADD_FAILURE() << std::hex << "Big5 " << lead << trail << " U+" << u << std::dec
                      << ": KIVO glyph " << ours << ", FreeType glyph " << theirs;
      if (ours != 0) {
        ++mapped;
        glyphs.insert(ours);
      }
    }
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(mapped, 13000u);

  // The outlines, of every glyph: those of the Big5 codes and the rest.
  size_t composites = 0, compared = 0;
  // Starting again from zero gives the outlines their own ten messages and their own total.
  differ = 0;
  GlyphOutline ours;
  // Keeps the cast to uint16_t below exact: with 65536 glyphs the last index is 65535.
  ASSERT_LE(ft.face->num_glyphs, 65536);
  for (long index = 0; index < ft.face->num_glyphs; ++index) {
    const uint16_t g = static_cast<uint16_t>(index);
    // Without recursion FreeType leaves a composite as a list of components, so its format can be
    // seen. The load after it replaces this result with the flattened points that are compared.
    ASSERT_EQ(FT_Load_Glyph(ft.face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
    if (ft.face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE) ++composites;
    ASSERT_EQ(FT_Load_Glyph(ft.face, g, FT_LOAD_NO_SCALE), 0);
    const FT_Outline& theirs = ft.face->glyph->outline;
    std::string why;
    GlyphRead read = ttf_read_glyph(slot, run->fonts.glyf, g, ours, &why);
    ASSERT_NE(read, GlyphRead::damaged) << "glyph " << g << ": " << why;
    std::string fault;
    if (read == GlyphRead::empty) {
      if (theirs.n_points != 0) fault = "empty, FreeType has points";
    } else if (ours.point_count != theirs.n_points || ours.contour_count != theirs.n_contours) {
      fault = std::to_string(ours.point_count) + " points in " +
              std::to_string(ours.contour_count) + " contours, FreeType " +
              std::to_string(theirs.n_points) + " in " + std::to_string(theirs.n_contours);
    } else {
      // The counts are equal by now, so one index serves both outlines. The first difference ends
      // both loops.
      for (int k = 0; k < theirs.n_contours && fault.empty(); ++k)
        if (ours.end_points[k] != theirs.contours[k]) fault = "contour ends differ";
      for (int i = 0; i < theirs.n_points && fault.empty(); ++i) {
        // KIVO's points are relative to the cell's origin; adding it back gives font units. With
        // cell_x at -50, a stored 150 is x = 100.
        const long x = ours.xs[i] + slot.cell_x, y = ours.ys[i] + slot.cell_y;
        // Only bit 0, the on-curve flag, is compared.
        if (x != theirs.points[i].x || y != theirs.points[i].y ||
            (ours.flags[i] & 1) != (theirs.tags[i] & 1))
          fault = "point " + std::to_string(i) + " is (" + std::to_string(x) + ", " +
                  std::to_string(y) + "), FreeType (" + std::to_string(theirs.points[i].x) + ", " +
                  std::to_string(theirs.points[i].y) + ")";
      }
    }
    ++compared;
    if (!fault.empty() && ++differ <= 10) ADD_FAILURE() << "glyph " << g << ": " << fault;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(compared, static_cast<size_t>(ft.face->num_glyphs));
  RecordProperty("composites", static_cast<int>(composites));
  // UKai holds thousands of composite glyphs.
  if (std::string(font.path) == kUkaiTw.path) {
    EXPECT_GT(composites, 4000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Ttf, TtfFreeType,
                         ::testing::Values(&kBkai00mp, &kBsmi00lp, &kUkaiTw, &kUkaiCn, &kUmingTw,
                                           &kCwming, &kCwkai, &kWqyZenhei, &kWqyMicrohei),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique: "a:b-c" with face 1 becomes "a_b_c_face1".
                           std::string name = info.param->name;
                           for (char& c : name)
                             if (c == ':' || c == '-') c = '_';
                           return name + "_face" + std::to_string(info.param->face);
                         });

}  // namespace
