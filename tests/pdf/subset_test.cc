// The font subsets: FreeType opens each and finds every glyph asked for
// with the original's outline (and a CID-keyed CFF's CIDs in its charset);
// the tables a viewer does not need are gone; requests HarfBuzz cannot
// meet fail with a reason; damaged fonts never bring it down.
#include "pdf/subset.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/character.h"
#include "fonts/debian_fonts.h"
#include "fonts/fonts.h"
#include "fonts/program.h"
#include "fonts/ttf_fixture.h"
#include "pdf/embed.h"
#include "pdf/flate.h"
#include "pdf/objects.h"
#include "support/cff_fonts.h"
#include "support/test_run.h"
#include "support/ttf_builder.h"

namespace {

// A face FreeType opens from bytes (a subset's program, or a font file).
struct FtFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FtFace(const void* data, size_t size, long index = 0) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size),
                           index, &face) != 0)
      face = nullptr;
  }
  explicit FtFace(const std::string& bytes, long index = 0)
      : FtFace(bytes.data(), bytes.size(), index) {}
  // A font file.
  FtFace(const char* path, long index) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, path, index, &face) != 0) face = nullptr;
  }
  ~FtFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  FtFace(const FtFace&) = delete;
  FtFace& operator=(const FtFace&) = delete;
};

// A glyph's outline as FreeType loads it, unscaled: its contours' ends,
// its points and their tags; "" when it cannot be loaded.
std::string outline_of(FT_Face face, unsigned glyph) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return "";
  const FT_Outline& o = face->glyph->outline;
  std::string s = "advance " + std::to_string(face->glyph->metrics.horiAdvance) + " ends";
  for (int c = 0; c < o.n_contours; ++c) s += " " + std::to_string(o.contours[c]);
  s += " points";
  for (int p = 0; p < o.n_points; ++p)
    s += " " + std::to_string(o.points[p].x) + "," + std::to_string(o.points[p].y) + ":" +
         std::to_string(o.tags[p] & 3);
  return s;
}

// The tags of an sfnt's table directory.
std::set<std::string> table_tags(const std::string& sfnt) {
  std::set<std::string> tags;
  if (sfnt.size() < 12) return tags;
  const size_t count = ttf_get_u16(sfnt, 4);
  for (size_t i = 0; i < count && 28 + 16 * i <= sfnt.size(); ++i)
    tags.insert(sfnt.substr(12 + 16 * i, 4));
  return tags;
}

// Checks that the subset holds each glyph asked for with the outline it
// has in the original face, at its new id; a bare CFF is opened as one.
// The glyphs of a bare CID-keyed CFF are found by their CIDs (`cids`, the
// original glyphs' CIDs), as a PDF viewer finds them: FreeType takes a
// glyph index of such a font for a CID and looks it up in the charset.
// A request of tables is checked against the font file they are of.
void expect_same_glyphs(const SubsetRequest& request, const Subset& subset,
                        const std::vector<uint16_t>& cids = {}, const char* file = nullptr) {
  ASSERT_TRUE(subset.ok) << subset.why;
  ASSERT_EQ(subset.new_glyphs.size(), request.glyphs.size());
  FtFace original = request.data != nullptr ? FtFace(request.data, request.size, request.face)
                                            : FtFace(file, static_cast<long>(request.face));
  FtFace made(subset.program);
  ASSERT_NE(original.face, nullptr);
  ASSERT_NE(made.face, nullptr) << "FreeType cannot open the subset";
  if (request.retain_gids) {
    uint16_t last = 0;
    for (uint16_t g : request.glyphs) last = std::max(last, g);
    EXPECT_GE(made.face->num_glyphs, last + 1);
  }
  size_t differ = 0;
  for (size_t i = 0; i < request.glyphs.size(); ++i) {
    const uint16_t old_glyph = request.glyphs[i];
    const uint16_t new_glyph = subset.new_glyphs[i];
    if (request.retain_gids) {
      EXPECT_EQ(new_glyph, old_glyph);
    }
    const std::string theirs = outline_of(original.face, old_glyph);
    const std::string ours = outline_of(made.face, cids.empty() ? new_glyph : cids[i]);
    if ((ours != theirs || ours.empty()) && ++differ <= 5)
      ADD_FAILURE() << "glyph " << old_glyph << " (now " << new_glyph << ")\noriginal: " << theirs
                    << "\nsubset:   " << ours;
  }
  EXPECT_EQ(differ, 0u);
}

