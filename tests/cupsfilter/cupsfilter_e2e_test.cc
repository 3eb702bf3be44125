// The filter as CUPS runs it: cupsfilter with a configuration of the
// test's own (cups-files.conf whose ServerBin and DataDir are a scratch
// directory holding filter/kivotopdf and mime/ with CUPS's mime.types and
// kivo.convs), the same texts through cups-filters' texttopdf beside it,
// and the filter run by hand for standard input and SIGTERM. Every PDF
// goes through qpdf --check; the text comes back through pdftotext.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMimeTypes = "/usr/share/cups/mime/mime.types";
constexpr const char* kTexttopdf = "/usr/lib/cups/filter/texttopdf";

bool installed(const char* path) {
  return ::access(path, X_OK) == 0;
}

// What the tools the tests need are; "" when all are there.
std::string missing_tools() {
  for (const char* tool : {"/usr/sbin/cupsfilter", "/usr/bin/qpdf", "/usr/bin/pdftotext",
                           "/usr/bin/pdfinfo", "/usr/bin/pdffonts", "/usr/bin/pdftoppm"})
    if (!installed(tool))
      return std::string(tool) + " is not installed (cups, qpdf, poppler-utils)";
  if (::access(kMimeTypes, R_OK) != 0) return std::string(kMimeTypes) + " is missing (cups)";
  return "";
}

// A CUPS configuration that knows one filter for text/plain.
struct CupsConfig {
  TempDir dir;
  std::string conf;
  CupsConfig(const std::string& name, const std::string& program, const std::string& convs) {
    fs::create_directories(dir.path + "/filter");
    fs::create_directories(dir.path + "/mime");
    fs::create_symlink(program, dir.path + "/filter/" + name);
    dir.write({"mime/mime.types", read_file(kMimeTypes)});
    dir.write({"mime/filter.convs", convs});
    // texttopdf's tables of fonts, from CUPS's own data directory.
    for (const char* data : {"charsets", "data"})
      if (fs::exists(std::string("/usr/share/cups/") + data))
        fs::create_directory_symlink(std::string("/usr/share/cups/") + data, dir.path + "/" + data);
    conf = dir.path + "/cups-files.conf";
    dir.write({"cups-files.conf", "ServerBin " + dir.path + "\nDataDir " + dir.path + "\n"});
  }
};

CupsConfig& kivo_config() {
  static CupsConfig config("kivotopdf", KIVOTOPDF_BINARY, read_source("src/cupsfilter/kivo.convs"));
  return config;
}

CupsConfig& texttopdf_config() {
  static CupsConfig config("texttopdf", kTexttopdf, "text/plain application/pdf 32 texttopdf\n");
  return config;
}

// A job through cupsfilter: the PDF on out, the filters' lines on err.
RunResult print(const CupsConfig& config, const std::string& dir, const std::string& text,
                const std::vector<std::string>& options = {}, const std::string& ppd = "",
                const std::string& title = "notes", const std::string& type = "") {
  std::vector<std::string> argv = {"cupsfilter",      "-c", config.conf, "-m",
                                   "application/pdf", "-t", title};
  if (!type.empty()) argv.insert(argv.end(), {"-i", type});
  if (!ppd.empty()) argv.insert(argv.end(), {"-p", ppd});
  for (const std::string& o : options) argv.insert(argv.end(), {"-o", o});
  argv.push_back(text);
  return run_program(argv, dir);
}

// The lines of a run without cupsfilter's own DEBUG lines of the
// filter's arguments and environment.
std::string filter_lines(const std::string& err) {
  std::string out;
  for (const std::string& line : split_lines(err))
    if (line.rfind("DEBUG: argv", 0) != 0 && line.rfind("DEBUG: envp", 0) != 0) out += line + "\n";
  return out;
}

std::string tool(const std::vector<std::string>& argv, const std::string& dir) {
  const RunResult r = run_program(argv, dir);
  return r.status == 0 ? r.out : "";
}

