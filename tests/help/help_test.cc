// The usage and help screens: exact lines, padding widths, line counts, and
// the Big5 bytes and byte columns of the font listing.
#include "help/help.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "base/sink.h"
#include "support/test_run.h"

namespace {

// Splits at newlines; every line, the last included, must end with one.
std::vector<std::string> split_lines(const std::string& text) {
  // Gathers the lines without their newlines. An empty string gives no lines at all, and
  // "a\n\nb\n" gives "a", "" and "b", since empty lines in the middle are kept.
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop ends once start reaches the end of the text, so the final newline adds no extra empty
  // line.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      // ADD_FAILURE marks the test as failed without leaving the function, so the unfinished last
      // line is still handed back for the later checks.
      ADD_FAILURE() << "output does not end with a newline";
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Removes trailing blanks and nothing else: the indent stays, and a line of blanks becomes "". It
// works on bytes, which suits Big5 because the second byte of a character is never a blank there.
std::string strip(const std::string& line) {
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  return line.substr(0, end);
}

// Captures a screen, checks the banner in front of it and returns the
// lines after the banner.
std::vector<std::string> screen_body(void (*screen)(Sink&)) {
  std::vector<std::string> lines = split_lines(screen_text(screen));
  const std::string rule(57, '=');
  // ASSERT_GE would not compile here: the gtest ASSERT macros return without a value, and this
  // function returns a vector. The next line therefore does the early exit by hand.
  EXPECT_GE(lines.size(), 3u);
  // The empty result means the callers must check the size before they index into the body. Each
  // test below does that with an ASSERT of its own.
  if (lines.size() < 3) return {};
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[2], rule);
  // Measured before stripping, so the blanks that pad the middle line count towards the 57.
  EXPECT_EQ(lines[1].size(), 57u);
  EXPECT_NE(lines[1].find("KIVO"), std::string::npos);
  EXPECT_NE(lines[1].find("1.30"), std::string::npos);
  EXPECT_NE(lines[1].find("8/1 1995"), std::string::npos);
  // With the banner cut off, index 0 is the first line of the screen itself. The banner also has
  // to go because its width of 57 differs from that of most screens.
  return std::vector<std::string>(lines.begin() + 3, lines.end());
}

// A line is blank-padded to exactly the width, unless its text alone is
// longer, in which case it carries no trailing blanks at all.
void expect_width(const std::string& line, size_t width, size_t index) {
  // The stripped text decides which rule applies. At width 57 a text of 50 must carry 7 blanks, a
  // text of 57 none, and a text of 60 passes only if the line equals the text.
  std::string text = strip(line);
  if (text.size() > width) {
    EXPECT_EQ(line, text) << "line " << index;
  } else {
    EXPECT_EQ(line.size(), width) << "line " << index << ": \"" << text << "\"";
  }
}

// For screens with a single width. The usage screen mixes two widths and calls expect_width line
// by line instead.
void expect_widths(const std::vector<std::string>& lines, size_t width) {
  for (size_t i = 0; i < lines.size(); ++i) expect_width(lines[i], width, i);
}

// Trailing blanks are stripped from the actual lines but not from the expected ones, so expected
// text must be written without them. Padding is checked apart from this, by the width helpers.
void expect_lines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  // Guards the indexing in the loop. A failing ASSERT leaves just this helper and the calling test
  // runs on, which is why tests assert the size again before they index.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(strip(lines[i]), expected[i]) << "line " << i;
}

// Runs the banner as a screen of its own, so the count must be exactly three. screen_body asks for
// three or more, because there the screen's lines follow.
TEST(HelpBanner, ThreeLinesNamingVersionAndDate) {
  std::vector<std::string> lines = split_lines(screen_text(show_banner));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(57, '='));
  EXPECT_EQ(lines[2], std::string(57, '='));
  // The middle line is padded to the width of the rules around it.
  EXPECT_EQ(lines[1].size(), 57u);
  EXPECT_NE(lines[1].find("KIVO"), std::string::npos);
  EXPECT_NE(lines[1].find("1.30"), std::string::npos);
  EXPECT_NE(lines[1].find("8/1 1995"), std::string::npos);
}

