// What KIVO's PDF says of itself and what it keeps: the lines about what
// a PDF cannot hold (@ip, @if), the catalog's /Lang, the document
// information (title, creator, producer, date), the same bytes for the
// same input, an English font with no file, a run stopped after its first
// page, characters without glyphs under -fm, and a compatibility
// ideograph beside its unified form. Every run's standard output,
// standard error and status are compared, every PDF goes through qpdf
// --check.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/cff_fonts.h"
#include "support/pdf_checks.h"
#include "support/ttf_builder.h"

namespace {

constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=1700000000";
constexpr const char* kEpochDate = "2023-11-14T22:13:20Z";

// One Chinese character of the tests' font (e2e_font: A440 and A441).
const std::string kYi = "\xA4\x40";

// A directory with the tests' Chinese font as font 3 (ntu_kai, on the
// default path's "."), where kivo runs.
class PdfOutput : public testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { write("ntu_kai.ttf", e2e_font()); }
  void write(const std::string& name, const std::string& content) const {
    dir.write({name, content});
  }
  std::string path(const std::string& name) const { return dir.path + "/" + name; }
  // kivo ARGS here, SOURCE_DATE_EPOCH fixed unless env says otherwise.
  RunResult kivo(std::vector<std::string> args, std::vector<std::string> env = {kEpoch},
                 const std::string& input = "") const {
    args.insert(args.begin(), KIVO_BINARY);
    return run_program(args, dir.path, input, env);
  }
};

// The document catalog as qpdf shows it: "<< /Pages 1 0 R /Type /Catalog >>".
std::string catalog_of(const std::string& pdf) {
  const ToolRun trailer = run_tool({"qpdf", "--show-object=trailer", pdf});
  const size_t root = trailer.out.find("/Root ");
  if (trailer.status != 0 || root == std::string::npos)
    return tool_failure("qpdf --show-object=trailer", trailer);
  const unsigned long number = std::strtoul(trailer.out.c_str() + root + 6, nullptr, 10);
  const ToolRun catalog = run_tool({"qpdf", "--show-object=" + std::to_string(number), pdf});
  if (catalog.status != 0) return tool_failure("qpdf --show-object", catalog);
  return catalog.out;
}

// The file uncompressed, one object after another (qpdf's QDF form), its
// second identifier fixed (--static-id), and the lines of the first.
std::vector<std::string> qdf_lines(const std::string& pdf, std::string* problem) {
  const ToolRun qdf =
      run_tool({"qpdf", "--qdf", "--object-streams=disable", "--static-id", pdf, "-"});
  if (qdf.status != 0) *problem += tool_failure("qpdf --qdf", qdf);
  return split_lines(qdf.out);
}

// ---- What the PDF leaves out -------------------------------------------------------

struct LeftOutCase {
  const char* name;
  std::string text;
  std::vector<std::string> pictures;  // EPS files beside the text
  std::string lines;                  // what the run says after the page marks
};

void PrintTo(const LeftOutCase& c, std::ostream* os) {
  *os << c.name;
}

class PdfLeftOut : public PdfOutput, public testing::WithParamInterface<LeftOutCase> {};

// A PDF has no place for PostScript passed through or an EPS picture: the
// run says so in one line each (the pictures by name, each once, five at
// most), once the document is written; the picture keeps its place. The
// same run with -of ps draws them and says nothing of it.
TEST_P(PdfLeftOut, SaidOnceAtTheEnd) {
  const LeftOutCase& c = GetParam();
  write("doc.txt", c.text);
  for (const std::string& name : c.pictures) write(name, read_source("samples/picture.eps"));
  const RunResult pdf = kivo({"-o", "doc.pdf", "doc.txt"});
  EXPECT_EQ(pdf.status, 0);
  EXPECT_EQ(pdf.out, "");
  EXPECT_EQ(pdf.err, "[1]\n" + c.lines);
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
  const PdfText text = pdf_text(path("doc.pdf"));
  EXPECT_EQ(text.error, "");
  EXPECT_NE(text.text.find("after"), std::string::npos) << text.text;
  const RunResult ps = kivo({"-of", "ps", "-o", "doc.ps", "doc.txt"});
  EXPECT_EQ(ps.status, 0);
  EXPECT_EQ(ps.out, "");
  EXPECT_EQ(ps.err, "[1]\n");
  EXPECT_EQ(gs_check(read_file(path("doc.ps"))), "");
}

