// The English faces a PDF embeds: the standard names found as the URW
// faces of Debian's fonts-urw-base35, other names by PostScript name, the
// stand-in and its message; bytes to glyphs as Ghostscript shows them,
// glyph names, code points, advances against the AFM widths, program
// facts, and outlines against Ghostscript's.
#include "fonts/english_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/encodings.h"
#include "fonts/english_widths.h"
#include "fonts/fonts.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"
#include "support/ttf_builder.h"

namespace {

const char* const kUrwDir = "/usr/share/fonts/opentype/urw-base35";
const char* const kUrwType1Dir = "/usr/share/fonts/type1/urw-base35";

bool urw_installed() {
  return ::access((std::string(kUrwDir) + "/NimbusMonoPS-Regular.otf").c_str(), R_OK) == 0;
}

#define SKIP_WITHOUT_URW() \
  if (!urw_installed()) GTEST_SKIP() << "fonts-urw-base35 is not installed (no " << kUrwDir << ")"

bool gs_installed() {
  return ::access("/usr/bin/gs", X_OK) == 0;
}

// The 35 standard names and the URW faces they are installed as.
struct StandardFace {
  const char* name;
  const char* urw;
};
const StandardFace kStandard[] = {
    {"AvantGarde-Book", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "URWGothic-DemiOblique"},
    {"Bookman-Demi", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "URWBookman-DemiItalic"},
    {"Bookman-Light", "URWBookman-Light"},
    {"Bookman-LightItalic", "URWBookman-LightItalic"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Helvetica-Narrow", "NimbusSansNarrow-Regular"},
    {"Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold"},
    {"Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique"},
    {"Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"NewCenturySchlbk-Bold", "C059-Bold"},
    {"NewCenturySchlbk-BoldItalic", "C059-BdIta"},
    {"NewCenturySchlbk-Italic", "C059-Italic"},
    {"NewCenturySchlbk-Roman", "C059-Roman"},
    {"Palatino-Bold", "P052-Bold"},
    {"Palatino-BoldItalic", "P052-BoldItalic"},
    {"Palatino-Italic", "P052-Italic"},
    {"Palatino-Roman", "P052-Roman"},
    {"Symbol", "StandardSymbolsPS"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"ZapfChancery-MediumItalic", "Z003-MediumItalic"},
    {"ZapfDingbats", "D050000L"},
};

bool is_symbolic_name(const std::string& name) {
  return name == "Symbol" || name == "ZapfDingbats";
}

// FreeType's name of a glyph of the face's file, ".notdef" for glyph 0.
struct FileFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit FileFace(const std::string& file) {
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) != 0)
      face = nullptr;
  }
  ~FileFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  std::string name(uint16_t glyph) const {
    if (glyph == 0) return ".notdef";
    char buffer[128] = "";
    FT_Get_Glyph_Name(face, glyph, buffer, sizeof buffer);
    return buffer;
  }
};

// What Ghostscript's PostScript says, one line per value the program
// prints.
std::vector<std::string> gs_lines(const std::string& program) {
  TempDir dir;
  RunResult r = run_program(
      {"gs", "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-c", program, "quit"},
      dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  return split_lines(r.out);
}

// Ghostscript's names of the 256 codes of an encoding (PostScript that
// leaves an encoding array on the stack).
std::vector<std::string> gs_encoding(const std::string& encoding) {
  return gs_lines(encoding + " {=} forall");
}

// fontconfig told to know the given directories alone while the object
// lives (FONTCONFIG_FILE), starting afresh.
struct OwnFontconfig {
  TempDir dir;
  std::string before;
  bool had_before = false;
  explicit OwnFontconfig(const std::vector<std::string>& font_dirs) {
    std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const std::string& d : font_dirs) conf += "  <dir>" + d + "</dir>\n";
    conf += "  <cachedir>" + dir.path + "/cache</cachedir>\n</fontconfig>\n";
    dir.write({"fonts.conf", conf});
    if (const char* b = std::getenv("FONTCONFIG_FILE")) {
      before = b;
      had_before = true;
    }
    ::setenv("FONTCONFIG_FILE", (dir.path + "/fonts.conf").c_str(), 1);
  }
  ~OwnFontconfig() {
    if (had_before)
      ::setenv("FONTCONFIG_FILE", before.c_str(), 1);
    else
      ::unsetenv("FONTCONFIG_FILE");
  }
};

