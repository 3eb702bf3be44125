// Vertical writing (-tv, @tv1@ and @tv0@): the page set in columns from
// the right, each read top to bottom, in the PDF writer and both
// PostScript modes. Where the characters stand is read back from the PDF
// (pdftotext -bbox, one word a Chinese character; -raw, the content's
// order); the PostScript pages through ps2pdf, and their ink as
// Ghostscript draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fonts/debian_fonts.h"
#include "support/pdf_checks.h"
#include "support/ttf_builder.h"

namespace {

// The first 96 characters of the Thousand Character Classic: none twice.
const char* const kThousand =
    "天地玄黃宇宙洪荒日月盈昃辰宿列張寒來暑往秋收冬藏閏餘成歲律呂調陽雲騰致雨露結為霜"
    "金生麗水玉出崑岡劍號巨闕珠稱夜光果珍李柰菜重芥薑海鹹河淡鱗潛羽翔龍師火帝鳥官人皇"
    "始制文字乃服衣裳推位讓國";

// A character's box on the page, points from the top left.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double cx() const { return (x0 + x1) / 2; }
  double cy() const { return (y0 + y1) / 2; }
};

// The boxes of the page's words by their text (each Chinese character of
// a column is a word of its own).
std::map<std::string, Box> boxes_of(const PdfWordPage& page) {
  std::map<std::string, Box> boxes;
  for (const PdfWord& w : page.words) boxes[w.text] = Box{w.x_min, w.y_min, w.x_max, w.y_max};
  return boxes;
}

// The characters of a UTF-8 string, each as its bytes.
std::vector<std::string> chars_of(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The columns the characters were set in, in the text's order, each as
// the characters' boxes; "" when every character is found and each
// follows the one before down its column or at the top of the next column
// to the left; else the first that does not.
std::string columns_of(const std::map<std::string, Box>& boxes,
                       const std::vector<std::string>& text,
                       std::vector<std::vector<Box>>* columns) {
  columns->clear();
  for (const std::string& c : text) {
    const auto at = boxes.find(c);
    if (at == boxes.end()) return "not on the page: " + c;
    const Box& b = at->second;
    if (columns->empty()) {
      columns->push_back({b});
      continue;
    }
    const Box& last = columns->back().back();
    if (std::fabs(b.cx() - last.cx()) < 2) {
      if (b.cy() <= last.cy()) return c + " stands above the character before it in its column";
      columns->back().push_back(b);
    } else {
      if (b.cx() >= last.cx()) return c + " starts a column right of the one before";
      if (b.cy() >= columns->front().front().cy() + 2)
        return c + " does not start its column at the top";
      columns->push_back({b});
    }
  }
  return "";
}

struct Made {
  RunResult run;
  std::string pdf;  // the document, or the PDF ps2pdf made of it
  std::string document;
};

// kivo -tv with bkai00mp and the arguments, writing PDF (mode "pdf") or
// PostScript ("ps", "tp": -tp), which ps2pdf makes a PDF of (whose text
// can be read back only from -tp documents: the default mode draws the
// Chinese glyphs as paths).
Made make(const TempDir& dir, const std::string& mode, std::vector<std::string> args,
          const std::string& text) {
  dir.write({"doc.txt", text});
  std::vector<std::string> argv = kai_args({KIVO_BINARY, "-tv"});
  argv.insert(argv.end(), args.begin(), args.end());
  if (mode == "tp") argv.push_back("-tp");
  argv.insert(argv.end(), {"-o", mode == "pdf" ? "doc.pdf" : "doc.ps", "doc.txt"});
  Made m;
  m.run = run_program(argv, dir.path);
  m.pdf = dir.path + "/doc.pdf";
  if (mode == "pdf") {
    m.document = read_file(m.pdf);
  } else {
    m.document = read_file(dir.path + "/doc.ps");
    run_tool({"ps2pdf", "-sPAPERSIZE=letter", "doc.ps", "doc.pdf"}, dir.path);
  }
  return m;
}

std::string checked(const Made& m, const std::string& mode) {
  return mode == "pdf" ? qpdf_check(m.pdf) : gs_check(m.document);
}

class Vertical : public ::testing::TestWithParam<const char*> {};
// The writers whose text is read back.
class VerticalText : public ::testing::TestWithParam<const char*> {};

// Columns from the right, each top to bottom, the column as long as the
// text area is tall and the next one a line's advance to the left; in the
// PDF the content reads in the text's order.
TEST_P(VerticalText, ColumnsRightToLeftTopToBottom) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const std::string mode = GetParam();
  TempDir dir;
  const Made m = make(dir, mode, {"-mt", "200", "-mb", "200"}, std::string(kThousand) + "\n");
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_EQ(checked(m, mode), "");
  const PdfWords words = pdf_words(m.pdf);
  ASSERT_EQ(words.error, "");
  ASSERT_EQ(words.pages.size(), 1u);
  EXPECT_EQ(words.pages[0].width, 612);
  EXPECT_EQ(words.pages[0].height, 792);
  std::vector<std::vector<Box>> columns;
  ASSERT_EQ(columns_of(boxes_of(words.pages[0]), chars_of(kThousand), &columns), "");
  // 392 points of column at a pitch of 14: 28 characters, four columns.
  ASSERT_EQ(columns.size(), 4u);
  for (size_t i = 0; i + 1 < columns.size(); ++i) EXPECT_EQ(columns[i].size(), 28u) << i;
  // The first column at the right margin, the next 20 points (12 + 8) left.
  EXPECT_NEAR(columns[0][0].x1, 612 - 36, 2.5);
  EXPECT_NEAR(columns[0][0].cx() - columns[1][0].cx(), 20, 0.1);
  EXPECT_NEAR(columns[0][0].y0, 200, 1.5);
  EXPECT_LE(columns[0].back().y1, 792 - 200 + 3);
  if (mode == "pdf") {
    const ToolRun raw = run_tool({"pdftotext", "-raw", "doc.pdf", "-"}, dir.path);
    std::string read;
    for (char c : raw.out)
      if (c != '\n' && c != '\f') read += c;
    EXPECT_EQ(read, kThousand);
  }
}