std::string qpdf_check(const std::string& dir, const std::string& pdf) {
  const RunResult r = run_program({"qpdf", "--check", pdf}, dir);
  return r.status == 0 ? "" : r.out + r.err;
}

// A text without its blanks and line ends (the layout's, not the text's),
// and without the no-break and the ideographic space, blank cells on the
// page.
std::string squeezed(const std::string& text, bool without_box_drawing = false) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
    if (text.compare(i, 3, "\xE3\x80\x80") == 0) {
      i += 2;
      continue;
    }
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
      ++i;
      continue;
    }
    // U+2500-257F: KIVO draws the box-drawing characters as rules joined
    // from cell to cell, not as glyphs of a font; they leave no text.
    if (without_box_drawing && c == 0xE2 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0x94 ||
         static_cast<unsigned char>(text[i + 1]) == 0x95)) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// "" when the PDF's text (pdftotext, in the order of the page's content)
// is the text's, blanks aside; else where they part.
std::string text_given_back(const std::string& dir, const std::string& pdf, const std::string& utf8,
                            bool without_box_drawing = false) {
  const std::string want = squeezed(utf8, without_box_drawing);
  const std::string got =
      squeezed(tool({"pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"}, dir), without_box_drawing);
  if (got == want) return "";
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  return "the text parts at byte " + std::to_string(i) + " of " + std::to_string(want.size()) +
         ": wanted \"" + want.substr(i, 40) + "\", got \"" + got.substr(i, 40) + "\"";
}

// The page size pdfinfo gives: "595 x 842".
std::string page_size(const std::string& dir, const std::string& pdf) {
  std::smatch m;
  const std::string info = tool({"pdfinfo", pdf}, dir);
  static const std::regex size(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
  return std::regex_search(info, m, size) ? m[1].str() + " x " + m[2].str() : info;
}

int page_count(const std::string& dir, const std::string& pdf) {
  std::smatch m;
  const std::string info = tool({"pdfinfo", pdf}, dir);
  static const std::regex pages(R"(Pages:\s+([0-9]+))");
  return std::regex_search(info, m, pages) ? std::stoi(m[1].str()) : -1;
}

// The words of page 1 as pdftotext -bbox places them (points from the
// top left).
struct Word {
  double x_min, y_min, x_max, y_max;
  std::string text;
};
std::vector<Word> words_of(const std::string& dir, const std::string& pdf) {
  const std::string html = tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}, dir);
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it)
    words.push_back(Word{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
  return words;
}

// The ink of every page at 72 dots an inch (a dot a point): the box of
// the dots darker than light grey, as x0 y0 x1 y1 from the top left;
// empty pages leave it as it was.
struct Ink {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Ink ink_of(const std::string& dir, const std::string& pdf) {
  Ink ink;
  run_program({"pdftoppm", "-r", "72", "-gray", pdf, "ink"}, dir);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.rfind("ink", 0) != 0 || entry.path().extension() != ".pgm") continue;
    Gray page;
    if (!read_pgm(entry.path(), &page)) continue;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.pixels[static_cast<size_t>(y) * page.width + x] < 192) {
          ink.x0 = std::min(ink.x0, x);
          ink.y0 = std::min(ink.y0, y);
          ink.x1 = std::max(ink.x1, x);
          ink.y1 = std::max(ink.y1, y);
        }
    fs::remove(entry.path());
  }
  return ink;
}

// A PPD of two sizes, A4 the default, and their printable areas.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KIVOTEST.PPD"
*Manufacturer: "KIVO"
*Product: "(KIVO Test)"
*ModelName: "KIVO Test"
*ShortNickName: "KIVO Test"
*NickName: "KIVO Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 40 577 818"
*ImageableArea Letter/Letter: "12 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)PPD";

// A slice of the corpus: the first 60 KB of the New Maintainers' Guide,
// cut at a line end.
std::string corpus_slice() {
  const std::string guide = real_text_utf8();
  const size_t end = guide.rfind('\n', 60000);
  return end == std::string::npos ? guide : guide.substr(0, end + 1);
}

