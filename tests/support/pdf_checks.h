// What the tests measure of a PDF, through the tools a reader of it would
// use: qpdf's check of its structure, its fonts, its document information
// and its text as poppler reads them, and its pages as Ghostscript, poppler
// and MuPDF draw them, compared ink for ink with the pages of the
// PostScript document of the same run.
//
// Every measure runs its tool (qpdf, pdffonts, pdfinfo, pdftotext, gs,
// pdftoppm, mutool) as a child process, without a shell, with its standard
// error kept and a time limit. A tool that fails or says something it
// should not is a value (a message, or a record's `error`), never a test
// failure of its own, so that the test says what it was after.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"  // Gray

// ---- Running a tool

struct ToolRun {
  int status = -1;         // exit status, 128 + signal; -1 when it did not start
  bool timed_out = false;  // killed at the time limit (with its whole process group)
  std::string out, err;    // standard output and standard error
};

// The seconds a tool may take before it is killed.
constexpr int kToolSeconds = 300;

// Runs argv (argv[0] looked up on PATH) in dir ("" for the current
// directory), standard input /dev/null, in a process group of its own.
ToolRun run_tool(const std::vector<std::string>& argv, const std::string& dir = "",
                 int timeout_seconds = kToolSeconds);

// "gs: status 1 (or killed after N s, or could not start): <what it said>",
// for messages; the output cut to a few thousand bytes.
std::string tool_failure(const std::string& name, const ToolRun& run);

// ---- Structure

// "" when `qpdf --check` has nothing to say: exit status 0 (qpdf exits 3
// when it only warns) and nothing on standard error; else its status and
// all it said.
std::string qpdf_check(const std::string& pdf_path);

// ---- Fonts

// One row of pdffonts.
struct PdfFontRow {
  std::string name;      // with a subset's ABCDEF+ prefix; "[none]" for an unnamed font
  std::string type;      // "Type 3", "CID TrueType", "CID Type 0C", "Type 1", ...
  std::string encoding;  // "Custom", "Identity-H", "Standard", ...
  bool embedded = false;
  bool subset = false;
  bool unicode = false;  // has a ToUnicode map
  int object = 0, generation = 0;
};

struct PdfFonts {
  std::string error;  // "" when pdffonts ran and its rows were read
  std::vector<PdfFontRow> fonts;
};

// The fonts of all pages, as `pdffonts` lists them.
PdfFonts pdf_fonts(const std::string& pdf_path);

// The rows of a pdffonts listing; "" when every line after the two of the
// heading is a row.
std::string parse_pdffonts(const std::string& listing, std::vector<PdfFontRow>* fonts);

// "" when every font is embedded, a subset unless it is a Type 3 font (whose
// glyphs are the document's own procedures), and has a ToUnicode map; else
// one line for each font at fault, saying how.
std::string fonts_problem(const std::vector<PdfFontRow>& fonts);

// ---- Document information

struct PdfPageSize {
  double width = 0, height = 0;  // points, as the MediaBox has them
  int rotation = 0;              // the page's /Rotate
};

struct PdfInfo {
  std::string error;  // "" when pdfinfo ran and its lines were read
  // As `pdfinfo -isodates -enc UTF-8` prints them: the strings in UTF-8, the
  // date as 2026-12-26T04:08:02Z (or with +01:00 and the like); "" when
  // the document has none.
  std::string title, producer, creator, creation_date;
  int pages = 0;
  std::vector<PdfPageSize> page_sizes;                      // pages 1..pages
  std::vector<std::pair<std::string, std::string>> fields;  // every "Name: value" line
};

// pdfinfo of pages 1 to the last.
PdfInfo pdf_info(const std::string& pdf_path);

// The fields of a pdfinfo listing (of pages -f 1 -l N for the page sizes).
PdfInfo parse_pdfinfo(const std::string& listing);

// ---- Text

struct PdfText {
  std::string error;  // "" when pdftotext ran
  std::string text;   // UTF-8, a form feed after each page
};

// `pdftotext -enc UTF-8` of the document, with -layout when asked. Its
// reading order (no -layout) joins a line that ends in a hyphen to the
// next without the hyphen, so that text lacks every hyphen KIVO's -tw
// leaves at a line's end (192 characters of the benchmark corpus, which
// -layout gives back whole); -layout sets the columns of -tt side by side
// on each line, where the reading order takes them one after the other.
PdfText pdf_text(const std::string& pdf_path, bool layout = false);

