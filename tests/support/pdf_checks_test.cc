// The measures of tests/support/pdf_checks.h, each shown to pass where it
// should and to fail where it should: on PDFs of today (KIVO's -tp
// documents through ps2pdf) and on PDFs made by hand to be wrong.
#include "support/pdf_checks.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/debian_fonts.h"

namespace {

// Writes bytes into the directory; the file's path.
std::string put(const TempDir& dir, const std::string& name, const std::string& bytes) {
  dir.write({name, bytes});
  return dir.path + "/" + name;
}

// A PDF page made by hand: its MediaBox, /Rotate and content stream; the
// font /F1 is Courier, not embedded.
struct HandPage {
  double width = 612, height = 792;
  int rotate = 0;
  std::string content;
};

// A small PDF with a correct cross-reference table.
std::string hand_pdf(const std::vector<HandPage>& pages) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    char box[64];
    std::snprintf(box, sizeof box, "%g %g", pages[i].width, pages[i].height);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(box) +
                      "] /Rotate " + std::to_string(pages[i].rotate) +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(5 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages[i].content.size()) + " >>\nstream\n" +
                      pages[i].content + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A line of Courier text at (x, y) for a hand-made page.
std::string courier_line(int x, int y, const std::string& text) {
  return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
         ") Tj ET\n";
}

// The bytes given as numbers (string literals stop at a zero byte).
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// ps2pdf of the PostScript in the directory; the PDF's path, "" (with a
// test failure) when ps2pdf fails.
std::string ps2pdf(const TempDir& dir, const std::string& ps_name, const std::string& pdf_name,
                   const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"ps2pdf"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {ps_name, pdf_name});
  const ToolRun run = run_tool(argv, dir.path);
  EXPECT_EQ(run.status, 0) << tool_failure("ps2pdf", run);
  return run.status == 0 ? dir.path + "/" + pdf_name : "";
}

// ---------------------------------------------------------------- tools

TEST(RunTool, OutputsStatusAndDirectory) {
  TempDir dir;
  const ToolRun run =
      run_tool({"sh", "-c", "pwd; echo said >&2; read x || echo no input; exit 3"}, dir.path);
  EXPECT_EQ(run.status, 3);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, dir.path + "\nno input\n");
  EXPECT_EQ(run.err, "said\n");
  // Arguments reach the program as they are: no shell in between.
  const ToolRun echo = run_tool({"printf", "%s|", "a b", "$HOME", "'q'"});
  EXPECT_EQ(echo.out, "a b|$HOME|'q'|");
  EXPECT_NE(tool_failure("sh", run).find("sh: status 3: said"), std::string::npos)
      << tool_failure("sh", run);
}

TEST(RunTool, MissingProgram) {
  const ToolRun run = run_tool({"kivo-no-such-program"});
  EXPECT_EQ(run.status, -1);
  EXPECT_NE(run.err.find("cannot run kivo-no-such-program"), std::string::npos) << run.err;
  EXPECT_NE(tool_failure("x", run).find("could not start"), std::string::npos);
}

// A tool past its time is killed with all it started.
TEST(RunTool, TimeLimitKillsTheGroup) {
  TempDir dir;
  const ToolRun run =
      run_tool({"sh", "-c", "sleep 120 & echo $! > child; echo started; wait"}, dir.path, 1);
  EXPECT_TRUE(run.timed_out);
  EXPECT_EQ(run.status, 128 + SIGKILL);
  EXPECT_EQ(run.out, "started\n");
  const std::string child = read_file(dir.path + "/child");
  ASSERT_FALSE(child.empty());
  // The background sleep is gone (or a zombie waiting for init).
  const std::string stat = "/proc/" + std::to_string(std::stoi(child)) + "/stat";
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    const std::string s = read_file(stat);
    gone = s.empty() || s.find(") Z ") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << read_file(stat);
}

// ---------------------------------------------------------------- qpdf