// What every TrueType subset keeps, and what it never has.
void expect_truetype_tables(const std::string& sfnt, const std::set<std::string>& hinting) {
  const std::set<std::string> tags = table_tags(sfnt);
  for (const char* kept : {"head", "hhea", "hmtx", "maxp", "loca", "glyf"})
    EXPECT_EQ(tags.count(kept), 1u) << kept;
  for (const std::string& kept : hinting) EXPECT_EQ(tags.count(kept), 1u) << kept;
  for (const char* dropped :
       {"GSUB", "GPOS", "GDEF", "BASE", "cmap", "name", "vhea", "vmtx", "VORG", "DSIG",
        "kern", "hdmx", "LTSH", "VDMX", "EBDT", "EBLC", "FFTM", "BDF ", "gvar", "fvar"})
    EXPECT_EQ(tags.count(dropped), 0u) << dropped;
}

size_t compressed_size(const std::string& bytes) {
  const Flate flate = flate_make(kFlateFont);
  std::string out;
  EXPECT_TRUE(flate_compress(flate, bytes, out));
  return out.size();
}

// The glyphs of the first `count` Big5 characters the font has, from A440
// (the common characters, in the order of their strokes).
std::vector<uint16_t> big5_glyphs(const Fonts& fonts, int16_t id, size_t count) {
  std::vector<uint16_t> glyphs;
  for (int lead = 0xA4; lead <= 0xF9 && glyphs.size() < count; ++lead) {
    for (int trail = 0x40; trail <= 0xFE && glyphs.size() < count; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const Character c = big5_character(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      uint16_t glyph = 0;
      if (c.code_point != 0 && font_glyph_of(fonts, id, c, &glyph)) glyphs.push_back(glyph);
    }
  }
  return glyphs;
}

SubsetRequest request_of(const FontProgram& p, std::vector<uint16_t> glyphs) {
  SubsetRequest r =
      embed_subset_request(p, p.kind == OutlineKind::cff || p.kind == OutlineKind::cff_cid);
  r.glyphs = std::move(glyphs);
  return r;
}

// Debian's Chinese fonts: 1,500 Big5 characters' glyphs, and 300 with
// their ids kept.
class DebianSubset : public ::testing::TestWithParam<const DebianFont*> {};

TEST_P(DebianSubset, EveryGlyphAsInTheFont) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  auto run = make_test_run();
  const OpenResult opened = open_font_in(*run, font.dir, font.name);
  ASSERT_EQ(opened.result, 1) << opened.text();
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  const std::vector<uint16_t> glyphs = big5_glyphs(run->fonts, 3, 1500);
  ASSERT_EQ(glyphs.size(), 1500u);

  SubsetRequest request = request_of(p, glyphs);
  const Subset subset = pdf_subset(request);
  std::vector<uint16_t> cids;
  if (p.kind == OutlineKind::cff_cid) {
    for (uint16_t g : glyphs) {
      uint16_t cid = 0;
      ASSERT_TRUE(font_glyph_cid(run->fonts, 3, g, &cid));
      cids.push_back(cid);
    }
  }
  // So large a file is read in pieces: the subset is of its tables.
  EXPECT_EQ(request.data, nullptr);
  expect_same_glyphs(request, subset, cids, font.path);
  if (!request.cff) {
    std::set<std::string> hinting;
    for (const char* t : {"cvt ", "fpgm", "prep", "gasp"}) {
      FontSlot& slot = font_slot(run->fonts, 3);
      if (ttf_find_table(slot, t).present) hinting.insert(t);
    }
    expect_truetype_tables(subset.program, hinting);
    // Beyond the outlines, little more than the advances.
    const size_t outlines =
        find_table(subset.program, "glyf")->length + find_table(subset.program, "loca")->length;
    EXPECT_LT(subset.program.size() - outlines, 4 * (glyphs.size() + 1) + 1024);
  } else {
    EXPECT_EQ(subset.program[0], '\x01');  // a bare CFF: its major version
  }
  std::printf("[ subset   ] %s: %zu glyphs of %u, %zu bytes, %zu after Flate\n", font.label,
              glyphs.size(), p.glyph_count, subset.program.size(), compressed_size(subset.program));

  // The ids kept: the glyphs not asked for are empty.
  SubsetRequest kept = request_of(p, std::vector<uint16_t>(glyphs.begin(), glyphs.begin() + 300));
  kept.retain_gids = true;
  const Subset same_ids = pdf_subset(kept);
  expect_same_glyphs(kept, same_ids,
                     std::vector<uint16_t>(cids.begin(), cids.begin() + (cids.empty() ? 0 : 300)),
                     font.path);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DebianSubset,
                         ::testing::Values(&kBkai00mp, &kUkaiTw, &kUmingTw, &kWqyZenhei,
                                           &kNotoSansTc, &kNotoSerifTc),
                         [](const auto& info) { return std::string(info.param->label); });