// The text in Big5, its lines that Big5 cannot hold left out; and the
// UTF-8 of what is kept.
void big5_of(const std::string& utf8, std::string* big5, std::string* kept) {
  for (const std::string& line : split_lines(utf8)) {
    const std::string b = convert(line + "\n", "UTF-8", "BIG5");
    if (b.empty()) continue;
    *big5 += b;
    *kept += line + "\n";
  }
}

// The texts every test prints: the sample in Big5 and in UTF-8, a slice
// of the corpus and the same in Big5.
struct Text {
  std::string name;
  std::string bytes;
  std::string utf8;  // what the PDF's text must be
  bool box_drawing;  // with box-drawing characters, which leave no text
};
const std::vector<Text>& texts() {
  static const std::vector<Text> all = [] {
    std::vector<Text> t;
    t.push_back({"sample.txt", read_source("samples/sample.txt"),
                 read_source("samples/sample.utf8.txt"), true});
    t.push_back({"sample.utf8.txt", read_source("samples/sample.utf8.txt"),
                 read_source("samples/sample.utf8.txt"), true});
    const std::string slice = corpus_slice();
    if (!slice.empty()) {
      t.push_back({"guide.txt", slice, slice, false});
      std::string big5, kept;
      big5_of(slice, &big5, &kept);
      t.push_back({"guide.big5.txt", big5, kept, false});
    }
    return t;
  }();
  return all;
}

class Filter : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = missing_tools();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