// How much of a source text a text read out of a document gives back in
// order. A character is a Unicode code point, compared as it is (no
// normalisation); blanks (Unicode White_Space: spaces, tabs, line and page
// ends, U+00A0, U+3000 ...) and the zero-width U+200B-U+200D, U+2060 and
// U+FEFF are left out on both sides. Invalid UTF-8 counts one U+FFFD a byte.
struct TextOrder {
  size_t source_chars = 0;  // the source's characters (blanks left out)
  size_t in_order = 0;      // of them, found in the text in the source's order
  double fraction = 1;      // in_order / source_chars; 1 for a blank source
  // Where they first part: the first source character not found in order,
  // its line and column (from 1, columns in code points), and a stretch of
  // the source and of the text on both sides of that place, the place
  // marked by "|", line ends shown as \n.
  bool parted = false;
  size_t line = 0, column = 0;
  std::string source_context, text_context;
  // The source characters not found, in order (the first 200).
  std::string lost;

  // "N of M characters in order (F); they first part at line L, column C:
  // source "...", text "..."; not found: ..." (or "all N characters in
  // order").
  std::string report() const;
};

struct TextOrderOptions {
  // KIVO's own layout (without -tw) draws ' and ` as the standard
  // encoding's quoteright and quoteleft, which a reader gives back as ’
  // and ‘: with this on, ' and ’, and ` and ‘, count as one character on
  // both sides.
  bool quotes_as_drawn = false;
};

TextOrder text_in_order(const std::string& source, const std::string& text,
                        const TextOrderOptions& options = {});

// "" when at least min_fraction of the source's characters are in the text
// in order; else the report.
std::string text_order_problem(const std::string& source, const std::string& text,
                               double min_fraction, const TextOrderOptions& options = {});

// ---- Words and their boxes

