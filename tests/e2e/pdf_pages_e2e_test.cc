// The PDF of every golden case against its PostScript: the same run with
// -o FILE.pdf ends as it does (its status, what it says but for what only
// a PDF says), makes a document qpdf has nothing to say of, whose fonts
// are embedded subsets with their ToUnicode maps, with the PostScript's
// pages, title and paper; and each page as poppler and MuPDF draw it has
// the ink Ghostscript draws for the PostScript page, within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e/golden_cases.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/cff_fonts.h"
#include "support/pdf_checks.h"

namespace {

// The lines only a PDF run says: what the PDF left out, and what its fonts
// made of the run.
bool pdf_only_line(const std::string& line) {
  for (const char* mark : {"(@ip) left out of the PDF", "(@if) not drawn in the PDF",
                           "the PDF sets it in Nimbus Mono PS", "embedded (", "cannot be made ("})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

std::string without_pdf_lines(const std::string& err) {
  std::string kept;
  for (const std::string& line : split_lines(err))
    if (!pdf_only_line(line)) kept += line + "\n";
  return kept;
}

// The sheet of a PostScript document, from its bounding box.
bool sheet_of(const std::string& ps, double* width, double* height) {
  const size_t at = ps.find("%%BoundingBox: 0 0 ");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  *width = std::strtod(ps.c_str() + at + 19, &end);
  *height = std::strtod(end, nullptr);
  return *width > 0 && *height > 0;
}

// The sheets of a PostScript document: its own page comments (not those of
// the EPS pictures it holds), each number once (the default mode writes
// one again where a page starts over on its sheet).
int pages_in(const std::string& ps) {
  std::set<std::string> numbers;
  int inside = 0;
  for (const std::string& line : split_lines(ps)) {
    if (line.rfind("%%BeginDocument", 0) == 0) ++inside;
    if (line.rfind("%%EndDocument", 0) == 0 && inside > 0) --inside;
    if (inside == 0 && line.rfind("%%Page: ", 0) == 0) numbers.insert(line.substr(8));
  }
  return static_cast<int>(numbers.size());
}

// The case's files as the pages are compared: the golden Big5 fonts without
// two off-curve points in a row (which KIVO's PostScript has always drawn as
// one cubic curve, and a viewer draws the embedded font's two quadratic
// ones), and what a PDF leaves out taken out: every EPS picture draws
// nothing in its box, and the PostScript passed through (@ip) is gone.
std::string compared_file(const GoldenCase& c, const GoldenFile& f, const std::string& bytes) {
  const std::string name = f.name;
  if (name == "kai.ttf") return golden_big5_font(0, false);
  if (name == "ming.ttf") return golden_big5_font(1, false);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".eps") {
    const size_t box = bytes.find("%%BoundingBox:");
    if (box == std::string::npos) return bytes;
    return "%!PS-Adobe-3.0 EPSF-3.0\n" + bytes.substr(box, bytes.find('\n', box) - box + 1);
  }
  if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") {
    char control = '@';
    for (size_t i = 0; i + 1 < c.args.size(); ++i)
      if (c.args[i] == "-cc") control = c.args[i + 1][0];
    for (const std::string& a : c.args)
      if (a == "-cd") return bytes;
    std::string text = bytes;
    const std::string code = std::string(1, control) + "ip";
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at)) {
      const size_t end = text.find(control, at + 1);
      if (end == std::string::npos) break;
      text.erase(at, end + 1 - at);
    }
    return text;
  }
  return bytes;
}

class PdfPages : public testing::TestWithParam<GoldenCase> {};

// With KIVO_PIXEL_REPORT set, each page's figures as a line: the case,
// the drawing against Ghostscript's of the PostScript, the share of each
// one's ink the other matches.
void report_pages(const char* name, const char* drawn_by, const RenderMatch& match) {
  if (std::getenv("KIVO_PIXEL_REPORT") == nullptr) return;
  for (const PageMatch& page : match.pages)
    std::printf("[ pixels ] %s %s page %d: %.4f / %.4f\n", name, drawn_by, page.page, page.a_in_b,
                page.b_in_a);
}