// No column starts with a closing mark: one that would hangs at the foot
// of the column before; an opening mark at a column's foot goes to the
// next column with what follows it.
TEST_P(VerticalText, KinsokuAlongTheColumn) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const std::string mode = GetParam();
  const std::vector<std::string> thousand = chars_of(kThousand);
  // 28 characters a column (the case above): a comma as the 29th, and an
  // opening bracket as the 28th of the next column.
  const std::string hang = [&] {
    std::string s;
    for (size_t i = 0; i < 28; ++i) s += thousand[i];
    s += "，";
    for (size_t i = 28; i < 55; ++i) s += thousand[i];
    s += "「";
    for (size_t i = 55; i < 60; ++i) s += thousand[i];
    return s + "」\n";
  }();
  TempDir dir;
  const Made m = make(dir, mode, {"-mt", "200", "-mb", "200"}, hang);
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_EQ(checked(m, mode), "");
  const PdfWords words = pdf_words(m.pdf);
  ASSERT_EQ(words.error, "");
  ASSERT_FALSE(words.pages.empty());
  const std::map<std::string, Box> boxes = boxes_of(words.pages[0]);
  ASSERT_TRUE(boxes.count("，") && boxes.count("「"));
  const Box first = boxes.at(thousand[0]), comma = boxes.at("，"), open = boxes.at("「");
  // ps2pdf gives a glyph of a Type 3 font of its own (a vertical form, a
  // mark moved in its cell) the box of that font: within the column, not
  // about its cell; columns are 20 points apart.
  const double slack = mode == "tp" ? 9 : 2;
  // The comma hangs below the first column, in the bottom margin.
  EXPECT_NEAR(comma.cx(), first.cx(), slack);
  EXPECT_GT(comma.cy(), 792 - 200);
  EXPECT_LT(comma.y1, 792 - 200 + 14 + 3);
  // The second column starts with the 29th character of the text.
  EXPECT_NEAR(boxes.at(thousand[28]).y0, first.y0, 1);
  EXPECT_LT(boxes.at(thousand[28]).cx(), first.cx() - 10);
  // The bracket starts the third column, before what it opens.
  const Box after = boxes.at(thousand[55]);
  EXPECT_NEAR(open.y0, first.y0, 1.5);
  EXPECT_NEAR(open.cx(), after.cx(), slack);
  EXPECT_GT(after.cy(), open.cy());
}

// No ink outside the text area (the bottom margin but for hanging
// punctuation): every column inside the margins, the first at the right.
TEST_P(Vertical, InkInsideTheTextArea) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const std::string mode = GetParam();
  std::string text;
  for (int i = 0; i < 12; ++i) text += std::string(kThousand) + "Latin words too, 2026.\n";
  TempDir dir;
  const Made m = make(dir, mode, {"-ml", "50", "-mr", "70", "-mt", "90", "-mb", "110"}, text);
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_EQ(checked(m, mode), "");
  const std::vector<std::string> pages =
      pages_of(mode == "pdf" ? "doc.pdf" : "doc.ps", m.document, 1, 1);
  ASSERT_EQ(pages.size(), 1u);
  TempDir scratch;
  scratch.write({"p.pgm", pages[0]});
  Gray g;
  ASSERT_TRUE(read_pgm(scratch.path + "/p.pgm", &g));
  const auto [x0, y0, x1, y1] = dark_box(g);
  ASSERT_GE(x1, 0) << "a blank page";
  const auto px = [](double pt) { return pt * 100 / 72; };
  EXPECT_GE(x0, px(50) - 1);
  EXPECT_LE(x1, px(612 - 70) + 1);
  EXPECT_GE(x1, px(612 - 70 - 4));  // the first column at the right margin
  EXPECT_GE(y0, px(90) - 1);
  EXPECT_LE(y0, px(90) + 3);
  EXPECT_LE(y1, px(792 - 110) + 1);
}