// The encodings as written out are Ghostscript's own.
TEST(EnglishEncodings, AreGhostscripts) {
  if (!gs_installed()) GTEST_SKIP() << "Ghostscript is not installed";
  const std::vector<std::string> standard = gs_encoding("StandardEncoding");
  const std::vector<std::string> latin1 = gs_encoding("ISOLatin1Encoding");
  ASSERT_EQ(standard.size(), 256u);
  ASSERT_EQ(latin1.size(), 256u);
  for (size_t code = 0; code < 256; ++code) {
    EXPECT_EQ(kStandardEncoding[code], standard[code]) << "StandardEncoding " << code;
    EXPECT_EQ(kIsoLatin1Encoding[code], latin1[code]) << "ISOLatin1Encoding " << code;
    EXPECT_EQ(latin1_encoding_name(static_cast<unsigned char>(code)),
              code < 160 ? standard[code] : latin1[code])
        << code;
  }
}

// Every name of the two encodings has the code point the standard fonts
// give their glyph of that name; other names none.
TEST(EnglishEncodings, NamesCodePoints) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  const int16_t face = english_face_open(run->fonts, "Times-Roman").face;
  ASSERT_GE(face, 0);
  for (const auto* table : {&kStandardEncoding, &kIsoLatin1Encoding}) {
    for (std::string_view name : *table) {
      if (name == ".notdef") continue;
      const uint16_t glyph = english_face_glyph_named(run->fonts, face, name);
      ASSERT_NE(glyph, 0) << name;
      EXPECT_EQ(encoding_name_unicode(name), english_face_unicode(run->fonts, face, glyph)) << name;
    }
  }
  EXPECT_EQ(encoding_name_unicode("quoteright"), 0x2019u);
  EXPECT_EQ(encoding_name_unicode("hyphen"), 0x2Du);
  EXPECT_EQ(encoding_name_unicode(".notdef"), 0u);
  EXPECT_EQ(encoding_name_unicode("alpha"), 0u);
  EXPECT_EQ(encoding_name_unicode(""), 0u);
  EXPECT_EQ(encoding_name_unicode("zzz"), 0u);
}

// The 35 standard names open the URW OpenType faces (never the Type 1
// files of the same names), without a message; a URW name opens the same
// face as its standard name.
TEST(EnglishFaces, StandardNamesOpenTheUrwFaces) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  std::vector<int16_t> seen;
  for (const StandardFace& s : kStandard) {
    SCOPED_TRACE(s.name);
    const EnglishFaceOpened opened = english_face_open(run->fonts, s.name);
    ASSERT_GE(opened.face, 0);
    EXPECT_FALSE(opened.substituted);
    EXPECT_EQ(opened.messages, std::vector<std::string>{});
    EXPECT_EQ(english_face_file(run->fonts, opened.face),
              std::string(kUrwDir) + "/" + s.urw + ".otf");
    FontProgram p;
    ASSERT_TRUE(english_face_program(run->fonts, opened.face, &p));
    EXPECT_EQ(p.postscript_name, s.urw);
    EXPECT_EQ(p.kind, OutlineKind::cff);
    EXPECT_EQ(p.units_per_em, 1000);
    EXPECT_EQ(p.symbolic, is_symbolic_name(s.name));
    EXPECT_EQ(english_face_open(run->fonts, s.urw).face, opened.face);
    for (int16_t other : seen) EXPECT_NE(other, opened.face);
    seen.push_back(opened.face);
  }
  EXPECT_EQ(english_face_file(run->fonts, -1), "");
  EXPECT_EQ(english_face_file(run->fonts, static_cast<int16_t>(seen.size())), "");
}

