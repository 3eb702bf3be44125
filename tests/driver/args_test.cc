// Switches applied to the options, font-table rows and control files.
#include "driver/args.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/report.h"
#include "base/sink.h"
#include "driver/output.h"
#include "driver/textfile.h"
#include "e2e/harness.h"
#include "fonts/fonts.h"

namespace {

// The records the switches act on, fresh for each command line; the
// messages and any screen caught in strings.
struct Applied {
  Arguments args;
  Options options;
  Reporter report;
  std::string messages;
  std::string screen;
  std::unique_ptr<Sink> out = std::make_unique<Sink>();
  Applied() {
    // The sink and the capture point at strings inside this same object, so an Applied must stay
    // where it was built. Copying or moving one would leave its pointers aimed at the old strings,
    // which is why it lives behind a unique_ptr and is replaced whole.
    report.sink = &messages;
    out->capture = &screen;
  }
};

// Shared by the helpers below and replaced by apply(). A reference from options() or arguments()
// dangles after the next apply(), so a test comparing two runs has to copy what it keeps from the
// first.
std::unique_ptr<Applied> applied = std::make_unique<Applied>();

// What the last command line left.
const Options& options() {
  return applied->options;
}
const Arguments& arguments() {
  return applied->args;
}
// Swapping empties the string that the reporter writes to without changing its address, so a
// second call returns just what was reported in between.
std::string take_messages() {
  std::string taken;
  taken.swap(applied->messages);
  return taken;
}

// Runs one command line from a fresh set of records, so nothing carries over from the call before.
// The program name goes in as table[0], as in argv, and the words of the test start at table[1].
void apply(std::vector<std::string> args) {
  applied = std::make_unique<Applied>();
  applied->args.table = {"kivo"};
  applied->args.table.insert(applied->args.table.end(), args.begin(), args.end());
  ArgsContext ctx{applied->args, applied->options, applied->report, *applied->out};
  process_arguments(ctx);
  out_flush(*applied->out);
}

// The field function boils the options down to one number. A row that checks several fields gives
// them different weights, so that one comparison covers them and a failing value still shows which
// field is off.
struct SwitchCase {
  std::vector<std::string> args;
  std::function<double(const Options&)> field;
  double expected;
};

// Colour values wrap modulo 101: 150 gives 49, -1 gives 100 and -150 gives 52, while the -gg value
// 250 stays as it is. In "-pkr 5 -pg 250" the later gray switches paper_rgb off, and 250 - 202 =
// 48 makes 480. Fractions are dropped, so 2.5 and 5.5 make 2 * 100 + 5 = 205. Case does not
// matter, and letters after a complete switch are ignored: -ttsq acts as -tts. A missing parameter
// reads as 0.
TEST(ArgsSwitches, EachSwitchSetsItsField) {
  const SwitchCase cases[] = {
      {{"-FS", "10"},
       [](const Options& o) { return o.style.font_size_x + 1000 * o.style.font_size_y; },
       10010},
      {{"-fsx", "14", "-fs", "10"}, [](const Options& o) { return o.style.font_size_x; }, 10},
      {{"-fs", "10", "-fsx", "14"},
       [](const Options& o) { return o.style.font_size_x * 100 + o.style.font_size_y; },
       1410},
      {{"-fsy", "70000"},
       [](const Options& o) { return o.style.font_size_y; },
       4464},  // low 16 bits
      {{"-dx", "2.5", "-dy", "5.5"},
       [](const Options& o) { return o.style.dist_x * 100 + o.style.dist_y; },
       205},
      {{"-d", "7"}, [](const Options& o) { return o.style.dist_x * 100 + o.style.dist_y; }, 707},
      {{"-dz", "3"}, [](const Options& o) { return o.style.dist_z * 10 + o.style.save_space; }, 31},
      {{"-dt", "-4"}, [](const Options& o) { return o.style.tab_spaces; }, -4},
      {{"-ml", "-5"}, [](const Options& o) { return o.margin_left; }, -5},
      {{"-m", "20", "-mt", "30"},
       [](const Options& o) {
         // The three margins left at 20 add up to 60, and the top one, set to 30 by the later -mt,
         // counts a thousandfold: 30060.
         return o.margin_left + o.margin_right + o.margin_bottom + 1000 * o.margin_top;
       },
       30060},
      {{"-kr", "150"}, [](const Options& o) { return o.style.red; }, 49},
      {{"-kg", "-1"}, [](const Options& o) { return o.style.green; }, 100},
      {{"-kb", "101"}, [](const Options& o) { return o.style.blue; }, 0},
      {{"-kr", "-150"}, [](const Options& o) { return o.style.red; }, 52},
      {{"-pkg", "-1"}, [](const Options& o) { return o.paper_green * 10 + o.paper_rgb; }, 1001},
      {{"-pkr", "5", "-pg", "250"},
       [](const Options& o) { return o.paper_gray * 10 + o.paper_rgb; },
       480},
      {{"-gg", "250"}, [](const Options& o) { return o.style.gray; }, 250},
      {{"-gw", "3"}, [](const Options& o) { return o.style.line_width; }, 3},
      {{"-fr", "400"}, [](const Options& o) { return o.style.rotate_deg; }, 400},
      {{"-fix", "30"},
       [](const Options& o) { return o.style.italic * 1000 + o.style.italic_x; },
       1030},
      {{"-FIY", "-7"},
       [](const Options& o) { return o.style.italic * 1000 + o.style.italic_y; },
       993},
      {{"-fi"}, [](const Options& o) { return o.style.italic; }, 1},
      {{"-fb", "-fo"}, [](const Options& o) { return o.style.bold * 10 + o.style.outlined; }, 11},
      {{"-fe", "5"}, [](const Options& o) { return o.style.english_font; }, 5},
      {{"-fc", "12"}, [](const Options& o) { return o.style.chinese_font; }, 12},
      {{"-pw", "595", "-pl", "842", "-pb", "2"},
       [](const Options& o) { return o.paper_width + o.paper_length + o.paper_frame; },
       1439},
      {{"-tg", "-tr", "-tl", "-tu", "-tf", "-tk"},
       [](const Options& o) {
         // Six switches, six flags of 1 each: a switch that missed its flag would bring the sum
         // below 6.
         return o.grid + o.style.relaxed + o.style.landscape + o.upside_down + o.style.flip +
                o.style.kern;
       },
       6},
      {{"-tna"}, [](const Options& o) { return o.style.no_align; }, 1},
      {{"-tt"}, [](const Options& o) { return o.style.two_column * 10 + o.style.symmetric; }, 10},
      {{"-Tts"}, [](const Options& o) { return o.style.two_column * 10 + o.style.symmetric; }, 11},
      {{"-ttsq"}, [](const Options& o) { return o.style.two_column * 10 + o.style.symmetric; }, 11},
      {{"-tgx"}, [](const Options& o) { return o.grid; }, 1},
      {{"-us", "-ww"}, [](const Options& o) { return o.no_showpage * 10 + o.warn_wrap; }, 11},
      {{"-cd"}, [](const Options& o) { return o.control_codes_on; }, 0},
      {{"-cc", "#"}, [](const Options& o) { return o.control_char; }, '#'},
      {{"-cc"}, [](const Options& o) { return o.control_char; }, 0},
      {{"-fs"}, [](const Options& o) { return o.style.font_size_x; }, 0},
      {{"-fs", "12pt"}, [](const Options& o) { return o.style.font_size_x; }, 12},
      {{"-fs", " -3x"}, [](const Options& o) { return o.style.font_size_x; }, -3},
  };
  for (const SwitchCase& c : cases) {
    apply(c.args);
    // The rows carry no name, so the command line itself is spelled out to tell which one failed.
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(c.field(options()), c.expected) << shown;
  }
}

// Every word that is no switch names a text, in order; "-" alone is
// standard input.
TEST(ArgsSwitches, ParameterIsTakenWholeAndEveryOtherWordIsAText) {
  // -fp takes "-x;y" as its path although it starts with a dash. In the same way -cc swallows
  // "-fs" and keeps its first character, so -fs never runs as a switch and the font size stays at
  // its default of 12.
  apply({"a.txt", "-fp", "-x;y", "b.txt", "-", "-cc", "-fs"});
  EXPECT_EQ(options().font_path, "-x;y");
  EXPECT_EQ(arguments().text_files, (std::vector<std::string>{"a.txt", "b.txt", "-"}));
  EXPECT_EQ(options().control_char, '-');
  EXPECT_EQ(options().style.font_size_x, 12);
}

TEST(ArgsSwitches, EncodingSwitches) {
  const std::pair<const char*, TextEncoding> cases[] = {
      {"-eb", TextEncoding::big5}, {"-EU", TextEncoding::utf8}, {"-eh", TextEncoding::hkscs}};
  // With no -e switch the encoding is left to detection.
  apply({"a.txt"});
  EXPECT_EQ(options().text_encoding, TextEncoding::detect);
  for (const auto& [arg, encoding] : cases) {
    apply({arg, "a.txt"});
    EXPECT_EQ(options().text_encoding, encoding) << arg;
  }
  // The later of two encoding switches wins.
  apply({"-eu", "-eb", "a.txt"});
  EXPECT_EQ(options().text_encoding, TextEncoding::big5);
}

// -o names the file, -of the format whatever the name; the run writes PDF
// when -of says so, else when the name ends in .pdf in any case.
TEST(ArgsOutput, FileAndFormat) {
  // One command line with what it should leave: the file name, whether PDF is written, whether the
  // output goes to standard output, and the exact message, empty when the line is accepted.
  struct Case {
    std::vector<std::string> args;
    std::string file;
    bool pdf;
    bool standard;
    std::string message;
  };
  // No -o and "-o -" both mean standard output, but the second keeps "-" as the file name. An
  // explicit -of beats the ending of the name wherever it stands on the line, and the last -of
  // counts. An error ends the reading of the line: after "-of eps" the following -o is not
  // applied, so the file stays empty. Switches are quoted in capitals in the illegal-option
  // message, hence -OX for -ox.
  const Case cases[] = {
      {{"a.txt"}, "", false, true, ""},
      {{"-o", "out.ps", "a.txt"}, "out.ps", false, false, ""},
      {{"-O", "out.pdf", "a.txt"}, "out.pdf", true, false, ""},
      {{"-o", "dir/OUT.PDF"}, "dir/OUT.PDF", true, false, ""},
      {{"-o", "out.Pdf"}, "out.Pdf", true, false, ""},
      {{"-o", "out.pdf.ps"}, "out.pdf.ps", false, false, ""},
      {{"-o", "pdf"}, "pdf", false, false, ""},
      {{"-o", ".pdf"}, ".pdf", true, false, ""},
      {{"-o", "-"}, "-", false, true, ""},
      {{"-o", "-fs", "a.txt"}, "-fs", false, false, ""},  // the parameter taken whole
      {{"-o", "a.pdf", "-o", "b.ps"}, "b.ps", false, false, ""},
      {{"-of", "pdf"}, "", true, true, ""},
      {{"-OF", "PDF", "-o", "-"}, "-", true, true, ""},
      {{"-of", "ps", "-o", "x.pdf"}, "x.pdf", false, false, ""},
      {{"-o", "x.ps", "-ofz", "Pdf"}, "x.ps", true, false, ""},
      {{"-of", "pdf", "-of", "ps", "-o", "x.pdf"}, "x.pdf", false, false, ""},
      {{"-of", "eps", "-o", "x.pdf"},
       "",
       false,
       true,
       "Illegal output format for option -of (pdf or ps): eps\n"},
      {{"-of"}, "", false, true, "Illegal output format for option -of (pdf or ps): \n"},
      {{"a.txt", "-o"}, "", false, true, "Missing file name for option -o\n"},
      {{"-ox", "x.ps"}, "", false, true, "Illegal option -OX \n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    apply(c.args);
    EXPECT_EQ(take_messages(), c.message);
    EXPECT_EQ(options().output_file, c.file);
    EXPECT_EQ(writes_pdf(options()), c.pdf);
    EXPECT_EQ(writes_to_standard_output(options()), c.standard);
  }
}

TEST(ArgsFontRows, EnglishRowsSplitAtCommas) {
  // The digits after -fe choose the row. The first field is the family and the next four fill
  // style[0] to style[3], so "-BoldItalic", the fifth field, lands in style[3].
  apply({"-fe3", "Times,-Roman,-Bold,-Italic,-BoldItalic"});
  EXPECT_EQ(options().english_fonts[3].family, "Times");
  EXPECT_EQ(options().english_fonts[3].style[3], "-BoldItalic");

  // An empty field still takes up its place, which leaves style[0] empty and puts "-Bold" in
  // style[1]. A sixth field is dropped.
  apply({"-fe1", "Optima,,-Bold,-Oblique,-BoldOblique,ignored"});
  EXPECT_EQ(options().english_fonts[1].family, "Optima");
  EXPECT_EQ(options().english_fonts[1].style[0], "");
  EXPECT_EQ(options().english_fonts[1].style[3], "-BoldOblique");

  apply({"-fe2", "Courier"});
  EXPECT_EQ(options().english_fonts[2].family, "Courier");
  // Suffixes that the row does not give come out empty.
  for (const std::string& style : options().english_fonts[2].style) EXPECT_EQ(style, "");

  apply({"-fe03", "Gill-Sans,-Light"});
  EXPECT_EQ(options().english_fonts[3].family, "Gill-Sans");
  EXPECT_EQ(options().english_fonts[3].style[0], "-Light");

  // Family and suffixes keep their 49- and 19-character slots.
  apply({"-fe6", std::string(60, 'F') + "," + std::string(25, 's')});
  EXPECT_EQ(options().english_fonts[6].family, std::string(49, 'F'));
  EXPECT_EQ(options().english_fonts[6].style[0], std::string(19, 's'));
}

// Family and styles are written after a slash: a row that would not make
// one PostScript name is refused, and the table keeps its row.
TEST(ArgsFontRows, EnglishRowsThatAreNoPostScriptNamesRefused) {
  apply({});
  // Copied, not referenced: the apply() in the loop destroys the record this name comes from.
  const std::string family = options().english_fonts[6].family;
  for (const std::string& row : std::vector<std::string>{
           " Gill Sans , -Light", "Times New,-Roman", "Ti(mes", "Times,-Ro/man", "Tim%es",
           "Tab\tbed", "Gr\xC3\xA9", "Sym,{x}", "A[1]", "<<x>>"}) {
    SCOPED_TRACE(row);
    apply({"-fe6", row});
    // The row goes through message_text here as well, because some rows hold a tab or bytes above
    // 0x7F, which need not appear unchanged in the message.
    EXPECT_EQ(take_messages(),
              "Illegal font name for option -fe[id] (blanks and ( ) < > [ ] { } / % cannot be in a "
              "PostScript name): " +
                  message_text(row) + "\n");
    EXPECT_EQ(options().english_fonts[6].family, family);
  }
}

// Names are kept whole (the font search tries the first nine characters
// after the whole name) and marked as the user's.
TEST(ArgsFontRows, ChineseNamesKeptWholeAndMarked) {
  // Unlike the English rows, a Chinese name may contain blanks. The id may have leading zeros, so
  // -fc039 fills row 39.
  apply({"-fc12", "mykai", "-fc5", "abcdefghijkl", "-fc039", "last", "-fc7", "Noto Sans CJK TC"});
  EXPECT_EQ(options().chinese_fonts[12].name, "mykai");
  EXPECT_EQ(options().chinese_fonts[5].name, "abcdefghijkl");
  EXPECT_EQ(options().chinese_fonts[39].name, "last");
  EXPECT_EQ(options().chinese_fonts[7].name, "Noto Sans CJK TC");
  // Row 3 was not on the command line, so it keeps its built-in name and is not marked below.
  EXPECT_EQ(options().chinese_fonts[3].name, "ntu_kai");
  EXPECT_TRUE(options().chinese_fonts[12].named);
  EXPECT_TRUE(options().chinese_fonts[5].named);
  EXPECT_FALSE(options().chinese_fonts[3].named);
  EXPECT_FALSE(options().font_path_given);
  apply({"-fp", "x"});
  EXPECT_TRUE(options().font_path_given);
  EXPECT_FALSE(options().chinese_fonts[12].named);  // a fresh run
}

TEST(ArgsNumbers, AtolOnThirtyTwoBits) {
  // Reading stops at the first character that cannot continue the number, and text with no leading
  // number gives 0. A sign must touch its digits, so "- 7" is 0. 4294967297 is 2^32 + 1, which
  // leaves 1.
  EXPECT_EQ(parse_number(""), 0);
  EXPECT_EQ(parse_number("  42abc"), 42);
  EXPECT_EQ(parse_number("-2.5"), -2);
  EXPECT_EQ(parse_number("+7"), 7);
  EXPECT_EQ(parse_number("- 7"), 0);
  EXPECT_EQ(parse_number("4294967297"), 1);  // wraps on 32 bits
  // The remainder is taken by 101, not 100, so that 100 itself survives: -5 + 101 = 96 and -150 +
  // 202 = 52.
  EXPECT_EQ(wrap_percent(100), 100);
  EXPECT_EQ(wrap_percent(-5), 96);
  EXPECT_EQ(wrap_percent(-150), 52);
  EXPECT_EQ(parse_font_id("03"), 3);
  // An id must be digits to its end, stricter than parse_number, which would read 3 here. An
  // oversized id comes back as 1000000 instead of wrapping round to a number that might name a
  // real row.
  EXPECT_EQ(parse_font_id("3x"), -1);
  EXPECT_EQ(parse_font_id("99999999999999999999"), 1000000);
}

TEST(ArgsControlFile, WordsInsertedAfterTheName) {
  TempDir dir;
  // Blank lines, a line of just blanks and a carriage return, a tab between words and a last line
  // without a newline are all in here; none of them may add an empty word or lose one.
  dir.write({"ctl", "-fs 14\n-ml 50\n\n  \t\r\n-pw\t595"});
  std::string ctl = dir.path + "/ctl";
  apply({"-cf", ctl, "-fs", "10", "doc.txt"});
  std::vector<std::string> expected = {"kivo", "-cf", ctl,   "-fs", "14", "-ml",
                                       "50",   "-pw", "595", "-fs", "10", "doc.txt"};
  EXPECT_EQ(arguments().table, expected);
  // The file's words stand before the rest of the command line, so the later "-fs 10" overrides
  // the "-fs 14" from the file.
  EXPECT_EQ(options().style.font_size_x, 10);
  EXPECT_EQ(options().margin_left, 50);
  EXPECT_EQ(options().paper_width, 595);
}

TEST(ArgsControlFile, LongLinesAreReadWhole) {
  TempDir dir;
  // A word across the 255th byte of a line is one word.
  std::string line = std::string(250, ' ') + "a.txtb.txt";
  // The 250 blanks and "a.txt" fill exactly 255 bytes. A reader working in pieces of that size
  // would split the word into two believable file names, a.txt and b.txt.
  dir.write({"ctl", line + "\n"});
  apply({"-cf", dir.path + "/ctl"});
  // Program name, -cf, its path and the one word. This is an ASSERT because table[3] is read next.
  ASSERT_EQ(arguments().table.size(), 4u);
  EXPECT_EQ(arguments().table[3], "a.txtb.txt");
  EXPECT_EQ(arguments().text_files, std::vector<std::string>{"a.txtb.txt"});
}

}  // namespace

// -tc: the pitch from the line's width and the columns, the sizes scaled
// from the defaults or from those given, in hundredths.
TEST(ArgsTextColumns, SizesScaleToTheColumns) {
  // The gutter is counted in columns and shares the line with the text columns; the four sizes are
  // those expected after fitting.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int gutter;
    float size_x, dist_x, size_y, dist_y;
  };
  // The pitch spans two columns, hence 540 / 80 * 2 = 13.5. Each distance is what the rounded size
  // leaves over, not a scaled value of its own: 13.5 - 11.57 = 1.93 across, and 19.29 - 11.57 =
  // 7.72 down, where scaling 8 directly would give 7.71.
  const Case cases[] = {
      // 540 points for 80 columns: a pitch of 13.5, 12 x 13.5/14 = 11.57,
      // the line advance 20 x 13.5/14 = 19.29.
      {"letter", {"-tc", "80"}, 0, 11.57f, 1.93f, 11.57f, 7.72f},
      // 523 points: 13.075 goes down to 13.07.
      {"a4", {"-pn", "a4", "-tc", "80"}, 0, 11.20f, 1.87f, 11.20f, 7.47f},
      {"landscape", {"-tl", "-tc", "80"}, 0, 15.43f, 2.57f, 15.43f, 10.28f},
      {"two columns", {"-tt", "-tc", "40"}, 0, 10.03f, 1.67f, 10.03f, 6.68f},
      {"margins", {"-m", "72", "-tc", "117"}, 0, 6.86f, 1.14f, 6.86f, 4.57f},
      // A gutter of three digits and a blank: 1080 / 84 = 12.857 to 12.85.
      {"line numbers", {"-tc", "80"}, 4, 11.01f, 1.84f, 11.01f, 7.35f},
      // The sizes given scale, not the defaults: 10 + 4 makes the pitch 14.
      {"sizes given", {"-fs", "10", "-dx", "4", "-dy", "6", "-tc", "80"}, 0, 9.64f, 3.86f,
       9.64f, 5.79f},
      {"larger", {"-tc", "20"}, 0, 46.29f, 7.71f, 46.29f, 30.85f},
      {"400 columns", {"-tc", "400"}, 0, 2.31f, 0.39f, 2.31f, 1.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apply(c.args);
    ASSERT_EQ(take_messages(), "");
    // A copy, since fitting rewrites the sizes in place and options() is read-only.
    Options o = options();
    ASSERT_EQ(fit_text_columns(o, c.gutter), TextColumnsFit::fits);
    const Style& s = o.style;
    EXPECT_FLOAT_EQ(s.font_size_x, c.size_x);
    EXPECT_FLOAT_EQ(s.dist_x, c.dist_x);
    EXPECT_FLOAT_EQ(s.font_size_y, c.size_y);
    EXPECT_FLOAT_EQ(s.dist_y, c.dist_y);
    // The columns fit the line, and one more would not.
    const double page_w = (s.landscape ? o.paper_length : o.paper_width) / (s.two_column ? 2 : 1);
    // With two columns the page is halved first and both margins come off each half: 612 / 2 - 72
    // = 234 points.
    const double width = page_w - o.margin_left - o.margin_right;
    // One text column is half a pitch. For the letter case that is 6.75 points, so 80 columns take
    // 540 and an 81st would need 546.75. The small tolerance below allows for sizes stored as
    // floats.
    const double cell = (static_cast<double>(s.font_size_x) + s.dist_x) / 2;
    EXPECT_LE((o.text_columns + c.gutter) * cell, width + 1e-3);
    EXPECT_GT((o.text_columns + c.gutter + 1) * cell, width);
  }
}

TEST(ArgsTextColumns, RefusedWhereTheyCannotBe) {
  // 19 and 401 lie just outside the limits; 20 and 400 are accepted in the test above. The
  // parameter must be digits throughout, so "80x" and " 80" are refused although parse_number
  // would read both as 80.
  for (const char* bad : {"19", "401", "80x", "", "-80", " 80"}) {
    apply({"-tc", bad});
    EXPECT_EQ(take_messages(),
              std::string("Illegal number of columns for option -tc (20 to 400): ") + bad + "\n");
  }
  // No width left in a column, no pitch to scale from, sizes that would be
  // out of range: nothing changes.
  const struct {
    // In order: a left margin of 300 in a half page of 306 leaves no room once the right margin is
    // taken; 12 - 12 is a pitch of 0; a pitch of 10 stretched to 54 would take the size from 30000
    // to 162000; and a pitch of 2001 shrunk to 2.7 would round a size of 1 down to 0.00.
    std::vector<std::string> args;
    TextColumnsFit fit;
  } cases[] = {
      {{"-tt", "-ml", "300", "-tc", "80"}, TextColumnsFit::no_room},
      {{"-dx", "-12", "-tc", "80"}, TextColumnsFit::no_pitch},
      {{"-fs", "30000", "-dx", "-29990", "-tc", "20"}, TextColumnsFit::out_of_range},
      {{"-fsx", "1", "-fsy", "1", "-dx", "2000", "-tc", "400"}, TextColumnsFit::out_of_range},
  };
  for (const auto& c : cases) {
    apply(c.args);
    Options o = options();
    // Fitting works on o, so the untouched copy shows that a refusal leaves all four sizes exactly
    // as they were, with none half scaled.
    const Options before = o;
    EXPECT_EQ(fit_text_columns(o, 0), c.fit);
    EXPECT_EQ(o.style.font_size_x, before.style.font_size_x);
    EXPECT_EQ(o.style.font_size_y, before.style.font_size_y);
    EXPECT_EQ(o.style.dist_x, before.style.dist_x);
    EXPECT_EQ(o.style.dist_y, before.style.dist_y);
  }
}
