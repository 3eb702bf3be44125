// End-to-end cases of fonts with CFF and CFF2 outlines (made by
// tests/support/cff_builder.py): the procedures and scale lines of their
// glyphs, collections of such faces, the -tp mode through ps2pdf, glyphs
// too large for one user path, and damaged fonts. Every document a run
// finishes must pass Ghostscript.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/cff_fonts.h"

namespace {

// The test glyphs' characters: A4 40, A4 41, A4 42.
const char* const kText = "\xA4\x40\xA4\x41\xA4\x42\n";

// The face's members and the test glyphs, as a recipe.
std::string with_test_glyphs(const std::string& members) {
  return "{" + members + (members.empty() ? "" : ", ") + cff_test_glyphs_json() + "}";
}

RunResult typeset(const std::string& font_file, const std::string& font,
                  std::vector<std::string> args, const std::string& text = kText) {
  args.insert(args.begin(), {"-fp", ".", "-fc3", "f"});
  args.push_back("doc.txt");
  return run_kivo(args, {{font_file, font}, {"doc.txt", text}});
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The procedure name of a Big5 code of font 3.
std::string name_of(uint16_t big5) {
  char name[16];
  std::snprintf(name, sizeof name, "d3%04x", big5);
  return name;
}

// ---- The glyphs in the document ------------------------------------------------------

struct DocumentCase {
  const char* name;
  const char* face;  // the recipe's members besides the glyphs
  std::vector<std::string> args;
  // The cell's lower-left corner and size, and the scale line of each
  // character.
  int x, y, width, height;
  const char* scale;
};

const DocumentCase kDocuments[] = {
    {"CffEmOf1000", R"("typo": [880, -120])", {}, 0, -120, 1000, 1000, "s 0.012 0.012 scale \n"},
    {"Cff2EmOf2048", R"("outlines": "CFF2", "units_per_em": 2048)", {}, 0, -246, 2048, 2048,
     "s 0.00585938 0.00585938 scale \n"},
    {"CidKeyedEmOf1024At10Points", R"("cid": true, "units_per_em": 1024, "typo": [900, -124])",
     {"-fs", "10"}, 0, -124, 1024, 1024, "s 0.00976562 0.00976562 scale \n"},
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class CffDocument : public ::testing::TestWithParam<DocumentCase> {};

// Each glyph is one procedure whose path is the font's points from the
// cell's corner, every cubic segment a curveto (05); each character is
// scaled by its em.
TEST_P(CffDocument, ProceduresHoldTheFontsOutlines) {
  SKIP_WITHOUT_CFF_BUILDER();
  const DocumentCase& c = GetParam();
  const std::string font = cff_font(with_test_glyphs(c.face));
  ASSERT_FALSE(font.empty());
  RunResult r = typeset("f.otf", font, c.args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "[1]\n");
  for (const CffTestGlyph& g : cff_test_glyphs()) {
    SCOPED_TRACE(g.unicode);
    EXPECT_EQ(procedure_path_text(r.out, name_of(g.big5)),
              cff_path_text(g.contours, c.x, c.y, c.width, c.height));
  }
  // The circle's operator string: setbbox, moveto, four curvetos, closepath.
  EXPECT_NE(r.out.find(">\n<000124050A>}} def\nd3a441\n"), std::string::npos);
  EXPECT_EQ(count_of(r.out, " scale \n"), 3u);
  EXPECT_EQ(count_of(r.out, "\n" + std::string(c.scale)), 3u);
  EXPECT_EQ(gs_check(r.out), "");
}

INSTANTIATE_TEST_SUITE_P(CffE2E, CffDocument, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Collections -------------------------------------------------------------------------

// Face `mark` of a collection: its A4 40 a bar (0, 0)..(100 + 10 * mark,
// 50) in a cell from (0, 0); face 0 CFF, face 1 CFF2, face 2 a CID-keyed
// CFF.
std::string bar_face(int mark, const std::string& names) {
  const char* const kinds[] = {R"("outlines": "CFF")", R"("outlines": "CFF2")", R"("cid": true)"};
  const int w = 100 + 10 * mark;
  return std::string("{") + kinds[mark] + R"(, "typo": [1000, 0], )" + names + ", \"glyphs\": [" +
         cff_glyph(0x4E00, {{{0, 0}, {w, 0}, {w, 50}, {0, 50}}}) + "]}";
}

std::string bar_path(int mark) {
  const int w = 100 + 10 * mark;
  return cff_path_text({{{0, 0}, {w, 0}, {w, 50}, {0, 50}}}, 0, 0, 1000, 1000);
}

struct FaceCase {
  const char* name;
  const char* names[3];  // each face's name members
  const char* font;      // the -fc3 name
  int face;              // the face drawn; -1: the font is refused
  const char* err;
};

const FaceCase kFaces[] = {
    {"TwBeforeTc",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO TC")", R"("full_name": "KIVO TW")"},
     "f", 2, "[1]\n"},
    {"TcWithoutTw",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO TC")", R"("full_name": "KIVO JP")"},
     "f", 1, "[1]\n"},
    {"TcBeforeAZhTwRecord",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO JP", "zh_tw_name": "KIVO Kai")",
      R"("full_name": "KIVO TC")"},
     "f", 2, "[1]\n"},
    {"ZhTwRecord",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO JP", "zh_tw_name": "KIVO Kai")",
      R"("full_name": "KIVO KR")"},
     "f", 1, "[1]\n"},
    {"FaceZeroWhenNoneIsMarked",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO JP")", R"("full_name": "KIVO KR")"},
     "f", 0, "[1]\n"},
    {"FaceByNumberBeforeTw",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO TC")", R"("full_name": "KIVO TW")"},
     "f:1", 1, "[1]\n"},
    {"FacePastTheCount",
     {R"("full_name": "KIVO SC")", R"("full_name": "KIVO TC")", R"("full_name": "KIVO TW")"},
     "f:3", -1, "Font no.3 (./f.otc) is a collection of 3 faces (0 to 2); there is no face 3\n"},
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class CffCollection : public ::testing::TestWithParam<FaceCase> {};