std::string mode_name(const ::testing::TestParamInfo<const char*>& p) {
  return p.param;
}
INSTANTIATE_TEST_SUITE_P(Writers, Vertical, ::testing::Values("pdf", "ps", "tp"), mode_name);
INSTANTIATE_TEST_SUITE_P(Writers, VerticalText, ::testing::Values("pdf", "tp"), mode_name);

// ---- Real texts in columns

// Tao Yuanming's Peach Blossom Spring, the classical prose of the test.
const char* const kPeachBlossomSpring =
    "桃花源記\n"
    "晉太元中，武陵人捕魚為業。緣溪行，忘路之遠近。忽逢桃花林，夾岸數百步，中無雜樹，"
    "芳草鮮美，落英繽紛。漁人甚異之。復前行，欲窮其林。林盡水源，便得一山，山有小口，"
    "彷彿若有光。便捨船，從口入。初極狹，纔通人。復行數十步，豁然開朗。土地平曠，屋舍"
    "儼然，有良田美池桑竹之屬。阡陌交通，雞犬相聞。其中往來種作，男女衣著，悉如外人。"
    "黃髮垂髫，並怡然自樂。\n"
    "見漁人，乃大驚，問所從來。具答之。便要還家，設酒殺雞作食。村中聞有此人，咸來問訊。"
    "自云先世避秦時亂，率妻子邑人來此絕境，不復出焉，遂與外人間隔。問今是何世，乃不知"
    "有漢，無論魏晉。此人一一為具言所聞，皆歎惋。餘人各復延至其家，皆出酒食。停數日，"
    "辭去。此中人語云：「不足為外人道也。」\n"
    "既出，得其船，便扶向路，處處誌之。及郡下，詣太守，說如此。太守即遣人隨其往，尋向"
    "所誌，遂迷，不復得路。南陽劉子驥，高尚士也，聞之，欣然規往，未果，尋病終。後遂無"
    "問津者。（太元十二年，387 年）\n";

bool is_han(const std::string& c) {
  const std::vector<uint32_t> cp = code_points(c);
  return cp.size() == 1 && cp[0] >= 0x4E00 && cp[0] <= 0x9FFF;
}

struct RealVerticalCase {
  const char* name;
  const char* text;  // the passage, or a name of scripts/real_text.sh
  const char* mode;  // pdf, ps or tp
};

class VerticalRealText : public ::testing::TestWithParam<RealVerticalCase> {};

