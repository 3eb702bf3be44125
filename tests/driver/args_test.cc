// Switches applied to the settings, font-table rows and control files.
#include "driver/args.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/messages.h"
#include "driver/settings.h"
#include "driver/test_state.h"
#include "driver/textfile.h"
#include "e2e/harness.h"
#include "fonts/fonts.h"

namespace {

void apply(std::vector<std::string> args) {
  reset_run_state();
  arg_table = {"kivo"};
  arg_table.insert(arg_table.end(), args.begin(), args.end());
  process_arguments();
}

struct SwitchCase {
  std::vector<std::string> args;
  std::function<double()> field;
  double expected;
};

TEST(ArgsSwitches, EachSwitchSetsItsField) {
  const Settings& s = settings;
  const SwitchCase cases[] = {
      {{"-FS", "10"}, [&] { return s.font_size_x + 1000 * s.font_size_y; }, 10010},
      {{"-fsx", "14", "-fs", "10"}, [&] { return s.font_size_x; }, 10},
      {{"-fs", "10", "-fsx", "14"}, [&] { return s.font_size_x * 100 + s.font_size_y; }, 1410},
      {{"-fsy", "70000"}, [&] { return s.font_size_y; }, 4464},  // low 16 bits
      {{"-dx", "2.5", "-dy", "5.5"}, [&] { return s.dist_x * 100 + s.dist_y; }, 205},
      {{"-d", "7"}, [&] { return s.dist_x * 100 + s.dist_y; }, 707},
      {{"-dz", "3"}, [&] { return s.dist_z * 10 + s.save_space; }, 31},
      {{"-dt", "-4"}, [&] { return s.tab_spaces; }, -4},
      {{"-ml", "-5"}, [&] { return s.margin_left; }, -5},
      {{"-m", "20", "-mt", "30"},
       [&] { return s.margin_left + s.margin_right + s.margin_bottom + 1000 * s.margin_top; },
       30060},
      {{"-kr", "150"}, [&] { return s.red; }, 49},
      {{"-kg", "-1"}, [&] { return s.green; }, 100},
      {{"-kb", "101"}, [&] { return s.blue; }, 0},
      {{"-kr", "-150"}, [&] { return s.red; }, 52},
      {{"-pkg", "-1"}, [&] { return s.paper_green * 10 + s.paper_rgb; }, 1001},
      {{"-pkr", "5", "-pg", "250"}, [&] { return s.paper_gray * 10 + s.paper_rgb; }, 480},
      {{"-gg", "250"}, [&] { return s.gray; }, 250},
      {{"-gw", "3"}, [&] { return s.line_width; }, 3},
      {{"-fr", "400"}, [&] { return s.rotate_deg; }, 400},
      {{"-fix", "30"}, [&] { return s.italic * 1000 + s.italic_x; }, 1030},
      {{"-FIY", "-7"}, [&] { return s.italic * 1000 + s.italic_y; }, 993},
      {{"-fi"}, [&] { return s.italic; }, 1},
      {{"-fb", "-fo"}, [&] { return s.bold * 10 + s.outlined; }, 11},
      {{"-fe", "5"}, [&] { return s.english_font; }, 5},
      {{"-fc", "12"}, [&] { return settings.chinese_font; }, 12},
      {{"-pw", "595", "-pl", "842", "-pb", "2"},
       [&] { return s.paper_width + s.paper_length + s.paper_frame; }, 1439},
      {{"-tg", "-tr", "-tl", "-tu", "-tf", "-tk"},
       [&] { return s.grid + s.relaxed + s.landscape + s.upside_down + s.flip + s.kern; }, 6},
      {{"-tna"}, [&] { return s.no_align; }, 1},
      {{"-tt"}, [&] { return s.two_column * 10 + s.symmetric; }, 10},
      {{"-Tts"}, [&] { return s.two_column * 10 + s.symmetric; }, 11},
      {{"-ttsq"}, [&] { return s.two_column * 10 + s.symmetric; }, 11},
      {{"-tgx"}, [&] { return s.grid; }, 1},
      {{"-us", "-ww"}, [&] { return s.no_showpage * 10 + s.warn_wrap; }, 11},
      {{"-cd"}, [&] { return s.control_codes_on; }, 0},
      {{"-cc", "#"}, [&] { return s.control_char; }, '#'},
      {{"-cc"}, [&] { return s.control_char; }, 0},
      {{"-fs"}, [&] { return s.font_size_x; }, 0},
      {{"-fs", "12pt"}, [&] { return s.font_size_x; }, 12},
      {{"-fs", " -3x"}, [&] { return s.font_size_x; }, -3},
  };
  for (const SwitchCase& c : cases) {
    apply(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(c.field(), c.expected) << shown;
  }
}

// Every word that is no switch names a text, in order; "-" alone is
// standard input.
TEST(ArgsSwitches, ParameterIsTakenWholeAndEveryOtherWordIsAText) {
  apply({"a.txt", "-fp", "-x;y", "b.txt", "-", "-cc", "-fs"});
  EXPECT_EQ(settings.font_path, "-x;y");
  EXPECT_EQ(text_file_names, (std::vector<std::string>{"a.txt", "b.txt", "-"}));
  EXPECT_EQ(settings.control_char, '-');
  EXPECT_EQ(settings.font_size_x, 12);
}

TEST(ArgsSwitches, EncodingSwitches) {
  const std::pair<const char*, TextEncoding> cases[] = {
      {"-eb", TextEncoding::big5}, {"-EU", TextEncoding::utf8}, {"-eh", TextEncoding::hkscs}};
  apply({"a.txt"});
  EXPECT_EQ(settings.text_encoding, TextEncoding::detect);
  for (const auto& [arg, encoding] : cases) {
    apply({arg, "a.txt"});
    EXPECT_EQ(settings.text_encoding, encoding) << arg;
  }
  apply({"-eu", "-eb", "a.txt"});
  EXPECT_EQ(settings.text_encoding, TextEncoding::big5);
}

TEST(ArgsFontRows, EnglishRowsSplitAtCommas) {
  apply({"-fe3", "Times,-Roman,-Bold,-Italic,-BoldItalic"});
  EXPECT_EQ(english_fonts[3].family, "Times");
  EXPECT_EQ(english_fonts[3].style[3], "-BoldItalic");

  apply({"-fe1", "Optima,,-Bold,-Oblique,-BoldOblique,ignored"});
  EXPECT_EQ(english_fonts[1].family, "Optima");
  EXPECT_EQ(english_fonts[1].style[0], "");
  EXPECT_EQ(english_fonts[1].style[3], "-BoldOblique");

  apply({"-fe2", "Courier"});
  EXPECT_EQ(english_fonts[2].family, "Courier");
  for (const std::string& style : english_fonts[2].style) EXPECT_EQ(style, "");

  apply({"-fe03", "Gill-Sans,-Light"});
  EXPECT_EQ(english_fonts[3].family, "Gill-Sans");
  EXPECT_EQ(english_fonts[3].style[0], "-Light");

  // Family and suffixes keep their 49- and 19-character slots.
  apply({"-fe6", std::string(60, 'F') + "," + std::string(25, 's')});
  EXPECT_EQ(english_fonts[6].family, std::string(49, 'F'));
  EXPECT_EQ(english_fonts[6].style[0], std::string(19, 's'));
}

// Family and styles are written after a slash: a row that would not make
// one PostScript name is refused, and the table keeps its row.
TEST(ArgsFontRows, EnglishRowsThatAreNoPostScriptNamesRefused) {
  apply({});
  const std::string family = english_fonts[6].family;
  for (const std::string& row : std::vector<std::string>{" Gill Sans , -Light", "Times New,-Roman", "Ti(mes", "Times,-Ro/man",
                                "Tim%es", "Tab\tbed", "Gr\xC3\xA9", "Sym,{x}", "A[1]", "<<x>>"}) {
    SCOPED_TRACE(row);
    ::testing::internal::CaptureStderr();
    apply({"-fe6", row});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Illegal font name for option -fe[id] (blanks and ( ) < > [ ] { } / % cannot be in a "
              "PostScript name): " + message_text(row) + "\n");
    EXPECT_EQ(english_fonts[6].family, family);
  }
}

// Names are kept whole (the font search tries the first nine characters
// after the whole name) and marked as the user's.
TEST(ArgsFontRows, ChineseNamesKeptWholeAndMarked) {
  apply({"-fc12", "mykai", "-fc5", "abcdefghijkl", "-fc039", "last", "-fc7", "Noto Sans CJK TC"});
  EXPECT_EQ(chinese_font_names[12], "mykai");
  EXPECT_EQ(chinese_font_names[5], "abcdefghijkl");
  EXPECT_EQ(chinese_font_names[39], "last");
  EXPECT_EQ(chinese_font_names[7], "Noto Sans CJK TC");
  EXPECT_EQ(chinese_font_names[3], "ntu_kai");
  EXPECT_TRUE(chinese_font_named[12]);
  EXPECT_TRUE(chinese_font_named[5]);
  EXPECT_FALSE(chinese_font_named[3]);
  EXPECT_FALSE(settings.font_path_given);
  apply({"-fp", "x"});
  EXPECT_TRUE(settings.font_path_given);
  EXPECT_FALSE(chinese_font_named[12]);  // a fresh run
}

TEST(ArgsNumbers, AtolOnThirtyTwoBits) {
  EXPECT_EQ(parse_number(""), 0);
  EXPECT_EQ(parse_number("  42abc"), 42);
  EXPECT_EQ(parse_number("-2.5"), -2);
  EXPECT_EQ(parse_number("+7"), 7);
  EXPECT_EQ(parse_number("- 7"), 0);
  EXPECT_EQ(parse_number("4294967297"), 1);  // wraps on 32 bits
  EXPECT_EQ(wrap_percent(100), 100);
  EXPECT_EQ(wrap_percent(-5), 96);
  EXPECT_EQ(wrap_percent(-150), 52);
  EXPECT_EQ(parse_font_id("03"), 3);
  EXPECT_EQ(parse_font_id("3x"), -1);
  EXPECT_EQ(parse_font_id("99999999999999999999"), 1000000);
}

TEST(ArgsControlFile, WordsInsertedAfterTheName) {
  TempDir dir;
  dir.write({"ctl", "-fs 14\n-ml 50\n\n  \t\r\n-pw\t595"});
  std::string ctl = dir.path + "/ctl";
  apply({"-cf", ctl, "-fs", "10", "doc.txt"});
  std::vector<std::string> expected = {"kivo", "-cf", ctl,  "-fs", "14", "-ml", "50",
                                       "-pw",  "595", "-fs", "10", "doc.txt"};
  EXPECT_EQ(arg_table, expected);
  EXPECT_EQ(settings.font_size_x, 10);
  EXPECT_EQ(settings.margin_left, 50);
  EXPECT_EQ(settings.paper_width, 595);
}

TEST(ArgsControlFile, LongLinesAreReadWhole) {
  TempDir dir;
  // A word across the 255th byte of a line is one word.
  std::string line = std::string(250, ' ') + "a.txtb.txt";
  dir.write({"ctl", line + "\n"});
  apply({"-cf", dir.path + "/ctl"});
  ASSERT_EQ(arg_table.size(), 4u);
  EXPECT_EQ(arg_table[3], "a.txtb.txt");
  EXPECT_EQ(text_file_names, std::vector<std::string>{"a.txtb.txt"});
}

}  // namespace