// Every text: a valid PDF, all of its characters given back in order, no
// character without a glyph, every font embedded with its ToUnicode map,
// no ink outside the PPD's printable area.
TEST_F(Filter, TextsComeBackWhole) {
  if (corpus_slice().empty()) GTEST_SKIP() << kRealTextAbsent;
  TempDir dir;
  dir.write({"kivotest.ppd", kPpd});
  for (const Text& text : texts()) {
    SCOPED_TRACE(text.name);
    dir.write({text.name, text.bytes});
    const RunResult r = print(kivo_config(), dir.path, text.name, {}, "kivotest.ppd");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string lines = filter_lines(r.err);
    EXPECT_EQ(lines.find("ERROR:"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("WARNING:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("DEBUG: kivo -cn -cd -ffa -of pdf -pw 595 -pl 842"), std::string::npos)
        << lines;
    dir.write({"out.pdf", r.out});
    ASSERT_EQ(qpdf_check(dir.path, "out.pdf"), "");
    EXPECT_EQ(text_given_back(dir.path, "out.pdf", text.utf8, text.box_drawing), "");
    const std::vector<std::string> fonts = split_lines(tool({"pdffonts", "out.pdf"}, dir.path));
    ASSERT_GT(fonts.size(), 2u);
    for (size_t i = 2; i < fonts.size(); ++i)
      EXPECT_NE(fonts[i].find(" yes yes yes "), std::string::npos) << fonts[i];
    // ImageableArea 18 40 577 818 of 595 x 842: from the top left, x 18
    // to 577, y 24 to 802.
    const Ink ink = ink_of(dir.path, "out.pdf");
    EXPECT_GE(ink.x0, 18);
    EXPECT_LE(ink.x1, 577);
    EXPECT_GE(ink.y0, 24);
    EXPECT_LE(ink.y1, 802);
  }
}

// Each option changes the page as asked: the page's size, where its first
// word stands, how many characters a line holds and how far apart the
// lines are.
TEST_F(Filter, OptionsChangeThePage) {
  // Lines of 100 Chinese characters, so that each wraps.
  std::string line;
  for (int i = 0; i < 20; ++i) line += "測試文字排版";
  line = line.substr(0, 100 * 3);
  std::string text;
  for (int i = 0; i < 40; ++i) text += line + "\n";
  TempDir dir;
  dir.write({"lines.txt", text});
  struct Page {
    std::string size;
    double x, y;      // the first word's top left
    size_t per_line;  // characters of the first line
    double advance;   // from the first line to the second
  };
  const auto page_of = [&](const std::vector<std::string>& options, const std::string& title,
                           std::string* err) {
    const RunResult r = print(kivo_config(), dir.path, "lines.txt", options, "", title);
    *err = filter_lines(r.err);
    Page page{"", -1, -1, 0, 0};
    if (r.status != 0) return page;
    dir.write({"out.pdf", r.out});
    EXPECT_EQ(qpdf_check(dir.path, "out.pdf"), "");
    page.size = page_size(dir.path, "out.pdf");
    const std::vector<Word> words = words_of(dir.path, "out.pdf");
    if (words.size() < 2) return page;
    // The body's first line is the first word of the Chinese text.
    size_t first = 0;
    while (first < words.size() && words[first].text.rfind("測", 0) != 0) ++first;
    if (first + 1 >= words.size()) return page;
    page.x = words[first].x_min;
    page.y = words[first].y_min;
    page.per_line = words[first].text.size() / 3;
    // The next line of the same column.
    for (size_t i = first + 1; i < words.size(); ++i)
      if (std::abs(words[i].x_min - page.x) < 1 && words[i].y_min > page.y) {
        page.advance = words[i].y_min - page.y;
        break;
      }
    return page;
  };
  std::string err;
  const Page plain = page_of({}, "notes", &err);
  // Letter, 36-point margins: 540 points of line, 38 cells of 14 points.
  EXPECT_EQ(plain.size, "612 x 792");
  EXPECT_NEAR(plain.x, 36, 1);
  EXPECT_EQ(plain.per_line, 38u);
  EXPECT_NEAR(plain.advance, 20, 0.5);
  struct Case {
    std::vector<std::string> options;
    std::string size;
    double dx, dy;  // the first word's place against the plain page's
    size_t per_line;
    double advance;
  };
  const std::vector<Case> cases = {
      {{"media=a4"}, "595 x 842", 0, 0, 37, 20},
      {{"media=legal"}, "612 x 1008", 0, 0, 38, 20},
      {{"PageSize=Custom.400x500"}, "400 x 500", 0, 0, 23, 20},
      {{"page-left=100", "page-top=120", "page-right=0"}, "612 x 792", 64, 84, 36, 20},
      // 7.5 inches at 10 and 20 characters an inch: 75 and 150 columns,
      // a Chinese character two of them.
      {{"cpi=10"}, "612 x 792", 0, 0, 37, 20.57},
      {{"cpi=20", "lpi=4"}, "612 x 792", 0, 0, 75, 18},
      {{"lpi=6"}, "612 x 792", 0, 0, 38, 12},
      {{"landscape"}, "792 x 612", 0, 0, 51, 20},
      {{"orientation-requested=4"}, "792 x 612", 0, 0, 51, 20},
      // Two columns of 234 points: 16 cells each.
      {{"columns=2"}, "612 x 792", 0, 0, 16, 20},
      {{"kivo-options='-fs 10 -dy 4'"}, "612 x 792", 0, 0, 45, 14},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& o : c.options) label += o + " ";
    SCOPED_TRACE(label);
    const Page page = page_of(c.options, "notes", &err);
    EXPECT_EQ(page.size, c.size) << err;
    EXPECT_NEAR(page.x - plain.x, c.dx, 1);
    if (c.options[0] != "landscape" && c.options[0] != "orientation-requested=4") {
      EXPECT_NEAR(page.y - plain.y, c.dy, 1);
    }
    EXPECT_EQ(page.per_line, c.per_line);
    EXPECT_NEAR(page.advance, c.advance, 0.5);
  }
  // Two columns: the second begins right of the middle.
  {
    const RunResult r = print(kivo_config(), dir.path, "lines.txt", {"columns=2"});
    dir.write({"out.pdf", r.out});
    size_t right = 0;
    for (const Word& w : words_of(dir.path, "out.pdf")) right += w.x_min > 306 ? 1 : 0;
    EXPECT_GT(right, 10u);
  }
  // Upside down (orientation-requested=6): the first line at the foot of
  // the sheet.
  {
    const Page page = page_of({"orientation-requested=6"}, "notes", &err);
    EXPECT_EQ(page.size, "612 x 792");
    EXPECT_GT(page.y, 700) << err;
  }
  // prettyprint: the title, the date and the page number above the text,
  // which moves down to make room.
  {
    const Page page = page_of({"prettyprint"}, "Weekly notes", &err);
    EXPECT_GE(page.y - plain.y, 30);
    std::string header;
    for (const Word& w : words_of(dir.path, "out.pdf"))
      if (w.y_max < page.y) header += (header.empty() ? "" : " ") + w.text;
    EXPECT_TRUE(std::regex_match(header, std::regex("Weekly notes [0-9]{4}-[0-9]{2}-[0-9]{2} 1")))
        << header;
  }
  // wrap=false: an English line runs on past the edge, and KIVO says so;
  // by default it wraps.
  {
    std::string english;
    for (int i = 0; i < 30; ++i) english += "words ";
    dir.write({"english.txt", english + "\n"});
    RunResult r = print(kivo_config(), dir.path, "english.txt", {"wrap=false"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("\nWARNING: 1 line runs off the right edge of the paper"),
              std::string::npos)
        << filter_lines(r.err);
    r = print(kivo_config(), dir.path, "english.txt");
    EXPECT_EQ(r.err.find("WARNING:"), std::string::npos) << filter_lines(r.err);
  }
}

// What the filter refuses: the job ends with an ERROR line and status 1,
// and no PDF.
TEST_F(Filter, BadOptionsEndTheJob) {
  TempDir dir;
  dir.write({"a.txt", "text\n"});
  struct Case {
    std::string option;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"kivo-options='-fs 10 /etc/passwd'",
       "ERROR: kivo-options: /etc/passwd is not a switch (kivo-options takes switches only, no "
       "file names)"},
      {"kivo-options='-cf /etc/passwd'",
       "ERROR: kivo-options: -cf is not allowed (no control files)"},
      {"kivo-options='-o /tmp/x.pdf'",
       "ERROR: kivo-options: -o is not allowed (the filter writes PDF to standard output)"},
      {"kivo-options=-zz", "ERROR: kivo-options: Illegal option -Z  "},
      // Refused by the run itself, in KIVO's words.
      {"kivo-options='-fs 0'", "ERROR: Illegal font size"},
      {"kivo-options='-fc3 no-such-font-at-all'", "ERROR: Font no.3 (no-such-font-at-all)"},
      {"columns=3", "ERROR: Bad columns value 3 (1 or 2)"},
      {"cpi=0", "ERROR: Bad cpi value 0 (characters per inch, above 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const RunResult r = print(kivo_config(), dir.path, "a.txt", {c.option});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\n" + c.line), std::string::npos) << filter_lines(r.err);
    EXPECT_NE(r.err.find("kivotopdf (PID"), std::string::npos);
  }
}

// Beside cups-filters' conversions, CUPS chooses KIVO for plain text: its
// cost is below texttopdf's.
TEST_F(Filter, ChosenBeforeTexttopdf) {
  const std::string convs = "/usr/share/cups/mime/cupsfilters.convs";
  if (::access(convs.c_str(), R_OK) != 0) GTEST_SKIP() << convs << " is missing (cups-filters)";
  CupsConfig both("kivotopdf", KIVOTOPDF_BINARY, read_source("src/cupsfilter/kivo.convs"));
  both.dir.write({"mime/cupsfilters.convs", read_file(convs)});
  both.dir.write({"a.txt", "text\n"});
  const RunResult r = run_program(
      {"cupsfilter", "-c", both.conf, "-m", "application/pdf", "--list-filters", "a.txt"},
      both.dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "kivotopdf\n");
}

// An empty text is one empty page (texttopdf writes nothing at all).
TEST_F(Filter, AnEmptyTextIsOnePage) {
  TempDir dir;
  dir.write({"empty.txt", ""});
  const RunResult r = print(kivo_config(), dir.path, "empty.txt", {}, "", "notes", "text/plain");
  ASSERT_EQ(r.status, 0) << r.err;
  dir.write({"out.pdf", r.out});
  EXPECT_EQ(qpdf_check(dir.path, "out.pdf"), "");
  EXPECT_EQ(page_count(dir.path, "out.pdf"), 1);
}

// The filter by hand, as CUPS starts it after another filter: the text on
// standard input.
RunResult filter(const std::string& dir, const std::vector<std::string>& args,
                 const std::string& input) {
  std::vector<std::string> argv = {KIVOTOPDF_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir, input);
}

TEST_F(Filter, StandardInputAndItsArguments) {
  TempDir dir;
  const RunResult r = filter(dir.path, {"7", "lp", "notes", "1", "media=a5 cpi=12"}, "中文 text\n");
  ASSERT_EQ(r.status, 0) << r.err;
  dir.write({"out.pdf", r.out});
  EXPECT_EQ(qpdf_check(dir.path, "out.pdf"), "");
  EXPECT_EQ(page_size(dir.path, "out.pdf"), "420 x 595");
  EXPECT_EQ(squeezed(tool({"pdftotext", "-enc", "UTF-8", "out.pdf", "-"}, dir.path)), "中文text");
  EXPECT_NE(r.err.find("DEBUG: kivo -cn -cd -ffa -of pdf -pw 420 -pl 595 -ml 36 -mb 36 -mr 36 "
                       "-mt 36 -tw -tc 58 -\n"),
            std::string::npos)
      << r.err;
  // No progress marks reach CUPS; every line has its prefix.
  for (const std::string& line : split_lines(r.err))
    EXPECT_TRUE(std::regex_search(line, std::regex("^(DEBUG|INFO|WARNING|ERROR): "))) << line;
  // A user control file is never read.
  dir.write({"kivorc", "-fs 40 -pn a3\n"});
  const RunResult rc = run_program({KIVOTOPDF_BINARY, "7", "lp", "notes", "1", ""}, dir.path,
                                   "text\n", {"KIVORC=" + dir.path + "/kivorc", "KIVO_NO_RC=0"});
  ASSERT_EQ(rc.status, 0) << rc.err;
  dir.write({"rc.pdf", rc.out});
  EXPECT_EQ(page_size(dir.path, "rc.pdf"), "612 x 792");
  // The arguments filter(7) gives, or none of the job.
  const RunResult usage = filter(dir.path, {"7", "lp"}, "");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "Usage: kivotopdf job-id user title copies options [file]\n");
  EXPECT_EQ(usage.out, "");
  // A file that is not there.
  const RunResult missing = filter(dir.path, {"7", "lp", "t", "1", "", "none.txt"}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("ERROR: Text file not found: none.txt\n"), std::string::npos)
      << missing.err;
}