// A real text set in columns (-tv -cd -ffa), in every writer: the document
// passes its checker; every page's ink lies inside the text area, but for
// punctuation hanging at a column's foot; and where the text can be read
// back (PDF, -tp), its Chinese characters come back in order, each page's
// running down its columns from the right.
TEST_P(VerticalRealText, ReadsDownTheColumnsInsideTheTextArea) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const RealVerticalCase& c = GetParam();
  std::string text = c.text;
  if (text.find('\n') == std::string::npos) {
    std::string absent;
    text = real_text(c.text, &absent);
    if (text.empty()) GTEST_SKIP() << absent;
  }
  const std::string mode = c.mode;
  TempDir dir;
  const Made m = make(dir, mode, {"-cd", "-ffa"}, text);
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_EQ(m.run.err.find("no glyph"), std::string::npos) << m.run.err;
  EXPECT_EQ(checked(m, mode), "");
  // The ink: 36-point margins; a closing mark hangs up to a cell (12
  // points and -dx 2) past the bottom one.
  const auto px = [](double pt) { return pt * 100 / 72; };
  const std::vector<std::string> pages =
      pages_of(mode == "pdf" ? "doc.pdf" : "doc.ps", m.document, 1, 3);
  ASSERT_FALSE(pages.empty());
  for (size_t n = 0; n < pages.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    TempDir scratch;
    scratch.write({"p.pgm", pages[n]});
    Gray g;
    ASSERT_TRUE(read_pgm(scratch.path + "/p.pgm", &g));
    const auto [x0, y0, x1, y1] = dark_box(g);
    ASSERT_GE(x1, 0) << "a blank page";
    // The page number sits in the left margin, at its foot.
    EXPECT_GE(x0, px(0));
    EXPECT_LE(x1, px(612 - 36) + 1);
    EXPECT_GE(y0, px(36) - 1);
    EXPECT_LE(y1, px(792 - 36 + 14) + 1);
  }
  if (mode == "ps") return;  // its Chinese glyphs are paths: no text to read
  const PdfWords words = pdf_words_drawn(m.pdf);
  ASSERT_EQ(words.error, "");
  std::vector<std::string> wanted, got;
  for (const std::string& ch : chars_of(text))
    if (is_han(ch)) wanted.push_back(ch);
  for (size_t n = 0; n < words.pages.size(); ++n) {
    const PdfWord* last = nullptr;
    for (const PdfWord& w : words.pages[n].words) {
      const std::vector<std::string> chars = chars_of(w.text);
      if (chars.size() != 1 || !is_han(chars[0])) continue;
      got.push_back(chars[0]);
      if (last != nullptr) {
        const double dx = (w.x_min + w.x_max) / 2 - (last->x_min + last->x_max) / 2;
        // Down the same column, or on in one to the left (which an indent
        // may start lower than the last one ended).
        const bool down = std::fabs(dx) < 2 && w.y_min > last->y_min;
        const bool next = dx < -2;
        EXPECT_TRUE(down || next) << "page " << n + 1 << ": " << last->text << " then " << w.text;
        if (!(down || next)) break;
      }
      last = &w;
    }
  }
  EXPECT_EQ(got.size(), wanted.size());
  const auto differ = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
  if (differ.first != got.end())
    ADD_FAILURE() << "character " << differ.first - got.begin() << " is " << *differ.first
                  << ", not " << (differ.second != wanted.end() ? *differ.second : "(none)");
}

const RealVerticalCase kRealVertical[] = {
    {"PeachBlossomSpring_Pdf", kPeachBlossomSpring, "pdf"},
    {"PeachBlossomSpring_Ps", kPeachBlossomSpring, "ps"},
    {"PeachBlossomSpring_Tp", kPeachBlossomSpring, "tp"},
    {"ReferenceCh01_Pdf", "reference-ch01", "pdf"},
    {"ReferenceCh01_Ps", "reference-ch01", "ps"},
    {"ReferenceCh01_Tp", "reference-ch01", "tp"},
};

INSTANTIATE_TEST_SUITE_P(Texts, VerticalRealText, ::testing::ValuesIn(kRealVertical),
                         [](const auto& info) { return std::string(info.param.name); });

// The default PostScript mode draws the pages -tp draws, within a pixel.
TEST(VerticalPages, DefaultModeDrawsTheTpPages) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  const std::string text = std::string(kThousand) + "\n「寒來暑往」，（秋收）English words 2026.\n";
  TempDir a, b;
  const Made ps = make(a, "ps", {}, text), tp = make(b, "tp", {}, text);
  ASSERT_EQ(ps.run.status, 0) << ps.run.err;
  ASSERT_EQ(tp.run.status, 0) << tp.run.err;
  const std::vector<std::string> pa = pages_of("a.ps", ps.document),
                                 pb = pages_of("b.ps", tp.document);
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  TempDir scratch;
  scratch.write({"a.pgm", pa[0]});
  scratch.write({"b.pgm", pb[0]});
  Gray ga, gb;
  ASSERT_TRUE(read_pgm(scratch.path + "/a.pgm", &ga) && read_pgm(scratch.path + "/b.pgm", &gb));
  const PageMatch match = compare_page(ga, gb);
  EXPECT_TRUE(match.ok) << match.why;
  EXPECT_GT(match.ink_a, 1000);
}