// The face KIVO takes, told by the width of its bar: the same rule as for
// TrueType collections, and FreeType reads the face the tables came from.
TEST_P(CffCollection, FaceChosen) {
  SKIP_WITHOUT_CFF_BUILDER();
  const FaceCase& c = GetParam();
  const std::string font = cff_font("{\"faces\": [" + bar_face(0, c.names[0]) + ", " +
                                    bar_face(1, c.names[1]) + ", " + bar_face(2, c.names[2]) +
                                    "]}");
  ASSERT_FALSE(font.empty());
  RunResult r = run_kivo({"-fp", ".", "-fc3", c.font, "doc.txt"},
                         {{"f.otc", font}, {"doc.txt", "\xA4\x40\n"}});
  EXPECT_EQ(r.err, c.err);
  if (c.face < 0) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    return;
  }
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(procedure_path_text(r.out, "d3a440"), bar_path(c.face));
  EXPECT_EQ(gs_check(r.out), "");
}

INSTANTIATE_TEST_SUITE_P(CffE2E, CffCollection, ::testing::ValuesIn(kFaces),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- -tp: Type 3 fonts through ps2pdf ----------------------------------------------------

TEST(CffE2E, PdfModeGivesTheTextBack) {
  SKIP_WITHOUT_CFF_BUILDER();
  if (::access("/usr/bin/ps2pdf", X_OK) != 0 || ::access("/usr/bin/pdftotext", X_OK) != 0)
    GTEST_SKIP() << "ps2pdf (ghostscript) or pdftotext (poppler-utils) not installed";
  for (const char* face : {R"("typo": [880, -120])", R"("outlines": "CFF2")", R"("cid": true)"}) {
    SCOPED_TRACE(face);
    const std::string font = cff_font(with_test_glyphs(face));
    ASSERT_FALSE(font.empty());
    RunResult r = typeset("f.otf", font, {"-tp"}, "\xA4\x40\xA4\x41\xA4\x42\xA4\x40 CFF\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[1]\n");
    // The glyphs are procedures of the Type 3 font, named after their
    // characters.
    EXPECT_EQ(procedure_path_text(r.out, "d3a441"),
              procedure_path_text(typeset("f.otf", font, {}).out, "d3a441"));
    EXPECT_NE(r.out.find("kc3p0 /uni4E59 {"), std::string::npos);
    EXPECT_EQ(gs_check(r.out), "");
    TempDir dir;
    dir.write({"doc.ps", r.out});
    RunResult pdf = run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path);
    ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
    EXPECT_EQ(pdf.out + pdf.err, "");
    RunResult text = run_program({"pdftotext", "-enc", "UTF-8", "doc.pdf", "-"}, dir.path);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "一乙丁一 CFF");
  }
}

