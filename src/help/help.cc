/*
 * Writes the program's help screens, from fixed tables of text, to a Sink that the caller passes
 * in. A screen function first builds a Screen, which pairs the Sink with one answer about whether
 * the terminal shows UTF-8, then writes the banner and its own lines through write_lines and
 * write_line. Text stays in Big5 until write_line, which converts it if needed and pads it by its
 * Big5 length, so column arithmetic can count bytes. The font listing is the one screen that
 * composes lines at run time, in a LineBuffer. The version line bypasses all of this and goes
 * straight to the Sink.
 */
#include "help/help.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/sink.h"

namespace {

// Common widths of the screens' lines. A line shorter than its screen's
// width is followed by blanks up to the width; a longer one is written as
// it is.
constexpr size_t banner_width = 57;
// Applies to the lines before and after the example line, which has its own width below.
constexpr size_t usage_width = 69;
constexpr size_t usage_example_width = 67;  // the "Example:" line alone
// Also used for the lines that show_help adds, so the whole of that screen below the banner has
// one width.
constexpr size_t summary_width = 76;
constexpr size_t control_codes_width = 79;
// The widest composed row fills this exactly: "-fe" starts at column 35, "-fe 4  " takes 7 bytes
// and "NewCenturySchlbk" 16, which makes 58. A longer family name would run past the width and get
// no blanks.
constexpr size_t font_listing_width = 58;
// Covers the body alone; the banner above it keeps its own 57.
constexpr size_t readme_width = 63;
constexpr size_t history_width = 57;

// Whether the screens go to a terminal that shows UTF-8 (the locale's
// character set, LC_CTYPE alone: the numbers are never the locale's), so
// that their Big5 text is written in UTF-8.
bool utf8_terminal() {
  // isatty looks at descriptor 1, standard output, and not at the Sink a screen is written to. The
  // test comes first, so with output redirected the process locale is left untouched. The
  // setlocale call is needed because a C program starts in the "C" locale, and nl_langinfo would
  // otherwise describe that one instead of the user's. A null result means the environment names a
  // locale that is not available, and the text then stays Big5.
  if (::isatty(1) == 0 || std::setlocale(LC_CTYPE, "") == nullptr) return false;
  // An exact comparison: a character set reported under another spelling counts as not UTF-8.
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Where a screen goes, and whether in UTF-8; asked once a screen.
struct Screen {
  // A reference, not owned: the Sink must outlive the Screen, which holds here because a Screen is
  // a local of the function that was given the Sink.
  Sink& out;
  // Changes the bytes written for lines with Big5 characters, never the number of blanks after
  // them.
  bool utf8;
};

// The text in UTF-8, from Big5; the text as it is where it will not
// convert.
std::string big5_to_utf8(std::string_view text) {
  // iconv_open takes the target character set first and the source second.
  iconv_t cd = iconv_open("UTF-8", "BIG5");
  // Failure is reported as the value -1 cast to iconv_t, not as a null pointer. There is no
  // descriptor to close on this path.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // A private copy, because iconv takes a pointer to non-const input and advances it, while the
  // string_view refers to constant text.
  std::string in(text);
  // Twice the input is enough: an ASCII byte stays one byte, and a two-byte Big5 character becomes
  // at most four bytes in UTF-8. The 4 extra bytes keep the buffer from being empty for empty
  // text.
  std::string out(text.size() * 2 + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  // iconv counts both of these down as it works, so afterwards they tell how much input is unread
  // and how much of the buffer is unused.
  size_t in_left = in.size(), out_left = out.size();
  // A result of -1 covers an invalid sequence, a character cut off at the end and a full output
  // buffer. Any other result is a count of irreversible conversions, so it is compared with -1 and
  // not with 0.
  const bool converted =
      iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  // Closed before the result is examined, so that both returns below release the descriptor.
  iconv_close(cd);
  // A partly converted line is dropped as a whole: the caller gets the original bytes, never a
  // mixture of the two encodings.
  if (!converted || in_left != 0) return std::string(text);
  // Cuts off the unused end. For one two-byte character the buffer has 2 * 2 + 4 = 8 bytes; if its
  // UTF-8 form takes 3, out_left is 5 and the string shrinks to 3.
  out.resize(out.size() - out_left);
  return out;
}

// Writes a line padded to the width. A Big5 character takes two columns
// as it takes two bytes, so the padding is counted in Big5 bytes, and holds
// for the UTF-8 form too.
void write_line(Screen& screen, std::string_view text, size_t width) {
  // The high bit marks the lead byte of a Big5 character, and the mask works whether char is
  // signed or not. A line of plain ASCII is the same in both encodings, so it skips opening a
  // converter.
  const bool wide = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
  if (wide && screen.utf8)
    out_str(screen.out, big5_to_utf8(text));
  else
    out_str(screen.out, text);
  // Counts up from the size of the original text, not of the converted one: a two-byte character
  // that became three UTF-8 bytes still fills two columns. Text as long as the width or longer
  // never enters the loop; a subtraction of the two unsigned sizes would wrap around there.
  for (size_t n = text.size(); n < width; ++n) out_char(screen.out, ' ');
  out_char(screen.out, '\n');
}

// The span takes its length from the array passed in, so lines can be added to a table without
// updating a count. An entry must be a NUL-terminated string, since its length is found from the
// terminator; an empty one comes out as a full line of blanks.
void write_lines(Screen& screen, std::span<const char* const> lines, size_t width) {
  for (const char* line : lines) write_line(screen, line, width);
}

// ---------------------------------------------------------------- banner

const char* const banner_lines[] = {
    "=========================================================",
    " KIVO 1.30 (8/1 1995) -- Big5 Chinese text to PostScript",
    "=========================================================",
};

// ----------------------------------------------------------------- usage

const char* const usage_head[] = {
    "",
    "Usage:    KIVO [-<sw> [<param>] [-<sw> [<param>] ...]] <file_names>",
};

// The first example line is padded to 67, not 69. The second example line
// belongs to the rest of the screen; at 69 characters it needs no blanks.
const char* const usage_example =
    "Example:  KIVO -fc 3 -fp d:\\ttf;c:\\ttf -mt 30 Sample > Sample.PS";

const char* const usage_tail[] = {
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
};

// -------------------------------------------------------- option summary

const char* const summary_lines[] = {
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
};

// What --help adds to the summary that -h shows.
const char* const help_tail_lines[] = {
    "<< Layout for today's reading >>",
    "  -tw                 wrap English text, punctuation rules, tab stops,",
    "                      straight quotes (in the text: @tw1@ and @tw0@)",
    "  -tv                 vertical writing: columns top to bottom, the first",
    "                      at the right; wraps as -tw (@tv1@ and @tv0@)",
    "  -th <template>      running header: LEFT|CENTRE|RIGHT with %f file,",
    "  -tb <template>      footer          %d date, %p page, %P pages, %% %",
    "<< User control file >>  $KIVORC, else ~/.config/kivo/kivorc, read first",
    "  -cn                 as the first switch: not read (also KIVO_NO_RC=1)",
    "<< Output >>          (standard output unless -o names a file)",
    "  -o <file>           write the document to the file (-: standard output),",
    "                      PDF when the name ends in .pdf, else PostScript",
    "  -of <pdf|ps>        PDF or PostScript, whatever the name of -o",
    "  -tp                 pages that stand alone, two passes (glyphs in Type 3",
    "                      fonts: ps2pdf makes a PDF whose text can be searched)",
    "  -tq                 quiet: no progress marks or notices; errors and",
    "                      reports of lost or missing text still shown",
    "  -us                 no showpage after the last page (to include it)",
    "<< Text encoding >>   (else UTF-8 or Big5, as each text reads)",
    "  -eu / -eb / -eh     read every text as UTF-8 / Big5 / Big5-HKSCS",
    "<< Fallback fonts >>  for characters the Chinese font has no glyph for",
    "  -ff <name>[,<name>...]  fonts looked in, in order (names as for -fc<id>)",
    "  -ffa                then the font fontconfig gives for the character",
    "  -ffn                no fallback fonts (undoes -ff and -ffa)",
    "  -fm                 a character no font has is an error (status 1)",
    "<< More switches >>",
    "  -h or -?            the summary above alone",
    "  -d <pts>            both -dx and -dy",
    "  -m <pts>            all four margins",
    "  -ln / -ln<n>        number every line / every nth line of the text",
    "  -tc <n>             n English columns fill the line (20..400; the",
    "                      sizes scale: -tc 80 fits a manual page or w3m -dump)",
    "  -pn <name>          the paper by name: a3 a4 a5 b4 b5 (JIS B) isob4",
    "                      isob5 letter legal (sets -pw and -pl)",
    "  -fs <pts>           both -fsx and -fsy",
    "  -fi[x,y] <per>      horizontal/vertical slant of Chinese chars (-fi on)",
    "  -pk[r,g,b] <per>    red/green/blue of a coloured paper",
    "<< More control codes >>",
    "  @d<pts>@            both @dx and @dy",
    "  @ie<text>@          the text centred on a line",
    "  @ip<text>@          the text passed into the document as PostScript",
};

// --------------------------------------------------------- control codes

const char* const control_code_lines[] = {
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
};

// ---------------------------------------------------------- font listing

// One row of the upper part: Chinese font id and English font row are both
// the row's index. Display names are Big5 bytes, two per character.
struct FontListRow {
  // Goes into the line as raw Big5; the conversion waits until the finished line is written, so
  // that its bytes still match its columns while it is padded.
  const char* chinese_name;
  // Printed directly after the closing bracket of the name. Together with the name it has to end
  // before english_column.
  const char* chinese_file;
  // Last on the line, so its length affects the total width but no column.
  const char* english_family;
};

// The position of a row is the number printed after both -fc and -fe, so inserting or reordering
// rows changes the ids shown to the user.
const std::array<FontListRow, 7> font_list_rows = {{
    {"\xA4\xA4\xA9\xFA", "ntu_mm.ttf", "AvantGarde"},          // zhong ming
    {"\xA4\xA4\xB6\xC2", "ntu_mb.ttf", "Bookman"},             // zhong hei
    {"\xA5\xE9\xA7\xBA", "ntu_fs_m.ttf", "Courier"},           // fang song
    {"\xA4\xA4\xB7\xA2", "ntu_kai.ttf", "Helvetica"},          // zhong kai
    {"\xC1\xF5\xAE\xD1", "ntu_li_m.ttf", "NewCenturySchlbk"},  // li shu
    {"\xA4\xA4\xB6\xEA", "ntu_mr.ttf", "Palatino"},            // zhong yuan
    {"\xB2\xCA\xB6\xEA", "ntu_br.ttf", "Times"},               // cu yuan
}};

// Where "-fe" starts on the seven font lines, counted in bytes (a Big5
// character takes two).
constexpr size_t english_column = 35;

// The further fonts, printed in two columns: the first fourteen on the
// left, the rest on the right.
struct ExtraFont {
  // Stored, unlike the ids of the rows above, because this list starts at 11 and its positions do
  // not give the number.
  int id;
  // The longest names here have 10 characters; with a two-digit id and a blank that makes 13, two
  // short of where the display name starts.
  const char* file;
  const char* name;  // Big5
};

// clang-format off
const std::array<ExtraFont, 28> extra_fonts = {{
    {11, "AVTMV.TTF", "\xB2\xD3\xA9\xFA"},
    {12, "AVMMV.TTF", "\xA4\xA4\xA9\xFA"},
    {13, "AVBMV.TTF", "\xB2\xCA\xA9\xFA"},
    {14, "AVSMV.TTF", "\xAF\x53\xA9\xFA"},
    {15, "AVSSMV.TTF", "\xB6\x57\xAF\x53\xA9\xFA"},
    {16, "AVNTMV.TTF", "\xB7\x73\xB2\xD3\xA9\xFA"},
    {17, "AVNMMV.TTF", "\xB7\x73\xA4\xA4\xA9\xFA"},
    {18, "AVTBV.TTF", "\xB2\xD3\xB6\xC2"},
    {19, "AVMBV.TTF", "\xA4\xA4\xB6\xC2"},
    {20, "AVBBV.TTF", "\xB2\xCA\xB6\xC2"},
    {21, "AVSBV.TTF", "\xAF\x53\xB6\xC2"},
    {22, "AVSSBV.TTF", "\xB6\x57\xAF\x53\xB6\xC2"},
    {23, "AVTYV.TTF", "\xB2\xD3\xB6\xEA"},
    {24, "AVMYV.TTF", "\xA4\xA4\xB6\xEA"},
    {25, "AVBYV.TTF", "\xB2\xCA\xB6\xEA"},
    {26, "AVSYV.TTF", "\xAF\x53\xB6\xEA"},
    {27, "AVDYV.TTF", "\xC5\x7C\xB6\xEA"},
    {28, "AVKV.TTF", "\xB7\xA2\xAE\xD1"},
    {29, "AVBKV.TTF", "\xC3\x43\xC5\xE9"},
    {30, "AVFV.TTF", "\xA5\xE9\xA7\xBA"},
    {31, "AVSV.TTF", "\xA6\xE6\xAE\xD1"},
    {32, "AVTLV.TTF", "\xB2\xD3\xC1\xF5"},
    {33, "AVLV.TTF", "\xC1\xF5\xAE\xD1"},
    {34, "AVHLV.TTF", "\xB0\xC9\xAB\x46\xAC\x79"},
    {35, "AVIV.TTF", "\xBA\xEE\xC3\xC0\xC5\xE9"},
    {36, "AVOV.TTF", "\xA5\x6A\xA6\x4C"},
    {37, "AVYNV.TTF", "\xB6\xEA\xB7\x73\xAE\xD1"},
    {38, "AVBNV.TTF", "\xA4\xE8\xB7\x73\xAE\xD1"},
}};
// clang-format on

constexpr size_t extra_rows = extra_fonts.size() / 2;
// Measured from the entry's own start, so one value serves both columns: names begin at 0 + 15 =
// 15 on the left and 32 + 15 = 47 on the right.
constexpr size_t extra_name_offset = 15;  // from the entry's first byte
// Must lie beyond the longest left entry. With names of at most 6 bytes starting at 15, an entry
// ends by 21, which leaves a clear gap.
constexpr size_t extra_right_column = 32;

// Written through write_line with the same width as the rows below it, so its right edge is filled
// with blanks like theirs.
const char* const font_listing_heading = "<< Chinese Font >>              << English Fonts >>";

// Between the seven font lines and the two-column list.
const char* const font_listing_middle[] = {
    "",
    "  The Chinese TrueType fonts come in Debian's packages",
    "  fonts-arphic-*, fonts-cwtex-*, fonts-noto-cjk and",
    "  fonts-wqy-*.",
    "",
    "  The PostScript previewer Ghostscript comes in the",
    "  Debian package ghostscript.",
    "",
    "  The TrueType fonts below are recognised as well, but",
    "  there is no guarantee that they all work perfectly.",
    "",
};

// A line assembled piece by piece, for the font listing.
struct LineBuffer {
  // Not NUL-terminated: the bytes from len on are not part of the line, so readers must go by len.
  char text[128];
  // The bytes used so far, never more than the array's size. As a Big5 character takes as many
  // bytes as columns, it is also the column where the next piece starts.
  size_t len;
};

// Appends at len. What does not fit in the 128 bytes is dropped without notice; the listing's rows
// end by column 58, well inside that.
void line_put(LineBuffer& line, std::string_view s) {
  for (char c : s) {
    // Tested before each byte is stored, which keeps len from passing the end of the array.
    if (line.len == sizeof line.text) return;
    line.text[line.len++] = c;
  }
}

// Formats with to_chars, which ignores the locale and allocates nothing. Sixteen characters leave
// room for the longest 32-bit value, -2147483648, which takes 11.
void line_put_int(LineBuffer& line, int v) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminator; res.ptr points one past the last digit, so the difference gives
  // the length.
  line_put(line, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

// Moves the end of the line to a given column by adding blanks. A line already at or past that
// column is left alone, so an overlong piece pushes the next one right instead of being
// overwritten. The second condition stops at the end of the array, whatever column is asked for.
void line_pad_to(LineBuffer& line, size_t pos) {
  while (line.len < pos && line.len < sizeof line.text) line.text[line.len++] = ' ';
}

// Passes the length explicitly, as the buffer has no terminator. Conversion to UTF-8 and the
// blanks at the right edge are left to write_line.
void write_buffer(Screen& screen, const LineBuffer& line, size_t width) {
  write_line(screen, std::string_view(line.text, line.len), width);
}

// Adds one entry at the current end of the line: id, file, then the name at a fixed distance. It
// is called twice a row, the second time after the line has been padded to the right-hand column.
void line_put_extra(LineBuffer& line, const ExtraFont& font) {
  // Taken before anything is appended; after the id and the file have gone in, the entry's first
  // column could no longer be read from len.
  size_t start = line.len;
  line_put_int(line, font.id);
  line_put(line, " ");
  line_put(line, font.file);
  line_pad_to(line, start + extra_name_offset);
  line_put(line, font.name);
}

// ---------------------------------------------------------------- readme

const char* const readme_lines[] = {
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
    "  Chinese TrueType fonts are needed to use KIVO. On Debian",
    "  they come from packages such as fonts-arphic-bkai00mp,",
    "  fonts-arphic-bsmi00lp, fonts-arphic-ukai and",
    "  fonts-arphic-uming. A PostScript previewer such as",
    "  Ghostscript (Debian package ghostscript) is needed to",
    "  preview and print the PostScript files KIVO generates.",
    "",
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
    "                KIVO sample1.txt > sample1.ps",
    "                ...",
    "                KIVO sample5.txt > sample5.ps",
    "",
    "  to get the PostScript files sample1.ps ... sample5.ps.",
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

// --------------------------------------------------------------- history

const char* const history_lines[] = {
    "<< Acknowledgment >>",
    "",
    "  These documents were of great help in writing KIVO:",
    "",
    "  - Apple Computer: TrueType Reference Manual",
    "  - Adobe Systems: PostScript Language Reference Manual,",
    "    Second Edition",
    "  - Adobe Systems: Encapsulated PostScript File Format",
    "    Specification",
    "",
    "<< History >>",
    "",
    "  ============",
    "  Version 1.00",
    "    o Big5/ASCII text to PostScript, Chinese chars drawn",
    "      from TrueType fonts",
    "    o seven English font families, margins, font sizes",
    "",
    "  ============",
    "  Version 1.10",
    "    o internal control codes and control files (-cf)",
    "    o grid, kern and relaxed right margin",
    "",
    "  ============",
    "  Version 1.20",
    "    o landscape, upside-down and two-column pages",
    "    o boxes and filled boxes, colors and paper colors",
    "",
    "  ============",
    "  Version 1.30",
    "    o each glyph written once per font as a user path",
    "    o including EPS files (@if@), Big5 line symbols",
    "    o help screens -hc, -hf, -hb and -ht",
};

}  // namespace

namespace {

// Takes a Screen rather than a Sink, so that the terminal question already answered for the screen
// is not asked again.
void write_banner(Screen& screen) {
  write_lines(screen, banner_lines, banner_width);
}

// The part that -h and --help have in common. The caller makes the Screen, which lets show_help
// carry on below with the same one.
void write_option_summary(Screen& screen) {
  write_banner(screen);
  write_lines(screen, summary_lines, summary_width);
}

}  // namespace

// Uses the Sink directly: no padding, no banner and no look at the terminal or the locale, so the
// output is the same bytes wherever it goes.
void show_version(Sink& out) {
  out_str(out, "KIVO 1.30\n");
}

// The banner alone. Building the Screen may set the process's LC_CTYPE from the environment, as in
// the other screens.
void show_banner(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
}

// Three calls make up one continuous screen; the example line is written apart because its width
// differs from that of the lines around it. The order matters, as the first line of usage_tail
// continues the example.
void show_usage(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
  write_lines(screen, usage_head, usage_width);
  write_line(screen, usage_example, usage_example_width);
  write_lines(screen, usage_tail, usage_width);
}

// The short summary, which ends before the lines that show_help appends.
void show_option_summary(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_option_summary(screen);
}

// Starts with exactly what show_option_summary writes, so a change to the summary table shows up
// in both.
void show_help(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_option_summary(screen);
  write_lines(screen, help_tail_lines, summary_width);
}

// The body is wider than the banner, 79 against 57, so the trailing blanks of the two parts end at
// different columns.
void show_control_codes(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
  write_lines(screen, control_code_lines, control_codes_width);
}

// Builds its rows from the two font tables while the text between them is fixed. Row widths are
// settled in Big5 bytes first and converted line by line on output.
void show_font_listing(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
  write_line(screen, font_listing_heading, font_listing_width);

  // One row per index, which serves as the Chinese id and the English id alike; the cast is there
  // because line_put_int takes an int.
  for (size_t i = 0; i < font_list_rows.size(); ++i) {
    const FontListRow& row = font_list_rows[i];
    // The braces set len to 0. Without them it would be indeterminate, and line_put would append
    // at an arbitrary position.
    LineBuffer line{};
    line_put(line, "   -fc ");
    line_put_int(line, static_cast<int>(i));
    line_put(line, "  (");
    line_put(line, row.chinese_name);
    line_put(line, ")");
    line_put(line, row.chinese_file);
    // For row 4 the text so far is 11 bytes up to the bracket, 4 for the name, 1 for the closing
    // bracket and 12 for the file: 28, so 7 blanks bring it to 35.
    line_pad_to(line, english_column);
    line_put(line, "-fe ");
    line_put_int(line, static_cast<int>(i));
    line_put(line, "  ");
    line_put(line, row.english_family);
    write_buffer(screen, line, font_listing_width);
  }

  write_lines(screen, font_listing_middle, font_listing_width);

  // Pairs entry i with entry i + 14: the first row shows ids 11 and 25, the last 24 and 38. This
  // relies on an even number of entries, since the halving rounds down and an odd last one would
  // not be reached.
  for (size_t i = 0; i < extra_rows; ++i) {
    LineBuffer line{};
    line_put_extra(line, extra_fonts[i]);
    // Has to come between the two entries, because the right one takes its starting column from
    // the line's length at that moment.
    line_pad_to(line, extra_right_column);
    line_put_extra(line, extra_fonts[i + extra_rows]);
    write_buffer(screen, line, font_listing_width);
  }
}

// When the output is redirected to a file, as the text itself suggests, standard output is no
// terminal and the lines are written without conversion, still padded with blanks.
void show_readme(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
  write_lines(screen, readme_lines, readme_width);
}

// The body has the same width as the banner, so the blanks of both end at column 57.
void show_history(Sink& out) {
  Screen screen{out, utf8_terminal()};
  write_banner(screen);
  write_lines(screen, history_lines, history_width);
}