// A cancelled job: SIGTERM while the text is still coming. The filter
// ends at once with status 1, and what it wrote is no whole PDF.
TEST_F(Filter, SigtermStopsWithoutAWholePdf) {
  int in[2], out[2], err[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    ::execl(KIVOTOPDF_BINARY, "kivotopdf", "9", "lp", "long", "1", "", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Pages of text, and then the rest of the job held back.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "第 " + std::to_string(i) + " 行：中文與 English text.\n";
  ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::usleep(500 * 1000);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  std::string document, messages;
  char buffer[65536];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) document.append(buffer, n);
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) messages.append(buffer, n);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  for (int fd : {in[1], out[0], err[0]}) ::close(fd);
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(messages.find("INFO: Job cancelled; the PDF was not finished\n"), std::string::npos)
      << messages;
  EXPECT_EQ(document.find("%%EOF"), std::string::npos);
  EXPECT_EQ(document.find("startxref"), std::string::npos);
  TempDir dir;
  dir.write({"cut.pdf", document});
  EXPECT_NE(run_program({"qpdf", "--check", "cut.pdf"}, dir.path).status, 0);
}

// The issue's measure, beside cups-filters' texttopdf in the same run:
// KIVO's PDF smaller, no character a box where texttopdf draws boxes, and
// the text given back where texttopdf's cannot be read. The table goes to
// standard output.
//
// texttopdf's boxes: it writes its fonts whole, each with Identity-H and
// two-byte codes that are the font's glyph ids, in hexadecimal strings of
// uncompressed content; glyph 0 is the font's .notdef, a box.
size_t texttopdf_boxes(const std::string& dir, const std::string& pdf) {
  run_program({"qpdf", "--qdf", "--object-streams=disable", pdf, "qdf.pdf"}, dir);
  const std::string content = read_file(dir + "/qdf.pdf");
  static const std::regex shown(R"(<([0-9a-fA-F]+)> ?Tj)");
  size_t boxes = 0;
  for (auto it = std::sregex_iterator(content.begin(), content.end(), shown);
       it != std::sregex_iterator(); ++it) {
    const std::string hex = (*it)[1];
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) boxes += hex.compare(i, 4, "0000") == 0;
  }
  return boxes;
}