TEST(QpdfCheck, PassesOnlyWithoutAWord) {
  const std::string good = hand_pdf({{612, 792, 0, courier_line(72, 700, "Hello")}});
  const size_t first_object = good.find("1 0 obj");
  char moved[32];
  std::snprintf(moved, sizeof moved, "%010zu 00000 n", first_object + 2);
  char right[32];
  std::snprintf(right, sizeof right, "%010zu 00000 n", first_object);
  std::string bad_xref = good;
  bad_xref.replace(bad_xref.find(right), std::string(right).size(), moved);
  const struct {
    const char* name;
    std::string bytes;
    const char* said;  // "" when the check passes
  } cases[] = {
      {"good", good, ""},
      // qpdf repairs it and exits 3, with warnings only.
      {"an object's offset moved in the xref", bad_xref, "status 3: WARNING"},
      {"no xref nor trailer", good.substr(0, good.find("xref")), "status 2"},
      {"cut short in an object", good.substr(0, good.find("2 0 obj")), "status 2"},
      {"not a PDF", "%!PS\nshowpage\n", "status 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string said = qpdf_check(put(dir, "doc.pdf", c.bytes));
    if (*c.said == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_NE(said.find("qpdf --check: "), std::string::npos) << said;
    }
  }
}

TEST(QpdfCheck, PassesPs2pdfOfAKivoDocument) {
  const RunResult r = run_kivo({"-tp", "doc.txt"}, {{"doc.txt", "KIVO on paper.\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  put(dir, "doc.ps", r.out);
  const std::string pdf = ps2pdf(dir, "doc.ps", "doc.pdf");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(qpdf_check(pdf), "");
}

// ---------------------------------------------------------------- fonts

TEST(PdfFonts, ParsesRowsFromTheirEnd) {
  const std::string listing =
      "name                                 type              encoding         emb sub uni "
      "object ID\n"
      "------------------------------------ ----------------- ---------------- --- --- --- "
      "---------\n"
      "ABCDEF+NotoSansCJKtc-Regular         CID Type 0C       Identity-H       yes yes yes     "
      " 12  0\n"
      "[none]                               Type 3            Custom           yes no  yes     "
      " 14  0\n"
      "Courier                              Type 1            Standard         no  no  no      "
      " 15  0\n"
      "QWERTY+AVeryLongFontNameThatPushesTheOtherColumnsToTheRight CID TrueType (OT) "
      "Identity-H yes yes no    1234  2\n";
  std::vector<PdfFontRow> fonts;
  ASSERT_EQ(parse_pdffonts(listing, &fonts), "");
  ASSERT_EQ(fonts.size(), 4u);
  const struct {
    const char *name, *type, *encoding;
    bool embedded, subset, unicode;
    int object, generation;
  } want[] = {
      {"ABCDEF+NotoSansCJKtc-Regular", "CID Type 0C", "Identity-H", true, true, true, 12, 0},
      {"[none]", "Type 3", "Custom", true, false, true, 14, 0},
      {"Courier", "Type 1", "Standard", false, false, false, 15, 0},
      {"QWERTY+AVeryLongFontNameThatPushesTheOtherColumnsToTheRight", "CID TrueType (OT)",
       "Identity-H", true, true, false, 1234, 2},
  };
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fonts[i].name, want[i].name);
    EXPECT_EQ(fonts[i].type, want[i].type);
    EXPECT_EQ(fonts[i].encoding, want[i].encoding);
    EXPECT_EQ(fonts[i].embedded, want[i].embedded);
    EXPECT_EQ(fonts[i].subset, want[i].subset);
    EXPECT_EQ(fonts[i].unicode, want[i].unicode);
    EXPECT_EQ(fonts[i].object, want[i].object);
    EXPECT_EQ(fonts[i].generation, want[i].generation);
  }
  // An empty list is a listing; anything else is not.
  const std::string heading = listing.substr(0, listing.find("ABCDEF"));
  EXPECT_EQ(parse_pdffonts(heading, &fonts), "");
  EXPECT_TRUE(fonts.empty());
  EXPECT_NE(parse_pdffonts("Syntax Error: no PDF\n", &fonts), "");
  EXPECT_NE(parse_pdffonts(heading + "Courier Type 1 Standard no no maybe 15 0\n", &fonts), "");
  EXPECT_NE(parse_pdffonts(heading + "Courier Type 9 Standard no no no 15 0\n", &fonts), "");
}

TEST(PdfFonts, EveryFontEmbeddedSubsetWithUnicode) {
  const auto font = [](const char* name, const char* type, bool emb, bool sub, bool uni) {
    PdfFontRow f;
    f.name = name;
    f.type = type;
    f.embedded = emb;
    f.subset = sub;
    f.unicode = uni;
    return f;
  };
  const PdfFontRow good_cid = font("ABCDEF+Kai", "CID TrueType", true, true, true);
  const PdfFontRow type3 = font("[none]", "Type 3", true, false, true);
  const struct {
    const char* name;
    std::vector<PdfFontRow> fonts;
    std::string said;
  } cases[] = {
      {"none", {}, ""},
      {"embedded subsets with ToUnicode; Type 3 need not be a subset", {good_cid, type3}, ""},
      {"not embedded",
       {good_cid, font("Courier", "Type 1", false, false, true)},
       "Courier (Type 1, object 0): not embedded, not a subset\n"},
      {"whole font", {font("Kai", "CID TrueType", true, false, true)}, "not a subset"},
      {"no ToUnicode",
       {font("ABCDEF+Kai", "CID Type 0C", true, true, false),
        font("[none]", "Type 3", true, false, false)},
       "ABCDEF+Kai (CID Type 0C, object 0): no ToUnicode map\n"
       "[none] (Type 3, object 0): no ToUnicode map\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.said.empty())
      EXPECT_EQ(fonts_problem(c.fonts), "");
    else
      EXPECT_NE(fonts_problem(c.fonts).find(c.said), std::string::npos) << fonts_problem(c.fonts);
  }
}

TEST(PdfFonts, RealPdfs) {
  TempDir dir;
  put(dir, "courier.ps",
      "%!PS\n/Courier findfont 24 scalefont setfont 72 700 moveto (Not embedded) show\n"
      "showpage\n");
  const std::string pdf = ps2pdf(dir, "courier.ps", "courier.pdf", {"-dEmbedAllFonts=false"});
  ASSERT_FALSE(pdf.empty());
  const std::string hand =
      put(dir, "hand.pdf", hand_pdf({{612, 792, 0, courier_line(72, 700, "Hi")}}));
  for (const std::string& path : {pdf, hand}) {
    SCOPED_TRACE(path);
    const PdfFonts got = pdf_fonts(path);
    ASSERT_EQ(got.error, "");
    ASSERT_EQ(got.fonts.size(), 1u);
    EXPECT_EQ(got.fonts[0].name, "Courier");
    EXPECT_EQ(got.fonts[0].type, "Type 1");
    EXPECT_FALSE(got.fonts[0].embedded);
    EXPECT_NE(fonts_problem(got.fonts).find("Courier (Type 1, object "), std::string::npos);
    EXPECT_NE(fonts_problem(got.fonts).find("not embedded"), std::string::npos);
  }
  // Embedded and subset, but Ghostscript gives the standard font no
  // ToUnicode map.
  const std::string embedded =
      ps2pdf(dir, "courier.ps", "embedded.pdf", {"-dPDFSETTINGS=/prepress"});
  const PdfFonts got = pdf_fonts(embedded);
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.fonts.size(), 1u);
  EXPECT_TRUE(got.fonts[0].embedded);
  EXPECT_TRUE(got.fonts[0].subset);
  EXPECT_EQ(fonts_problem(got.fonts), got.fonts[0].name + " (" + got.fonts[0].type + ", object " +
                                          std::to_string(got.fonts[0].object) +
                                          "): no ToUnicode map\n");
  EXPECT_NE(pdf_fonts(dir.path + "/courier.ps").error, "");
}

// KIVO's -tp fonts of Chinese glyphs are Type 3 with a ToUnicode map: no
// fault; its English font, ps2pdf leaves out or embeds without one.
TEST(PdfFonts, KivoType3FontsPass) {
  if (!font_installed(kBkai00mp)) GTEST_SKIP() << font_absent(kBkai00mp);
  const RunResult r = run_kivo({"-tp", "-fc3", "bkai00mp", "-eu", "doc.txt"},
                               {{"doc.txt", "中文字 and English\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  put(dir, "doc.ps", r.out);
  const PdfFonts got = pdf_fonts(ps2pdf(dir, "doc.ps", "doc.pdf"));
  ASSERT_EQ(got.error, "");
  std::vector<PdfFontRow> type3, other;
  for (const PdfFontRow& f : got.fonts) (f.type == "Type 3" ? type3 : other).push_back(f);
  ASSERT_FALSE(type3.empty());
  EXPECT_EQ(fonts_problem(type3), "");
  ASSERT_FALSE(other.empty());
  EXPECT_NE(fonts_problem(other).find("Courier (Type 1"), std::string::npos)
      << fonts_problem(other);
  EXPECT_NE(fonts_problem(other).find("no ToUnicode map"), std::string::npos);
}

// ---------------------------------------------------------------- info

TEST(PdfInfo, ParsesTheListing) {
  const PdfInfo info = parse_pdfinfo(
      "Title:           Notes: \xE4\xB8\xAD\xE6\x96\x87\n"
      "Creator:         KIVO 1.30\n"
      "Producer:        GPL Ghostscript 10.00.0\n"
      "CreationDate:    2026-12-26T04:08:02Z\n"
      "Pages:           2\n"
      "Page    1 size:  595.276 x 841.89 pts (A4)\n"
      "Page    1 rot:   0\n"
      "Page    2 size:  792 x 612 pts\n"
      "Page    2 rot:   90\n"
      "PDF version:     1.4\n");
  EXPECT_EQ(info.error, "");
  EXPECT_EQ(info.title, "Notes: \xE4\xB8\xAD\xE6\x96\x87");  // the first colon ends the name
  EXPECT_EQ(info.creator, "KIVO 1.30");
  EXPECT_EQ(info.producer, "GPL Ghostscript 10.00.0");
  EXPECT_EQ(info.creation_date, "2026-12-26T04:08:02Z");
  EXPECT_EQ(info.pages, 2);
  ASSERT_EQ(info.page_sizes.size(), 2u);
  EXPECT_DOUBLE_EQ(info.page_sizes[0].width, 595.276);
  EXPECT_DOUBLE_EQ(info.page_sizes[0].height, 841.89);
  EXPECT_EQ(info.page_sizes[1].rotation, 90);
  EXPECT_EQ(info.fields.back(), (std::pair<std::string, std::string>{"PDF version", "1.4"}));
  // A page size missing is said.
  EXPECT_NE(parse_pdfinfo("Pages: 2\nPage    1 size:  612 x 792 pts\n").error, "");
}

TEST(PdfInfo, OfKivoAndHandMadePdfs) {
  // KIVO's paper, title and creator through ps2pdf; the date as the
  // interpreter made it.
  const RunResult r = run_kivo({"-tp", "-pw", "595.28", "-pl", "841.89", "notes.txt"},
                               {{"notes.txt", "page 1\fpage 2\fpage 3\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  put(dir, "doc.ps", r.out);
  PdfInfo info = pdf_info(ps2pdf(dir, "doc.ps", "doc.pdf"));
  ASSERT_EQ(info.error, "");
  EXPECT_EQ(info.title, "notes.txt");
  EXPECT_EQ(info.creator, "KIVO 1.30");
  EXPECT_NE(info.producer.find("Ghostscript"), std::string::npos) << info.producer;
  // 2026-12-26T04:08:02Z, or with the zone's +01:00.
  ASSERT_GE(info.creation_date.size(), 20u) << info.creation_date;
  EXPECT_EQ(info.creation_date[4], '-') << info.creation_date;
  EXPECT_EQ(info.creation_date[10], 'T') << info.creation_date;
  EXPECT_EQ(info.pages, 3);
  ASSERT_EQ(info.page_sizes.size(), 3u);
  // (ps2pdf cuts the paper to whole points.)
  for (const PdfPageSize& p : info.page_sizes) {
    EXPECT_EQ(p.width, 595);
    EXPECT_EQ(p.height, 841);
  }
  // Pages of their own sizes and turns; no information.
  info = pdf_info(put(dir, "hand.pdf",
                      hand_pdf({{612, 792, 0, ""}, {792, 612, 0, ""}, {200.5, 300, 270, ""}})));
  ASSERT_EQ(info.error, "");
  EXPECT_EQ(info.title, "");
  EXPECT_EQ(info.creation_date, "");
  ASSERT_EQ(info.page_sizes.size(), 3u);
  EXPECT_EQ(info.page_sizes[1].width, 792);
  EXPECT_EQ(info.page_sizes[2].width, 200.5);
  EXPECT_EQ(info.page_sizes[2].rotation, 270);
  const std::vector<QuarterTurn> turns = turns_for_wide_pages(info);
  EXPECT_EQ(turns, (std::vector<QuarterTurn>{QuarterTurn::kNone, QuarterTurn::kCounterclockwise,
                                             QuarterTurn::kCounterclockwise}));
  EXPECT_NE(pdf_info(dir.path + "/doc.ps").error, "");
}

// ---------------------------------------------------------------- text

TEST(TextInOrder, Cases) {
  const struct {
    const char* name;
    std::string source, text;
    size_t in_order, of;
    bool quotes = false;
  } cases[] = {
      {"the same", "中文 and English", "中文 and English", 12, 12},
      {"blanks, line and page ends do not count", "中 文\tand\n\nEnglish\xE3\x80\x80!",
       "中文\fand English!\n", 13, 13},
      {"zero-width characters do not count",
       "a\xE2\x80\x8B"
       "b\xEF\xBB\xBF"
       "c",
       "abc", 3, 3},
      {"a character missing", "天地玄黃宇宙洪荒", "天地玄宇宙洪荒", 7, 8},
      {"two characters swapped", "天地玄黃宇宙洪荒", "天地黃玄宇宙洪荒", 7, 8},
      {"more in the text (a header) costs nothing", "天地玄黃", "Page 1\n天地 notes 玄黃 3", 4, 4},
      {"nothing given back", "天地玄黃", "", 0, 4},
      {"a blank source", " \n\t", "anything", 0, 0},
      {"other characters", "天地玄黃", "日月盈昃", 0, 4},
      {"columns read across: the longer kept", "AAAAAA|BBBB", "BBBB|AAAAAA", 6, 11},
      {"no normalisation: é is not e and U+0301", "caf\xC3\xA9", "cafe\xCC\x81", 3, 4},
      {"curly quotes differ unless asked", "can't `x'",
       "can\xE2\x80\x99t \xE2\x80\x98x\xE2\x80\x99", 5, 8},
      {"curly quotes as drawn", "can't `x'", "can\xE2\x80\x99t \xE2\x80\x98x\xE2\x80\x99", 8, 8,
       true},
      {"invalid UTF-8 is U+FFFD a byte",
       "a\xFF\xFE"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b",
       4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextOrderOptions options;
    options.quotes_as_drawn = c.quotes;
    const TextOrder got = text_in_order(c.source, c.text, options);
    EXPECT_EQ(got.in_order, c.in_order) << got.report();
    EXPECT_EQ(got.source_chars, c.of);
    EXPECT_EQ(got.parted, c.in_order != c.of);
    EXPECT_DOUBLE_EQ(got.fraction, c.of ? double(c.in_order) / double(c.of) : 1.0);
    EXPECT_EQ(text_order_problem(c.source, c.text, 1.0, options) == "", c.in_order == c.of);
  }
}

TEST(TextInOrder, ReportShowsWhereTheyPart) {
  const std::string source = "第一行\n第二行有一個字會不見，之後還有很多字。\n第三行\n";
  const std::string text = "第一行\n第二行有一個會不見，之後還有很多字。\n第三行\n";
  const TextOrder got = text_in_order(source, text);
  EXPECT_EQ(got.line, 2u);
  EXPECT_EQ(got.column, 7u);
  EXPECT_EQ(got.lost, "字");
  EXPECT_EQ(got.source_context, "第一行\\n第二行有一個|字會不見，之後還有很多字。\\n第三行\\n");
  EXPECT_EQ(got.text_context, "第一行\\n第二行有一個|會不見，之後還有很多字。\\n第三行\\n");
  EXPECT_EQ(got.report(),
            "24 of 25 characters in order (0.9600); they first part at line 2, column 7:\n"
            "  source \"第一行\\n第二行有一個|字會不見，之後還有很多字。\\n第三行\\n\"\n"
            "  text   \"第一行\\n第二行有一個|會不見，之後還有很多字。\\n第三行\\n\"\n"
            "  not found: 字");
  // Long contexts are cut, 30 characters either side.
  const std::string many(100, 'x');
  const TextOrder cut = text_in_order(many + "y" + many, many + many);
  EXPECT_EQ(cut.source_context, "..." + std::string(30, 'x') + "|y" + std::string(29, 'x') + "...");
  EXPECT_EQ(text_in_order("abc", "abc").report(), "all 3 characters in order");
  EXPECT_EQ(text_order_problem("abcd", "abd", 0.75), "");
  EXPECT_NE(text_order_problem("abcd", "abd", 0.76).find("3 of 4 characters in order"),
            std::string::npos);
}

// The exact longest common subsequence by the classic table, for checking.
size_t lcs_by_table(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<uint32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;)
      next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
    std::swap(row, next);
  }
  return row[0];
}

std::string utf8_of(const std::vector<uint32_t>& chars) {
  std::string s;
  for (uint32_t c : chars) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | c >> 6);
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | c >> 12);
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// A random text over an alphabet of Chinese characters and its copy with
// characters deleted, inserted and changed at the given rate.
struct Pair {
  std::vector<uint32_t> source, text;
};
Pair edited(std::mt19937& rng, size_t length, uint32_t alphabet, double rate) {
  Pair p;
  auto any = [&] { return 0x4E00 + static_cast<uint32_t>(rng() % alphabet); };
  std::uniform_real_distribution<double> u(0, 1);
  for (size_t i = 0; i < length; ++i) p.source.push_back(any());
  for (uint32_t c : p.source) {
    const double r = u(rng);
    if (r < rate / 3) continue;                     // deleted
    if (r < 2 * rate / 3) p.text.push_back(any());  // inserted
    p.text.push_back(r < rate ? any() : c);         // changed or kept
  }
  return p;
}

// Texts near their source are measured exactly: as diff -d, as the classic
// table; those far from it never above the truth, and close below it.
TEST(TextInOrder, AgainstTheExactAnswer) {
  std::mt19937 rng(25);
  const struct {
    size_t length;
    uint32_t alphabet;
    double rate;
    bool exact;
  } cases[] = {
      {50, 3, 0.3, true},      {400, 4, 0.1, true},    {2000, 20, 0.02, true},
      {3000, 3000, 0.1, true}, {3000, 50, 0.05, true}, {6000, 3000, 0.6, false},
      {6000, 30, 0.5, false},  {6000, 2, 0.02, true},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message()
                   << c.length << " of " << c.alphabet << " at " << c.rate << ", round " << round);
      const Pair p = edited(rng, c.length, c.alphabet, c.rate);
      const size_t exact = lcs_by_table(p.source, p.text);
      const TextOrder got = text_in_order(utf8_of(p.source), utf8_of(p.text));
      EXPECT_EQ(got.source_chars, c.length);
      if (c.exact) {
        EXPECT_EQ(got.in_order, exact);
      } else {
        EXPECT_LE(got.in_order, exact);
        EXPECT_GE(got.in_order, exact * 0.95) << exact;
      }
    }
  }
}

// A real text of 60 000 characters and more: with characters left out, or
// swapped with their neighbours, the count is exactly what is known to be
// in order.
TEST(TextInOrder, RealTextWithKnownLosses) {
  const std::string guide = real_text_utf8();
  if (guide.empty()) GTEST_SKIP() << kRealTextAbsent;
  // The guide's characters one by one (whole UTF-8 sequences).
  std::vector<std::string> chars;
  for (size_t i = 0; i < guide.size();) {
    size_t n = 1;
    while (i + n < guide.size() && (static_cast<unsigned char>(guide[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(guide.substr(i, n));
    i += n;
  }
  const size_t counted = text_in_order(guide, "").source_chars;
  ASSERT_GT(counted, 60000u);
  // A letter, digit or sign of ASCII, or a CJK ideograph: never a blank.
  auto counts = [](const std::string& c) {
    const unsigned char b = static_cast<unsigned char>(c[0]);
    return (b > 0x20 && b < 0x7F) || (c.size() == 3 && b >= 0xE4 && b <= 0xE9);
  };
  // Every 50th of those left out: the text is a subsequence of the source,
  // so all it has is in order.
  std::string fewer;
  size_t left_out = 0, seen = 0;
  for (const std::string& c : chars) {
    if (counts(c) && ++seen % 50 == 0 && ++left_out) continue;
    fewer += c;
  }
  TextOrder got = text_in_order(guide, fewer);
  EXPECT_EQ(got.in_order, counted - left_out);
  // Every 200th character that differs from the next swapped with it (no
  // blanks in between): each swap loses one.
  std::vector<std::string> swapped = chars;
  size_t swaps = 0;
  for (size_t i = 0; i + 1 < swapped.size(); i += 200) {
    if (swapped[i] == swapped[i + 1] || !counts(swapped[i]) || !counts(swapped[i + 1])) continue;
    std::swap(swapped[i], swapped[i + 1]);
    ++swaps;
  }
  std::string joined;
  for (const std::string& c : swapped) joined += c;
  got = text_in_order(guide, joined);
  EXPECT_EQ(got.in_order, counted - swaps);
}

TEST(PdfText, OfAHandMadePdf) {
  TempDir dir;
  const std::string pdf = put(
      dir, "doc.pdf",
      hand_pdf(
          {{612, 792, 0, courier_line(72, 700, "Helo, KIVO") + courier_line(72, 680, "line two")},
           {612, 792, 0, courier_line(72, 700, "second page")}}));
  PdfText got = pdf_text(pdf);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.text, "Helo, KIVO\nline two\n\n\fsecond page\n\n\f");
  const TextOrder order = text_in_order("Hello, KIVO\nline two\nsecond page\n", got.text);
  EXPECT_EQ(order.in_order, 26u);
  EXPECT_EQ(order.source_chars, 27u);
  EXPECT_EQ(order.line, 1u);
  EXPECT_EQ(order.column, 4u);
  got = pdf_text(pdf, true);
  ASSERT_EQ(got.error, "");
  EXPECT_NE(got.text.find("Helo, KIVO"), std::string::npos) << got.text;
  EXPECT_NE(pdf_text(put(dir, "not.pdf", "nothing")).error, "");
}

// Words with their boxes, rows made of them, and what poppler does with
// text off the page.
TEST(PdfWords, OfAHandMadePdf) {
  TempDir dir;
  const std::string small_word = "BT /F1 8 Tf 160 700 Td (small) Tj ET\n";
  const std::string pdf =
      put(dir, "doc.pdf",
          hand_pdf({{612, 792, 0,
                     courier_line(72, 680, "line two") + courier_line(72, 700, "a<b&c\\(d\\) x") +
                         small_word + courier_line(700, 660, "off") + courier_line(300, 660, "on")},
                    {595, 842, 0, courier_line(72, 700, "second page")}}));
  const PdfWords got = pdf_words(pdf);
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.pages.size(), 2u);
  EXPECT_EQ(got.pages[0].width, 612);
  EXPECT_EQ(got.pages[0].height, 792);
  EXPECT_EQ(got.pages[1].width, 595);
  EXPECT_EQ(got.pages[1].height, 842);
  // Courier's cells are 7.2 points at 12; y from the top, the box from the
  // font's ascent to its descent.
  const PdfWord* first = nullptr;
  for (const PdfWord& w : got.pages[0].words)
    if (w.text == "a<b&c(d)") first = &w;
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->x_min, 72, 0.01);
  EXPECT_NEAR(first->x_max, 72 + 8 * 7.2, 0.01);
  EXPECT_LT(first->y_min, 792 - 700);
  EXPECT_GT(first->y_max, 792 - 700);
  // The 8-point word on the same baseline is in the row; the word at
  // x = 700, past the page's edge, is not in the text at all.
  EXPECT_EQ(rows_of(got.pages[0]),
            (std::vector<std::string>{"a<b&c(d) x small", "line two", "on"}));
  EXPECT_EQ(rows_of(got.pages[1]), std::vector<std::string>{"second page"});
  EXPECT_NE(pdf_words(put(dir, "not.pdf", "nothing")).error, "");
}

TEST(PdfWords, ParsesTheListing) {
  const std::string head = "<html><body>\n<doc>\n";
  const std::string page = "  <page width=\"612.000000\" height=\"792.000000\">\n";
  const std::string word =
      "    <word xMin=\"36.000000\" yMin=\"39.764\" xMax=\"84.99972\" "
      "yMax=\"51.764\">&lt;&#x4E00;&#20108;&amp;&quot;&apos;&gt;</word>\n";
  std::vector<PdfWordPage> pages;
  ASSERT_EQ(parse_bbox_layout(head + page + word + word + page + "</doc>", &pages), "");
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].words.size(), 2u);
  EXPECT_TRUE(pages[1].words.empty());
  EXPECT_EQ(pages[0].words[0].text, "<\xE4\xB8\x80\xE4\xBA\x8C&\"'>");  // 一二
  EXPECT_EQ(pages[0].words[0].x_min, 36);
  EXPECT_EQ(pages[0].words[0].y_max, 51.764);
  EXPECT_EQ(parse_bbox_layout(head + "</doc>", &pages), "");
  EXPECT_TRUE(pages.empty());
  // Not a listing; a word before a page; a box or a size missing or not a
  // number; an entity not known; a word that does not end.
  for (const std::string& bad :
       {std::string("Syntax Error\n"), head + word, head + "<page width=\"612\">",
        head + page + "<word xMin=\"1\" yMin=\"2\" xMax=\"3\">x</word>",
        head + page + "<word xMin=\"1\" yMin=\"2\" xMax=\"3\" yMax=\"4x\">x</word>",
        head + page + "<word xMin=\"1\" yMin=\"2\" xMax=\"3\" yMax=\"4\">&nbsp;</word>",
        head + page + "<word xMin=\"1\" yMin=\"2\" xMax=\"3\" yMax=\"4\">x"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(parse_bbox_layout(bad, &pages), "");
  }
}

TEST(PdfWords, RowsOfWordsOfTwoHeights) {
  // Chinese glyphs (a cell of 12 from the line's top) and English ones (a
  // box lower by 3.76) on two lines 20 points apart, out of order.
  PdfWordPage page;
  page.words = {{100, 99.764, 130, 111.764, "en2"},
                {36, 96, 60, 108, "zh2"},
                {36, 76, 60, 88, "zh1"},
                {70, 79.764, 90, 91.764, "en1"},
                {36, 116, 48, 128, "zh3"}};
  EXPECT_EQ(rows_of(page), (std::vector<std::string>{"zh1 en1", "zh2 en2", "zh3"}));
  EXPECT_TRUE(rows_of(PdfWordPage{}).empty());
}

// ---------------------------------------------------------------- images

TEST(DecodePnm, GoodAndBadImages) {
  Gray g;
  ASSERT_EQ(decode_pnm("P5\n# a comment\n3 1\n255\n" + bytes({0, 0x80, 0xFF}), &g), "");
  EXPECT_EQ(g.width, 3);
  EXPECT_EQ(g.height, 1);
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{0, 128, 255}));
  // Colour weighed and rounded down: pure red, green, blue, and the green
  // 0.3 0.65 0.25 at 76 166 64, 127.46 (ink) where rounding would make 127
  // of 77 166 64 (127.76) 128.
  ASSERT_EQ(
      decode_pnm("P6 5 1 255 " + bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 76, 166, 64, 77, 166, 64}),
                 &g),
      "");
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{76, 149, 29, 127, 127}));
  // Two bytes a sample, and a maximum of its own.
  ASSERT_EQ(decode_pnm("P5 2 1 65535\n" + bytes({0xFF, 0xFF, 0x80, 0x00}), &g), "");
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{255, 127}));
  ASSERT_EQ(decode_pnm("P5 2 1 15\n" + bytes({15, 0}), &g), "");
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{255, 0}));
  const struct {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"empty", ""},
      {"ASCII form", "P2 1 1 255 0"},
      {"bitmap", "P4 1 1 \x80"},
      {"cut short", "P5 2 2 255\n\x01\x02\x03"},
      {"no blank after the maximum", "P5 1 1 255"},
      {"no height", "P5 2"},
      {"zero width", "P5 0 1 255\n"},
      {"maximum 0", "P5 1 1 0\n" + bytes({0})},
      {"maximum past two bytes", "P5 1 1 65536\n" + bytes({0, 0})},
      {"number too long", "P5 99999999999 1 255\n"},
      {"too large", "P5 100000 100000 255\n"},
  };
  for (const auto& b : bad) EXPECT_NE(decode_pnm(b.bytes, &g), "") << b.name;
}

