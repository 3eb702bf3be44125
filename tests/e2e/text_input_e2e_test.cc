// Text as users have it: UTF-8 and Big5 variants, found or asked for;
// invalid bytes counted; standard input; several files; --help, --version.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/debian_fonts.h"
#include "support/pdf_checks.h"
#include "support/ttf_builder.h"

namespace {

// Every character Big5 has (that the C library converts), forty a line.
// A few characters have two Big5 codes (A2CC and A451 are both U+5341);
// UTF-8 has one, drawn as the lower code, so the second is left out: under
// -tp the two codes are two Type 3 glyphs, which the interpreter may cache
// at different sub-pixel phases.
std::string every_big5_character() {
  std::string text;
  std::set<std::string> seen;
  int on_line = 0;
  for (int lead = 0xA1; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = convert(pair, "BIG5", "UTF-8");
      if (utf8.empty() || !seen.insert(utf8).second) continue;
      text += pair;
      if (++on_line == 40) {
        text += '\n';
        on_line = 0;
      }
    }
  }
  return text + "\n";
}

// A Big5 text converted with iconv to UTF-8 gives the pages the Big5 text
// gives, pixel for pixel, in both modes.
void expect_utf8_pages_are_the_big5_pages(const std::string& name, const std::string& big5_text,
                                          const std::vector<std::string>& switches = {}) {
  const std::string picture = read_source("samples/picture.eps");
  const std::string utf8 = convert(big5_text, "BIG5", "UTF-8");
  ASSERT_FALSE(utf8.empty()) << name;
  for (const bool pdf : {false, true}) {
    SCOPED_TRACE(name + (pdf ? " -tp" : ""));
    std::vector<std::string> args = {"-fc3", "bkai00mp", "-fc4", "bkai00mp", "doc.txt"};
    if (pdf) args.insert(args.begin(), "-tp");
    args.insert(args.begin(), switches.begin(), switches.end());
    const RunResult big5 = run_kivo(args, {{"doc.txt", big5_text}, {"picture.eps", picture}});
    const RunResult unicode = run_kivo(args, {{"doc.txt", utf8}, {"picture.eps", picture}});
    ASSERT_EQ(big5.status, 0) << big5.err;
    ASSERT_EQ(unicode.status, 0) << unicode.err;
    EXPECT_EQ(unicode.err, big5.err);  // no count line: the text is good UTF-8
    EXPECT_EQ(gs_check(unicode.out), "");
    const std::vector<std::string> big5_pages = pages_of("doc.ps", big5.out);
    ASSERT_FALSE(big5_pages.empty());
    EXPECT_GT(big5_pages[0].size(), 100000u);
    EXPECT_TRUE(pages_of("doc.ps", unicode.out) == big5_pages);
  }
}

// The bundled sample and every character Big5 has.
TEST(TextInputE2E, Utf8PagesAreTheBig5Pages) {
  const DebianFont& font = kBkai00mp;
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  expect_utf8_pages_are_the_big5_pages("Sample", read_source("samples/sample.txt"));
  expect_utf8_pages_are_the_big5_pages("EveryBig5Character", every_big5_character());
}

// A real text: the Debian New Maintainers' Guide in Traditional Chinese
// (maint-guide-zh-tw), its first lines that Big5 can hold, read without
// control codes (it has e-mail addresses).
TEST(TextInputE2E, RealTextUtf8PagesAreTheBig5Pages) {
  const DebianFont& font = kBkai00mp;
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  const std::string guide = real_text_utf8();
  if (guide.empty()) GTEST_SKIP() << kRealTextAbsent;
  std::string big5;
  std::istringstream lines(guide);
  for (std::string line; big5.size() < 60000 && std::getline(lines, line);) {
    const std::string converted = convert(line + "\n", "UTF-8", "BIG5");
    if (!converted.empty()) big5 += converted;
  }
  ASSERT_GT(big5.size(), 50000u);
  expect_utf8_pages_are_the_big5_pages("maint-guide", big5, {"-cd"});
}