// Two columns (-tt) become two blocks, the upper first; a landscape sheet
// keeps its columns down the sheet.
TEST(VerticalPages, TwoBlocksAndLandscape) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  std::string text;
  for (int i = 0; i < 14; ++i) text += std::string(kThousand) + "\n";
  for (const bool landscape : {false, true}) {
    TempDir dir;
    std::vector<std::string> args = {"-tt"};
    if (landscape) args.push_back("-tl");
    const Made m = make(dir, "pdf", args, text);
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    EXPECT_EQ(qpdf_check(m.pdf), "");
    const PdfWords words = pdf_words(m.pdf);
    ASSERT_EQ(words.error, "");
    ASSERT_FALSE(words.pages.empty());
    const PdfWordPage& page = words.pages[0];
    EXPECT_EQ(page.width, landscape ? 792 : 612);
    // The first line's characters in the upper block, the last line's
    // (on the first page) in the lower one.
    double top_max = 0, bottom_min = 1e9;
    for (const PdfWord& w : page.words) {
      if (w.y_max <= page.height / 2) top_max = std::max(top_max, w.x_max);
      if (w.y_min >= page.height / 2) bottom_min = std::min(bottom_min, w.y_min);
    }
    EXPECT_NEAR(top_max, page.width - 36, 2.5) << landscape;
    EXPECT_LT(bottom_min, page.height / 2 + 36 + 2) << landscape;
    // Every word inside the text area of its block.
    for (const PdfWord& w : page.words) {
      EXPECT_GE(w.x_min, 36 - 0.5) << w.text;
      EXPECT_LE(w.x_max, page.width - 36 + 2.5) << w.text;
      EXPECT_GE(w.y_min, 36 - 0.5) << w.text;
      const bool upper = w.y_min < page.height / 2;
      EXPECT_LE(w.y_max, (upper ? page.height / 2 : page.height) - 36 + 0.5) << w.text;
    }
  }
}

// @tv1@ at the top of the page turns it vertical (the page restarted, as
// @tl does); @tv0@ further down begins a new page, across again.
TEST(VerticalPages, CodesTurnThePage) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  TempDir dir;
  dir.write({"doc.txt", "@tv1@天地玄黃\n@tv0@宇宙洪荒\n"});
  const RunResult r = run_program(kai_args({KIVO_BINARY, "-o", "doc.pdf", "doc.txt"}), dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
  const PdfWords words = pdf_words(dir.path + "/doc.pdf");
  ASSERT_EQ(words.error, "");
  ASSERT_EQ(words.pages.size(), 2u);
  const std::map<std::string, Box> down = boxes_of(words.pages[0]),
                                   across = boxes_of(words.pages[1]);
  ASSERT_TRUE(down.count("天") && down.count("地") && across.count("宇宙洪荒"));
  EXPECT_NEAR(down.at("天").cx(), down.at("地").cx(), 0.5);
  EXPECT_GT(down.at("地").cy(), down.at("天").cy() + 10);
  EXPECT_NEAR(down.at("天").x1, 612 - 36, 2.5);
  // Across: one word from the left margin, at the top.
  EXPECT_NEAR(across.at("宇宙洪荒").x0, 36, 1);
  EXPECT_NEAR(across.at("宇宙洪荒").y0, 36, 1);
}