Gray image_of(int width, int height, std::vector<uint8_t> pixels) {
  Gray g;
  g.width = width;
  g.height = height;
  g.pixels = std::move(pixels);
  return g;
}

TEST(Turned, QuarterTurns) {
  // 1 2 3
  // 4 5 6
  const Gray g = image_of(3, 2, {1, 2, 3, 4, 5, 6});
  const Gray cw = turned(g, QuarterTurn::kClockwise);
  EXPECT_EQ(cw.width, 2);
  EXPECT_EQ(cw.height, 3);
  EXPECT_EQ(cw.pixels, (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
  const Gray ccw = turned(g, QuarterTurn::kCounterclockwise);
  EXPECT_EQ(ccw.pixels, (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(turned(cw, QuarterTurn::kCounterclockwise).pixels, g.pixels);
  EXPECT_EQ(turned(turned(cw, QuarterTurn::kClockwise), QuarterTurn::kClockwise).pixels,
            turned(g, QuarterTurn::kCounterclockwise).pixels);
  EXPECT_EQ(turned(g, QuarterTurn::kNone).pixels, g.pixels);
}

// The image moved right and down by dx, dy pixels (white coming in), and
// cut or grown (white) to the given size.
Gray moved(const Gray& g, int dx, int dy, int width = 0, int height = 0) {
  Gray out = image_of(width ? width : g.width, height ? height : g.height, {});
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 255);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = x - dx, sy = y - dy;
      if (sx >= 0 && sy >= 0 && sx < g.width && sy < g.height)
        out.pixels[static_cast<size_t>(y) * out.width + x] =
            g.pixels[static_cast<size_t>(sy) * g.width + sx];
    }
  return out;
}

// The pages of English and Chinese text, as Ghostscript draws them.
Rendering text_pages(const std::vector<std::string>& args, const std::string& text) {
  std::vector<std::string> all = {"-tp", "-eu"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("doc.txt");
  const RunResult r = run_kivo(all, {{"doc.txt", text}});
  EXPECT_EQ(r.status, 0) << r.err;
  TempDir dir;
  return render_gs(put(dir, "doc.ps", r.out), 612, 792);
}

std::string english_text() {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\n";
  return text;
}

TEST(ComparePage, MovedByOnePixelPassesByThreeFails) {
  const Rendering r = text_pages({}, english_text());
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.pages.size(), 1u);
  const Gray& page = r.pages[0];
  PageMatch m = compare_page(page, page);
  EXPECT_TRUE(m.ok);
  EXPECT_EQ(m.a_in_b, 1.0);
  EXPECT_EQ(m.b_in_a, 1.0);
  EXPECT_GT(m.ink_a, 10000);
  EXPECT_EQ(m.ink_a, m.ink_b);
  const struct {
    int dx, dy;
    bool ok;
  } moves[] = {{1, 0, true},  {0, 1, true},  {1, 1, true},  {-1, 1, true},  {2, 0, false},
               {0, 2, false}, {3, 0, false}, {0, 3, false}, {-3, -3, false}};
  for (const auto& mv : moves) {
    SCOPED_TRACE(testing::Message() << mv.dx << "," << mv.dy);
    m = compare_page(page, moved(page, mv.dx, mv.dy));
    EXPECT_EQ(m.ok, mv.ok) << m.a_in_b << " " << m.b_in_a;
    if (mv.ok) {
      EXPECT_EQ(m.a_in_b, 1.0);
      EXPECT_EQ(m.b_in_a, 1.0);
    } else {
      EXPECT_LT(std::min(m.a_in_b, m.b_in_a), 0.9);
      EXPECT_EQ(m.why, "ink matched within one pixel below 0.9700");
    }
  }
  // A pixel more or less either way, from rounding a page size: the same
  // page.
  for (const auto& [w, h] : {std::pair{1, 0}, {0, 1}, {-1, -1}, {1, -1}}) {
    m = compare_page(page, moved(page, 0, 0, page.width + w, page.height + h));
    EXPECT_TRUE(m.ok) << w << "," << h << ": " << m.why;
  }
  m = compare_page(page, moved(page, 0, 0, page.width + 2, page.height));
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.why, "sizes differ: 850x1100 against 852x1100 pixels");
  // Blank pages agree; a blank page and one with ink do not.
  const Gray blank = image_of(850, 1100, std::vector<uint8_t>(850 * 1100, 255));
  EXPECT_TRUE(compare_page(blank, blank).ok);
  m = compare_page(blank, page);
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.a_in_b, 1.0);
  EXPECT_EQ(m.b_in_a, 0.0);
}