TEST(HelpUsage, LinesAndWidths) {
  std::vector<std::string> body = screen_body(show_usage);
  expect_lines(body, {
                         "",
                         "Usage:    KIVO [-<sw> [<param>] [-<sw> [<param>] ...]] <file_names>",
                         "Example:  KIVO -fc 3 -fp d:\\ttf;c:\\ttf -mt 30 Sample > Sample.PS",
                         "          KIVO -tl -tr -t2 -fi -fb -dx 2.5 -dy 5.5 Sample > Sample.PS",
                         "",
                         "  -? or -h                   more help",
                         "  -h[c,f,t]                  other information",
                         "  -t[g,r,l,u,k,t[s],na]      typesetting",
                         "  -f[i,b,o]                  font style",
                         "  -f[r,e,c,s[x,y]] <num>     fonts",
                         "  -f[c,e]<num>     <str>     font names",
                         "  -fp              <str>     font path",
                         "  -m[t,b,l,r]      <num>     margins",
                         "  -d[x,y,z,t]      <num>     distance",
                         "  -p[w,l,b]        <num>     paper",
                         "  -p[g,k[r,g,b]]   <num>     colors and grayscale for paper",
                         "  -g[g,w]          <num>     graphics",
                         "  -k[r,g,b]        <num>     colors",
                         "  -cd                        disable internal control code",
                         "  -cc              <chr>     control char",
                         "  -cf              <str>     control file",
                         "  -w[w]                      warning",
                     });
  // Repeats the count that expect_lines has checked, because a failure in there does not stop this
  // test and the fixed indexes below need the lines to exist.
  ASSERT_EQ(body.size(), 22u);
  // "other information" starts at the 30th character, as "more help" does.
  EXPECT_EQ(body[6].find("other information"), 29u);
  EXPECT_EQ(body[5].find("more help"), 29u);
  // The "Example:" line is 67 wide; every other line 69.
  EXPECT_EQ(body[2], "Example:  KIVO -fc 3 -fp d:\\ttf;c:\\ttf -mt 30 Sample > Sample.PS   ");
  // Index 2 is the "Example:" line: its text is 64 characters, so three blanks bring it to 67.
  for (size_t i = 0; i < body.size(); ++i) expect_width(body[i], i == 2 ? 67 : 69, i);
  // The second example line is 69 characters by itself.
  EXPECT_EQ(body[3].size(), 69u);
  // An empty line is padded like the others: it strips to "" but is 69 blanks long.
  EXPECT_EQ(body[0], std::string(69, ' '));
}

TEST(HelpOptionSummary, LinesAndWidths) {
  std::vector<std::string> body = screen_body(show_option_summary);
  expect_lines(body,
               {
                   "<< Other info >>                    << Font >>",
                   "                                      -f[i,b,o]       italic/bold/outlined",
                   "  -hc  internal control codes         -fp      <str>  path(s) for TTF",
                   "  -hf  font listing / ftp info        -fs[x,y] <pts>  font size",
                   "  -ht  thanks / history               -f[e,c]  <id>   English/Chinese font",
                   "  -hb  readme                         -fc<id>  <str>  Chinese font name",
                   "                                      -fe<id>  <str>  English font name",
                   "<< Typesetting >>                     -fr      <deg>  Rotate Chinese chars",
                   "  -t[g,k]    grid/kern              << Paper >>       (1in=72pts)",
                   "  -t[l,u]    landscape/upsidedown     -pw <pts>       paper width",
                   "  -tr        relaxed right margin     -pl <pts>       paper length",
                   "  -tt[s]     2 columns [symmetric]    -pb <pts>       width for paper frame",
                   "  -tna       no align (for english)   -pg <per>       grayscale for paper",
                   "  -tf        toggling -tu option      -p[r,g,b] <per> colors for paper",
                   "             for every new pagen",
                   "<< Graphics >>                      << Control Char >>",
                   "  -gg <fra>  graylevel [0..100]       -cc      <chr>  internal control char",
                   "  -gw <pts>  linewidth                -cf      <str>  control file",
                   "<< Margin >>                          -cd             disable control codes",
                   "  -m[t,b,l,r] <pts>   top/bottom/left/right margins",
                   "<< Colors >>                              << Warning >>",
                   "  -kr <per>  red percentage [0..100]        -ww       warning for wrapping",
                   "  -kg <per>  green percentage [0..100]",
                   "  -kb <per>  blue percentage [0..100]",
                   "<< Distance >>",
                   "  -dx <pts>           distance between Chinese characters",
                   "  -dy <pts>           distance between lines",
                   "  -dz <pts>           vertical distance represented by an empty line",
                   "  -dt <pts>           number of space chars represented by a tab char",
               });
  // Stops the test if the count is wrong, so that body[1] below is there to read.
  ASSERT_EQ(body.size(), 29u);
  // Blank up to the 39th character.
  EXPECT_EQ(body[1].find_first_not_of(' '), 38u);
  // Together with the check above, this shows that the left column of the row is blank and that
  // the option itself begins at index 38.
  EXPECT_EQ(body[1].find("-f[i,b,o]"), 38u);
  expect_widths(body, 76);
}