// Text past the paper's bottom edge in vertical writing (a margin below
// the paper) is counted in columns, apart from the lines lost off the
// right edge of a page set across; each count comes with its own words.
TEST(VerticalPages, LostTextSaysWhichEdge) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  // 12-point cells: a column from the top margin to 300 points below the
  // paper takes 75, the paper's bottom edge comes after 54; a line to 300
  // points past the right edge takes 62, the edge comes after 41.
  std::string fifty, sixty, hundred;
  for (int i = 0; i < 50; ++i) fifty += "\xE5\xA4\xA9";  // 天
  sixty = fifty + fifty.substr(0, 30);
  hundred = fifty + fifty;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {"Vertical", {"-tv", "-mb", "-300"}, hundred + "\n" + hundred + "\n",
       "[1]\n2 columns run off the bottom edge of the paper\n"},
      {"Across", {"-mr", "-300"}, fifty + "\n", "[1]\n1 line runs off the right edge of the paper; "
                                                "-tw wraps English text\n"},
      // A page across, then one set in columns: each loses its own.
      {"Both", {"-mr", "-300", "-mb", "-300"}, hundred + "\n" + hundred + "\n@tv1@" + hundred + "\n",
       "[1][2]\n2 lines run off the right edge of the paper; -tw wraps English text\n"
       "1 column runs off the bottom edge of the paper\n"},
      // The last column, ended by the end of the text, is counted too.
      {"Last", {"-tv", "-mb", "-300"}, sixty, "[1]\n1 column runs off the bottom edge of the paper\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write({"doc.txt", c.text});
    std::vector<std::string> argv = kai_args({KIVO_BINARY});
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back("doc.txt");
    const RunResult r = run_program(argv, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.said);
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// The rest of the page turns with it: the running header in the right
// margin from the top, the footer's page number in the left margin at the
// foot, a centred line (@ie) centred along its column, a horizontal line
// symbol drawn down its column.
TEST(VerticalPages, TurnedWithThePage) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  TempDir dir;
  dir.write({"doc.txt", "@ieTitle@\n────\n天地\n"});
  const RunResult r = run_program(
      kai_args({KIVO_BINARY, "-tv", "-th", "Head||", "-tb", "||%p", "-o", "doc.pdf", "doc.txt"}),
      dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
  const PdfWords words = pdf_words(dir.path + "/doc.pdf");
  ASSERT_EQ(words.error, "");
  ASSERT_EQ(words.pages.size(), 1u);
  const std::map<std::string, Box> boxes = boxes_of(words.pages[0]);
  ASSERT_TRUE(boxes.count("Head") && boxes.count("1") && boxes.count("Title") && boxes.count("天"));
  const Box head = boxes.at("Head"), number = boxes.at("1"), title = boxes.at("Title");
  EXPECT_GT(head.x0, 612 - 36);
  EXPECT_NEAR(head.y0, 36, 1);
  EXPECT_GT(head.y1 - head.y0, head.x1 - head.x0);  // reads down the sheet
  EXPECT_LT(number.x1, 36);
  EXPECT_NEAR(number.y1, 792 - 36, 3);
  EXPECT_NEAR(title.cy(), 792 / 2.0, 1);
  EXPECT_GT(title.cx(), boxes.at("天").cx() + 30);  // the first of three columns
  // The rule: the second column's ink, tall and narrow.
  const Rendering drawn = render_poppler(dir.path + "/doc.pdf");
  ASSERT_EQ(drawn.error, "");
  ASSERT_EQ(drawn.pages.size(), 1u);
  const Gray& g = drawn.pages[0];
  const auto px = [](double pt) { return static_cast<int>(pt * 100 / 72); };
  // The middle of the column right of 天's (its cell 12 points wide, the
  // columns 20 apart).
  const double column = boxes.at("天").x0 + 6 + 20;
  const auto [x0, y0, x1, y1] = dark_box(g, px(column - 8), px(column + 8), px(30), px(250));
  ASSERT_GE(x1, 0) << "no rule";
  EXPECT_LE(x1 - x0, 3);
  EXPECT_GT(y1 - y0, px(40));
}

// A number of one digit stands upright as its fullwidth form, one of two
// upright side by side in one cell, a longer one and digits in a word are
// English turned, reading down the column about its middle.
TEST(VerticalPages, DigitsUprightOrTurned) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  TempDir dir;
  dir.write({"doc.txt", "第1章第12節2026年x7\n"});
  const RunResult r = run_program(
      kai_args({KIVO_BINARY, "-tv", "-fs", "24", "-o", "doc.pdf", "doc.txt"}), dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
  const PdfWords words = pdf_words(dir.path + "/doc.pdf");
  ASSERT_EQ(words.error, "");
  ASSERT_EQ(words.pages.size(), 1u);
  std::vector<PdfWord> w = words.pages[0].words;
  std::sort(w.begin(), w.end(),
            [](const PdfWord& a, const PdfWord& b) { return a.y_min < b.y_min; });
  std::vector<std::string> texts;
  for (const PdfWord& word : w) texts.push_back(word.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"第", "１", "章", "第", "１２", "節", "2026", "年", "x7"}));
  const double pitch = 24 + 2;  // a Chinese cell and -dx
  ASSERT_EQ(w.size(), 9u);
  EXPECT_NEAR(w[1].y_min - w[0].y_min, pitch, 0.5);
  EXPECT_NEAR(w[4].y_min - w[3].y_min, pitch, 0.5);  // 12 takes one cell
  EXPECT_NEAR(w[5].y_min - w[4].y_min, pitch, 0.5);
  EXPECT_LT(w[4].x_max - w[4].x_min, 30);             // side by side across the column
  EXPECT_GT(w[6].y_max - w[6].y_min, 2 * pitch - 4);  // 2026 down the column
  // The turned English about the column's middle (poppler's box of the
  // Courier line reaches a quarter of its size below the baseline, that of
  // the Chinese glyph a twelfth past its cell: boxes a few points apart).
  EXPECT_NEAR((w[6].x_min + w[6].x_max) / 2, (w[0].x_min + w[0].x_max) / 2, 6);
}

// ---- The fonts' vertical forms

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kOrientationFile = "/usr/share/unicode/VerticalOrientation.txt";

// Why the glyphs cannot be checked here ("" when they can): the check
// reads the fonts with fontTools and the classes from unicode-data.
std::string forms_check_missing() {
  if (run_program({kPython, "-c", "import fontTools.ttLib"}, "/").status != 0)
    return "no /usr/bin/python3 with fontTools (python3-fonttools)";
  if (run_program({"test", "-r", kOrientationFile}, "/").status != 0)
    return "unicode-data is not installed";
  return "";
}

struct FormsRun {
  std::string error;
  std::vector<std::string> lines;  // "U+XXXX want got", then "ok" or the fault
  std::string ps, pdf;             // the documents
};