// A font of the tests' making: a composite glyph keeps its components
// (the subset has more glyphs than asked), and .notdef is always there.
TEST(Subset, CompositeKeepsItsComponents) {
  TtfGlyph arc;
  arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}}};
  TtfGlyph composite;
  TtfComponent moved{2, 300, 10};
  composite.components = {TtfComponent{1, 0, 0}, moved};
  TtfFont f = simple_font(
      {ttf_rect_glyph(100, 100, 900, 900), arc, composite, ttf_rect_glyph(0, 0, 10, 10)}, {});
  const std::string bytes = build_ttf(f);
  SubsetRequest request;
  request.data = reinterpret_cast<const uint8_t*>(bytes.data());
  request.size = bytes.size();
  request.glyphs = {3};
  const Subset subset = pdf_subset(request);
  expect_same_glyphs(request, subset);
  FtFace made(subset.program);
  ASSERT_NE(made.face, nullptr);
  EXPECT_EQ(made.face->num_glyphs, 4);  // .notdef, the composite and its two components
  EXPECT_EQ(subset.new_glyphs, std::vector<uint16_t>{3});
  FtFace original(bytes);
  for (unsigned g : {1u, 2u}) EXPECT_EQ(outline_of(made.face, g), outline_of(original.face, g));

  // Asked twice, and .notdef itself.
  request.glyphs = {4, 0, 4};
  const Subset twice = pdf_subset(request);
  expect_same_glyphs(request, twice);
  EXPECT_EQ(twice.new_glyphs, (std::vector<uint16_t>{1, 0, 1}));
}