const LeftOutCase kLeftOut[] = {
    {"OnePassThrough",
     "A" + kYi + "@ip 0 0 moveto@ after\n",
     {},
     "1 PostScript pass-through code (@ip) left out of the PDF; -of ps keeps it\n"},
    {"ThreePassThroughs",
     "@ip 1 pop@A@ip 2 pop@\n" + kYi + "@ip 3 pop@ after\n",
     {},
     "3 PostScript pass-through codes (@ip) left out of the PDF; -of ps keeps them\n"},
    {"OnePicture",
     "A" + kYi + "@ifpic.eps@ after\n",
     {"pic.eps"},
     "1 EPS picture (@if) not drawn in the PDF, its place left blank: pic.eps; -of ps draws "
     "it\n"},
    {"OnePictureTwice",
     "@iw40ifpic.eps@\n@iw40ifpic.eps@ after\n",
     {"pic.eps"},
     "2 EPS pictures (@if) not drawn in the PDF, their places left blank: pic.eps; -of ps "
     "draws them\n"},
    {"TwoPictures",
     "@iw40ifb.eps@@iw40ifa.eps@@iw40ifb.eps@ after\n",
     {"a.eps", "b.eps"},
     "3 EPS pictures (@if) not drawn in the PDF, their places left blank: b.eps, a.eps; -of ps "
     "draws them\n"},
    {"SevenPictures",
     "@iw20ifp1.eps@@iw20ifp2.eps@@iw20ifp3.eps@@iw20ifp4.eps@@iw20ifp5.eps@\n"
     "@iw20ifp6.eps@@iw20ifp7.eps@ after\n",
     {"p1.eps", "p2.eps", "p3.eps", "p4.eps", "p5.eps", "p6.eps", "p7.eps"},
     "7 EPS pictures (@if) not drawn in the PDF, their places left blank: p1.eps, p2.eps, "
     "p3.eps, p4.eps, p5.eps and 2 more; -of ps draws them\n"},
    {"Both",
     "@ifpic.eps@@ip 0 0 moveto@ after\n",
     {"pic.eps"},
     "1 PostScript pass-through code (@ip) left out of the PDF; -of ps keeps it\n"
     "1 EPS picture (@if) not drawn in the PDF, its place left blank: pic.eps; -of ps draws "
     "it\n"},
};
INSTANTIATE_TEST_SUITE_P(Codes, PdfLeftOut, testing::ValuesIn(kLeftOut),
                         [](const testing::TestParamInfo<LeftOutCase>& info) {
                           return std::string(info.param.name);
                         });