TEST(HelpControlCodes, LinesAndWidths) {
  std::vector<std::string> body = screen_body(show_control_codes);
  expect_lines(
      body, {
                "<<< Internal Control Code >>>",
                "",
                "-- Typesetting --                   -- Font --",
                "  @tg[0,1]@    grid                     @f[i,b,o][0,1]@  italic/bold/outlined",
                "  @tk[0,1]@    kern                     @fs[x,y]<pts>@   font size",
                "  @tr[0,1]@    relaxed right margin     @f[e,c]<id>@     English/Chinese font",
                "  @tl[0,1]@    portrait/landscale mode  @fr<deg>@        Rotate Chinese chars",
                "  @tu[0,1]@    upside down mode",
                "  @tf[0,1]@    flipping (for upside down) mode",
                "  @tt[0,1]@    one/two column mode",
                "  @ts[0,1]@    symmetric mode (for two column mode)",
                "  @tna[0,1]@   no alignment for english characters",
                "-- Graphics --",
                "  @gg<per>@    graylevel [0..100]   -- Cursor Movement --",
                "  @gw<pts>@    linewidth                @cb@             beginning of cur page",
                "  @gf<xx.yy>@  filled box               @cn@             new page",
                "  @gb<id>@     box                      @c[x,y]<num>@    relative <num> hor/ver",
                "  @gc@         close all boxes                             chars positions",
                "-- Colors   --                      -- Include ps file --",
                "  @kr<per>@    red percentage           @if<filename>@   include ps file",
                "  @kg<per>@    green percentage         @i[w,l]<pts>@    include width/length",
                "  @kb<per>@    blue percentage          @im[t,b,c,l,r]   include mode: top,",
                "                                                           bottom, center, left",
                "                                                           right.",
                "-- Distance --                      -- How to get '@'? --",
                "  @dx<pts>@    Chinese char distance    @@               is the answer",
                "  @dy<pts>@    line distance",
                "  @dz<pts>@    vertical distance represented by an empty line",
                "  @dt<num>@    number of space chars represented by a tab char",
                "-- Relative Units --",
                "  All the <pts>/<num>'s are relative if appended by a '+'/'-'sign.",
                "  For example @fs10+@ means add the font sizes by 10 points.",
            });
  ASSERT_EQ(body.size(), 32u);
  // Checked on the unstripped lines, since expect_lines has compared the text without its padding.
  expect_widths(body, 79);
}

// The seven font lines and the fourteen two-column lines, Big5 names as
// their byte values.
// clang-format off
const std::vector<std::string> expected_font_lines = {
    "   -fc 0  (" "\xA4\xA4\xA9\xFA" ")ntu_mm.ttf         " "-fe 0  AvantGarde",
    "   -fc 1  (" "\xA4\xA4\xB6\xC2" ")ntu_mb.ttf         " "-fe 1  Bookman",
    "   -fc 2  (" "\xA5\xE9\xA7\xBA" ")ntu_fs_m.ttf       " "-fe 2  Courier",
    "   -fc 3  (" "\xA4\xA4\xB7\xA2" ")ntu_kai.ttf        " "-fe 3  Helvetica",
    "   -fc 4  (" "\xC1\xF5\xAE\xD1" ")ntu_li_m.ttf       " "-fe 4  NewCenturySchlbk",
    "   -fc 5  (" "\xA4\xA4\xB6\xEA" ")ntu_mr.ttf         " "-fe 5  Palatino",
    "   -fc 6  (" "\xB2\xCA\xB6\xEA" ")ntu_br.ttf         " "-fe 6  Times",
};