TEST(CompareRenderings, ReportAndDiffImage) {
  // A's ink at (3, 3) and (10, 10); B's at (10, 10), (11, 10) and (16, 16).
  std::vector<uint8_t> a(20 * 20, 255), b(20 * 20, 255);
  a[3 * 20 + 3] = a[10 * 20 + 10] = 0;
  b[10 * 20 + 10] = b[10 * 20 + 11] = b[16 * 20 + 16] = 100;
  a[5 * 20 + 5] = 128;  // not ink
  Rendering ra, rb;
  ra.pages = {image_of(20, 20, a), image_of(20, 20, a)};
  rb.pages = {image_of(20, 20, a), image_of(20, 20, b)};
  TempDir dir;
  MatchOptions options;
  options.diff_dir = dir.path + "/diffs";
  options.diff_name = "sample";
  const RenderMatch m = compare_renderings(ra, rb, options);
  EXPECT_EQ(m.error, "");
  ASSERT_EQ(m.pages.size(), 2u);
  EXPECT_FALSE(m.ok());
  EXPECT_TRUE(m.pages[0].ok);
  EXPECT_EQ(m.pages[0].diff_image, "");
  EXPECT_EQ(m.pages[1].a_in_b, 0.5);
  EXPECT_DOUBLE_EQ(m.pages[1].b_in_a, 2.0 / 3.0);
  const std::string image = dir.path + "/diffs/sample-page-2.png";
  EXPECT_EQ(m.pages[1].diff_image, image);
  EXPECT_EQ(m.report(),
            "page 1: A in B 1.0000, B in A 1.0000 (ink 2, 2) ok\n"
            "page 2: A in B 0.5000, B in A 0.6667 (ink 2, 3): ink matched within one pixel "
            "below 0.9700; diff image " +
                image + "\n");
  // The PNG as MuPDF reads it (an image without a resolution is 96 dpi to
  // it): white, A's lone ink red, the shared pixel black, B's ink next to
  // A's pale blue, B's lone ink blue.
  const std::string png = read_file(image);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  const ToolRun draw = run_tool(
      {"mutool", "draw", "-q", "-r", "96", "-c", "rgb", "-o", "back.pnm", "sample-page-2.png"},
      dir.path + "/diffs");
  ASSERT_EQ(draw.status, 0) << tool_failure("mutool", draw);
  const std::string pnm = read_file(dir.path + "/diffs/back.pnm");
  ASSERT_EQ(pnm.compare(0, 13, "P6\n20 20\n255\n"), 0) << pnm.substr(0, 13);
  auto rgb = [&](int x, int y) {
    const size_t at = 13 + (static_cast<size_t>(y) * 20 + x) * 3;
    return std::vector<int>{static_cast<unsigned char>(pnm[at]),
                            static_cast<unsigned char>(pnm[at + 1]),
                            static_cast<unsigned char>(pnm[at + 2])};
  };
  EXPECT_EQ(rgb(0, 0), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(5, 5), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(3, 3), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(10, 10), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(11, 10), (std::vector<int>{170, 170, 255}));
  EXPECT_EQ(rgb(16, 16), (std::vector<int>{0, 0, 255}));
  // A gray image, likewise.
  const std::string gray = put(dir, "gray.png", gray_png(image_of(3, 1, {0, 128, 255})));
  ASSERT_EQ(
      run_tool({"mutool", "draw", "-q", "-r", "96", "-c", "gray", "-o", "gray.pgm", "gray.png"},
               dir.path)
          .status,
      0);
  EXPECT_EQ(read_file(dir.path + "/gray.pgm"), "P5\n3 1\n255\n" + bytes({0, 0x80, 0xFF}));
  // Pages that do not pair up, and renderings that failed.
  rb.pages.pop_back();
  RenderMatch fewer = compare_renderings(ra, rb);
  EXPECT_EQ(fewer.error, "pages differ: 2 against 1");
  EXPECT_EQ(fewer.pages.size(), 1u);
  EXPECT_FALSE(fewer.ok());
  Rendering failed;
  failed.error = "gs: status 1";
  EXPECT_EQ(compare_renderings(ra, failed).error, "B: gs: status 1");
  EXPECT_FALSE(compare_renderings(ra, failed).ok());
  EXPECT_FALSE(compare_renderings(Rendering{}, Rendering{}).ok());
}