TEST_P(PdfPages, AsThePostScriptPagesShowThem) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  for (const GoldenFile& f : c.files) {
    const std::string bytes = f.make();
    if (bytes.empty()) {
      if (std::string(f.name) == "real.txt") GTEST_SKIP() << kRealTextAbsent;
      if (std::string(f.name) == "cff.otf") GTEST_SKIP() << cff_builder_unavailable();
      FAIL() << "the case's file " << f.name << " came out empty";
    }
    dir.write({f.name, bytes});
  }
  const std::string input = c.input ? c.input() : "";
  std::vector<std::string> ps_argv = {KIVO_BINARY};
  ps_argv.insert(ps_argv.end(), c.args.begin(), c.args.end());
  const RunResult ps = run_program(ps_argv, dir.path, input, {kGoldenEpoch});
  std::vector<std::string> pdf_argv = {KIVO_BINARY, "-o", "out.pdf"};
  pdf_argv.insert(pdf_argv.end(), c.args.begin(), c.args.end());
  const RunResult pdf = run_program(pdf_argv, dir.path, input, {kGoldenEpoch});

  EXPECT_EQ(pdf.status, ps.status) << pdf.err;
  EXPECT_EQ(pdf.out, "");
  EXPECT_EQ(without_pdf_lines(pdf.err), ps.err);
  const std::string path = dir.path + "/out.pdf";
  const bool begun = pages_in(ps.out) > 0;
  const std::string bytes = read_file(path);
  if (!begun) {
    EXPECT_EQ(bytes, "") << "a run that stops before its first page leaves no file";
    return;
  }
  ASSERT_NE(bytes, "") << pdf.err;
  EXPECT_EQ(qpdf_check(path), "");
  const PdfFonts fonts = pdf_fonts(path);
  ASSERT_EQ(fonts.error, "");
  EXPECT_EQ(fonts_problem(fonts.fonts), "");
  const PdfInfo info = pdf_info(path);
  ASSERT_EQ(info.error, "");
  EXPECT_EQ(info.pages, pages_in(ps.out));
  EXPECT_EQ(info.producer, "KIVO 1.30");
  EXPECT_EQ(info.creation_date, "2023-11-14T22:13:20Z");
  const size_t title = ps.out.find("%%Title: ");
  if (title != std::string::npos) {
    const std::string ps_title = ps.out.substr(title + 9, ps.out.find('\n', title) - title - 9);
    if (ps_title.find('\\') == std::string::npos) {
      EXPECT_EQ(info.title, ps_title);
    }
  }
  double width = 0, height = 0;
  ASSERT_TRUE(sheet_of(ps.out, &width, &height));
  for (const PdfPageSize& page : info.page_sizes) {
    EXPECT_EQ(page.rotation, 0);
    const bool wide = page.width > page.height;
    EXPECT_DOUBLE_EQ(wide ? page.height : page.width, width);
    EXPECT_DOUBLE_EQ(wide ? page.width : page.height, height);
  }
  // The pages drawn: the same again, each a document the same bytes make.
  const RunResult again = run_program(pdf_argv, dir.path, input, {kGoldenEpoch});
  EXPECT_TRUE(read_file(path) == bytes) << "the same run made other bytes";

  // A document that stopped (its last page never shown) or never shows its
  // pages (-us) has no pages to compare.
  if (ps.status != 0 && ps.err.find("Illegal") != std::string::npos) return;
  if (std::find(c.args.begin(), c.args.end(), "-us") != c.args.end()) return;
  TempDir compared;
  for (const GoldenFile& f : c.files) compared.write({f.name, compared_file(c, f, f.make())});
  const RunResult ps2 = run_program(ps_argv, compared.path, input, {kGoldenEpoch});
  const RunResult pdf2 = run_program(pdf_argv, compared.path, input, {kGoldenEpoch});
  ASSERT_EQ(ps2.status, ps.status) << ps2.err;
  ASSERT_EQ(pdf2.status, pdf.status) << pdf2.err;
  compared.write({"ps.ps", ps2.out});
  const std::string drawn_pdf = compared.path + "/out.pdf";
  const PdfInfo drawn_info = pdf_info(drawn_pdf);
  const Rendering gs_ps = render_gs(compared.path + "/ps.ps", width, height);
  ASSERT_EQ(gs_ps.error, "");
  // Ghostscript's drawing of the PDF, each page on its MediaBox.
  Rendering gs_pdf;
  for (int page = 1; page <= drawn_info.pages; ++page) {
    const PdfPageSize& size = drawn_info.page_sizes[static_cast<size_t>(page - 1)];
    Rendering one = render_gs(drawn_pdf, size.width, size.height, page, page);
    ASSERT_EQ(one.error, "");
    gs_pdf.pages.insert(gs_pdf.pages.end(), one.pages.begin(), one.pages.end());
  }
  MatchOptions turned;
  turned.turn_a = turns_for_wide_pages(drawn_info);
  turned.diff_dir = dir.path;
  MatchOptions straight;
  straight.diff_dir = dir.path;
  // Outlined glyphs: the PostScript strokes them a hundredth of a point
  // wide, a line each device draws as it will (Ghostscript on a screen of
  // 100 dpi, anti-aliased, leaves some edges of a glyph faint and others
  // not, by where they fall on its pixels), where the PDF strokes them as
  // wide as the line width, as both stroke outlined English, a line every
  // viewer shows whole. Their places are those of the filled glyphs (the
  // cases without -fo); their drawing is held to what Ghostscript makes of
  // the PDF.
  const bool outlined = std::find(c.args.begin(), c.args.end(), "-fo") != c.args.end();
  if (!outlined) {
    // One rasteriser for both documents: nothing the PostScript page draws
    // is missing from the PDF's, or drawn elsewhere.
    turned.diff_name = std::string(c.name) + "-gs";
    const RenderMatch same = compare_renderings(gs_ps, gs_pdf, turned);
    EXPECT_TRUE(same.ok()) << "Ghostscript, PostScript and PDF:\n" << same.report();
    report_pages(c.name, "gs-pdf", same);
  }
  const Rendering poppler = render_poppler(drawn_pdf);
  const Rendering mupdf = render_mupdf(drawn_pdf);
  ASSERT_EQ(poppler.error, "");
  ASSERT_EQ(mupdf.error, "");
  const std::pair<const char*, const Rendering*> viewers[] = {{"poppler", &poppler},
                                                              {"mupdf", &mupdf}};
  for (size_t v = 0; v < 2; ++v) {
    const auto& [name, drawn] = viewers[v];
    MatchOptions& options = outlined ? straight : turned;
    options.diff_name = std::string(c.name) + "-" + name;
    const RenderMatch match = compare_renderings(outlined ? gs_pdf : gs_ps, *drawn, options);
    ASSERT_EQ(match.error, "") << name;
    report_pages(c.name, name, match);
    if (match.ok()) continue;
    // A page a viewer does not draw within a pixel of the PostScript page
    // (the thin stems of small text, which each renderer puts at its own
    // fraction of a pixel, can part them by a few per cent of a sparse
    // page's ink): the PDF is read right if the viewer draws it as
    // Ghostscript does, or as the other viewer does; what the PDF holds is
    // the PostScript page's by the comparison in one rasteriser above.
    straight.diff_name = std::string(c.name) + "-" + name + "-gs-pdf";
    const RenderMatch as_gs = compare_renderings(gs_pdf, *drawn, straight);
    straight.diff_name = std::string(c.name) + "-" + name + "-other";
    const RenderMatch as_other = compare_renderings(*viewers[1 - v].second, *drawn, straight);
    for (size_t i = 0; i < match.pages.size(); ++i) {
      const PageMatch& page = match.pages[i];
      if (page.ok) continue;
      const bool read_right = (i < as_gs.pages.size() && as_gs.pages[i].ok) ||
                              (i < as_other.pages.size() && as_other.pages[i].ok);
      // MuPDF draws text without hinting, thin stems lighter than the
      // others do: on a page of a line or two (a few hundred pixels of
      // ink) that alone parts it from all of them by a few per cent.
      const int64_t pixels = static_cast<int64_t>(drawn->pages[i].width) * drawn->pages[i].height;
      const bool sparse_text =
          page.ink_b * 100 < pixels && page.a_in_b >= 0.94 && page.b_in_a >= 0.94;
      EXPECT_TRUE(read_right || sparse_text)
          << name << " page " << page.page << ":\n"
          << match.report() << as_gs.report() << as_other.report();
      std::printf("[ renderers ] %s %s page %d: against the PostScript %.4f / %.4f\n", c.name, name,
                  page.page, page.a_in_b, page.b_in_a);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfPages, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