// A picture that is not found is reported as without -o and not counted
// among those the PDF leaves out.
TEST_F(PdfOutput, PictureNotFoundIsNotCounted) {
  write("doc.txt", "A@ifnone.eps@ B\n");
  const RunResult r = kivo({"-o", "doc.pdf", "doc.txt"});
  const RunResult ps = kivo({"-o", "doc.ps", "doc.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, ps.err);
  EXPECT_EQ(r.err.find("not drawn in the PDF"), std::string::npos) << r.err;
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
}

// ---- The catalog's language ---------------------------------------------------------

// /Lang (zh-TW) where Chinese is drawn (in the text or a header), none
// where nothing Chinese is: English alone, a Chinese character the font
// has no glyph for, an ideographic space (an empty cell).
TEST_F(PdfOutput, LanguageWhereChineseIsDrawn) {
  write("一乙.txt", "x\n");
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    std::string err;
    bool chinese;
  } cases[] = {
      {"Chinese", "A" + kYi + "\n", {"doc.txt"}, "[1]\n", true},
      {"EnglishAlone", "only English\n", {"doc.txt"}, "[1]\n", false},
      {"NoGlyph",
       "A\xA4\x42\n",
       {"doc.txt"},
       "[1]\nFont no.3 (ntu_kai) has no glyph for 1 character: A442 (U+4E01); -ffa takes them from "
       "other installed fonts\n",
       false},
      {"IdeographicSpace", "A\xA1\x40\n", {"doc.txt"}, "[1]\n", false},
      {"InTheHeader", "", {"-th", "%f||", "一乙.txt"}, "[1]\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("doc.txt", c.text);
    std::vector<std::string> args = {"-o", "doc.pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = kivo(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const std::string catalog = catalog_of(path("doc.pdf"));
    EXPECT_NE(catalog.find("/Type /Catalog"), std::string::npos) << catalog;
    EXPECT_EQ(catalog.find("/Lang (zh-TW)") != std::string::npos, c.chinese) << catalog;
    EXPECT_EQ(catalog.find("/Lang") != std::string::npos, c.chinese) << catalog;
  }
}

// ---- Document information ---------------------------------------------------------

// Title (the first text's name, "(standard input)" for a pipe, UTF-8
// names whole), Creator and Producer KIVO 1.30, the date of
// SOURCE_DATE_EPOCH, PDF 1.7.
TEST_F(PdfOutput, DocumentInformation) {
  write("doc.txt", "A" + kYi + "\n");
  write("second.txt", "B\n");
  write("中文 名.txt", "C\n");
  const struct {
    std::vector<std::string> args;
    std::string input, title, err;
  } cases[] = {
      {{"doc.txt"}, "", "doc.txt", "[1]\n"},
      {{"doc.txt", "second.txt"}, "", "doc.txt", "[1][2]\n"},
      {{"中文 名.txt"}, "", "中文 名.txt", "[1]\n"},
      {{}, "from a pipe\n", "(standard input)", "[1]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> args = {"-o", "doc.pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = kivo(args, {kEpoch}, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const PdfInfo info = pdf_info(path("doc.pdf"));
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.creator, "KIVO 1.30");
    EXPECT_EQ(info.producer, "KIVO 1.30");
    EXPECT_EQ(info.creation_date, kEpochDate);
    bool version = false;
    for (const auto& [name, value] : info.fields)
      version |= name == "PDF version" && value == "1.7";
    EXPECT_TRUE(version);
  }
}

// Without SOURCE_DATE_EPOCH (or with an empty one) the date is the time of
// the run; so it is with one that is no number of seconds from 1970 to the
// last of 9999 (too many digits for a date once gave none at all), after a
// word: in the PDF's date, -tp's %%CreationDate and a head's %d alike.
TEST_F(PdfOutput, DateOfTheRun) {
  write("doc.txt", "A\n");
  const auto said = [](const std::string& value) {
    return "SOURCE_DATE_EPOCH is not a number of seconds from 1970 to 9999: " + value +
           "; the current time is used\n";
  };
  const struct {
    const char* value;
    std::string warning;
  } cases[] = {
      {"", ""},
      {"soon", said("soon")},
      {"-1", said("-1")},
      {"-86400", said("-86400")},
      {"12ab", said("12ab")},
      {"1e9", said("1e9")},
      {" 86400", said(" 86400")},
      {"253402300800", said("253402300800")},
      {"99999999999999999", said("99999999999999999")},
      {"999999999999999999", said("999999999999999999")},
      {"9999999999999999999999", said("9999999999999999999999")},
  };
  const auto within = [](const std::string& date, time_t before, time_t after) {
    tm parts{};
    if (strptime(date.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts) == nullptr) return false;
    const time_t made = timegm(&parts);
    return made >= before && made <= after;
  };
  for (const auto& c : cases) {
    const std::string epoch = std::string("SOURCE_DATE_EPOCH=") + c.value;
    SCOPED_TRACE(epoch);
    time_t before = std::time(nullptr);
    const RunResult r = kivo({"-o", "doc.pdf", "doc.txt"}, {epoch});
    time_t after = std::time(nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.warning + "[1]\n");
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const PdfInfo info = pdf_info(path("doc.pdf"));
    ASSERT_EQ(info.error, "");
    EXPECT_TRUE(within(info.creation_date, before, after)) << info.creation_date;
    // Two passes, the word once; the head's date is the same day.
    before = std::time(nullptr);
    const RunResult ps = kivo({"-tp", "-th", "%d", "doc.txt"}, {epoch});
    after = std::time(nullptr);
    EXPECT_EQ(ps.status, 0);
    EXPECT_EQ(ps.err, c.warning + "[1]\n");
    const size_t at = ps.out.find("\n%%CreationDate: ");
    ASSERT_NE(at, std::string::npos);
    const std::string date = ps.out.substr(at + 17, ps.out.find('\n', at + 1) - at - 17);
    EXPECT_TRUE(within(date, before, after)) << date;
    EXPECT_NE(ps.out.find(" (" + date.substr(0, 10) + ") "), std::string::npos);
    EXPECT_EQ(gs_check(ps.out), "");
  }
}

// The same input and date make the same bytes; another date changes the
// date and nothing else. (In the file's own bytes the date lies in a
// compressed object stream, whose bytes, and the cross-reference stream's
// offsets past it, and the document's identifier, a hash of every byte,
// all change with it: the file is compared uncompressed, object by object,
// each line but the identifier's.)
TEST_F(PdfOutput, SameBytesAndTheDateAlone) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " " + kYi + "\xA4\x41\n";
  write("doc.txt", text);
  const std::vector<std::string> args = {"-o", "doc.pdf", "-tt", "doc.txt"};
  const RunResult first = kivo(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "[1.1][1.2][2.1][2.2][3.1][3.2]\n");
  const std::string bytes = read_file(path("doc.pdf"));
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
  const RunResult again = kivo(args);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, first.err);
  EXPECT_TRUE(read_file(path("doc.pdf")) == bytes) << "the same run made other bytes";
  std::string problem;
  const std::vector<std::string> one = qdf_lines(path("doc.pdf"), &problem);
  const RunResult later = kivo(args, {"SOURCE_DATE_EPOCH=1800000000"});
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.err, first.err);
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
  EXPECT_EQ(pdf_info(path("doc.pdf")).creation_date, "2027-01-15T08:00:00Z");
  const std::vector<std::string> other = qdf_lines(path("doc.pdf"), &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(one.size(), other.size());
  std::vector<std::string> differ;
  for (size_t i = 0; i < one.size(); ++i)
    if (one[i] != other[i] && one[i].find("/ID [") == std::string::npos)
      differ.push_back(one[i] + " | " + other[i]);
  ASSERT_EQ(differ.size(), 1u) << testing::PrintToString(differ);
  EXPECT_EQ(differ[0], "  /CreationDate (D:20231114221320Z) |   /CreationDate (D:20270115080000Z)");
}

// The last second of the year 9999 is the last SOURCE_DATE_EPOCH taken,
// in the PDF's date (four digits of year, as a PDF date has) and in -tp's
// %%CreationDate; zeros before it change nothing. (One past it is the
// time of the run: DateOfTheRun.)
TEST_F(PdfOutput, DatesUpToTheYear9999) {
  write("doc.txt", "A\n");
  for (const char* epoch :
       {"SOURCE_DATE_EPOCH=253402300799", "SOURCE_DATE_EPOCH=000000000000253402300799"}) {
    SCOPED_TRACE(epoch);
    const RunResult r = kivo({"-o", "doc.pdf", "doc.txt"}, {epoch});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "[1]\n");
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    std::string problem;
    for (const std::string& line : qdf_lines(path("doc.pdf"), &problem)) {
      const size_t at = line.find("/CreationDate (");
      if (at == std::string::npos) continue;
      const std::string date = line.substr(at + 15, line.find(')', at) - at - 15);
      EXPECT_EQ(date, "D:99991231235959Z");
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(pdf_info(path("doc.pdf")).creation_date, "9999-12-31T23:59:59Z");
    const RunResult ps = kivo({"-tp", "doc.txt"}, {epoch});
    EXPECT_EQ(ps.status, 0);
    EXPECT_EQ(ps.err, "[1]\n");
    EXPECT_NE(ps.out.find("\n%%CreationDate: 9999-12-31T23:59:59Z\n"), std::string::npos);
  }
}

// ---- English fonts ----------------------------------------------------------------

// An English font no file of the machine has: the PDF sets it in Nimbus
// Mono PS, and the run says so once for each such name, whatever it sets
// in it and on how many pages; the text copies back. The PostScript
// document names the font and says nothing.
TEST_F(PdfOutput, EnglishFontWithNoFile) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "Hello world, line " + std::to_string(i) + "\n";
  write("doc.txt", text + "@fb1@Bold words@fb0@\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {"Family",
       {"-fe2", "NoSuchFont"},
       "English font NoSuchFont has no font file on this machine; the PDF sets it in Nimbus Mono "
       "PS\n"},
      {"TwoStyles",
       {"-fe6", "Nowhere,-Roman,-Bold", "-fe", "6"},
       "English font Nowhere-Roman has no font file on this machine; the PDF sets it in Nimbus "
       "Mono PS\n"
       "English font Nowhere-Bold has no font file on this machine; the PDF sets it in Nimbus "
       "Mono PS\n"},
      {"Kerned",
       {"-tk", "-fe2", "NoSuchFont"},
       "English font NoSuchFont has no font file on this machine; the PDF sets it in Nimbus Mono "
       "PS\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-o", "doc.pdf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("doc.txt");
    const RunResult r = kivo(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "[1][2][3][4][5]\n" + c.lines);
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const PdfFonts fonts = pdf_fonts(path("doc.pdf"));
    ASSERT_EQ(fonts.error, "");
    EXPECT_EQ(fonts_problem(fonts.fonts), "");
    ASSERT_FALSE(fonts.fonts.empty());
    for (const PdfFontRow& f : fonts.fonts)
      EXPECT_NE(f.name.find("+NimbusMonoPS-Regular"), std::string::npos) << f.name;
    const PdfText got = pdf_text(path("doc.pdf"), true);
    EXPECT_EQ(text_order_problem(text + "Bold words\n", got.text, 1.0), "");
    std::vector<std::string> ps_args = {"-of", "ps", "-o", "doc.ps"};
    ps_args.insert(ps_args.end(), c.args.begin(), c.args.end());
    ps_args.push_back("doc.txt");
    const RunResult ps = kivo(ps_args);
    EXPECT_EQ(ps.status, 0);
    EXPECT_EQ(ps.err, "[1][2][3][4][5]\n");
  }
}

// ---- Runs that end with status 1 ---------------------------------------------------

// A run stopped by an illegal code after its first page began keeps the
// PDF of the pages it had, a whole document qpdf has nothing to say of,
// the stopped page with what was set on it before the code.
TEST_F(PdfOutput, StoppedAfterTheFirstPage) {
  const struct {
    const char* name;
    std::string text;
    int pages;
    std::string last;  // the text of the last page
  } cases[] = {
      {"OnTheFirstPage", "page one " + kYi + " @zz@ more\n", 1, "page one"},
      {"OnTheThirdPage", "page one\n\fpage two\n\fpage three @zz@ more\n", 3, "page three"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("doc.txt", c.text);
    const RunResult ps = kivo({"doc.txt"});
    write("doc.pdf", "an older file\n");
    const RunResult r = kivo({"-o", "doc.pdf", "doc.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ps.err);
    EXPECT_NE(r.err.find("Illegal control code"), std::string::npos) << r.err;
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const PdfInfo info = pdf_info(path("doc.pdf"));
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(info.pages, c.pages);
    const PdfText text = pdf_text(path("doc.pdf"));
    ASSERT_EQ(text.error, "");
    std::vector<std::string> pages(1);
    for (char ch : text.text) {
      if (ch == '\f')
        pages.emplace_back();
      else
        pages.back() += ch;
    }
    ASSERT_GE(pages.size(), static_cast<size_t>(c.pages));
    EXPECT_NE(pages[static_cast<size_t>(c.pages - 1)].find(c.last), std::string::npos) << text.text;
    EXPECT_EQ(text.text.find("more"), std::string::npos) << text.text;
  }
}

// -fm: characters without glyphs make the status 1 once the document is
// finished: a whole PDF, the characters there are copying back.
TEST_F(PdfOutput, MissingGlyphsUnderFm) {
  write("doc.txt", "A" + kYi + "\xA4\x42" + "\xA4\x41" + " B\n\fsecond page\n");
  const RunResult r = kivo({"-fm", "-o", "doc.pdf", "doc.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "[1][2]\nFont no.3 (ntu_kai) has no glyph for 1 character: A442 (U+4E01); -ffa takes "
            "them from other installed fonts\n");
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
  const PdfFonts fonts = pdf_fonts(path("doc.pdf"));
  ASSERT_EQ(fonts.error, "");
  EXPECT_EQ(fonts_problem(fonts.fonts), "");
  const PdfInfo info = pdf_info(path("doc.pdf"));
  EXPECT_EQ(info.pages, 2);
  const PdfText text = pdf_text(path("doc.pdf"));
  EXPECT_EQ(text_order_problem("A一乙 B second page", text.text, 1.0), "");
}

// ---- Two code points, one glyph ---------------------------------------------------

// A compatibility ideograph (U+F900) and its unified form (U+8C48, which
// Big5 has) drawn with one glyph of a Unicode font: each copies back as
// itself, in either order, in one line.
TEST_F(PdfOutput, CompatibilityIdeographAndItsUnifiedForm) {
  TtfFont font = e2e_font_glyphs();
  font.write_format2 = false;
  font.write_format12 = true;
  font.unicode = {{0xF900, 1}, {0x8C48, 1}, {0x4E00, 2}};
  write("u.ttf", build_ttf(font));
  const std::string compat = "\xEF\xA4\x80", unified = "\xE8\xB1\x88", one = "\xE4\xB8\x80";
  const std::string lines[] = {
      compat + unified + one + compat,
      unified + compat + unified,
      compat + " " + unified,
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write("doc.txt", text);
  const RunResult r = kivo({"-fp", ".", "-fc3", "u", "-o", "doc.pdf", "doc.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[1]\n");
  EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
  const PdfFonts fonts = pdf_fonts(path("doc.pdf"));
  ASSERT_EQ(fonts.error, "");
  EXPECT_EQ(fonts_problem(fonts.fonts), "");
  const PdfText got = pdf_text(path("doc.pdf"));
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(lines_in_order(got.text, {lines[0], lines[1], lines[2]}), "") << got.text;
}

// ---- Fonts no subset is made of ---------------------------------------------------

// Fonts whose own program cannot go into the PDF as a subset still show
// every glyph, copy back and look as the PostScript page does: CFF2
// outlines as Type 3 fonts of the outlines; a TrueType font HarfBuzz
// subsets at first but not at the end (its maxp counts fewer glyphs than
// the second character's) as a CID-keyed font of the outlines, said in a
// line; an English face of more than 127 glyphs (every printable Latin-1
// character) in a font of its outlines, each code its CID, so that MuPDF
// copies it too.
TEST_F(PdfOutput, FontsNoSubsetIsMadeOf) {
  SKIP_WITHOUT_CFF_BUILDER();
  write("cff2.otf", cff_font(R"({"outlines": "CFF2", )" + cff_test_glyphs_json() + "}"));
  TtfFont short_maxp = e2e_font_glyphs();
  short_maxp.big5 = {{0xA440, 1}, {0xA441, 2}};
  short_maxp.maxp_num_glyphs = 2;
  write("short.ttf", build_ttf(short_maxp));
  // The printable ASCII characters but the quotes (which copy as the
  // curly quotes they are drawn as), the Latin-1 letters (not the signs,
  // which Big5 has and the Chinese font draws, and ø, which it has too):
  // 153 glyphs.
  std::string latin1;
  for (uint32_t c = 0x21; c < 0x7F; ++c)
    if (c != '\'' && c != '`') latin1 += static_cast<char>(c);
  latin1 += "\n";
  for (uint32_t c = 0xC0; c <= 0xFF; ++c) {
    if (c == 0xD7 || c == 0xF7 || c == 0xF8) continue;
    latin1 += static_cast<char>(0xC0 | c >> 6);
    latin1 += static_cast<char>(0x80 | (c & 0x3F));
  }
  latin1 += "\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    std::string err;
    std::string type;  // of the font that draws the text, as pdffonts says it
  } cases[] = {
      {"cff2",
       {"-fp", ".", "-fc3", "cff2"},
       "\xE4\xB8\x80\xE4\xB9\x99\xE4\xB8\x80\n",
       "[1]\n",
       "Type 3"},
      {"short maxp",
       {"-fp", ".", "-fc3", "short"},
       kYi + "\xA4\x41" + kYi + "\n",
       "[1]\nFont no.3 (./short.ttf): no subset of it can be embedded (glyph 2 lies past the "
       "face's 2 glyphs); its glyphs are embedded in a font made of their outlines\n",
       "CID Type 0C"},
      {"latin-1", {"-cd", "-tw", "-fe", "0"}, latin1, "[1]\n", "CID Type 0C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("doc.txt", c.text);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "doc.pdf", "doc.txt"});
    const RunResult r = kivo(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(qpdf_check(path("doc.pdf")), "");
    const PdfFonts fonts = pdf_fonts(path("doc.pdf"));
    ASSERT_EQ(fonts.error, "");
    EXPECT_EQ(fonts_problem(fonts.fonts), "");
    bool typed = false;
    for (const PdfFontRow& f : fonts.fonts) typed |= f.type == c.type;
    EXPECT_TRUE(typed) << "no font of type " << c.type;
    // Both extractors give the text back, no character lost or unknown.
    std::string source;
    for (char ch : c.text)
      if (ch != '\n') source += ch;
    const bool big5 = c.text.rfind(kYi, 0) == 0;
    const std::string wanted = big5 ? "\xE4\xB8\x80\xE4\xB9\x99\xE4\xB8\x80" : source;
    const PdfText text = pdf_text(path("doc.pdf"));
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text_order_problem(wanted, text.text, 1.0), "");
    const ToolRun mupdf = run_tool({"mutool", "draw", "-F", "txt", "-o", "-", path("doc.pdf")});
    EXPECT_EQ(mupdf.status, 0);
    EXPECT_EQ(text_order_problem(wanted, mupdf.out, 1.0), "");
    EXPECT_EQ(mupdf.out.find("\xEF\xBF\xBD"), std::string::npos) << mupdf.out;
    // The page as the PostScript document of the same run shows it.
    args.erase(args.end() - 3, args.end() - 1);
    const RunResult ps = kivo(args);
    write("doc.ps", ps.out);
    const RenderMatch match =
        compare_renderings(render_gs(path("doc.ps"), 612, 792), render_poppler(path("doc.pdf")));
    EXPECT_TRUE(match.ok()) << match.report();
  }
}

}  // namespace