// ---- Glyphs too large for one user path --------------------------------------------------

// A zigzag of N points is N + 1 points in the path (the line back to the
// start): 4 + 2 (N + 1) numbers, at most 32765 in one user path. Past 16380
// points the glyph is refused before it is walked, with the same message.
TEST(CffE2E, GlyphTooLargeForOneUserPathIsAnEmptyCell) {
  SKIP_WITHOUT_CFF_BUILDER();
  const std::string square = cff_glyph(0x4E00, cff_test_glyphs()[0].contours);
  for (int points : {16379, 16380, 16381}) {
    SCOPED_TRACE(points);
    const std::string font = cff_font("{\"glyphs\": [" + square +
                                      ", {\"unicode\": 20057, \"zigzag\": " +
                                      std::to_string(points) + "}]}");
    ASSERT_FALSE(font.empty());
    RunResult r = typeset("f.otf", font, {}, "\xA4\x41\xA4\x40\xA4\x41\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("/d3a440 {{<"), std::string::npos);
    const std::string zigzag = procedure_path_text(r.out, "d3a441");
    if (points == 16379) {
      EXPECT_EQ(r.err, "[1]\n");
      EXPECT_EQ(zigzag.substr(0, 27), "B-20,-20,8189,1020 M0,120 L");
      EXPECT_EQ(count_of(zigzag, " L"), 16379u);
    } else {
      EXPECT_EQ(zigzag, "");
      EXPECT_EQ(count_of(r.out, "d3a441"), 0u);
      EXPECT_EQ(r.err,
                "[1]\nFont no.3 (./f.otf): glyph 2 needs more than one PostScript user path can "
                "hold; such characters are left as empty cells\n"
                "Font no.3 (f) has no glyph for 1 character: A441 (U+4E59); -ffa takes them from "
                "other installed fonts\n");
    }
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// ---- Damaged fonts -----------------------------------------------------------------------

// A font of the members, a square at U+4E00 (A4 40) and the glyph `second`
// at U+4E59 (A4 41).
std::string square_and(const std::string& members, const std::string& second) {
  return "{" + members + (members.empty() ? "" : ", ") + "\"glyphs\": [" +
         cff_glyph(0x4E00, cff_test_glyphs()[0].contours) + ", " + second + "]}";
}

// The test glyphs' circle.
const std::string kCircle = cff_glyph(0x4E59, cff_test_glyphs()[1].contours);

// A triangle of a variable CFF2 font, its move made with blend.
const std::string kBlended =
    R"({"unicode": 20057, "blend": true, "contours": [[[100, 100], [900, 100], [900, 900]]]})";

std::string refused(const std::string& why) {
  return "Font no.3 (./f.otf) is damaged: FreeType cannot read it (" + why + ")\n";
}

std::string glyph_damaged(int glyph, const std::string& why, const std::string& missing) {
  return "[1]\nFont no.3 (./f.otf): glyph " + std::to_string(glyph) + " is damaged (" + why +
         "); characters with damaged glyphs are left as empty cells\nFont no.3 (f) has no "
         "glyph for " +
         missing + "; -ffa takes them from other installed fonts\n";
}

const char* const kOneMissing = "1 character: A441 (U+4E59)";
const char* const kBrokenFile = "FreeType cannot load it (broken file)";

struct DamageCase {
  std::string name;
  std::string recipe;
  int status;
  std::string err;
  std::vector<std::string> drawn;  // the procedures of a finished document
  // The damage reaches the file's end, so that bytes after the font would
  // change what is read.
  bool reaches_the_end = false;
};

const DamageCase kDamage[] = {
    {"CffTableCutInItsHeader",
     square_and(R"("damage": [{"truncate": "CFF ", "length": 40}])", kCircle),
     1,
     refused("unknown file format"),
     {},
     true},
    // The circle's charstring, cut by the table's end, runs on into the
    // bytes after it: FreeType reads it as a glyph without contours.
    {"CffTableCutInTheLastCharstring",
     square_and(R"("damage": [{"truncate": "CFF ", "length": -6}])", kCircle),
     0,
     "[1]\nFont no.3 (f) has no glyph for 1 character: A441 (U+4E59); -ffa takes them from other "
     "installed fonts\n",
     {"d3a440"},
     true},
    {"GarbageCharstring",
     square_and("", R"({"unicode": 20057, "charstring": "deadbeefcafe"})"),
     0,
     glyph_damaged(2, kBrokenFile, kOneMissing),
     {"d3a440"}},
    // return (0b) outside any subroutine.
    {"CharstringReturnsAtTheTop",
     square_and("", R"({"unicode": 20057, "charstring": "0b"})"),
     0,
     glyph_damaged(2, kBrokenFile, kOneMissing),
     {"d3a440"}},
    // rmoveto 32767.99998 0, rlineto 32767.99998 0, endchar.
    {"CharstringPast16BitCoordinates",
     square_and("", R"({"unicode": 20057, "charstring": "ff7fffffff8b15ff7fffffff8b050e"})"),
     0,
     glyph_damaged(2, "its outline reaches outside 16-bit coordinates", kOneMissing),
     {"d3a440"}},
    {"SubroutineCallsItself",
     square_and("", R"({"unicode": 20057, "own_subr": true})"),
     0,
     glyph_damaged(2, kBrokenFile, kOneMissing),
     {"d3a440"}},
    {"Cff2SubroutineCallsItself",
     square_and(R"("outlines": "CFF2")", R"({"unicode": 20057, "own_subr": true})"),
     0,
     glyph_damaged(2, kBrokenFile, kOneMissing),
     {"d3a440"}},
    // FDSelect format 3: format, nRanges, {first glyph, font dict}..., sentinel.
    {"CidFdSelectRangesPastTheTable",
     square_and(R"("cid": true,
                "damage": [{"patch": "CFF ", "at": "FDSelect", "offset": 1, "hex": "ffff"}])",
                kCircle),
     1,
     refused("unknown file format"),
     {},
     true},
    {"CidFdSelectSentinelClaims65535Glyphs",
     square_and(R"("cid": true,
                "damage": [{"patch": "CFF ", "at": "FDSelect", "offset": 6, "hex": "ffff"}])",
                kCircle),
     0,
     "[1]\n",
     {"d3a440", "d3a441"}},
    {"CidFdSelectNamesAMissingFontDict",
     square_and(R"("cid": true,
                "damage": [{"patch": "CFF ", "at": "FDSelect", "offset": 5, "hex": "05"}])",
                kCircle),
     0,
     glyph_damaged(1, kBrokenFile, "2 characters: A440 (U+4E00), A441 (U+4E59)"),
     {}},
    // Charset format 1: format, {first CID, nLeft}: CIDs 65520 to 65775 for
    // two glyphs.
    {"CidCharsetClaims256GlyphsPastCid65535",
     square_and(R"("cid": true,
                "damage": [{"patch": "CFF ", "at": "charset", "offset": 1, "hex": "fff0ff"}])",
                kCircle),
     0,
     "[1]\n",
     {"d3a440", "d3a441"}},
    // The CharStrings INDEX: count, offSize, offsets.
    {"CidCharStringsCount65535",
     square_and(R"("cid": true,
                "damage": [{"patch": "CFF ", "at": "CharStrings", "offset": 0, "hex": "ffff"}])",
                kCircle),
     1,
     refused("unknown file format"),
     {},
     true},
    // Two of the three glyphs counted: the map's glyph 2 lies past them
    // (glyph 1, read through offsets one off, has no contours).
    {"CharStringsCountBelowTheMapsGlyphs",
     square_and(R"("damage": [{"patch": "CFF ", "at": "CharStrings", "offset": 0, "hex": "0002"}])",
                kCircle),
     0,
     glyph_damaged(2, "its index lies past the font's glyphs",
                   "2 characters: A440 (U+4E00), A441 (U+4E59)"),
     {}},
    // The variation store: length, then the ItemVariationStore: format,
    // regionListOffset, itemVariationDataCount, offsets; the region list
    // (axisCount, regionCount, one region) at 12; the one ItemVariationData
    // (itemCount, shortDeltaCount, regionIndexCount, region indexes) at 22.
    {"Cff2RegionListPastTheTable",
     square_and(R"("outlines": "CFF2", "variable": true,
                "damage": [{"patch": "CFF2", "at": "VarStore", "offset": 4, "hex": "ffffff00"}])",
                kBlended),
     1,
     refused("unknown file format"),
     {}},
    {"Cff2VariationStoreOfFormat2",
     square_and(R"("outlines": "CFF2", "variable": true,
                "damage": [{"patch": "CFF2", "at": "VarStore", "offset": 2, "hex": "0002"}])",
                kBlended),
     1,
     refused("broken file"),
     {}},
    {"Cff2RegionIndexPastTheRegions",
     square_and(R"("outlines": "CFF2", "variable": true,
                "damage": [{"patch": "CFF2", "at": "VarStore", "offset": 30, "hex": "0005"}])",
                kBlended),
     0,
     glyph_damaged(2, kBrokenFile, kOneMissing),
     {"d3a440"}},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class CffDamage : public ::testing::TestWithParam<DamageCase> {};