// A name without a file: Nimbus Mono PS, Courier's face, with one message
// the first time. Names are PostScript names, case and all.
TEST(EnglishFaces, NameWithoutAFileIsSetInNimbusMonoPs) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  const int16_t courier = english_face_open(run->fonts, "Courier").face;
  const EnglishFaceOpened first = english_face_open(run->fonts, "Foo-Bar");
  EXPECT_EQ(first.face, courier);
  EXPECT_TRUE(first.substituted);
  EXPECT_EQ(first.messages,
            std::vector<std::string>{"English font Foo-Bar has no font file on this machine; the "
                                     "PDF sets it in Nimbus Mono PS"});
  const EnglishFaceOpened again = english_face_open(run->fonts, "Foo-Bar");
  EXPECT_EQ(again.face, courier);
  EXPECT_TRUE(again.substituted);
  EXPECT_EQ(again.messages, std::vector<std::string>{});
  const EnglishFaceOpened lower = english_face_open(run->fonts, "times-roman");
  EXPECT_EQ(lower.face, courier);
  EXPECT_TRUE(lower.substituted);
  EXPECT_EQ(lower.messages.size(), 1u);
  const EnglishFaceOpened empty = english_face_open(run->fonts, "");
  EXPECT_EQ(empty.face, courier);
  EXPECT_TRUE(empty.substituted);
}

// Any other name by its PostScript name, a TrueType face too.
TEST(EnglishFaces, OtherNamesByPostScriptName) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (::access(dejavu.c_str(), R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  auto run = make_test_run();
  const EnglishFaceOpened opened = english_face_open(run->fonts, "DejaVuSans");
  ASSERT_GE(opened.face, 0);
  EXPECT_FALSE(opened.substituted);
  EXPECT_EQ(english_face_file(run->fonts, opened.face), dejavu);
  FontProgram p;
  ASSERT_TRUE(english_face_program(run->fonts, opened.face, &p));
  EXPECT_EQ(p.kind, OutlineKind::truetype);
  EXPECT_EQ(p.units_per_em, 2048);
  EXPECT_FALSE(p.symbolic);
  FileFace ft(dejavu);
  ASSERT_NE(ft.face, nullptr);
  EXPECT_EQ(ft.name(english_face_glyph_of_byte(run->fonts, opened.face, 'A', false)), "A");
  EXPECT_EQ(ft.name(english_face_glyph_of_byte(run->fonts, opened.face, 0xE9, true)), "eacute");
  EXPECT_EQ(ft.name(english_face_glyph_of_byte(run->fonts, opened.face, 0x27, false)),
            "quoteright");
}

// Fonts the tests make, found by their PostScript names through a
// fontconfig that knows their directory and the URW faces alone: a face
// whose glyphs have no names goes through the code points of the names; a
// file that cannot be read is said with its name, and the stand-in takes
// over.
TEST(EnglishFaces, OwnFontsThroughFontconfig) {
  SKIP_WITHOUT_URW();
  TempDir fonts;
  TtfFont good = simple_font({ttf_rect_glyph(0, 0, 500, 700), ttf_rect_glyph(0, 0, 300, 500),
                              ttf_rect_glyph(0, 0, 200, 200)},
                             {});
  good.write_format2 = false;
  good.write_format4 = true;
  good.unicode = {{'A', 1}, {0x2019, 2}, {0xE9, 3}};
  good.postscript_name = "KIVOOwn-Regular";
  good.family_name = "KIVO Own";
  TtfFont damaged = good;
  damaged.postscript_name = "KIVODamaged-Regular";
  damaged.family_name = "KIVO Damaged";
  damaged.box = TtfBox{0, 0, 0, 700};  // a font box without width
  fonts.write({"own.ttf", build_ttf(good)});
  fonts.write({"damaged.ttf", build_ttf(damaged)});
  OwnFontconfig config({fonts.path, kUrwDir});
  auto run = make_test_run();

  const EnglishFaceOpened own = english_face_open(run->fonts, "KIVOOwn-Regular");
  ASSERT_GE(own.face, 0);
  EXPECT_FALSE(own.substituted);
  EXPECT_EQ(own.messages, std::vector<std::string>{});
  EXPECT_EQ(english_face_file(run->fonts, own.face), fonts.path + "/own.ttf");
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, own.face, 'A', false), 1);
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, own.face, '\'', false), 2);
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, own.face, 0xE9, true), 3);
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, own.face, 0xE9, false), 0);
  EXPECT_EQ(english_face_glyph_named(run->fonts, own.face, "eacute"), 3);
  EXPECT_EQ(english_face_glyph_named(run->fonts, own.face, "B"), 0);
  EXPECT_EQ(english_face_unicode(run->fonts, own.face, 2), 0x2019u);
  FontProgram p;
  ASSERT_TRUE(english_face_program(run->fonts, own.face, &p));
  EXPECT_EQ(p.kind, OutlineKind::truetype);
  EXPECT_EQ(p.postscript_name, "KIVOOwn-Regular");
  EXPECT_FALSE(p.symbolic);

  const EnglishFaceOpened bad = english_face_open(run->fonts, "KIVODamaged-Regular");
  EXPECT_TRUE(bad.substituted);
  EXPECT_EQ(english_face_file(run->fonts, bad.face),
            std::string(kUrwDir) + "/NimbusMonoPS-Regular.otf");
  ASSERT_EQ(bad.messages.size(), 1u);
  EXPECT_EQ(bad.messages[0],
            "English font KIVODamaged-Regular (" + fonts.path +
                "/damaged.ttf) is damaged: its font box has no width (xMin 0, yMin 0, xMax 0, "
                "yMax 700); the PDF sets it in Nimbus Mono PS");
}

