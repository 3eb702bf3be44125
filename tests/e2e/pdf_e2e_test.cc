// The -tp mode: Chinese glyphs through fonts. The pages must look as in the
// default mode, ps2pdf must accept the document, and pdftotext must get
// the Chinese text back.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "e2e/harness.h"
#include "support/ttf_builder.h"

namespace {

// Big5 code and its Unicode character (UTF-8) for the font below.
struct Mapped {
  uint16_t big5;
  const char* utf8;
};
const Mapped kMapped[] = {
    {0xA440, "一"}, {0xA4A4, "中"}, {0xA4E5, "文"}, {0xA672, "字"}, {0xB0EA, "國"},
    {0xC5E9, "體"}, {0xA7DA, "我"}, {0xB3A3, "都"}, {0xA5BB, "本"}, {0xB8D5, "試"},
};

// Glyphs of several shapes (curves included), one per code above, plus a
// few thousand more codes for the many-characters case.
std::string pdf_font(size_t extra_codes) {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});
  for (int i = 0; i < 10; ++i) {
    TtfGlyph g;
    const int16_t a = static_cast<int16_t>(80 + 30 * i), b = static_cast<int16_t>(900 - 20 * i);
    g.contours = {{{a, a, true}, {b, 100, true}, {b, b, false}, {100, b, true}},
                  {{300, 300, true}, {600, 300, true}, {450, 700, false}}};
    font.glyphs.push_back(g);
  }
  font.box = TtfBox{0, -100, 1000, 900};
  for (size_t i = 0; i < 10; ++i) font.big5[kMapped[i].big5] = static_cast<uint16_t>(i + 1);
  size_t added = 0;
  for (int lead = 0xA5; lead <= 0xF9 && added < extra_codes; ++lead)
    for (int trail = 0xA1; trail <= 0xFE && added < extra_codes; ++trail, ++added)
      font.big5.emplace(static_cast<uint16_t>(lead << 8 | trail),
                        static_cast<uint16_t>(1 + added % 10));
  return build_ttf(font);
}

std::string big5(uint16_t code) { return std::string{char(code >> 8), char(code & 0xFF)}; }

RunResult typeset(std::vector<std::string> args, const std::string& text, size_t extra = 0) {
  args.push_back("doc.txt");
  return run_kivo(args, {{"doc.txt", text}, {"ntu_kai.ttf", pdf_font(extra)}});
}

// The text typeset with the arguments, and with them and -tp.
struct BothModes {
  RunResult plain, fonts;
};
BothModes typeset_both(std::vector<std::string> args, const std::string& text) {
  BothModes both;
  both.plain = typeset(args, text);
  args.push_back("-tp");
  both.fonts = typeset(args, text);
  return both;
}

// Renders a document with Ghostscript at 100 dpi on US Letter, one gray
// byte a pixel, page by page.
std::vector<std::string> render_pages(const std::string& doc) {
  TempDir dir;
  dir.write({"doc.ps", doc});
  run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r100",
               "-dDEVICEWIDTHPOINTS=612", "-dDEVICEHEIGHTPOINTS=792", "-dFIXEDMEDIA",
               "-sOutputFile=p%d.pgm", "doc.ps"},
              dir.path);
  std::vector<std::string> pages;
  for (int i = 1;; ++i) {
    std::ifstream in(dir.path + "/p" + std::to_string(i) + ".pgm", std::ios::binary);
    if (!in) break;
    std::stringstream all;
    all << in.rdbuf();
    std::string data = all.str();
    pages.push_back(data.substr(data.size() - 850 * 1100));
  }
  return pages;
}

// The largest share of differing pixels over the pages (1.0 when the page
// counts differ).
double worst_page_difference(const std::string& a, const std::string& b) {
  std::vector<std::string> pa = render_pages(a), pb = render_pages(b);
  if (pa.empty() || pa.size() != pb.size()) return 1.0;
  double worst = 0;
  for (size_t p = 0; p < pa.size(); ++p) {
    size_t differ = 0;
    for (size_t i = 0; i < pa[p].size(); ++i) differ += pa[p][i] != pb[p][i];
    worst = std::max(worst, static_cast<double>(differ) / static_cast<double>(pa[p].size()));
  }
  return worst;
}

struct PdfResult {
  bool ok = false;
  std::string said;
  std::string text;
};

PdfResult to_pdf_and_text(const std::string& doc) {
  TempDir dir;
  dir.write({"doc.ps", doc});
  PdfResult r;
  RunResult pdf = run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path);
  r.said = pdf.out + pdf.err;
  if (pdf.status != 0 || r.said.find("Error") != std::string::npos) return r;
  RunResult text = run_program({"pdftotext", "-enc", "UTF-8", "doc.pdf", "-"}, dir.path);
  r.ok = text.status == 0;
  r.text = text.out;
  return r;
}