// Each row holds entry 11 + row on the left and 25 + row on the right. Number and file name fill
// 15 bytes, then comes the name, then blanks up to byte 32. A name of 4 bytes is followed by 13
// blanks (15 + 4 + 13), one of 6 bytes by 11.
const std::vector<std::string> expected_extra_lines = {
    "11 AVTMV.TTF   " "\xB2\xD3\xA9\xFA" "             25 AVBYV.TTF   " "\xB2\xCA\xB6\xEA",
    "12 AVMMV.TTF   " "\xA4\xA4\xA9\xFA" "             26 AVSYV.TTF   " "\xAF\x53\xB6\xEA",
    "13 AVBMV.TTF   " "\xB2\xCA\xA9\xFA" "             27 AVDYV.TTF   " "\xC5\x7C\xB6\xEA",
    "14 AVSMV.TTF   " "\xAF\x53\xA9\xFA" "             28 AVKV.TTF    " "\xB7\xA2\xAE\xD1",
    "15 AVSSMV.TTF  " "\xB6\x57\xAF\x53\xA9\xFA" "           29 AVBKV.TTF   " "\xC3\x43\xC5\xE9",
    "16 AVNTMV.TTF  " "\xB7\x73\xB2\xD3\xA9\xFA" "           30 AVFV.TTF    " "\xA5\xE9\xA7\xBA",
    "17 AVNMMV.TTF  " "\xB7\x73\xA4\xA4\xA9\xFA" "           31 AVSV.TTF    " "\xA6\xE6\xAE\xD1",
    "18 AVTBV.TTF   " "\xB2\xD3\xB6\xC2" "             32 AVTLV.TTF   " "\xB2\xD3\xC1\xF5",
    "19 AVMBV.TTF   " "\xA4\xA4\xB6\xC2" "             33 AVLV.TTF    " "\xC1\xF5\xAE\xD1",
    "20 AVBBV.TTF   " "\xB2\xCA\xB6\xC2" "             34 AVHLV.TTF   " "\xB0\xC9\xAB\x46\xAC\x79",
    "21 AVSBV.TTF   " "\xAF\x53\xB6\xC2" "             35 AVIV.TTF    " "\xBA\xEE\xC3\xC0\xC5\xE9",
    "22 AVSSBV.TTF  " "\xB6\x57\xAF\x53\xB6\xC2" "           36 AVOV.TTF    " "\xA5\x6A\xA6\x4C",
    "23 AVTYV.TTF   " "\xB2\xD3\xB6\xEA" "             37 AVYNV.TTF   " "\xB6\xEA\xB7\x73\xAE\xD1",
    "24 AVMYV.TTF   " "\xA4\xA4\xB6\xEA" "             38 AVBNV.TTF   " "\xA4\xE8\xB7\x73\xAE\xD1",
};
// clang-format on

TEST(HelpFontListing, LinesColumnsAndWidths) {
  std::vector<std::string> body = screen_body(show_font_listing);
  // The heading, seven font lines, an empty line, at least one line of passages and the fourteen
  // rows. It is a lower bound because the passages are not fixed, and it keeps body.size() - 14
  // from wrapping below zero.
  ASSERT_GE(body.size(), 1u + 7u + 1u + 1u + 14u);
  EXPECT_EQ(strip(body[0]), "<< Chinese Font >>              << English Fonts >>");

  for (size_t i = 0; i < 7; ++i) {
    const std::string& line = body[1 + i];
    EXPECT_EQ(strip(line), expected_font_lines[i]) << "font line " << i;
    // The prefix up to "(" takes 11 bytes, the name 4 and ")ntu_mm.ttf" 11, so 9 blanks lead to
    // column 35. Longer file names get fewer blanks.
    EXPECT_EQ(line.find("-fe"), 35u) << "font line " << i;
    EXPECT_EQ(line.substr(0, 11), "   -fc " + std::to_string(i) + "  (");
    EXPECT_EQ(line.substr(35, 7), "-fe " + std::to_string(i) + "  ");
  }

  // After the seven lines: an empty line, the passages separated by empty
  // lines, an empty line, then the fourteen two-column lines at the end.
  const size_t extra_start = body.size() - 14;
  // Index 8 follows the heading at 0 and the font lines at 1 to 7.
  EXPECT_EQ(strip(body[8]), "");
  EXPECT_EQ(strip(body[extra_start - 1]), "");
  size_t passages = 0;
  std::string middle;
  bool in_passage = false;
  // Runs from the line after the first separator to the one before the last, so neither separator
  // ends up in middle.
  for (size_t i = 9; i + 1 < extra_start; ++i) {
    bool text = !strip(body[i]).empty();
    // A passage is counted at its first line of text, so two lines of text, an empty line and
    // another line of text make two passages.
    if (text && !in_passage) ++passages;
    in_passage = text;
    // The newline keeps lines apart, so a search below cannot match across the end of one line and
    // the start of the next. Each phrase looked for must therefore stand on one line.
    middle += strip(body[i]) + "\n";
  }
  EXPECT_GE(passages, 2u);  // where to get things; the further fonts
  // Where to get things is said as packages, never as a host.
  EXPECT_EQ(middle.find("ftp."), std::string::npos);
  EXPECT_NE(middle.find("fonts-arphic-*"), std::string::npos);
  EXPECT_NE(middle.find("package ghostscript"), std::string::npos);

  for (size_t row = 0; row < 14; ++row) {
    const std::string& line = body[extra_start + row];
    EXPECT_EQ(strip(line), expected_extra_lines[row]) << "row " << row;
    EXPECT_EQ(line.substr(0, 3), std::to_string(11 + row) + " ");
    // The right-hand number starts at byte 32, fourteen higher than the left one: row 0 pairs 11
    // with 25, and row 13 pairs 24 with 38.
    EXPECT_EQ(line.substr(32, 3), std::to_string(25 + row) + " ");
    EXPECT_EQ(line[14], ' ');  // blanks up to the entry's position 15
    EXPECT_EQ(line[32 + 14], ' ');
    EXPECT_NE(line[15], ' ');  // the Big5 name starts there
    EXPECT_NE(line[32 + 15], ' ');
  }

  // Widths are bytes, not characters. The row with entry 34 ends in a name of 6 bytes, so its text
  // is 32 + 15 + 6 = 53 long and needs 5 blanks.
  expect_widths(body, 58);
}