// Sets tests/e2e/vertical_forms_check.py's text for the font (every Tr and
// Tu character of Big5 the font has, — and …) vertically in the default
// PostScript mode and in a PDF, and checks the PostScript's glyphs against
// the font as fontTools reads it.
FormsRun check_forms(const TempDir& dir, const std::string& file, int face,
                     const std::vector<std::string>& font_args) {
  FormsRun f;
  const std::string script = std::string(KIVO_SOURCE_DIR) + "/tests/e2e/vertical_forms_check.py";
  const RunResult text =
      run_program({kPython, script, "text", file, std::to_string(face), "doc.txt"}, dir.path);
  if (text.status != 0) {
    f.error = "the text: " + text.err;
    return f;
  }
  for (const char* out : {"doc.ps", "doc.pdf"}) {
    // Large enough that the thin strokes of the small forms are drawn
    // alike by Ghostscript and poppler.
    std::vector<std::string> argv = {KIVO_BINARY, "-tq", "-tv", "-fs", "28"};
    argv.insert(argv.end(), font_args.begin(), font_args.end());
    argv.insert(argv.end(), {"-o", out, "doc.txt"});
    const RunResult r = run_program(argv, dir.path);
    if (r.status != 0) {
      f.error = std::string(out) + ": " + r.err;
      return f;
    }
  }
  f.ps = read_file(dir.path + "/doc.ps");
  f.pdf = dir.path + "/doc.pdf";
  const RunResult check = run_program(
      {kPython, script, "check", file, std::to_string(face), "doc.txt", "doc.ps"}, dir.path);
  if (check.status != 0) f.error = "the check: " + check.err;
  f.lines = split_lines(check.out);
  return f;
}