std::string sample_text() {
  std::string t;
  for (int line = 0; line < 12; ++line) {
    for (int i = 0; i < 30; ++i) t += big5(kMapped[(line * 7 + i * 3) % 10].big5);
    t += line % 3 == 0 ? " English words\n" : "\n";
  }
  return t;
}

TEST(PdfMode, DefaultModeHasNoFonts) {
  RunResult r = typeset({}, sample_text());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("kfm"), std::string::npos);
  EXPECT_EQ(r.out.find("FontType"), std::string::npos);
}

// Ghostscript puts the origin of every shown glyph on a whole device
// pixel, while a filled path keeps its fractional position; so the two
// modes can only be compared pixel for pixel where the cells start on
// whole pixels. At 100 dpi a pixel is 0.72 point: 16-point cells with a
// pitch of 18 and a first baseline at 738 (or 558 in landscape) do.
const std::vector<std::string> kOnPixels = {"-fs", "16", "-dx", "2", "-dy", "2", "-mt", "38"};

TEST(PdfMode, SameLookInEveryLayout) {
  // Rotated glyphs are turned about their cell's centre, which puts the
  // glyph origin Ghostscript rounds off the pixel grid again: those pages
  // may differ along the glyph edges, by far less than a pixel.
  const struct {
    std::vector<std::string> args;
    double most;
  } layouts[] = {
      {{}, 0.0},
      {{"-tl"}, 0.0},
      {{"-tu", "-tf"}, 0.0},
      {{"-tts", "-ml", "72"}, 0.0},
      {{"-fi", "-fix", "35", "-fiy", "10"}, 0.0},
      {{"-fo", "-gw", "0"}, 0.0},
      {{"-fi", "-fr", "30"}, 0.015},
      {{"-fix", "35", "-fiy", "10", "-fr", "-45", "-tl", "-tu"}, 0.015},
  };
  const std::string text = sample_text() + "\f" + sample_text();
  for (const auto& [layout, most] : layouts) {
    std::vector<std::string> args = kOnPixels;
    args.insert(args.end(), layout.begin(), layout.end());
    const auto [plain, fonts] = typeset_both(args, text);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    EXPECT_EQ(plain.err, fonts.err);
    EXPECT_EQ(gs_check(fonts.out), "");
    std::string shown;
    for (const std::string& a : layout) shown += a + " ";
    EXPECT_LE(worst_page_difference(plain.out, fonts.out), most) << shown;
  }
}

// English on the fixed grid is one string a line under -tp; every
// character must still be where the default mode's cell-by-cell form puts
// it, to the pixel, whatever the codes between the characters do.
TEST(PdfMode, EnglishLinesLookAsCellByCell) {
  std::string text;
  for (int line = 0; line < 40; ++line) {
    text += "Line " + std::to_string(line) + ": (parentheses) and \\ backslash; tab\there.\n";
    if (line % 5 == 0) text += "@fo1@outlined@fo0@ @fi1@italic@fi0@ @fb1@bold@fb0@ plain\n";
    if (line % 5 == 1) text += "@kr80@red@kr0@ a@cx34+@moved @fs16@bigger@fs12@ again\n";
    if (line % 5 == 2) text += std::string(120, 'w') + " past the right edge\n";
    if (line % 5 == 3) text += "@fe6@Times on the grid@fe2@ @tk1@kerned run@tk0@ grid\n";
    if (line % 5 == 4) text += "    indented    and   spaced   words, can't `quote`\n";
  }
  const std::vector<std::string> layouts[] = {
      {}, {"-dx", "0.15"}, {"-tt"}, {"-tl", "-tu"}, {"-fs", "9", "-fe", "5"}, {"-fo"}, {"-tw"},
  };
  for (const std::vector<std::string>& layout : layouts) {
    std::string shown;
    for (const std::string& a : layout) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto [plain, fonts] = typeset_both(layout, text);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    EXPECT_EQ(plain.err, fonts.err);
    EXPECT_EQ(gs_check(fonts.out), "");
    EXPECT_NE(fonts.out.find(") kE\n"), std::string::npos);
    // Nothing but the kerned runs (and with -tw the straight quotes, three
    // on each of 8 lines) is shown in the form of the default mode.
    size_t cell_form = 0;
    for (size_t at = fonts.out.find(" r\n"); at != std::string::npos; at = fonts.out.find(" r\n", at + 1))
      cell_form += fonts.out.compare(at - 3, 3, ") c") == 0 || fonts.out.compare(at - 4, 4, ") co") == 0;
    EXPECT_EQ(cell_form, layout == std::vector<std::string>{"-tw"} ? 32u : 8u);
    EXPECT_EQ(worst_page_difference(plain.out, fonts.out), 0.0);
  }
}