// Converts UTF-8 to Big5 with the C library; false when that is impossible.
bool to_big5(const std::string& utf8, std::string& big5) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("BIG5", "UTF-8");
  // Failure is reported as the value -1 cast to iconv_t, not as a null pointer.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv wants a pointer to non-const input, so it works on a copy of the const argument.
  std::string in = utf8;
  // Ample for the names below, which have at most three characters of two Big5 bytes each. If the
  // result did not fit, iconv would return -1 and the function false.
  char out[64];
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out;
  size_t out_left = sizeof out;
  // Moves both pointers forward and lowers both counts as it converts. The advanced out_ptr is
  // what gives the length of the result.
  size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Closed before the result is looked at, so the failing return below does not leak the
  // descriptor.
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || in_left != 0) return false;
  // The buffer has no terminating zero, so the length comes from how far out_ptr moved. On failure
  // this line is not reached and big5 keeps its old value.
  big5.assign(out, static_cast<size_t>(out_ptr - out));
  return true;
}

TEST(HelpFontListing, DisplayNamesAreTheBig5OfTheChineseNames) {
  std::string probe;
  // One character is tried first. Without a converter the test is skipped rather than failed,
  // because GTEST_SKIP returns from the test here.
  if (!to_big5("\xE4\xB8\xAD", probe)) GTEST_SKIP() << "no Big5 converter in the C library";
  // Pins the converter to a known result before its output is used to judge the listing.
  ASSERT_EQ(probe, "\xA4\xA4");

  std::vector<std::string> body = screen_body(show_font_listing);
  // The smallest body that holds the heading, the seven font lines and the fourteen rows; it also
  // keeps body.size() - 14 from wrapping.
  ASSERT_GE(body.size(), 22u);

  // In the order of the -fc numbers 0 to 6. The literals must reach to_big5 as UTF-8, so the
  // encoding of this source file matters.
  const char* const seven[] = {"中明", "中黑", "仿宋", "中楷", "隸書", "中圓", "粗圓"};
  for (size_t i = 0; i < 7; ++i) {
    std::string big5;
    ASSERT_TRUE(to_big5(seven[i], big5));
    // The name starts at byte 11, right after "(". Including the ")" shows that it also ends where
    // expected: two characters make 4 bytes, so 5 are compared.
    EXPECT_EQ(body[1 + i].substr(11, big5.size() + 1), big5 + ")") << seven[i];
  }

  // Names for entries 11 to 24, in row order. The index must match the one in the right-hand list,
  // since both are read with the same row.
  const char* const left[] = {"細明", "中明", "粗明", "特明", "超特明", "新細明", "新中明",
                              "細黑", "中黑", "粗黑", "特黑", "超特黑", "細圓",   "中圓"};
  // Names for entries 25 to 38, which stand beside those of the left-hand list.
  const char* const right[] = {"粗圓", "特圓", "疊圓",   "楷書",   "顏體", "仿宋",   "行書",
                               "細隸", "隸書", "勘亭流", "綜藝體", "古印", "圓新書", "方新書"};
  const size_t extra_start = body.size() - 14;
  for (size_t row = 0; row < 14; ++row) {
    const std::string& line = body[extra_start + row];
    std::string l, r;
    ASSERT_TRUE(to_big5(left[row], l));
    ASSERT_TRUE(to_big5(right[row], r));
    EXPECT_EQ(line.substr(15, l.size()), l) << left[row];
    // After the left name the next byte that is not a blank must be the right-hand number at 32.
    // This catches stray bytes behind the name as well as wrong padding.
    EXPECT_EQ(line.find_first_not_of(' ', 15 + l.size()), 32u) << left[row];
    EXPECT_EQ(line.substr(32 + 15, r.size()), r) << right[row];
    // Nothing may follow the right-hand name: with 4 bytes the text ends at 51, with 6 bytes at
    // 53.
    EXPECT_EQ(strip(line).size(), 32 + 15 + r.size()) << right[row];
  }
}