TEST(Render, ToolsThatFail) {
  TempDir dir;
  const Rendering gs = render_gs(put(dir, "bad.ps", "%!PS\n/nosuchoperator load\n"), 612, 792);
  EXPECT_NE(gs.error.find("gs: status 1"), std::string::npos) << gs.error;
  EXPECT_NE(gs.error.find("undefined"), std::string::npos) << gs.error;
  EXPECT_TRUE(gs.pages.empty());
  EXPECT_NE(render_poppler(put(dir, "bad.pdf", "no PDF")).error.find("pdftoppm: status"),
            std::string::npos);
  EXPECT_NE(render_mupdf(dir.path + "/bad.pdf").error.find("mutool draw: status"),
            std::string::npos);
}

// Ghostscript's sheet of exactly the size asked, poppler's and MuPDF's
// pages of the MediaBox, a page range, and the same drawing by all three.
TEST(Render, SizesRangesAndAgreement) {
  TempDir dir;
  std::vector<HandPage> pages;
  for (int i = 0; i < 12; ++i)
    pages.push_back({595.28, 841.89, 0,
                     courier_line(72, 700, "Page " + std::to_string(i + 1)) + "0 0 1 rg " +
                         std::to_string(60 + 40 * i) + " 100 60 50 re f 0 g 2 w 72 400 m 500 " +
                         std::to_string(420 + 20 * i) + " l S\n"});
  const std::string pdf = put(dir, "doc.pdf", hand_pdf(pages));
  const Rendering gs = render_gs(pdf, 595.28, 841.89);
  const Rendering pp = render_poppler(pdf), mu = render_mupdf(pdf);
  for (const Rendering* r : {&gs, &pp, &mu}) {
    ASSERT_EQ(r->error, "");
    ASSERT_EQ(r->pages.size(), 12u);  // page 10 after 9, whatever the digits
    EXPECT_NEAR(r->pages[0].width, 827, 1);
    EXPECT_NEAR(r->pages[0].height, 1169, 1);
  }
  for (const Rendering* r : {&pp, &mu}) {
    const RenderMatch m = compare_renderings(gs, *r);
    EXPECT_TRUE(m.ok()) << m.report();
  }
  // Page 10 alone is page 10 of the whole.
  for (const Rendering& one : {render_gs(pdf, 595.28, 841.89, 10, 10), render_poppler(pdf, 10, 10),
                               render_mupdf(pdf, 10, 10)}) {
    ASSERT_EQ(one.pages.size(), 1u) << one.error;
    EXPECT_TRUE(compare_page(one.pages[0], gs.pages[9]).ok);
    EXPECT_FALSE(compare_page(one.pages[0], gs.pages[8]).ok);
  }
}