void check_damage_run(const DamageCase& c, const RunResult& r);

// A damaged font is refused when it is opened (status 1, no document), or
// drawn with its damaged glyphs left out and one message for the font;
// the same whether the file is read whole or, past the size read whole,
// in pieces (FreeType then reading through a stream of KIVO's, and
// allocating what it reads).
TEST_P(CffDamage, RefusedOrDrawnWithoutTheDamagedGlyphs) {
  SKIP_WITHOUT_CFF_BUILDER();
  const DamageCase& c = GetParam();
  const std::string whole = cff_font(c.recipe);
  ASSERT_FALSE(whole.empty());
  for (const bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "read in pieces" : "read whole");
    if (pieces && c.reaches_the_end) continue;
    // Bytes after the last table belong to no table.
    const std::string font = pieces ? whole + std::string(300 * 1024, '\0') : whole;
    RunResult r = typeset("f.otf", font, {}, "\xA4\x40\xA4\x41\xA4\x40\xA4\x41\n");
    check_damage_run(c, r);
  }
}

void check_damage_run(const DamageCase& c, const RunResult& r) {
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  if (c.status != 0) {
    EXPECT_EQ(r.out, "");
    return;
  }
  // The square and the circle, where drawn, as in an intact font (a cell
  // from -0.12 em).
  for (size_t k = 0; k < 2; ++k) {
    const CffTestGlyph& g = cff_test_glyphs()[k];
    const std::string code = name_of(g.big5);
    const bool wanted = std::find(c.drawn.begin(), c.drawn.end(), code) != c.drawn.end();
    EXPECT_EQ(procedure_path_text(r.out, code),
              wanted ? cff_path_text(g.contours, 0, -120, 1000, 1000) : "")
        << code;
  }
  EXPECT_EQ(gs_check(r.out), "");
}

INSTANTIATE_TEST_SUITE_P(CffE2E, CffDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return info.param.name; });

}  // namespace