// CFF fonts: the bare CFF table, its glyphs' outlines kept; a CID-keyed
// one keeps its CIDs, whatever glyph ids the subset gives them; CFF2 comes
// as the whole font.
TEST(Subset, CffCidKeyedAndCff2) {
  SKIP_WITHOUT_CFF_BUILDER();
  const std::string glyphs = cff_test_glyphs_json();
  const std::string name_keyed = cff_font("{" + glyphs + "}");
  const std::string cid_keyed =
      cff_font(R"({"cid": true, "cids": [700, 5, 31000], )" + glyphs + "}");
  const std::string cff2 = cff_font(R"({"outlines": "CFF2", )" + glyphs + "}");
  ASSERT_FALSE(name_keyed.empty() || cid_keyed.empty() || cff2.empty());
  auto request_for = [](const std::string& bytes, bool cff, std::vector<uint16_t> glyphs) {
    SubsetRequest r;
    r.data = reinterpret_cast<const uint8_t*>(bytes.data());
    r.size = bytes.size();
    r.cff = cff;
    r.glyphs = std::move(glyphs);
    return r;
  };

  const SubsetRequest plain = request_for(name_keyed, true, {3, 1});
  const Subset plain_subset = pdf_subset(plain);
  expect_same_glyphs(plain, plain_subset);
  EXPECT_EQ(plain_subset.new_glyphs, (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(plain_subset.program[0], '\x01');  // a bare CFF: its major version

  const SubsetRequest cid = request_for(cid_keyed, true, {3, 1});
  const Subset cid_subset = pdf_subset(cid);
  expect_same_glyphs(cid, cid_subset, {31000, 700});
  SubsetRequest cid_kept = cid;
  cid_kept.retain_gids = true;
  expect_same_glyphs(cid_kept, pdf_subset(cid_kept), {31000, 700});

  const SubsetRequest variable = request_for(cff2, false, {2});
  const Subset cff2_subset = pdf_subset(variable);
  expect_same_glyphs(variable, cff2_subset);
  EXPECT_EQ(table_tags(cff2_subset.program).count("CFF2"), 1u);
  EXPECT_EQ(table_tags(cff2_subset.program).count("cmap"), 0u);
}

// A font read in pieces is subset from its tables, read as the subset asks
// for them (the outlines only of the glyphs asked for): the same subset,
// byte for byte, as of the file's bytes. Cut short before its tables are
// read again, there is no subset, and the reason; but a CFF the fonts room
// holds (a name-keyed one, held whole once read; one as small as the start
// of a CFF it reads to know it) gives the same subset again.
TEST(Subset, OfTheTablesAsOfTheFile) {
  TtfFont face = simple_font(subset_test_glyphs(), {});
  face.write_format2 = false;
  face.write_format4 = true;
  face.unicode = {{0x4E00, 3}, {0x4E01, 5}};
  face.extra_tables["OS/2"] = build_os2(880, -120);
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t face;
    bool cff;
    std::vector<uint16_t> glyphs;
  };
  std::vector<Case> cases = {
      {"TrueType", build_ttf(face), 0, false, {3, 5}},
      {"FaceOfACollection",
       build_ttc({simple_font({ttf_rect_glyph(0, 0, 10, 10)}, {}), face}),
       1,
       false,
       {5, 3}},
  };
  if (cff_builder_unavailable().empty()) {
    const std::string glyphs =
        R"("glyphs": [{"unicode": 19968, "zigzag": 3000}, )"
        R"({"unicode": 19969, "contours": [[[100, 100], [900, 100], [900, 900]]]}, )"
        R"({"unicode": 19970, "zigzag": 3000}]})";
    cases.push_back({"NameKeyedCff", cff_font("{" + glyphs), 0, true, {2}});
    cases.push_back({"CidKeyedCff", cff_font(R"({"cid": true, )" + glyphs), 0, true, {2, 3}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    auto run = make_test_run();
    TempDir dir;
    dir.write({"font3.ttf", c.bytes});
    ASSERT_EQ(open_font_in(*run, dir.path, "font3:" + std::to_string(c.face)).result, 1);
    FontProgram p;
    ASSERT_TRUE(font_program(run->fonts, 3, &p));
    ASSERT_EQ(p.face, c.face);
    SubsetRequest of_tables = embed_subset_request(p, c.cff);
    of_tables.glyphs = c.glyphs;
    ASSERT_EQ(of_tables.data, nullptr);
    SubsetRequest of_bytes;
    of_bytes.data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    of_bytes.size = c.bytes.size();
    of_bytes.face = c.face;
    of_bytes.cff = c.cff;
    of_bytes.glyphs = c.glyphs;
    const Subset expected = pdf_subset(of_bytes);
    ASSERT_TRUE(expected.ok) << expected.why;
    const Subset subset = pdf_subset(of_tables);
    ASSERT_TRUE(subset.ok) << subset.why;
    EXPECT_TRUE(subset.program == expected.program);
    EXPECT_EQ(subset.new_glyphs, expected.new_glyphs);

    ASSERT_EQ(::truncate((dir.path + "/font3.ttf").c_str(), 100), 0);
    const Subset cut = pdf_subset(of_tables);
    if (c.cff) {
      EXPECT_TRUE(cut.ok) << cut.why;
      EXPECT_TRUE(cut.program == expected.program);
    } else {
      EXPECT_FALSE(cut.ok);
      EXPECT_EQ(cut.why,
                "the font's tables cannot be read (the font file has become shorter since it "
                "was opened)");
    }
  }
}

// Where HarfBuzz keeps a glyph not asked for (here the variant of a
// character that the character map's variation sequences give), its
// outline is read from the file too: the subset of the tables is still the
// subset of the file.
TEST(Subset, OfTheTablesWithTheGlyphsHarfBuzzAdds) {
  TtfGlyph large = ttf_rect_glyph(0, 0, 500, 500);
  large.instructions.assign(6000, 0xB0);  // farther than a page
  TtfFont face = simple_font(
      {ttf_rect_glyph(100, 100, 900, 900), large, ttf_rect_glyph(200, 200, 800, 800)}, {});
  face.write_format2 = false;
  face.write_format4 = true;
  face.unicode = {{0x4E00, 1}, {0x4E01, 2}};
  // A format 14 subtable: U+4E00 U+E0100 is glyph 3.
  std::string uvs;
  ttf_put_u16(uvs, 14);
  ttf_put_u32(uvs, 10 + 11 + 4 + 5);  // length
  ttf_put_u32(uvs, 1);                // one selector
  uvs += std::string("\x0E\x01\x00", 3);
  ttf_put_u32(uvs, 0);        // no default UVS
  ttf_put_u32(uvs, 10 + 11);  // the non-default UVS
  ttf_put_u32(uvs, 1);
  uvs += std::string("\x00\x4E\x00", 3);
  ttf_put_u16(uvs, 3);
  face.cmap_extra.push_back(TtfCmapEntry{0, 5, uvs});
  const std::string bytes = build_ttf(face);
  auto run = make_test_run();
  TempDir dir;
  ASSERT_EQ(open_font_bytes(*run, dir, bytes).result, 1);
  FontProgram p;
  ASSERT_TRUE(font_program(run->fonts, 3, &p));
  SubsetRequest of_tables = embed_subset_request(p, false);
  of_tables.glyphs = {1};
  SubsetRequest of_bytes;
  of_bytes.data = reinterpret_cast<const uint8_t*>(bytes.data());
  of_bytes.size = bytes.size();
  of_bytes.glyphs = {1};
  const Subset expected = pdf_subset(of_bytes);
  ASSERT_TRUE(expected.ok) << expected.why;
  ASSERT_EQ(FtFace(expected.program).face->num_glyphs, 3);  // .notdef, glyph 1 and its variant
  const Subset subset = pdf_subset(of_tables);
  ASSERT_TRUE(subset.ok) << subset.why;
  EXPECT_TRUE(subset.program == expected.program);
}

// Requests that cannot be met: not ok, with what went wrong.
TEST(Subset, FailuresSayWhy) {
  const std::string ttf = build_ttf(simple_font({ttf_rect_glyph(0, 0, 10, 10)}, {}));
  const std::string ttc = build_ttc({simple_font({ttf_rect_glyph(0, 0, 10, 10)}, {})});
  const std::string junk(4096, 'x');
  // A table HarfBuzz finds damaged, and leaves out.
  TtfFont short_hhea = simple_font({ttf_rect_glyph(0, 0, 10, 10)}, {});
  short_hhea.replace_tables["hhea"] = std::string(20, '\0');
  const std::string no_hhea = build_ttf(short_hhea);
  struct Case {
    const char* name;
    const std::string* bytes;
    size_t size;  // of the bytes, 0: all
    uint32_t face;
    bool cff;
    std::vector<uint16_t> glyphs;
    const char* why;
  };
  const Case cases[] = {
      {"GlyphPastTheFont", &ttf, 0, 0, false, {1, 2}, "glyph 2 lies past the face's 2 glyphs"},
      {"FaceOfASingleFont", &ttf, 0, 1, false, {1}, "the file has no face 1"},
      {"FacePastTheCollection", &ttc, 0, 1, false, {1}, "the file has no face 1"},
      {"NoFont", &junk, 0, 0, false, {1}, "HarfBuzz finds no font in the file"},
      {"NoBytes", &ttf, 0, 0, false, {}, "the font has no bytes"},
      {"CffOfATrueTypeFont", &ttf, 0, 0, true, {1}, "HarfBuzz's subset has no CFF table"},
      {"CutInItsDirectory", &ttf, 40, 0, false, {1}, "HarfBuzz finds no font in the file"},
      {"DamagedHhea", &no_hhea, 0, 0, false, {1}, "HarfBuzz's subset has no hhea table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubsetRequest r;
    r.data = std::string(c.name) == "NoBytes" ? nullptr
                                              : reinterpret_cast<const uint8_t*>(c.bytes->data());
    r.size = c.size != 0 ? c.size : c.bytes->size();
    r.face = c.face;
    r.cff = c.cff;
    r.glyphs = c.glyphs;
    const Subset s = pdf_subset(r);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.why, c.why);
    EXPECT_TRUE(s.program.empty());
    EXPECT_TRUE(s.new_glyphs.empty());
  }
}

// Damaged fonts, of every kind the fonts room accepts: whatever the bytes,
// the subsetter comes back (under the sanitizers too), either with a
// subset of every glyph asked for or with a reason.
TEST(Subset, DamagedFontsNeverBringItDown) {
  TtfGlyph arc;
  arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}, {150, -50, false}}};
  TtfGlyph scaled;
  TtfComponent half{1, 10, 20};
  half.scale_kind = TtfScaleKind::uniform;
  half.scale_x = half.scale_y = 0.5;
  scaled.components = {half, TtfComponent{2, 300, 0}};
  TtfGlyph nested;
  nested.components = {TtfComponent{3, 100, 100}, TtfComponent{1, 0, 0}};
  TtfFont face = simple_font({ttf_rect_glyph(100, 100, 900, 900), arc, scaled, nested}, {});
  face.extra_tables["OS/2"] = build_os2(880, -120);
  face.extra_tables["fpgm"] = std::string("\xB0\x01\x2C\x2D", 4);
  struct Damaged {
    std::string bytes;
    bool cff;
    uint32_t faces;
  };
  std::vector<Damaged> fonts = {{build_ttc({face, face}, false), false, 2},
                                {build_ttf(face), false, 1}};
  if (cff_builder_unavailable().empty()) {
    const std::string glyphs = cff_test_glyphs_json();
    fonts.push_back({cff_font("{" + glyphs + "}"), true, 1});
    fonts.push_back(
        {cff_font(R"({"cid": true, "cids": [700, 5, 31000], )" + glyphs + "}"), true, 1});
    fonts.push_back(
        {cff_font(R"({"outlines": "CFF2", "variable": true, )" + glyphs + "}"), false, 1});
  }
  std::mt19937 random(20261226);
  size_t made = 0, refused = 0;
  for (const auto& [clean, cff, faces] : fonts) {
    ASSERT_FALSE(clean.empty());
    for (int round = 0; round < 2000; ++round) {
      std::string bytes = clean;
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int c = 0; c < changes; ++c) {
        const size_t at = random() % bytes.size();
        const uint32_t kind = random() % 4;
        bytes[at] = static_cast<char>(kind == 0 ? 0xFF : kind == 1 ? random() % 4 : random());
      }
      if (round % 7 == 0) bytes.resize(random() % bytes.size());
      SubsetRequest r;
      r.data = reinterpret_cast<const uint8_t*>(bytes.data());
      r.size = bytes.size();
      r.face = static_cast<uint32_t>(round) % faces;
      r.cff = cff;
      // The glyphs of the font, and now and then one past them.
      r.glyphs = {1, 2, 3, static_cast<uint16_t>(round % 8 == 0 ? 5 + random() % 3 : random() % 4)};
      r.retain_gids = round % 3 == 0;
      const Subset s = pdf_subset(r);
      if (s.ok) {
        ++made;
        EXPECT_EQ(s.new_glyphs.size(), 4u);
        EXPECT_FALSE(s.program.empty());
      } else {
        ++refused;
        EXPECT_FALSE(s.why.empty());
      }
    }
  }
  // Most changes leave something HarfBuzz can cut; some leave nothing.
  EXPECT_GT(made, fonts.size() * 600);
  EXPECT_GT(refused, 0u);
}