TEST(HelpReadme, SectionsAndWidths) {
  std::vector<std::string> body = screen_body(show_readme);
  // Makes sure that body[2] and the slice of 13 head lines below lie within the body.
  ASSERT_GT(body.size(), 14u);

  // The first body line, padded to the readme's width.
  EXPECT_EQ(body[2], std::string("  This README file is generated by KIVO -hb > readme") +
                         std::string(11, ' '));

  const std::vector<std::string> head = {
      "o This README file",
      "",
      "  This README file is generated by KIVO -hb > readme",
      "",
      "o What is KIVO?",
      "",
      "  A utility to translate a file including Chinese chars",
      "  (Big5 coded) to a level 2 PostScript file. It uses",
      "  TrueType fonts so that you can produce the most beautiful",
      "  Chinese documents with KIVO.",
      "",
      "o Requirement",
      "",
  };
  expect_lines(std::vector<std::string>(body.begin(), body.begin() + head.size()), head);

  // The requirement body runs up to the empty line before "o Usage".
  size_t usage = head.size();
  while (usage < body.size() && strip(body[usage]) != "o Usage") ++usage;
  // The search stops at body.size() if the heading is missing, so this must hold before usage
  // serves as an index.
  ASSERT_LT(usage, body.size());
  // With 13 head lines usage must be at least 15, which leaves room for one line of requirement
  // text and the empty line after it.
  ASSERT_GT(usage, head.size() + 1);
  EXPECT_EQ(strip(body[usage - 1]), "");
  std::string requirement;
  for (size_t i = head.size(); i + 1 < usage; ++i) {
    EXPECT_EQ(body[i].substr(0, 2), "  ");
    // With the loop ending before the last empty line, this makes the requirement one unbroken
    // block, each line indented by two.
    EXPECT_NE(strip(body[i]), "");
    // The indent of each line stays in the joined text, so a phrase split over two lines would
    // hold extra blanks. The searches below look for single words.
    requirement += strip(body[i]) + " ";
  }
  EXPECT_NE(requirement.find("TrueType"), std::string::npos);
  EXPECT_NE(requirement.find("previewer"), std::string::npos);

  // From "o Usage" on, every line is fixed except the four that name the
  // sample files (null here, checked below).
  const std::vector<const char*> tail = {
      "o Usage",
      "",
      "  Suppose MYDOC is a file containing (Big5 coded) Chinese",
      "  characters. If you try",
      "",
      "                KIVO MYDOC > MYDOC.PS",
      "",
      "  then the PostScript file MYDOC.PS will be generated.",
      "  For more information, try",
      "",
      "                KIVO",
      "                KIVO -h",
      "",
      "o Control Codes",
      "",
      "  KIVO can interprete about two dozens of control codes. Using",
      "  these control codes, you may change (English/Chinese) fonts,",
      "  font sizes, font style, graylevel, etc. in the document.",
      "  The variation is unlimited. There are five sample files",
      "  included.  You may try",
      "",
      nullptr,
      nullptr,
      nullptr,
      "",
      nullptr,
      "  For more information about the available control codes, try",
      "",
      "                KIVO -hc",
      "                KIVO -hf",
      "",
      "o Comment / Suggestion",
      "",
      "  Last but not least, thank you for trying KIVO.",
      "  Any comment / suggestion about KIVO is highly appreciated.",
      "",
  };
  // Both bounds the indexing in the loop and shows that nothing follows the last expected line.
  ASSERT_EQ(body.size() - usage, tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] != nullptr) {
      // Compares contents, not addresses, because one side is a std::string.
      EXPECT_EQ(strip(body[usage + i]), tail[i]) << "line " << usage + i;
    }
  }

  const std::string indent(16, ' ');
  // Offsets 21 to 23 are the first three null entries of tail, and 25 further down is the fourth.
  // Adding or removing a tail line before them means changing these numbers too.
  const std::string first = body[usage + 21], dots = body[usage + 22], last = body[usage + 23];
  EXPECT_EQ(first.substr(0, 16), indent);
  // Together with the check above, the indent is exactly 16 blanks and not merely at least 16.
  EXPECT_NE(first[16], ' ');
  EXPECT_NE(first.find("sample1"), std::string::npos);
  EXPECT_EQ(dots.substr(0, 16), indent);
  EXPECT_NE(dots.find("..."), std::string::npos);
  EXPECT_EQ(last.substr(0, 16), indent);
  EXPECT_NE(last.find("sample5"), std::string::npos);
  const std::string pointer = strip(body[usage + 25]);
  EXPECT_EQ(pointer.substr(0, 2), "  ");
  EXPECT_NE(pointer.find("sample1.ps"), std::string::npos);

  expect_widths(body, 63);
  // expect_widths accepts a text longer than the width if it has no trailing blanks. This loop
  // rules that out, so no readme line may exceed 63.
  for (size_t i = 0; i < body.size(); ++i) EXPECT_LE(strip(body[i]).size(), 63u) << "line " << i;
}

