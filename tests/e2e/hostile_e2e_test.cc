// Hostile and careless input: files that change under KIVO, special files
// where fonts and texts are looked for, numbers at their limits, names
// that would break the document. Every run ends with a message or a
// document Ghostscript reads to its end; none hangs or dies of a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/pdf_checks.h"
#include "support/ttf_builder.h"

namespace {

// A font of many squares: A440.. map to glyphs 1.., each of its own size.
TtfFont squares_font_glyphs(int count) {
  TtfFont f;
  f.glyphs.push_back(TtfGlyph{});
  for (int i = 0; i < count; ++i) {
    f.glyphs.push_back(ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + i), 500));
    f.big5[static_cast<uint16_t>(0xA440 + i)] = static_cast<uint16_t>(i + 1);
  }
  f.box = TtfBox{0, 0, 1000, 1000};
  return f;
}

std::string squares_font(int count) {
  return build_ttf(squares_font_glyphs(count));
}

std::string characters(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += big5_pair(static_cast<uint16_t>(0xA440 + i));
  return text + "\n";
}

// What a run said and made whose font was cut short while it ran.
struct CutRun {
  int status = -1;
  bool signalled = false;
  std::string document, err;
};

// Runs kivo with `args` in dir, the text from a pipe: `first`, then, once
// the page has begun (the font is open), the font dir/font cut to
// `cut_to` bytes, then `second`. The document is standard output, or the
// file `pdf` of dir.
CutRun run_with_font_cut(const TempDir& dir, const std::vector<std::string>& args,
                         const std::string& font, size_t cut_to, const std::string& first,
                         const std::string& second, const std::string& pdf = "") {
  CutRun result;
  const std::string out_path = dir.path + "/out.ps", err_path = dir.path + "/err.txt";
  // Nothing of a run before: the wait below is for this run's first words.
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  int text[2];
  if (::pipe(text) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(text[0], 0);
    ::close(text[0]);
    ::close(text[1]);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    std::vector<const char*> argv = {KIVO_BINARY};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back("/dev/stdin");
    argv.push_back(nullptr);
    ::execv(KIVO_BINARY, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(text[0]);
  if (::write(text[1], first.data(), first.size()) != static_cast<ssize_t>(first.size()))
    ADD_FAILURE() << "the text's first part was not written";
  // Once the page has begun, the font is open: cut it.
  for (int i = 0; i < 500; ++i) {
    struct stat st;
    if (::stat(err_path.c_str(), &st) == 0 && st.st_size > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (::truncate((dir.path + "/" + font).c_str(), static_cast<off_t>(cut_to)) != 0)
    ADD_FAILURE() << "the font was not cut";
  if (::write(text[1], second.data(), second.size()) != static_cast<ssize_t>(second.size()))
    ADD_FAILURE() << "the text's second part was not written";
  ::close(text[1]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return result;
  result.signalled = !WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.document =
      run_program({"cat", pdf.empty() ? out_path : dir.path + "/" + pdf}, dir.path).out;
  result.err = run_program({"cat", err_path}, dir.path).out;
  return result;
}

// A font cut short while KIVO reads the text from a pipe: the glyphs after
// the cut are drawn from the bytes read when the font opened, a small font
// being read whole. (A memory map of the font would end the run with a bus
// error.)
TEST(HostileE2E, FontTruncatedDuringTheRun) {
  TempDir dir;
  dir.write({"f.ttf", squares_font(40)});
  const CutRun r = run_with_font_cut(dir, {"-fp", ".", "-fc3", "f"}, "f.ttf", 0, characters(0, 5),
                                     characters(5, 35));
  ASSERT_FALSE(r.signalled);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.document.find("/d3a467 {{"), std::string::npos);  // the 40th glyph, after the cut
  EXPECT_EQ(gs_check(r.document), "");
}

// A font too large to be read whole, cut short while KIVO runs: the glyphs
// whose bytes the file still has are drawn; the first whose bytes lie past
// its new end is damaged, said once, and its character and those after it
// are left as empty cells; the document is whole, in PostScript and PDF.
TEST(HostileE2E, LargeFontCutShortDuringTheRun) {
  TempDir dir;
  TtfFont f = squares_font_glyphs(40);
  f.extra_tables["zpad"] = std::string(300 * 1024, '\0');  // past the size read whole
  const std::string font = build_ttf(f);
  // The file cut where the data of glyph 20 (the 20th character, A453)
  // begins.
  const size_t glyf = ttf_get_u32(font, 12 + 16 * 1 + 8);
  ASSERT_EQ(font.substr(12 + 16 * 1, 4), "glyf");
  const size_t loca_record = font.find("loca", 12);
  const size_t loca = ttf_get_u32(font, loca_record + 8);
  const size_t cut = glyf + ttf_get_u32(font, loca + 4 * 20);
  dir.write({"f.ttf", font});
  const std::string said =
      "Font no.3 (./f.ttf): glyph 20 is damaged (its data cannot be read: the font file has "
      "become shorter since it was opened); characters with damaged glyphs are left as empty "
      "cells\n";
  for (const bool pdf : {false, true}) {
    SCOPED_TRACE(pdf ? "PDF" : "PostScript");
    dir.write({"f.ttf", font});
    std::vector<std::string> args = {"-fp", ".", "-fc3", "f"};
    if (pdf) {
      args.push_back("-o");
      args.push_back("out.pdf");
    }
    const CutRun r = run_with_font_cut(dir, args, "f.ttf", cut, characters(0, 5), characters(5, 35),
                                       pdf ? "out.pdf" : "");
    ASSERT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said), r.err.rfind(said));
    if (pdf) {
      // Whether the first glyph's subset was tried before the cut or after
      // it, the glyphs are drawn from their outlines (in a font made of
      // them, or in Type 3 fonts).
      EXPECT_NE(r.err.find("Font no.3 (./f.ttf): no subset of it can be embedded (the font's "
                           "tables cannot be read (the font file has become shorter since it "
                           "was opened)); its glyphs are "),
                std::string::npos)
          << r.err;
      EXPECT_EQ(qpdf_check(dir.path + "/out.pdf"), "");
    } else {
      EXPECT_NE(r.document.find("/d3a452 {{"), std::string::npos);  // the 19th, before the cut
      EXPECT_EQ(r.document.find("/d3a453 {{"), std::string::npos);  // the 20th, past it
      EXPECT_EQ(r.document.find("/d3a467 {{"), std::string::npos);  // the 40th
      EXPECT_EQ(gs_check(r.document), "");
    }
  }
}

// Where a font is looked for, a FIFO, a directory or a name too long for
// the system is no font: the search does not wait on the FIFO, and the
// message says why the font cannot be had.
struct UnusableCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
};

TEST(HostileE2E, FontsThatAreNoFiles) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path + "/ntu_kai.ttf").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path + "/fifo.ttf").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir.path + "/dir.ttf").c_str(), 0755), 0);
  dir.write({"doc.txt", "\xA4\x40\n"});
  const std::string long_name(300, 'k');
  const UnusableCase cases[] = {
      {"FifoOnThePath",
       {"-fp", ".", "-fc3", "fifo", "doc.txt"},
       "Font no.3 (fifo) cannot be read: ./fifo.ttf is not a regular file\n"},
      {"FifoByPath",
       {"-fc3", "./fifo.ttf", "doc.txt"},
       "Font no.3 (./fifo.ttf) cannot be read: ./fifo.ttf is not a regular file\n"},
      {"DefaultNameAFifo",
       {"-fp", ".", "doc.txt"},
       "Font no.3 (ntu_kai) cannot be read: ./ntu_kai.ttf is not a regular file\n"},
      {"Directory",
       {"-fp", ".", "-fc3", "dir", "doc.txt"},
       "Font no.3 (dir) cannot be read: ./dir.ttf is a directory\n"},
      {"NameTooLong",
       {"-fp", ".", "-fc3", long_name, "doc.txt"},
       "Font no.3 (" + long_name + ") cannot be read: ./" + long_name +
           ".ttf: File name too long\n"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"timeout", "20", KIVO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// The glyphs a document draws: each turns its cell with "rd rt".
size_t glyph_draws(const std::string& document) {
  size_t count = 0;
  for (size_t at = document.find(" tr rd rt "); at != std::string::npos;
       at = document.find(" tr rd rt ", at + 1))
    ++count;
  return count;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct OffPaperCase {
  const char* name;
  std::string text;
  size_t drawn;  // glyph procedures called without -tp
  std::string err = "[1]\n";
};

// A pen driven millions of points off the paper: glyphs there cannot be
// seen and would stop an interpreter's fill with a limitcheck.
TEST(HostileE2E, GlyphsFarOffThePaperAreNotDrawn) {
  const OffPaperCase cases[] = {
      {"PenMovedUp", repeated("@cy1000-@", 10000) + characters(0, 2), 0},
      {"BlankLinesOfHugeSpacing", "@dz30000-@" + std::string(400, '\n') + characters(0, 1), 0},
      // The size wraps to -31061: the first cell reaches back over the
      // paper's left edge and is drawn; the next lies wholly off it.
      {"SizeWrappedNegative", "@fsx99999+@" + characters(0, 2), 1},
      {"OnThePaperAsEver", characters(0, 3), 3},
      // Slanted by 327.67 at 32767 points: ten million points of glyph.
      {"SlantedFartherThanAFillReaches", "@fsy32767@@fiy32767fi1@" + characters(0, 2), 0,
       "[1]\nChinese characters of 12 by 32767 points slanted 20 by 32767 reach farther than a "
       "printer can fill; such characters are left out\n[2]\n"},
  };
  for (const OffPaperCase& c : cases) {
    for (const bool pdf : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pdf ? " -tp" : ""));
      std::vector<std::string> args = {"-fp", ".", "-fc3", "f", "doc.txt"};
      if (pdf) args.insert(args.begin(), "-tp");
      RunResult r = run_kivo(args, {{"f.ttf", squares_font(3)}, {"doc.txt", c.text}});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(gs_check(r.out), "");
      if (!pdf) {
        EXPECT_EQ(glyph_draws(r.out), c.drawn);
      }
    }
  }
}

TEST(HostileE2E, PaperOfAtMost14400PointsASide) {
  const std::string refused = "The paper is larger than 14400 points (200 inches) on a side\n";
  const std::vector<FileEntry> files = {{"f.ttf", squares_font(1)}, {"doc.txt", characters(0, 1)}};
  for (const std::vector<std::string>& paper :
       {std::vector<std::string>{"-pl", "14401"}, {"-pw", "8400000"}, {"-pl", "14401", "-tl"}}) {
    SCOPED_TRACE(paper[0] + " " + paper[1]);
    std::vector<std::string> args = {"-fp", ".", "-fc3", "f", "doc.txt"};
    args.insert(args.begin(), paper.begin(), paper.end());
    RunResult r = run_kivo(args, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refused);
  }
  RunResult r =
      run_kivo({"-pl", "14400", "-pw", "14400", "-fp", ".", "-fc3", "f", "doc.txt"}, files);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
  EXPECT_NE(r.out.find("%%BoundingBox: 0 0 14400.00 14400.00\n"), std::string::npos);
}

// A Big5 font's cell is its font box, written "%.3f": a box of 3537 units
// at 1 point would be scaled by 0.000, no glyph in a procedure and a
// Type 3 font no interpreter can set.
TEST(HostileE2E, CellScaleThatWouldBeWrittenAsZero) {
  TtfFont f;
  f.glyphs = {TtfGlyph{}, ttf_rect_glyph(0, 0, 3000, 3000)};
  f.big5 = {{0xA440, 1}, {0xA441, 1}};
  f.box = TtfBox{0, 0, 3537, 3537};
  const std::vector<FileEntry> files = {{"f.ttf", build_ttf(f)},
                                        {"doc.txt", "\xA4\x40\xA4\x41\n@fs2@\xA4\x40\n"}};
  for (const bool pdf : {false, true}) {
    SCOPED_TRACE(pdf ? "-tp" : "procedures");
    std::vector<std::string> args = {"-fs", "1", "-fp", ".", "-fc3", "f", "doc.txt"};
    if (pdf) args.insert(args.begin(), "-tp");
    RunResult r = run_kivo(args, files);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.err,
        "[1]\nFont no.3 (./f.ttf): its cell of 3537 by 3537 units cannot be drawn at 1 by 1 points"
        " (its scale would be written as 0); such characters are left as empty cells\n"
        "Font no.3 (f) has no glyph for 2 characters: A440 (U+4E00), A441 (U+4E59); -ffa takes "
        "them from other installed fonts\n");
    EXPECT_EQ(gs_check(r.out), "");
    EXPECT_EQ(r.out.find("0.000"), std::string::npos);
    // At 2 points the scale is 0.001: drawn.
    EXPECT_NE(r.out.find(pdf ? " 0.001 0.001 [] kfm def" : "s 0.001 0.001 scale"),
              std::string::npos);
  }
}