// The English of a -tp PDF reads as words: no blank inside a word, one
// between words, in reading order.
TEST(PdfMode, EnglishTextReadsAsWords) {
  std::string text, words;
  for (int line = 0; line < 120; ++line) {
    std::string l = "Line " + std::to_string(line) + " has words (some in brackets), digits 12345";
    l += line % 3 == 0 ? " and   three   blanks" : " and a comma, here.";
    text += l + "\n";
  }
  RunResult r = typeset({"-tp"}, text);
  ASSERT_EQ(r.status, 0) << r.err;
  PdfResult pdf = to_pdf_and_text(r.out);
  ASSERT_TRUE(pdf.ok) << pdf.said;
  auto words_of = [](const std::string& t) {
    std::vector<std::string> out;
    std::string w;
    for (char c : t) {
      if (c == ' ' || c == '\n' || c == '\f') {
        if (!w.empty()) out.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
    if (!w.empty()) out.push_back(w);
    return out;
  };
  EXPECT_EQ(words_of(pdf.text), words_of(text));
  // One blank between the words of a line, as set.
  EXPECT_NE(pdf.text.find("Line 7 has words (some in brackets), digits 12345 and a comma, here."),
            std::string::npos)
      << pdf.text.substr(0, 400);
}

// Real English text: the first pages of the GPL (base-files), in -tp and
// in the default mode, pixel for pixel.
TEST(PdfMode, LicencePagesLookTheSame) {
  const std::string licence = read_file("/usr/share/common-licenses/GPL-3");
  if (licence.empty()) GTEST_SKIP() << "no /usr/share/common-licenses/GPL-3";
  const std::string text = licence.substr(0, licence.find('\n', 9000) + 1);
  const auto [plain, fonts] = typeset_both({}, text);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  EXPECT_EQ(gs_check(fonts.out), "");
  EXPECT_GT(render_pages(plain.out).size(), 2u);
  EXPECT_EQ(worst_page_difference(plain.out, fonts.out), 0.0);
}

TEST(PdfMode, SampleLooksTheSame) {
  // Anywhere on the page the glyphs move by less than half a pixel.
  std::ifstream in(std::string(KIVO_SOURCE_DIR) + "/samples/sample.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::ifstream pic(std::string(KIVO_SOURCE_DIR) + "/samples/picture.eps", std::ios::binary);
  std::stringstream picture;
  picture << pic.rdbuf();
  std::vector<FileEntry> files = {{"sample.txt", all.str()},
                                 {"picture.eps", picture.str()},
                                 {"ntu_kai.ttf", pdf_font(0)}};
  RunResult plain = run_kivo({"-fp", ".", "-fc4", "ntu_kai", "sample.txt"}, files);
  RunResult fonts = run_kivo({"-tp", "-fp", ".", "-fc4", "ntu_kai", "sample.txt"}, files);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  EXPECT_EQ(gs_check(fonts.out), "");
  EXPECT_LE(worst_page_difference(plain.out, fonts.out), 0.005);
}

TEST(PdfMode, PdfTextIsTheChineseText) {
  std::string text, expected;
  for (int i = 0; i < 200; ++i) {
    const Mapped& m = kMapped[(i * 7) % 10];
    text += big5(m.big5);
    expected += m.utf8;
    if (i % 25 == 24) text += "\n";
  }
  RunResult r = typeset({"-tp"}, text);
  ASSERT_EQ(r.status, 0) << r.err;
  PdfResult pdf = to_pdf_and_text(r.out);
  ASSERT_TRUE(pdf.ok) << pdf.said;
  std::string got;
  for (char c : pdf.text)
    if (static_cast<unsigned char>(c) >= 0x80) got += c;
  EXPECT_EQ(got, expected);
}

TEST(PdfMode, HostileRunsStayValid) {
  // Codes missing from the font, thousands of distinct characters, a size
  // and rotation code on every character, font changes mid-line, English
  // in between, wraps and page ends.
  std::mt19937 rng(3);
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    switch (rng() % 9) {
      case 0: text += "@fs" + std::to_string(6 + rng() % 20) + "fr" + std::to_string(rng() % 90) + "@"; break;
      case 1: text += (rng() % 2) ? "@fc4@" : "@fc3@"; break;
      case 2: text += "x"; break;
      case 3: text += big5(static_cast<uint16_t>(0xC940 + rng() % 60)); break;  // unmapped
      case 4: text += "\xA2\x77\xA1\x40"; break;
      case 5: text += (rng() % 50 == 0) ? "\f" : "\n"; break;
      default: text += big5(static_cast<uint16_t>(((0xA5 + rng() % 40) << 8) | (0xA1 + rng() % 94)));
    }
  }
  RunResult r = typeset({"-tp", "-fp", ".", "-fc4", "ntu_kai"}, text, 3000);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  PdfResult pdf = to_pdf_and_text(r.out);
  EXPECT_TRUE(pdf.ok) << pdf.said;
}

}  // namespace