// Where the system has only Type 1 files of the names, there is no face,
// not even the stand-in.
TEST(EnglishFaces, Type1FilesDoNotCount) {
  if (::access(kUrwType1Dir, R_OK) != 0) GTEST_SKIP() << "no " << kUrwType1Dir;
  OwnFontconfig config({kUrwType1Dir});
  auto run = make_test_run();
  const EnglishFaceOpened opened = english_face_open(run->fonts, "Times-Roman");
  EXPECT_EQ(opened.face, -1);
  EXPECT_TRUE(opened.substituted);
  EXPECT_EQ(opened.messages,
            std::vector<std::string>{
                "English font Times-Roman has no font file on this machine, nor has Nimbus Mono "
                "PS, which would stand in for it (Debian's fonts-urw-base35 has it)"});
  EXPECT_EQ(english_face_open(run->fonts, "Times-Roman").messages, std::vector<std::string>{});
  FontProgram p;
  Outline out;
  std::string why;
  EXPECT_FALSE(english_face_program(run->fonts, -1, &p));
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, -1, 'A', false), 0);
  EXPECT_EQ(english_face_glyph_named(run->fonts, -1, "A"), 0);
  EXPECT_EQ(english_face_unicode(run->fonts, -1, 1), 0u);
  EXPECT_EQ(english_face_advance(run->fonts, -1, 1), 0);
  EXPECT_EQ(english_face_outline(run->fonts, -1, 1, out, &why), GlyphLoad::refused);
}