// File names and arguments go into the header comments: a line end in one
// would end the comment and run the rest as PostScript.
TEST(HostileE2E, ArgumentsInTheHeaderCommentsStayComments) {
  struct NameCase {
    std::string file, shown;
  };
  const NameCase cases[] = {
      {"n\nquit", "n\\012quit"},
      {"cr\r(x) =", "cr\\015(x) ="},
      {"ff\f", "ff\\014"},
      {"\xE4\xB8\xAD.txt", "\\344\\270\\255.txt"},
      {"plain name (1).txt", "plain name (1).txt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.shown);
    RunResult r = run_kivo({"-fp", ".", "-fc3", "f", c.file},
                           {{"f.ttf", squares_font(1)}, {c.file, characters(0, 1)}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
    const std::vector<std::string> lines = split_lines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "%%Title: " + c.shown);
    EXPECT_EQ(lines[2], std::string("%% generating command: kivo -fp . -fc3 f ") + c.shown);
  }
}

// A DSC line holds at most 255 characters: the title of a long path is
// cut to fit (a path of 3,154 characters once made a line of 3,170), never
// inside the escape of a byte; the rest of the header as before.
TEST(HostileE2E, LongTitlesCutToALine) {
  const std::string folder = std::string(200, 'd') + "/";
  const std::string chinese = "\xE4\xB8\xAD";  // 中: \344\270\255
  const struct {
    std::string file, shown;
  } cases[] = {
      // "%%Title: " and 246 characters at most.
      {folder + std::string(100, 'f') + ".txt", folder + std::string(45, 'f')},
      {folder + std::string(42, 'f') + ".txt", folder + std::string(42, 'f') + ".tx"},
      {folder + std::string(41, 'f') + ".txt", folder + std::string(41, 'f') + ".txt"},
      {folder + std::string(37, 'f') + chinese + ".txt",
       folder + std::string(37, 'f') + "\\344\\270"},
      {folder + std::string(38, 'f') + chinese + ".txt", folder + std::string(38, 'f') + "\\344"},
      {folder + std::string(42, 'f') + chinese + ".txt", folder + std::string(42, 'f')},
      {folder + std::string(40, 'f') + "\n.txt", folder + std::string(40, 'f') + "\\012."},
      {folder + std::string(43, 'f') + "\n.txt", folder + std::string(43, 'f')},
  };
  for (const auto& c : cases) {
    for (const bool pdf : {false, true}) {
      SCOPED_TRACE(c.shown + (pdf ? " -tp" : ""));
      std::vector<std::string> args = {"-fp", ".", "-fc3", "f", c.file};
      if (pdf) args.insert(args.begin(), "-tp");
      RunResult r = run_kivo(args, {{"f.ttf", squares_font(1)}, {c.file, characters(0, 1)}},
                             {"SOURCE_DATE_EPOCH=0"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(gs_check(r.out), "");
      const std::vector<std::string> lines = split_lines(r.out);
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[1], "%%Title: " + c.shown);
      EXPECT_LE(lines[1].size(), 255u);
      EXPECT_EQ(lines[2].rfind(pdf ? "%%Creator: " : "%% generating command: ", 0), 0u) << lines[2];
    }
  }
}

// A picture is wrapped as a document of its own, its name a comment too:
// its %%EndComments, %%Trailer and %%EOF are the picture's, not ours.
TEST(HostileE2E, PicturesAreDocumentsInTheDocument) {
  const std::string picture =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n"
      "0 0 10 10 rectfill\n%%Trailer\n%%EOF";  // no line end at the end
  const struct {
    std::string file, shown;
  } cases[] = {
      {"pic.eps", "pic.eps"},
      {"a\nb (1).eps", "a\\012b (1).eps"},
      // "%%BeginDocument: " and 238 characters at most, as a DSC line holds.
      // (The name is at most 255 bytes, its escapes make it longer.)
      {std::string(150, 'd') + "/" + repeated("\xE4\xB8\xAD", 20) + ".eps",
       std::string(150, 'd') + "/" + repeated("\\344\\270\\255", 7)},
  };
  for (const auto& c : cases) {
    for (const bool pdf : {false, true}) {
      SCOPED_TRACE(c.shown + (pdf ? " -tp" : ""));
      std::vector<std::string> args = {"-fp", ".", "-fc3", "f", "doc.txt"};
      if (pdf) args.insert(args.begin(), "-tp");
      RunResult r = run_kivo(
          args,
          {{"f.ttf", squares_font(1)}, {c.file, picture}, {"doc.txt", "A@if" + c.file + "@B\n"}});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(gs_check(r.out), "");
      const size_t begin = r.out.find("\n%%BeginDocument: " + c.shown + "\n%!PS-Adobe-3.0");
      ASSERT_NE(begin, std::string::npos);
      EXPECT_NE(r.out.find("%%EOF\n%%EndDocument\ncount kec sub {pop} repeat countdictstack ked "
                           "sub {end} repeat\nrsp\n",
                           begin),
                std::string::npos);
    }
  }
}

// A picture that leaves operands on the stack or dictionaries on the
// dictionary stack (Ghostscript reads it alone without a word) is cleaned
// up after: the page's restore finds its save, and the document reads to
// its end.
TEST(HostileE2E, PicturesThatLeaveThingsBehind) {
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n";
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"operands", "1 2 3 0 0 10 10 rectfill\n"},
      {"dictionaries", "5 dict begin 5 dict begin /x 1 def 0 0 10 10 rectfill\n"},
      {"both", "(a) 7 dict begin 0 0 10 10 rectfill 8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = head + c.body + "%%EOF\n";
    ASSERT_EQ(gs_check(picture), "");  // a picture Ghostscript takes alone
    for (const bool tp : {false, true}) {
      std::vector<std::string> args = {"-fp", ".", "-fc3", "f", "doc.txt"};
      if (tp) args.insert(args.begin(), "-tp");
      RunResult r = run_kivo(args, {{"f.ttf", squares_font(1)},
                                    {"pic.eps", picture},
                                    {"doc.txt", "A@ifpic.eps@B\n\fnext page\n"}});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(gs_check(r.out), "");
    }
  }
}

// The longest PostScript string of a document, in bytes as written.
size_t longest_string(const std::string& document) {
  size_t longest = 0;
  for (size_t i = 0; i < document.size(); ++i) {
    if (document[i] != '(') continue;
    size_t j = i + 1;
    int depth = 1;
    for (; j < document.size() && depth > 0; ++j) {
      if (document[j] == '\\')
        ++j;
      else if (document[j] == '(')
        ++depth;
      else if (document[j] == ')')
        --depth;
    }
    longest = std::max(longest, j - i - 2);
    i = j - 1;
  }
  return longest;
}

// Printers stop at strings of more than 65,535 bytes, Ghostscript at 16 MB:
// a kerned line set as one run (the right margin relaxed, or a file of carriage
// returns only, which is one line) goes on in string after string.
TEST(HostileE2E, LongLinesInStringsPrintersTake) {
  const std::string kOneLineLost =
      "1 line runs off the right edge of the paper; -tw wraps English text\n";
  std::string mac_lines;
  for (int i = 0; i < 40000; ++i) mac_lines += "ab(c)\r";
  struct LineCase {
    const char* name;
    std::vector<std::string> args;
    std::string text;
    std::string err;
    std::string ends = "";  // how the centred line's string ends, when given
  };
  const LineCase cases[] = {
      {"RelaxedLine", {"-tk", "-tr"}, std::string(150000, 'a') + "(b)\n", "[1]\n" + kOneLineLost},
      {"RelaxedOutlinedLine", {"-tk", "-tr", "-fo"}, std::string(150000, ')') + "\n",
       "[1]\n" + kOneLineLost},
      {"CarriageReturnsOnly", {"-tk", "-tr"}, mac_lines, "[1]\n" + kOneLineLost},
      {"CentredLine",
       {},
       "@ie" + std::string(70000, '(') + "@\n",
       "[1]\nA centred line is longer than 65535 bytes; the rest of it is left out\n\n"},
      // The "(" that does not fit in the last byte ends the line: the "x"
      // after it, which would, is left out with it.
      {"CentredLineCutWhereACharacterDoesNotFit",
       {},
       "@ie" + std::string(65534, 'a') + "(x@\n",
       "[1]\nA centred line is longer than 65535 bytes; the rest of it is left out\n\n",
       "a) cshow"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-fp", ".", "-fc3", "f", "doc.txt"};
    args.insert(args.begin(), c.args.begin(), c.args.end());
    RunResult r = run_kivo(args, {{"f.ttf", squares_font(1)}, {"doc.txt", c.text}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_LE(longest_string(r.out), 65535u);
    EXPECT_GT(longest_string(r.out), 65000u);
    if (!c.ends.empty()) {
      EXPECT_NE(r.out.find(c.ends + "\n"), std::string::npos);
    }
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// The page as Ghostscript draws it at 300 dpi, as a bitmap file.
std::string page_bitmap(const std::string& document) {
  TempDir dir;
  dir.write({"doc.ps", document});
  RunResult gs = run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw",
                              "-r300", "-sOutputFile=-", "doc.ps"},
                             dir.path);
  EXPECT_EQ(gs.status, 0) << gs.err;
  return gs.out;
}

// In a kerned run of -tna every space of a tab is a character of the run:
// a tab of thousands of spaces is written as the move they make, and looks
// as its spaces do.
TEST(HostileE2E, LongTabsInKernedRunsLookAsTheirSpaces) {
  for (const bool outlined : {false, true}) {
    SCOPED_TRACE(outlined ? "outlined" : "filled");
    std::vector<std::string> args = {"-tk", "-tna", "-fs", "2", "-fp", ".", "-fc3", "f", "doc.txt"};
    if (outlined) args.insert(args.begin(), "-fo");
    const std::vector<FileEntry> font = {{"f.ttf", squares_font(1)}};
    auto run = [&](const std::string& text) {
      std::vector<FileEntry> files = font;
      files.push_back({"doc.txt", text});
      return run_kivo(args, files);
    };
    const RunResult tab = run("@dt300@ab\tcd\tef\n");
    const RunResult spaces =
        run("ab" + std::string(300, ' ') + "cd" + std::string(300, ' ') + "ef\n");
    ASSERT_EQ(tab.status, 0) << tab.err;
    ASSERT_EQ(spaces.status, 0) << spaces.err;
    EXPECT_NE(tab.out.find(" 299 mul exch 299 mul exch rmoveto ("), std::string::npos);
    EXPECT_EQ(page_bitmap(tab.out), page_bitmap(spaces.out));
    // Tabs of 32,767 spaces: a small document, however many tabs.
    const RunResult huge = run("@dt32767@" + std::string(20000, '\t') + "x\n");
    ASSERT_EQ(huge.status, 0) << huge.err;
    EXPECT_LT(huge.out.size(), 2000000u);
    EXPECT_EQ(gs_check(huge.out), "");
  }
}

}  // namespace