// ---------------------------------------------------------------- landscape

// An F (its bar on the left, arms to the right, at the top) and a square
// at the lower right of a landscape page 792 wide and 612 high.
const char* const kFigure =
    "100 300 30 200 re f 130 470 130 30 re f 130 390 90 30 re f 650 60 50 50 re f\n";

// The figure drawn as KIVO draws a landscape page (hdl: 270 rotate, then
// -paper_length 0 translate) on a portrait sheet, and on a PDF's wide page:
// Ghostscript's sheet turned counterclockwise is the PDF's page; turned
// the other way, or not at all, it is not.
TEST(Landscape, KivoSheetTurnedCounterclockwiseIsTheWidePage) {
  TempDir dir;
  const std::string ps = put(dir, "doc.ps",
                             "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                             "270 rotate -792 0 translate\n"
                             "/re {4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto "
                             "closepath} def /f {fill} def\n" +
                                 std::string(kFigure) + "showpage\n");
  const std::string pdf = put(dir, "doc.pdf", hand_pdf({{792, 612, 0, kFigure}}));
  const Rendering sheet = render_gs(ps, 612, 792);
  ASSERT_EQ(sheet.error, "");
  ASSERT_EQ(sheet.pages[0].width, 850);
  const PdfInfo info = pdf_info(pdf);
  for (const Rendering& wide : {render_poppler(pdf), render_mupdf(pdf)}) {
    ASSERT_EQ(wide.error, "");
    ASSERT_EQ(wide.pages[0].width, 1100);
    MatchOptions options;
    options.turn_a = turns_for_wide_pages(info);
    ASSERT_EQ(options.turn_a, std::vector<QuarterTurn>{QuarterTurn::kCounterclockwise});
    RenderMatch m = compare_renderings(sheet, wide, options);
    EXPECT_TRUE(m.ok()) << m.report();
    EXPECT_GT(m.pages[0].a_in_b, 0.999);
    EXPECT_GT(m.pages[0].b_in_a, 0.999);
    options.turn_a = {QuarterTurn::kClockwise};
    m = compare_renderings(sheet, wide, options);
    EXPECT_FALSE(m.ok());
    EXPECT_LT(m.pages[0].a_in_b, 0.5);
    m = compare_renderings(sheet, wide);
    EXPECT_FALSE(m.ok());
    EXPECT_EQ(m.pages[0].why, "sizes differ: 850x1100 against 1100x850 pixels");
  }
}