// A byte shown in each standard font gives the glyph Ghostscript's show
// takes: the font's own encoding (StandardEncoding for the text fonts,
// their built-in one for Symbol and ZapfDingbats), and for text read as
// Unicode the PostScript writer's Latin-1 encoding (kle); Symbol and
// ZapfDingbats keep their own encodings.
TEST(EnglishFaces, BytesAreTheGlyphsGhostscriptShows) {
  SKIP_WITHOUT_URW();
  if (!gs_installed()) GTEST_SKIP() << "Ghostscript is not installed";
  std::string program =
      "/kle StandardEncoding 0 160 getinterval aload pop "
      "ISOLatin1Encoding 160 96 getinterval aload pop 256 array astore def ";
  for (const StandardFace& s : kStandard)
    program += "/" + std::string(s.name) + " findfont /Encoding get {=} forall ";
  program += "kle {=} forall";
  const std::vector<std::string> names = gs_lines(program);
  ASSERT_EQ(names.size(), 256 * (std::size(kStandard) + 1));
  const std::vector<std::string> kle(names.end() - 256, names.end());
  auto run = make_test_run();
  size_t i = 0;
  for (const StandardFace& s : kStandard) {
    SCOPED_TRACE(s.name);
    const int16_t face = english_face_open(run->fonts, s.name).face;
    ASSERT_GE(face, 0);
    FileFace ft(english_face_file(run->fonts, face));
    ASSERT_NE(ft.face, nullptr);
    const bool symbolic = is_symbolic_name(s.name);
    for (size_t code = 0; code < 256; ++code, ++i) {
      const unsigned char byte = static_cast<unsigned char>(code);
      // The font's own encoding; where the face has no glyph of the
      // name, show takes .notdef.
      std::string own = names[i];
      if (FT_Get_Name_Index(ft.face, own.data()) == 0) own = ".notdef";
      EXPECT_EQ(ft.name(english_face_glyph_of_byte(run->fonts, face, byte, false)), own) << code;
      std::string latin1 = symbolic ? own : kle[code];
      if (FT_Get_Name_Index(ft.face, latin1.data()) == 0) latin1 = ".notdef";
      EXPECT_EQ(ft.name(english_face_glyph_of_byte(run->fonts, face, byte, true)), latin1) << code;
    }
  }
}

// Every byte's advance is the AFM file's width (KIVO's table of widths),
// in either encoding. (The table's Latin-1 widths of Symbol and
// ZapfDingbats are those of the PostScript writer's re-encoding, which
// takes them too; the faces keep their own encodings, and so their own
// widths.)
TEST(EnglishFaces, AdvancesAreTheAfmWidths) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  for (const StandardFace& s : kStandard) {
    SCOPED_TRACE(s.name);
    const int16_t face = english_face_open(run->fonts, s.name).face;
    ASSERT_GE(face, 0);
    for (bool latin1 : {false, true}) {
      const EnglishWidths widths =
          english_widths(s.name, latin1 && !is_symbolic_name(s.name), false);
      ASSERT_TRUE(widths.known);
      for (size_t code = 0; code < 256; ++code) {
        const uint16_t glyph =
            english_face_glyph_of_byte(run->fonts, face, static_cast<unsigned char>(code), latin1);
        if (glyph == 0) continue;  // no glyph: the table's 0, .notdef's advance
        EXPECT_EQ(english_face_advance(run->fonts, face, glyph), (*widths.widths)[code])
            << code << (latin1 ? " Latin-1" : "");
      }
    }
  }
}