TEST(HelpHistory, AcknowledgmentAndVersions) {
  std::vector<std::string> body = screen_body(show_history);
  ASSERT_GT(body.size(), 4u);
  EXPECT_EQ(strip(body[0]), "<< Acknowledgment >>");

  size_t history = 1;
  while (history < body.size() && strip(body[history]) != "<< History >>") ++history;
  // Fails if the second heading was not found. Otherwise the lines from 1 up to history are the
  // acknowledgment.
  ASSERT_LT(history, body.size());

  std::string thanks;
  for (size_t i = 1; i < history; ++i) thanks += strip(body[i]) + " ";
  EXPECT_NE(thanks.find("TrueType"), std::string::npos);
  EXPECT_NE(thanks.find("PostScript"), std::string::npos);

  // Each version stands under a line of equals signs.
  std::vector<std::string> versions;
  // Starts after the heading, so body[i - 1] below exists even for the first line looked at.
  for (size_t i = history + 1; i < body.size(); ++i) {
    std::string text = strip(body[i]);
    size_t at = text.find("Version ");
    // Counts a line only if "Version " is its first text. A mention inside a sentence has other
    // text before it and is passed over.
    if (at == std::string::npos || text.find_first_not_of(' ') != at) continue;
    // Skips the 8 characters of "Version " and keeps the rest of the line, so "  Version 1.00"
    // gives "1.00". Text after the number would be kept as well.
    versions.push_back(text.substr(at + 8));
    std::string above = strip(body[i - 1]);
    size_t rule = above.find_first_not_of(' ');
    // Needed for a blank line above: rule would be npos, the next search would then find nothing,
    // and the check for equals signs would pass.
    ASSERT_NE(rule, std::string::npos) << text;
    EXPECT_EQ(above.find_first_not_of('=', rule), std::string::npos) << text;
  }
  // Two entries at least, so front and back exist and are different elements.
  ASSERT_GE(versions.size(), 2u);
  EXPECT_EQ(versions.front(), "1.00");
  EXPECT_EQ(versions.back(), "1.30");
  // Strings are compared character by character, which matches the version order while all numbers
  // have the same form: "1.00" is below "1.30", but "1.10" would come before "1.9". Being strict,
  // it also rejects a version listed twice.
  for (size_t i = 1; i < versions.size(); ++i) EXPECT_LT(versions[i - 1], versions[i]);

  expect_widths(body, 57);
  // As with the readme, this excludes the overlong lines that expect_widths lets through, here
  // beyond 57.
  for (size_t i = 0; i < body.size(); ++i) EXPECT_LE(strip(body[i]).size(), 57u) << "line " << i;
}

}  // namespace