// The way a document goes: damaged fonts the fonts room opens, the glyphs
// their characters map to, the subset of those from the font's program.
TEST(Subset, DamagedFontsTheRoomOpens) {
  TtfGlyph scaled;
  TtfComponent half{1, 10, 20};
  half.scale_kind = TtfScaleKind::uniform;
  half.scale_x = half.scale_y = 0.5;
  scaled.components = {half, TtfComponent{2, 300, 0}};
  TtfGlyph arc;
  arc.contours = {{{0, 0, true}, {100, 200, false}, {200, 0, true}, {150, -50, false}}};
  TtfFont face = simple_font({ttf_rect_glyph(100, 100, 900, 900), arc, scaled}, {});
  face.write_format2 = false;
  face.write_format4 = true;
  face.unicode = {{0x4E00, 1}, {0x4E59, 2}, {0x4E01, 3}};
  std::vector<std::string> fonts = {build_ttc({face, face}, false)};
  if (cff_builder_unavailable().empty())
    fonts.push_back(
        cff_font(R"({"cid": true, "cids": [700, 5, 31000], )" + cff_test_glyphs_json() + "}"));
  std::mt19937 random(20261228);
  TempDir dir;
  size_t subsets = 0;
  for (const std::string& clean : fonts) {
    ASSERT_FALSE(clean.empty());
    for (int round = 0; round < 600; ++round) {
      std::string bytes = clean;
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int c = 0; c < changes; ++c)
        bytes[random() % bytes.size()] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
      auto run = make_test_run();
      if (open_font_bytes(*run, dir, bytes).result != 1) continue;
      FontProgram p;
      ASSERT_TRUE(font_program(run->fonts, 3, &p));
      std::vector<uint16_t> glyphs;
      for (uint32_t u : {0x4E00u, 0x4E59u, 0x4E01u}) {
        uint16_t g = 0;
        if (font_glyph_of(run->fonts, 3, unicode_character(u), &g)) glyphs.push_back(g);
      }
      const Subset s = pdf_subset(request_of(p, glyphs));
      EXPECT_TRUE(s.ok || !s.why.empty());
      if (s.ok) {
        ++subsets;
        EXPECT_EQ(s.new_glyphs.size(), glyphs.size());
      }
    }
  }
  EXPECT_GT(subsets, fonts.size() * 100);
}

}  // namespace