// Glyph names, code points (the lowest where several map to a glyph; none
// for the symbolic faces, whose maps are their encodings), and the facts
// of a few faces.
TEST(EnglishFaces, NamesCodePointsAndFacts) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  const int16_t sans = english_face_open(run->fonts, "Helvetica").face;
  ASSERT_GE(sans, 0);
  FileFace ft(english_face_file(run->fonts, sans));
  ASSERT_NE(ft.face, nullptr);
  for (const char* name : {"A", "space", "Euro", "fi", "quoteright", "Aring"})
    EXPECT_EQ(ft.name(english_face_glyph_named(run->fonts, sans, name)), name);
  EXPECT_EQ(english_face_glyph_named(run->fonts, sans, "nosuchglyph"), 0);
  EXPECT_EQ(english_face_glyph_named(run->fonts, sans, ""), 0);
  EXPECT_EQ(english_face_glyph_named(run->fonts, sans, ".notdef"), 0);
  struct Code {
    const char* name;
    uint32_t code_point;
  };
  for (const Code& c : {Code{"A", 0x41}, Code{"space", 0x20}, Code{"hyphen", 0x2D},
                        Code{"Euro", 0x20AC}, Code{"fi", 0xFB01}, Code{"quoteright", 0x2019}})
    EXPECT_EQ(
        english_face_unicode(run->fonts, sans, english_face_glyph_named(run->fonts, sans, c.name)),
        c.code_point)
        << c.name;
  EXPECT_EQ(english_face_unicode(run->fonts, sans, 0), 0u);
  EXPECT_EQ(english_face_unicode(run->fonts, sans, 60000), 0u);
  EXPECT_EQ(english_face_advance(run->fonts, sans, 60000), 0);

  const int16_t symbol = english_face_open(run->fonts, "Symbol").face;
  const uint16_t universal = english_face_glyph_named(run->fonts, symbol, "universal");
  EXPECT_NE(universal, 0);
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, symbol, 0x22, false), universal);
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, symbol, 0x22, true), universal);
  EXPECT_EQ(english_face_unicode(run->fonts, symbol, universal), 0u);

  struct Facts {
    const char* name;
    uint16_t glyph_count;
    int16_t ascent, descent, cap_height, stem_v;
    double italic_angle;
    bool fixed_pitch, italic, symbolic;
  };
  const Facts facts[] = {
      {"Courier", 855, 603, -397, 559, 88, 0, true, false, false},
      {"Times-Italic", 855, 683, -317, 648, 88, -15.5, false, true, false},
      {"Helvetica-Bold", 855, 729, -271, 718, 166, 0, false, false, false},
      {"Symbol", 191, 778, -222, 673, 88, 0, false, false, true},
      {"ZapfDingbats", 203, 857, -143, 691, 88, 0, false, false, true},
  };
  for (const Facts& f : facts) {
    SCOPED_TRACE(f.name);
    FontProgram p;
    ASSERT_TRUE(english_face_program(run->fonts, english_face_open(run->fonts, f.name).face, &p));
    EXPECT_EQ(p.glyph_count, f.glyph_count);
    EXPECT_EQ(p.ascent, f.ascent);
    EXPECT_EQ(p.descent, f.descent);
    EXPECT_EQ(p.cap_height, f.cap_height);
    EXPECT_EQ(p.stem_v, f.stem_v);
    EXPECT_DOUBLE_EQ(p.italic_angle, f.italic_angle);
    EXPECT_EQ(p.fixed_pitch, f.fixed_pitch);
    EXPECT_EQ(p.italic, f.italic);
    EXPECT_EQ(p.symbolic, f.symbolic);
    EXPECT_EQ(p.face, 0u);
    // Read in pieces (as the tests read every file): its tables, no bytes.
    EXPECT_EQ(p.data, nullptr);
    size_t tables = 0;
    for (const ProgramTable& t : p.tables) tables += t.length;
    EXPECT_GT(tables, 10000u);
    // As a run reads it, the whole file: the URW faces are small.
    auto whole = make_test_run();
    whole->fonts.search.whole_file_max = kWholeFileMax;
    FontProgram read_whole;
    ASSERT_TRUE(english_face_program(whole->fonts, english_face_open(whole->fonts, f.name).face,
                                     &read_whole));
    EXPECT_GT(read_whole.size, 10000u);
    EXPECT_EQ(read_whole.size, std::filesystem::file_size(english_face_file(
                                   whole->fonts, english_face_open(whole->fonts, f.name).face)));
  }
}