// A word of a page as `pdftotext -bbox-layout` gives it: its box in points
// from the page's top left corner (y downwards), its text in UTF-8.
struct PdfWord {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

struct PdfWordPage {
  double width = 0, height = 0;  // the page's size, points
  std::vector<PdfWord> words;    // as pdftotext reads them
};

struct PdfWords {
  std::string error;  // "" when pdftotext ran and its pages were read
  std::vector<PdfWordPage> pages;
};

// The words of every page. poppler leaves out the characters it finds
// outside the page, so that text set off the paper is missing here, not
// out of place.
PdfWords pdf_words(const std::string& pdf_path);
// The same in the order the page's content draws them (pdftotext -raw
// -bbox), not the order a reader's layout finds.
PdfWords pdf_words_drawn(const std::string& pdf_path);

// The pages of `pdftotext -bbox-layout` (XHTML: <page width height>, in
// it <word xMin yMin xMax yMax>TEXT</word>, the text's &amp; &lt; &gt;
// &quot; &apos; and &#N; written back); "" when it is such a listing,
// else what is wrong.
std::string parse_bbox_layout(const std::string& xhtml, std::vector<PdfWordPage>* pages);

// The rows of a page, top to bottom: the words whose boxes overlap the
// first word of a row (words taken from the top, by their middles) by more
// than half the smaller of the two heights are that row, left to right,
// one blank between them. Words of one line set in two fonts (Chinese and
// English glyphs, whose boxes differ in height) make one row; the lines of
// a page, which do not overlap, are rows of their own.
std::vector<std::string> rows_of(const PdfWordPage& page);

// ---- Pages

// The resolution of every rendering, dots per inch.
constexpr int kRenderDpi = 100;

struct Rendering {
  std::string error;        // "" when the tool ran and every page was read
  std::vector<Gray> pages;  // in page order
};

// All three renderers draw in colour (RGB), anti-aliased, and the pages
// are made gray here with one formula (decode_pnm), since each tool's own
// gray differs: Ghostscript's goes through its colour management (the
// sample's green 0.3 0.65 0.25 is 147 there and 127 in MuPDF), and their
// RGB values themselves differ by a level now and then.

// Each page of a PostScript (or PDF) file as Ghostscript draws it: text and
// graphics anti-aliased (-dTextAlphaBits=4 -dGraphicsAlphaBits=4), on a
// sheet of exactly width by height points (-dDEVICEWIDTHPOINTS,
// -dDEVICEHEIGHTPOINTS, -dFIXEDMEDIA: Ghostscript's own default paper here
// is A4). Two settings bring its ink near the PDF renderers':
//  * fills without its fill adjust (0 0 .setfilladjust2): Ghostscript
//    widens every fill by it, anti-aliased or not (PostScript's rule that a
//    pixel a shape touches is painted), which made KIVO's Chinese glyphs a
//    third heavier in ink than poppler and MuPDF draw them;
//  * the standard Type 1 fonts through its own rasteriser
//    (-dDisableFAPI=true) instead of FreeType, which snaps Courier's stems
//    (0.87 pixel at 12 points) to 1.1 pixels; on the benchmark corpus that
//    takes the pages below kMinInkMatch against poppler from 12 of 337 to
//    1 of 337.
// Pages first..last (0: all).
Rendering render_gs(const std::string& path, double width_pt, double height_pt, int first = 0,
                    int last = 0);

// Each page of a PDF as poppler draws it (`pdftoppm -r 100`, anti-aliased
// by default), on its MediaBox turned by its /Rotate.
Rendering render_poppler(const std::string& pdf_path, int first = 0, int last = 0);

// Each page of a PDF as MuPDF draws it (`mutool draw -r 100 -c rgb`,
// anti-aliased by default), on its MediaBox turned by its /Rotate.
Rendering render_mupdf(const std::string& pdf_path, int first = 0, int last = 0);

// Reads a binary PNM image (P5 gray or P6 colour, a maximum up to 65535,
// comments in the header) into gray, 0 black and 255 white; colour is
// weighed 0.299 red, 0.587 green, 0.114 blue and rounded down, so that a
// byte below 128 is a colour below 128. "" when it is one, else what is
// wrong; every length is checked against the bytes there are.
std::string decode_pnm(const std::string& bytes, Gray* image);

// A quarter turn of an image. A landscape page of KIVO's PostScript is
// drawn on a portrait sheet turned a quarter clockwise (hdl: 270 rotate,
// then -paper_length 0 translate: the landscape page's left edge along the
// sheet's top, its bottom along the sheet's left edge), where its PDF's
// page is a wide MediaBox: turn Ghostscript's sheet counterclockwise to
// compare them.
enum class QuarterTurn { kNone, kClockwise, kCounterclockwise };
Gray turned(const Gray& image, QuarterTurn turn);

// The turns that bring Ghostscript's portrait sheets of a document's
// PostScript to its PDF's pages: counterclockwise for each page that is
// wider than high as shown (its MediaBox turned by its /Rotate).
std::vector<QuarterTurn> turns_for_wide_pages(const PdfInfo& info);

// Two drawings of a page agree when each one's ink (gray below 128) is
// matched by ink of the other within one pixel (its 3x3 neighbourhood)
// for at least this much of it. The images are laid on each other by their
// top left corners; their sizes may differ by one pixel either way (page
// sizes in points that are no whole number of pixels round differently).
constexpr double kMinInkMatch = 0.97;

struct PageMatch {
  int page = 0;                   // from 1
  int64_t ink_a = 0, ink_b = 0;   // ink pixels of each
  double a_in_b = 1, b_in_a = 1;  // the fractions matched (1 when there is no ink)
  bool ok = false;                // both fractions at least kMinInkMatch, sizes close
  std::string why;                // why not, when not
  std::string diff_image;         // the PNG written for a page that failed, if any
};

PageMatch compare_page(const Gray& a, const Gray& b);

struct MatchOptions {
  // Applied to A's pages first, page by page from page 1; pages past the
  // end are not turned.
  std::vector<QuarterTurn> turn_a;
  // Where a failing page's diff image goes (a PNG: A's ink red, B's blue,
  // both black, ink the other does not match within one pixel in full
  // colour, matched ink pale), named NAME-page-N.png; none when "". When
  // the environment sets KIVO_DIFF_DIR the images go there instead, kept
  // after the test.
  std::string diff_dir;
  std::string diff_name = "diff";
};

struct RenderMatch {
  std::string error;  // a rendering that failed, or page counts that differ
  std::vector<PageMatch> pages;

  bool ok() const;
  // A line a page: the page, both fractions, ok or why not and the diff
  // image; the error first.
  std::string report() const;
};

RenderMatch compare_renderings(const Rendering& a, const Rendering& b,
                               const MatchOptions& options = {});

// The image as a PNG file (8-bit gray, stored without compression).
std::string gray_png(const Gray& image);