// A font of squares of different widths: Big5 map A440.., or the Unicode
// map of the same characters.
std::string squares(bool unicode) {
  TtfFont f = e2e_font_glyphs();
  f.glyphs.resize(1);
  const uint16_t big5[] = {0xA440, 0xA441, 0xA4A4};         // 一 乙 中
  const uint32_t code_points[] = {0x4E00, 0x4E59, 0x4E2D};  // the same
  for (uint16_t i = 0; i < 3; ++i) {
    f.glyphs.push_back(ttf_rect_glyph(0, 0, static_cast<int16_t>(300 + 200 * i), 900));
    if (unicode)
      f.unicode[code_points[i]] = static_cast<uint16_t>(i + 1);
    else
      f.big5[big5[i]] = static_cast<uint16_t>(i + 1);
  }
  // Characters Big5 lacks: 们 U+4EEC, U+20000, and the replacement U+FFFD.
  if (unicode) {
    for (const uint32_t cp : {0x4EECu, 0x20000u, 0xFFFDu}) {
      f.glyphs.push_back(ttf_rect_glyph(100, 100, 800, 800));
      f.unicode[cp] = static_cast<uint16_t>(f.glyphs.size() - 1);
    }
    f.write_format2 = false;
    f.write_format12 = true;
  }
  return build_ttf(f);
}

RunResult set(const std::string& text, std::vector<std::string> args = {},
              bool unicode_font = true) {
  args.insert(args.end(), {"-fp", ".", "-fc3", "f", "doc.txt"});
  return run_kivo(args, {{"f.ttf", squares(unicode_font)}, {"doc.txt", text}});
}

// "" when the pieces occur in the text in this order; else the first one
// missing.
std::string in_order(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& piece : pieces) {
    at = text.find(piece, at);
    if (at == std::string::npos) return "missing (in order): " + piece;
    at += piece.size();
  }
  return "";
}