// The box of an outline's points, control points included.
struct Box {
  double x_min = 1e9, y_min = 1e9, x_max = -1e9, y_max = -1e9;
  void add(const OutlinePoint& p) {
    x_min = std::min(x_min, p.x);
    y_min = std::min(y_min, p.y);
    x_max = std::max(x_max, p.x);
    y_max = std::max(y_max, p.y);
  }
};

// Outlines in font units from the glyph's origin: glyphs of straight lines
// have the box Ghostscript's charpath of the same glyph has in the Type 1
// font of the name at 1000 units, from the origin.
TEST(EnglishFaces, OutlinesAreGhostscriptsPaths) {
  SKIP_WITHOUT_URW();
  if (!gs_installed()) GTEST_SKIP() << "Ghostscript is not installed";
  const char* fonts[] = {"Helvetica", "Times-Bold", "Courier-Oblique"};
  const std::string letters = "AEFHIKLMNTVWXYZ";
  std::string program;
  for (const char* font : fonts)
    program += "/" + std::string(font) + " findfont 1000 scalefont setfont (" + letters +
               ") {1 string dup 0 4 -1 roll put newpath 0 0 moveto false charpath flattenpath "
               "pathbbox 4 array astore {=} forall} forall ";
  const std::vector<std::string> boxes = gs_lines(program);
  ASSERT_EQ(boxes.size(), 4 * letters.size() * std::size(fonts));
  auto run = make_test_run();
  size_t i = 0;
  for (const char* font : fonts) {
    const int16_t face = english_face_open(run->fonts, font).face;
    ASSERT_GE(face, 0);
    for (char letter : letters) {
      SCOPED_TRACE(std::string(font) + " " + letter);
      const uint16_t glyph =
          english_face_glyph_of_byte(run->fonts, face, static_cast<unsigned char>(letter), false);
      Outline out;
      std::string why;
      ASSERT_EQ(english_face_outline(run->fonts, face, glyph, out, &why), GlyphLoad::ok) << why;
      Box box;
      for (const OutlineSegment& s : out.segments) {
        const int points = s.kind == SegmentKind::cubic ? 3 : s.kind == SegmentKind::quad ? 2 : 1;
        if (s.kind != SegmentKind::close)
          for (int k = 0; k < points; ++k) box.add(s.p[k]);
      }
      const double theirs[4] = {std::stod(boxes[i]), std::stod(boxes[i + 1]),
                                std::stod(boxes[i + 2]), std::stod(boxes[i + 3])};
      i += 4;
      EXPECT_NEAR(box.x_min, theirs[0], 1.5);
      EXPECT_NEAR(box.y_min, theirs[1], 1.5);
      EXPECT_NEAR(box.x_max, theirs[2], 1.5);
      EXPECT_NEAR(box.y_max, theirs[3], 1.5);
    }
  }
  Outline out;
  std::string why;
  const int16_t sans = english_face_open(run->fonts, "Helvetica").face;
  EXPECT_EQ(
      english_face_outline(run->fonts, sans,
                           english_face_glyph_of_byte(run->fonts, sans, ' ', false), out, &why),
      GlyphLoad::empty);
  EXPECT_EQ(english_face_outline(run->fonts, sans, 60000, out, &why), GlyphLoad::damaged);
}

// fonts_close lets the faces go: their numbers mean nothing afterwards,
// and a name asked again is looked for again.
TEST(EnglishFaces, ClosedWithTheFonts) {
  SKIP_WITHOUT_URW();
  auto run = make_test_run();
  const int16_t face = english_face_open(run->fonts, "Foo-Bar").face;
  ASSERT_GE(face, 0);
  fonts_close(run->fonts);
  EXPECT_EQ(english_face_file(run->fonts, face), "");
  EXPECT_EQ(english_face_glyph_of_byte(run->fonts, face, 'A', false), 0);
  EXPECT_EQ(english_face_open(run->fonts, "Foo-Bar").messages.size(), 1u);
}

}  // namespace
