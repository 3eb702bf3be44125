// The CFF fonts KIVO makes from outlines, as FreeType (the rasteriser of
// PDF viewers) reads them back: each glyph at its CID, its advance, its
// points where they were, lines and curves alike.
#include "pdf/cff_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

OutlineSegment seg(SegmentKind kind, std::initializer_list<OutlinePoint> points) {
  OutlineSegment s;
  s.kind = kind;
  size_t i = 0;
  for (const OutlinePoint& p : points) s.p[i++] = p;
  return s;
}

// The points of a glyph as FreeType gives them, in font units to a 64th
// (drawn at one pixel to the unit, unhinted).
std::vector<OutlinePoint> points_of(FT_Face face, FT_UInt glyph, long* advance) {
  std::vector<OutlinePoint> points;
  if (FT_Set_Pixel_Sizes(face, 0, 1000) != 0) return points;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0) return points;
  *advance = face->glyph->advance.x / 64;
  const FT_Outline& o = face->glyph->outline;
  for (int i = 0; i < o.n_points; ++i)
    points.push_back(OutlinePoint{o.points[i].x / 64.0, o.points[i].y / 64.0});
  return points;
}

TEST(CffWriter, FreeTypeReadsEveryGlyphBack) {
  std::vector<CffGlyph> glyphs(4);
  // A square.
  glyphs[0].cid = 700;
  glyphs[0].width = 1000;
  glyphs[0].outline.segments = {seg(SegmentKind::move, {{100, 100}}),
                                seg(SegmentKind::line, {{900, 100}}),
                                seg(SegmentKind::line, {{900, 900}}),
                                seg(SegmentKind::line, {{100, 900}}), seg(SegmentKind::close, {})};
  // A quadratic piece (its cubic has control points two thirds of the way),
  // then a cubic one, a point at a half unit, far off the em.
  glyphs[1].cid = 5;
  glyphs[1].width = 512.5;
  glyphs[1].outline.segments = {seg(SegmentKind::move, {{0, -300}}),
                                seg(SegmentKind::quad, {{300, 900}, {600, -300}}),
                                seg(SegmentKind::cubic, {{600.5, 2000}, {-1500, 2000}, {0, -300}}),
                                seg(SegmentKind::close, {})};
  // An empty glyph, and one of a CID given before (left out).
  glyphs[2].cid = 6;
  glyphs[2].width = 250;
  glyphs[3].cid = 700;
  const std::string cff = cff_from_outlines(glyphs, "KIVOTest-Outlines", 1000);

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(cff.data()),
                               static_cast<FT_Long>(cff.size()), 0, &face),
            0);
  // A bare CID-keyed CFF is read by CID, as a PDF viewer addresses it.
  FT_Bool cid_keyed = 0;
  ASSERT_EQ(FT_Get_CID_Is_Internally_CID_Keyed(face, &cid_keyed), 0);
  EXPECT_TRUE(cid_keyed);
  EXPECT_EQ(face->num_glyphs, 701) << "CIDs 0..700";
  long advance = 0;
  std::vector<OutlinePoint> square = points_of(face, 700, &advance);
  EXPECT_EQ(advance, 1000);
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(square[0].x, 100);
  EXPECT_EQ(square[2].y, 900);
  std::vector<OutlinePoint> curves = points_of(face, 5, &advance);
  EXPECT_NEAR(advance, 512, 1);  // whole pixels
  // The start, then three points of each cubic (the last back at the
  // start, which FreeType leaves out).
  ASSERT_EQ(curves.size(), 6u);
  EXPECT_NEAR(curves[1].x, 200, 0.02);
  EXPECT_NEAR(curves[1].y, 500, 0.02);
  EXPECT_NEAR(curves[4].x, 601, 0.02) << "a half unit rounded";
  EXPECT_NEAR(curves[5].x, -1500, 0.02);
  std::vector<OutlinePoint> empty = points_of(face, 6, &advance);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(advance, 250);
  std::vector<OutlinePoint> none = points_of(face, 7, &advance);
  EXPECT_TRUE(none.empty()) << "a CID the font does not have";
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