// Each character of UTF-8 takes the cell it takes in Big5: Big5's own
// characters as their Big5 codes, Latin-1 in an English cell, zero-width
// characters none, the rest a Chinese cell from the Unicode map.
TEST(TextInputE2E, Utf8CharactersTakeTheirCells) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // in order in the document
  } cases[] = {
      {"Big5Characters", "\xE4\xB8\x80\xE4\xB8\xAD", {"/d3a440 {{<", "/d3a4a4 {{<"}},
      {"LineSymbolsAreRules",
       "\xE2\x94\x8C\xE2\x94\x80",
       {"42.00 740.00 42.00 750.00 49.00 750.00 a\n49.00 750.00 63.00 750.00 l\n"}},
      {"IdeographicSpaceIsACell", "\xE3\x80\x80\xE4\xB8\x80", {"s 50.00 744.00 tr"}},
      {"Latin1InTheEnglishFont",
       "caf\xC3\xA9",
       {"/Courier kl 12 scalefont setfont", "b (\xE9) c r"}},
      {"ZeroWidthTakesNoCell",
       "\xE4\xB8\x80\xCC\x81\xE2\x80\x8B\xEF\xB8\x8F\xEF\xBB\xBF\xE4\xB8\x80",
       {"s 36.00 744.00 tr", "r s 50.00 744.00 tr"}},
      {"BeyondBig5", "\xE4\xBB\xAC\xF0\xA0\x80\x80", {"/d3u4eec {{<", "/d3u20000 {{<"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = set(c.text + "\n", {"-eu"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[1]\n");
    EXPECT_EQ(in_order(r.out, c.lines), "");
    EXPECT_EQ(gs_check(r.out), "");
  }
  // Big5 documents keep their fonts as they were.
  const RunResult big5 = set("caf\xA4\x40\n");
  EXPECT_NE(big5.out.find("/Courier findfont 12 scalefont setfont"), std::string::npos);
  EXPECT_EQ(big5.out.find(" kl "), std::string::npos);
}

// A font with a Big5 map only draws UTF-8 text through the Big5 codes.
TEST(TextInputE2E, Big5FontDrawsUtf8Text) {
  const RunResult r = set("\xE4\xB8\x80\xE4\xB8\xAD\xE4\xBB\xAC\n", {}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "[1]\nFont no.3 (f) has no glyph for 1 character: U+4EEC; -ffa takes them from other "
            "installed fonts\n");
  EXPECT_EQ(in_order(r.out, {"/d3a440 {{<", "/d3a4a4 {{<"}), "");
}

// With -tp each 256-block of code points Big5 lacks is a Type 3 font of
// its own, its glyphs named by their code points.
TEST(TextInputE2E, TypeThreeFontsOfUnicodeBlocks) {
  const RunResult r = set("\xE4\xB8\x80\xE4\xBB\xAC\xF0\xA0\x80\x80\n", {"-tp"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The characters the BMP names are packed into the document's fonts;
  // one past it keeps the font of its block.
  EXPECT_EQ(in_order(r.out, {"/kf3p0 kc3p0 <", "kc3p0 /uni4E00 {", "kc3p0 /uni4EEC {",
                             "/kf3u200 kc3u200 512 kencu ", "kc3u200 /u20000 {"}),
            "");
  EXPECT_EQ(gs_check(r.out), "");
  if (run_program({"sh", "-c", "command -v ps2pdf && command -v pdftotext"}, "").status != 0)
    GTEST_SKIP() << "ps2pdf (ghostscript) or pdftotext (poppler-utils) not installed";
  TempDir dir;
  dir.write({"doc.ps", r.out});
  ASSERT_EQ(run_program({"ps2pdf", "doc.ps", "doc.pdf"}, dir.path).status, 0);
  const RunResult text = run_program({"pdftotext", "-enc", "UTF-8", "doc.pdf", "-"}, dir.path);
  EXPECT_NE(text.out.find("\xE4\xB8\x80\xE4\xBB\xAC\xF0\xA0\x80\x80"), std::string::npos)
      << text.out;
}

// Bytes the encoding does not allow: a document all the same, and one line
// with their number and where the first is.
TEST(TextInputE2E, InvalidBytesCountedAndPlaced) {
  std::string noise;
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    std::string report;
  } cases[] = {
      {"TruncatedAtTheEnd",
       "\xE4\xB8\x80\n\xE4\xB8",
       {"-eu"},
       "doc.txt: 1 invalid UTF-8 sequence, the first at line 2, column 1"},
      {"OverlongAndSurrogates",
       "ab\xC0\xAF\xED\xA0\x80\n",
       {"-eu"},
       "doc.txt: 5 invalid UTF-8 sequences, the first at line 1, column 3"},
      {"FFEverywhere",
       std::string(50, '\xFF'),
       {"-eu"},
       "doc.txt: 50 invalid UTF-8 sequences, the first at line 1, column 1"},
      {"RandomBytes", noise, {"-eu", "-cd"}, "doc.txt: "},
      {"Big5BadTrail",
       "\xA4\x40\n\xA4\x20\xA4",
       {},
       "doc.txt: 2 byte pairs that are not Big5, the first at line 2, column 1"},
      // UTF-8 read as Big5: the line says so.
      {"Utf8GivenAsBig5",
       "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\n",
       {"-eb"},
       "doc.txt: 1 byte pair that is not Big5, the first at line 1, column 5; the text is UTF-8: "
       "give -eu"},
      // A guess that meets an invalid sequence later says it was a guess.
      {"GuessMeetsInvalid",
       "\xE4\xB8\x80" + std::string(70000, 'a') + "\xFF\n",
       {},
       "doc.txt: read as UTF-8, as its first 64 KB are, but 1 invalid UTF-8 sequence follows, the "
       "first at line 1, column 70002; give -eb if it is Big5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = set(c.text, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split_lines(r.err);
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[1].substr(0, c.report.size()), c.report) << r.err;
    EXPECT_EQ(gs_check(r.out), "");
  }
}

// The replacement character of an invalid sequence is the font's U+FFFD
// and no missing character.
TEST(TextInputE2E, InvalidSequenceDrawnAsTheReplacementCharacter) {
  const RunResult r =
      set("a\xFF"
          "b\n",
          {"-eu"});
  EXPECT_EQ(r.err, "[1]\ndoc.txt: 1 invalid UTF-8 sequence, the first at line 1, column 2\n");
  EXPECT_NE(r.out.find("/d3ufffd {{<"), std::string::npos);
  const RunResult big5_font =
      set("a\xFF"
          "b\n",
          {"-eu"}, false);
  EXPECT_EQ(big5_font.err,
            "[1]\ndoc.txt: 1 invalid UTF-8 sequence, the first at line 1, column 2\n");
}

// A UTF-8 text cut short in the middle of a character (head -c) is still
// UTF-8: the cut bytes are bad bytes, the rest is set as written.
TEST(TextInputE2E, Utf8CutShortStaysUtf8) {
  const RunResult r = set("a\xE4\xB8\x80\n\xE4\xB8", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "[1]\ndoc.txt: read as UTF-8, as its first 64 KB are, but 1 invalid UTF-8 sequence "
            "follows, the first at line 2, column 1; give -eb if it is Big5\n");
  EXPECT_NE(r.out.find("/d3a440 {{<"), std::string::npos);  // U+4E00, Big5 A440
  EXPECT_EQ(gs_check(r.out), "");
}

// Big5-HKSCS: its own assignments, set as any code point.
TEST(TextInputE2E, HkscsText) {
  // 8740 (U+43F0, beyond Big5), A440 (U+4E00), 8862 (Ê and a combining
  // macron: an English cell).
  const RunResult r = set("\x87\x40\xA4\x40\x88\x62\n", {"-eh"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "[1]\nFont no.3 (f) has no glyph for 1 character: U+43F0; -ffa takes them from other "
            "installed fonts\n");
  EXPECT_EQ(in_order(r.out, {"/d3a440 {{<", "b (\xCA) c r"}), "");
  EXPECT_EQ(gs_check(r.out), "");
}

RunResult run_with_input(const std::vector<std::string>& args, const std::string& input) {
  TempDir dir;
  dir.write({"f.ttf", squares(true)});
  std::vector<std::string> argv = {KIVO_BINARY, "-fp", ".", "-fc3", "f"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, dir.path, input);
}

TEST(TextInputE2E, StandardInput) {
  const std::string text = "\xE4\xB8\x80 stdin\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(args.empty() ? "no name" : "-");
    const RunResult r = run_with_input(args, text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(in_order(r.out, {"%%Title: (standard input)", "/d3a440 {{<", "b (s) c r"}), "");
    EXPECT_EQ(gs_check(r.out), "");
  }
  // Pipes named as files (the shell's <(...)), standard input between
  // them: each read whole, its first bytes, which were read ahead to tell
  // its encoding, included.
  {
    TempDir dir;
    dir.write({"f.ttf", squares(true)});
    const RunResult r =
        run_program({"bash", "-c",
                     std::string(KIVO_BINARY) +
                         " -fp . -fc3 f <(printf 'ab\\n') - <(printf '\\xe4\\xb8\\x80cd\\n')"},
                    dir.path, "ef\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        in_order(r.out, {"%%Page: 1 1", "b (a) c r", "b (b) c r", "%%Page: 2 2", "b (e) c r",
                         "b (f) c r", "%%Page: 3 3", "/d3a440 {{<", "b (c) c r", "b (d) c r"}),
        "");
    EXPECT_EQ(gs_check(r.out), "");
  }
  // A device (as at a terminal) is no text.
  const RunResult none = run_with_input({}, "");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Text file not found\n");
}

// No arguments at all: a pipe or a file on standard input is the text
// (as every filter reads it), its switches from the user control file,
// which is read first as for every run with a text; a device there (a
// terminal, /dev/null) gets the usage screen. (The usage screen used to
// come whatever standard input was: written into the file or pipe a user
// had asked for a document, with status 0.)
TEST(TextInputE2E, NoArgumentsReadStandardInputUnlessItIsADevice) {
  TempDir dir;
  dir.write({"f.ttf", squares(true)});
  dir.write({"xdg/kivo/kivorc", "-fp " + dir.path + " -fc3 f\n"});
  dir.write({"doc.txt", "\xE4\xB8\x80 file\n"});
  const std::vector<std::string> env = {
      "KIVO_NO_RC=", "KIVORC=", "XDG_CONFIG_HOME=" + dir.path + "/xdg", "HOME=" + dir.path};
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    const char* wanted;  // in the document
  };
  const std::vector<Case> cases = {
      {"a pipe", {KIVO_BINARY}, "\xE4\xB8\x80 stdin\n", "b (s) c r"},
      {"a file", {"sh", "-c", std::string("exec ") + KIVO_BINARY + " < doc.txt"}, "", "b (f) c r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program(c.argv, dir.path, c.input, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[1]\n");
    EXPECT_EQ(in_order(r.out, {"%%Title: (standard input)", "/d3a440 {{<", c.wanted}), "");
    EXPECT_EQ(gs_check(r.out), "");
  }
  // /dev/null, as the tests' other runs have it.
  const RunResult usage = run_program({KIVO_BINARY}, dir.path, "", env);
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.err, "");
  EXPECT_EQ(usage.out.rfind("\n", 0), std::string::npos);
  EXPECT_NE(usage.out.find("Usage:"), std::string::npos);
}

// A text that is ASCII as far as its first bytes go takes its encoding
// from the bytes after its first one above 0x7F, however late they come:
// a producer that writes a line of ASCII and the Chinese a moment later
// (a script's header, ssh) is not read as Big5 for the bytes it had
// written so far; a file whose first 64 KB are ASCII is looked at past
// them.
TEST(TextInputE2E, EncodingChosenAtTheFirstByteAboveAscii) {
  TempDir dir;
  dir.write({"f.ttf", squares(true)});
  const std::string kivo = std::string(KIVO_BINARY) + " -fp . -fc3 f ";
  struct Case {
    const char* name;
    std::string command;
  };
  const std::string slow_utf8 = "{ printf 'ab'; sleep 0.3; printf '\\xe4\\xb8\\x80 cd\\n'; } | ";
  const std::string slow_big5 = "{ printf 'ab'; sleep 0.3; printf '\\xa4\\x40 cd\\n'; } | ";
  const std::vector<Case> cases = {
      {"UTF-8 from a slow pipe", slow_utf8 + kivo},
      {"Big5 from a slow pipe", slow_big5 + kivo},
      {"UTF-8 from a slow pipe, two passes", slow_utf8 + kivo + "-tp"},
      {"UTF-8 from a slow pipe named as a file", kivo + "<(" + slow_utf8 + "cat)"},
      {"UTF-8 after 70 KB of ASCII in a file",
       "{ yes abcdefg | head -c 70000; printf '\\xe4\\xb8\\x80 cd\\n'; } > late.txt && " + kivo +
           "late.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program({"bash", "-c", c.command}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // No count of bytes that are not Big5, no hint to give -eu.
    EXPECT_EQ(r.err.find("Big5"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("UTF-8"), std::string::npos) << r.err;
    // The one character, and not the Big5 pair its first two bytes are.
    EXPECT_NE(r.out.find("/d3a440 {{<"), std::string::npos);
    EXPECT_EQ(r.out.find("e4b8"), std::string::npos);
    EXPECT_EQ(gs_check(r.out), "");
  }
  // PDF, copied back as the text it was.
  {
    const RunResult r = run_program({"bash", "-c", slow_utf8 + kivo + "-o out.pdf"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qpdf_check(dir.path + "/out.pdf"), "");
    const PdfText text = pdf_text(dir.path + "/out.pdf");
    EXPECT_EQ(text.error, "");
    EXPECT_NE(text.text.find("ab\xE4\xB8\x80 cd"), std::string::npos) << text.text;
  }
  // The hint when the guess turns out wrong says what it was made from.
  {
    std::string text(70000, 'a');
    text += "\n\xE4\xB8\x80\n" + std::string(70000, 'b') + "\n\xFF\n";
    dir.write({"wrong.txt", text});
    const RunResult r = run_program({"bash", "-c", kivo + "wrong.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("wrong.txt: read as UTF-8, as its 64 KB from the first byte above 0x7F "
                         "are, but 1 invalid UTF-8 sequence follows, the first at line 4, "
                         "column 1; give -eb if it is Big5"),
              std::string::npos)
        << r.err;
  }
}

// Several texts, each from a new page, what the codes set carrying over,
// each read in its own encoding.
TEST(TextInputE2E, SeveralTextsInOrder) {
  TempDir dir;
  dir.write({"f.ttf", squares(true)});
  dir.write({"a.txt", "@fs20@A\xA4\x40\n\f"});
  dir.write({"b.txt", "B\xE4\xB8\xAD\n"});
  dir.write({"c.txt", "C\xA4\x20\n"});
  const RunResult r = run_program(
      {KIVO_BINARY, "-fp", ".", "-fc3", "f", "a.txt", "b.txt", "-", "c.txt"}, dir.path, "stdin\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "[1][2][3][4]\nc.txt: 1 byte pair that is not Big5, the first at line 1, column 2\n"
            "Font no.3 (f) has no glyph for 1 character: A420; -ffa takes them from other "
            "installed fonts\n");
  EXPECT_EQ(
      in_order(r.out, {"%%Title: a.txt", "%%Page: 1 1", "b (A) c r", "/d3a440 {{<", "%%Page: 2 2",
                       "/Courier kl 20 scalefont setfont", "b (B) c r", "/d3a4a4 {{<",
                       "%%Page: 3 3", "b (s) c r", "%%Page: 4 4", "b (C) c r"}),
      "");
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(TextInputE2E, HelpAndVersion) {
  const RunResult help = run_program({KIVO_BINARY, "--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const RunResult h = run_program({KIVO_BINARY, "-h"}, "");
  // --help is -h's summary and then the layout switches, the user
  // control file and the output.
  ASSERT_LT(h.out.size(), help.out.size());
  EXPECT_EQ(help.out.substr(0, h.out.size()), h.out);
  const std::string tail = help.out.substr(h.out.size());
  for (const char* word :
       {"-tw", "-th", "-tb", "%P", "kivorc", "-cn", "KIVO_NO_RC", "-o <file>", "-of <pdf|ps>"})
    EXPECT_NE(tail.find(word), std::string::npos) << word;
  const RunResult version = run_program({KIVO_BINARY, "--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "KIVO 1.30\n");
  const RunResult other = run_program({KIVO_BINARY, "--helps"}, "");
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.out, "");
}

// On a terminal whose locale is UTF-8 the font screen's Big5 names are
// written in UTF-8, the columns kept; elsewhere as the Big5 they are.
TEST(TextInputE2E, FontScreenInUtf8OnAUtf8Terminal) {
  if (run_program({"sh", "-c", "command -v script"}, "").status != 0)
    GTEST_SKIP() << "script (bsdutils) not installed";
  const RunResult plain = run_program({KIVO_BINARY, "-hf"}, "");
  const std::string big5_line = "   -fc 3  (\xA4\xA4\xB7\xA2)ntu_kai.ttf        -fe 3  Helvetica";
  EXPECT_NE(plain.out.find(big5_line), std::string::npos);
  const RunResult tty =
      run_program({"script", "-q", "-e", "-c", std::string(KIVO_BINARY) + " -hf", "/dev/null"}, "",
                  "", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  ASSERT_EQ(tty.status, 0) << tty.err;
  EXPECT_NE(tty.out.find(convert(big5_line, "BIG5", "UTF-8")), std::string::npos) << tty.out;
  const RunResult c_locale =
      run_program({"script", "-q", "-e", "-c", std::string(KIVO_BINARY) + " -hf", "/dev/null"}, "",
                  "", {"LANG=C", "LC_ALL=C"});
  EXPECT_NE(c_locale.out.find(big5_line), std::string::npos);
}

}  // namespace