// KIVO's own landscape pages (-tl) through ps2pdf, which shows them wide
// by /Rotate 270: squares and triangles of the tests' font, a line of
// English now and then.
TEST(Landscape, KivoLandscapeThroughPs2pdf) {
  std::string text;
  for (int i = 0; i < 70; ++i) {
    for (int k = 0; k < 20 + i % 7; ++k) text += k % 3 ? "\xA4\x40" : "\xA4\x41";
    text += i % 5 ? "\n" : " landscape line " + std::to_string(i) + "\n";
  }
  const RunResult r = run_kivo({"-tp", "-tl", "-fp", ".", "-fc3", "f", "doc.txt"},
                               {{"doc.txt", text}, {"f.ttf", e2e_font()}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  const std::string ps = put(dir, "doc.ps", r.out);
  const std::string pdf = ps2pdf(dir, "doc.ps", "doc.pdf");
  const PdfInfo info = pdf_info(pdf);
  ASSERT_EQ(info.error, "");
  ASSERT_GE(info.page_sizes.size(), 2u);
  for (const PdfPageSize& p : info.page_sizes) EXPECT_EQ(p.rotation, 270);
  const Rendering sheet = render_gs(ps, 612, 792);
  MatchOptions options;
  options.turn_a = turns_for_wide_pages(info);
  for (const Rendering& wide : {render_poppler(pdf), render_mupdf(pdf)}) {
    const RenderMatch m = compare_renderings(sheet, wide, options);
    EXPECT_TRUE(m.ok()) << m.report();
  }
}

// ---------------------------------------------------------------- samples

// KIVO's sample (its fonts as scripts/demo.sh gives them) through -tp and
// ps2pdf: every page as Ghostscript draws the PostScript is every page as
// poppler and MuPDF draw the PDF; the PDF's text gives back all the
// Chinese of the sample and nearly all the rest. What it does not give
// back is drawn, not set: the table's line symbols are rules, the
// outlined word is a stroked path.
TEST(Samples, SampleThroughPs2pdf) {
  if (!font_installed(kBkai00mp) || !font_installed(kBsmi00lp))
    GTEST_SKIP() << font_absent(kBkai00mp) << font_absent(kBsmi00lp);
  const RunResult r = run_kivo({"-tp", "-fc3", "bkai00mp", "-fc4", "bsmi00lp", "sample.txt"},
                               {{"sample.txt", read_source("samples/sample.txt")},
                                {"picture.eps", read_source("samples/picture.eps")}});
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  const std::string ps = put(dir, "sample.ps", r.out);
  const std::string pdf = ps2pdf(dir, "sample.ps", "sample.pdf");
  EXPECT_EQ(qpdf_check(pdf), "");
  const PdfInfo info = pdf_info(pdf);
  ASSERT_EQ(info.error, "");
  EXPECT_GE(info.pages, 3);
  const Rendering sheets = render_gs(ps, 612, 792);
  MatchOptions options;
  options.turn_a = turns_for_wide_pages(info);
  options.diff_dir = dir.path;
  for (const Rendering& pages : {render_poppler(pdf), render_mupdf(pdf)}) {
    const RenderMatch m = compare_renderings(sheets, pages, options);
    EXPECT_TRUE(m.ok()) << m.report();
    EXPECT_EQ(m.pages.size(), static_cast<size_t>(info.pages));
  }
  // The sample's text without its control codes (between @ and @); its
  // Chinese characters alone.
  const std::string utf8 = read_source("samples/sample.utf8.txt");
  std::string source, chinese;
  bool code = false;
  for (char c : utf8) {
    if (c == '@')
      code = !code;
    else if (!code)
      source += c;
  }
  for (size_t i = 0; i < source.size();) {
    size_t n = 1;
    while (i + n < source.size() && (static_cast<unsigned char>(source[i + n]) & 0xC0) == 0x80) ++n;
    const std::string c = source.substr(i, n);
    if (n == 3 && c >= "\xE4\xB8\x80" && c <= "\xE9\xBF\xBF") chinese += c;  // U+4E00..U+9FFF
    i += n;
  }
  const PdfText text = pdf_text(pdf);
  ASSERT_EQ(text.error, "");
  TextOrderOptions quotes;
  quotes.quotes_as_drawn = true;
  const TextOrder all = text_in_order(source, text.text, quotes);
  EXPECT_GT(all.fraction, 0.85) << all.report();
  for (const char* drawn : {"─", "│", "┌", "Outlined"})
    EXPECT_NE(all.lost.find(drawn), std::string::npos) << all.report();
  EXPECT_EQ(text_order_problem(chinese, text.text, 1.0), "");
}

}  // namespace