TEST_F(Filter, AgainstTexttopdf) {
  if (!installed(kTexttopdf)) GTEST_SKIP() << kTexttopdf << " is not installed (cups-filters)";
  if (corpus_slice().empty()) GTEST_SKIP() << kRealTextAbsent;
  TempDir dir;
  std::printf("%-16s %10s %10s %6s %6s %8s %8s\n", "text", "KIVO B", "t2pdf B", "KIVO", "t2pdf",
              "KIVO txt", "t2pdf txt");
  for (const Text& text : texts()) {
    SCOPED_TRACE(text.name);
    dir.write({text.name, text.bytes});
    const RunResult kivo = print(kivo_config(), dir.path, text.name);
    const RunResult t2p = print(texttopdf_config(), dir.path, text.name);
    ASSERT_EQ(kivo.status, 0) << kivo.err;
    ASSERT_EQ(t2p.status, 0) << t2p.err;
    dir.write({"kivo.pdf", kivo.out});
    dir.write({"t2p.pdf", t2p.out});
    ASSERT_EQ(qpdf_check(dir.path, "kivo.pdf"), "");
    // KIVO says every character it has no glyph for; it says none.
    const size_t kivo_boxes =
        filter_lines(kivo.err).find("has no glyph") == std::string::npos ? 0 : 1;
    const size_t t2p_boxes = texttopdf_boxes(dir.path, "t2p.pdf");
    const bool kivo_text = text_given_back(dir.path, "kivo.pdf", text.utf8, text.box_drawing) == "";
    const bool t2p_text = text_given_back(dir.path, "t2p.pdf", text.utf8, text.box_drawing) == "";
    std::printf("%-16s %10zu %10zu %6zu %6zu %8s %8s\n", text.name.c_str(), kivo.out.size(),
                t2p.out.size(), kivo_boxes, t2p_boxes, kivo_text ? "whole" : "no",
                t2p_text ? "whole" : "no");
    EXPECT_EQ(kivo_boxes, 0u);
    EXPECT_TRUE(kivo_text);
    EXPECT_FALSE(t2p_text);
    // Big5 texts texttopdf reads as UTF-8: what it prints is no Chinese
    // at all, in fewer bytes. Of a UTF-8 text it makes a larger PDF with
    // boxes for the fullwidth punctuation.
    if (text.bytes == text.utf8) {
      EXPECT_LT(kivo.out.size(), t2p.out.size());
      EXPECT_GT(t2p_boxes, 0u);
    }
  }
}

}  // namespace