// The characters whose glyph was of a kind: "vert", "form", "turned".
std::string chars_got(const FormsRun& f, const std::string& kind) {
  std::string out;
  for (const std::string& line : f.lines) {
    if (line.rfind("U+", 0) != 0 || line.size() < kind.size() + 1 ||
        line.compare(line.size() - kind.size(), kind.size(), kind) != 0)
      continue;
    const uint32_t cp =
        static_cast<uint32_t>(std::stoul(line.substr(2, line.find(' ') - 2), nullptr, 16));
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
    } else {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

class VerticalForms : public ::testing::TestWithParam<const DebianFont*> {};

// With each font, every Tr and Tu character of Big5 it has is drawn with
// its vert substitute, else its presentation form, else its own glyph
// turned (Tr) or upright (Tu), as fontTools reads the font; the brackets,
// the dash and the ellipsis never turned; and the PDF draws the page the
// PostScript draws.
TEST_P(VerticalForms, AsTheFontHasThem) {
  const DebianFont& font = *GetParam();
  if (!font_installed(font)) GTEST_SKIP() << font.package << " is not installed";
  if (const std::string why = forms_check_missing(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const FormsRun f = check_forms(dir, font.path, font.face, {"-fp", font.dir, "-fc3", font.name});
  ASSERT_EQ(f.error, "");
  ASSERT_FALSE(f.lines.empty());
  EXPECT_EQ(f.lines.back(), "ok") << ::testing::PrintToString(f.lines);
  const std::string turned = chars_got(f, " turned");
  for (const char* mark : {"「", "」", "『", "』", "（", "）", "《", "》", "〈", "〉", "【", "】",
                           "〔", "〕", "—", "…"})
    EXPECT_EQ(turned.find(mark), std::string::npos) << mark << " turned";
  std::cout << font.label << ": vert " << chars_got(f, " vert") << "; form "
            << chars_got(f, " form") << "; turned " << turned << "; upright "
            << chars_got(f, " upright") << "\n";
  EXPECT_EQ(gs_check(f.ps), "");
  EXPECT_EQ(qpdf_check(f.pdf), "");
  const RenderMatch match = compare_renderings(render_gs(dir.path + "/doc.ps", 612, 792),
                                               render_poppler(f.pdf), MatchOptions{});
  EXPECT_TRUE(match.ok()) << match.report();
}

INSTANTIATE_TEST_SUITE_P(Fonts, VerticalForms,
                         ::testing::Values(&kBkai00mp, &kUmingTw, &kNotoSansTc),
                         [](const auto& info) { return std::string(info.param->label); });

// A font without GSUB: 「 takes its presentation form ﹁, （ (which has
// none in the font) and — are turned, ， stands upright.
// A blank and a number of one digit fill one cell down the column, as
// they fill one across: a table whose numbers are padded with blanks keeps
// its columns (the blank is taken back, the digit set in its place).
TEST(VerticalPages, BlankAndLoneDigitFillOneCell) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  TempDir dir;
  // 天　 5地 / 天　12地 / 天　  地 (two blanks): each 地 three cells
  // below its 天; 天 5 地: two and a half (the blank after the digit is
  // half a cell of its own).
  dir.write({"doc.txt",
             "天\xE3\x80\x80 5地\n天\xE3\x80\x80" "12地\n天\xE3\x80\x80  地\n天 5 地\n"});
  const RunResult r = run_program(
      kai_args({KIVO_BINARY, "-tv", "-o", "doc.pdf", "doc.txt"}), dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
  const PdfWords words = pdf_words_drawn(dir.path + "/doc.pdf");
  ASSERT_EQ(words.error, "");
  ASSERT_EQ(words.pages.size(), 1u);
  std::vector<double> tian, di;
  for (const PdfWord& w : words.pages[0].words) {
    if (w.text == "天") tian.push_back(w.y_min);
    if (w.text == "地") di.push_back(w.y_min);
  }
  ASSERT_EQ(tian.size(), 4u);
  ASSERT_EQ(di.size(), 4u);
  const double cell = 12 + 2;
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(di[i] - tian[i], 3 * cell, 0.5) << i;
  EXPECT_NEAR(di[3] - tian[3], 2.5 * cell, 0.5);
}

// Two digits in one cell are drawn from a fallback font where the main
// font has no fullwidth digits, as any character is (-ff).
TEST(VerticalPages, DigitPairFromAFallbackFont) {
  if (!have_kai()) GTEST_SKIP() << "fonts-arphic-bkai00mp is not installed";
  TtfFont font;
  font.box = TtfBox{0, -120, 1000, 880};
  font.write_format2 = false;
  font.write_format4 = true;
  font.glyphs.push_back(TtfGlyph{});
  font.glyphs.push_back(ttf_rect_glyph(100, 60, 700, 500));
  font.unicode[0x5929] = 1;  // 天 alone
  TempDir dir;
  dir.write({"plain.ttf", build_ttf(font)});
  dir.write({"doc.txt", "\xE5\xA4\xA9" "12" "\xE5\xA4\xA9\n"});
  const std::string kai = kai_args({})[1] + "/bkai00mp.ttf";
  for (const bool fallback : {true, false}) {
    SCOPED_TRACE(fallback ? "-ff bkai00mp" : "no fallback");
    std::vector<std::string> argv = {KIVO_BINARY, "-tv", "-fp", ".", "-fc3", "plain"};
    if (fallback) argv.insert(argv.end(), {"-ff", kai});
    argv.insert(argv.end(), {"-o", "doc.pdf", "doc.txt"});
    const RunResult r = run_program(argv, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qpdf_check(dir.path + "/doc.pdf"), "");
    const std::string text = run_tool({"pdftotext", "-raw", "doc.pdf", "-"}, dir.path).out;
    if (fallback) {
      EXPECT_EQ(r.err.find("no glyph"), std::string::npos) << r.err;
      EXPECT_NE(text.find("\xEF\xBC\x91\xEF\xBC\x92"), std::string::npos) << text;  // １２
    } else {
      EXPECT_NE(r.err.find("has no glyph for 2 characters: A2B0 (U+FF11), A2B1 (U+FF12)"),
                std::string::npos)
          << r.err;
    }
  }
}

TEST(VerticalForms, FontWithoutGsub) {
  if (const std::string why = forms_check_missing(); !why.empty()) GTEST_SKIP() << why;
  TtfFont font;
  font.box = TtfBox{0, -120, 1000, 880};
  font.write_format2 = false;
  font.write_format4 = true;
  font.glyphs.push_back(TtfGlyph{});
  const uint32_t chars[] = {0x5929, 0x300C, 0xFE41, 0xFF08, 0xFF0C, 0x2014};
  for (size_t i = 0; i < std::size(chars); ++i) {
    const auto d = static_cast<int16_t>(40 * i);
    font.glyphs.push_back(
        ttf_rect_glyph(static_cast<int16_t>(100 + d), 60, 700, static_cast<int16_t>(500 + d)));
    font.unicode[chars[i]] = static_cast<uint16_t>(i + 1);
  }
  TempDir dir;
  dir.write({"plain.ttf", build_ttf(font)});
  const FormsRun f = check_forms(dir, dir.path + "/plain.ttf", 0, {"-fp", ".", "-fc3", "plain"});
  ASSERT_EQ(f.error, "");
  ASSERT_FALSE(f.lines.empty());
  EXPECT_EQ(f.lines.back(), "ok") << ::testing::PrintToString(f.lines);
  EXPECT_EQ(chars_got(f, " form"), "「");
  EXPECT_EQ(chars_got(f, " turned"), "（—");
  EXPECT_EQ(chars_got(f, " upright"), "，");
  EXPECT_EQ(chars_got(f, " vert"), "");
}

}  // namespace
