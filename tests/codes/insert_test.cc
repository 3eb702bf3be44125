// Inserted EPS pictures: the box search, the placement and the copy.
#include "codes/insert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "codes/codes.h"
#include "codes/codes_fixture.h"
#include "e2e/harness.h"
#include "support/test_run.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

// A picture 100 wide and 50 high.
const std::string kPicture =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n0 0 100 50 rectfill\n";

// Wraps a box line in the smallest picture the search can read. The line is passed whole, so that
// a case can indent it, misspell it or join several lines with line ends.
std::string picture(const std::string& box_line) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n" + box_line + "\n0 0 1 1 rectfill\n";
}

// Each test gets a run and a scratch directory of its own, with pic.eps in it. On the default page
// the pen starts at x 36, y 744, lines end at x 576, the font is 12 points and a line feed is 20;
// the positions expected below are worked out from these.
class CodesInsert : public ::testing::Test {
 protected:
  void SetUp() override {
    start_default_page(*run_);
    dir_.write({"pic.eps", kPicture});
  }

  // A fresh run on page 1, for a case of its own.
  void restart() {
    // Only the run is replaced. The files in dir_ stay, so a loop can write its picture once and
    // insert it in several runs.
    run_ = make_test_run();
    start_default_page(*run_);
  }

  Layout& layout() { return run_->layout(); }
  Style& style() { return run_->style; }

  std::string path(const std::string& name) const { return dir_.path + "/" + name; }

  // Runs @if<name>@ (after any other codes given) and returns the document
  // bytes; the messages go to err_.
  std::string insert(const std::string& name, const std::string& before = "") {
    // The earlier codes stand directly before the if code, so "imb" gives imbif<path>@. The @ ends
    // the file name.
    const std::string out = run_codes(*run_, before + "if" + path(name) + "@");
    // Taken after each run, so that err_ holds the messages of the latest insert alone.
    err_ = run_->take_messages();
    return out;
  }

  // The messages for a file that cannot be opened. The box search reports the name and then the
  // absent box, and a second attempt to open the file reports the name again. A file that opens
  // but has no box gives the middle line alone.
  std::string not_found(const std::string& name) const {
    const std::string lines = "The ps file to be inserted is not found\n" + path(name) + "\n";
    return lines + "Bounding box for the inserted file not found.\n" + lines;
  }

  std::unique_ptr<TestRun> run_ = make_test_run();
  TempDir dir_;
  std::string err_;
};

// The lines written before the picture's own bytes.
std::string transform(const std::string& out) {
  // The first % is that of %%BeginDocument, so the cut leaves the saved state, the scale if there
  // is one and the translation. With no % in the output, find gives npos and the whole output
  // comes back.
  return out.substr(0, out.find('%'));
}

// ---- the box search ----

struct BoxCase {
  const char* name;
  std::string file;
  bool found;
  // Compared only when found is true; the other cases leave it empty.
  InsertBox box;
};

// A usable line starts with the exact keyword and has four fields parted by spaces. A tab parts
// nothing and ends the field it stands in, so "0 0 100\t50" counts three fields and is passed
// over. Fields are read as whole numbers up to the first character that does not fit: 0.5 gives 0,
// -1.7 gives -1, +792x gives 792 and a sign alone gives 0. A line with too few fields does not end
// the search, as FirstUsableWins shows.
const BoxCase kBoxCases[] = {
    {"Plain", kPicture, true, {0, 0, 100, 50}},
    {"AtendPassedOver",
     "%!PS\n%%BoundingBox: (atend)\nstuff\n%%Trailer\n%%BoundingBox: 10 20 30 40\n",
     true,
     {10, 20, 30, 40}},
    {"TabNotASeparator", picture("%%BoundingBox:\t0 0 100 50"), false, {}},
    {"TabInsideAFieldEndsIt", picture("%%BoundingBox: 0 0 100\t50"), false, {}},
    {"NoSpaceAfterColon", picture("%%BoundingBox:0 0 100 50"), true, {0, 0, 100, 50}},
    {"ManySpaces", picture("%%BoundingBox:    1    2  3     4   "), true, {1, 2, 3, 4}},
    {"AtolFields", picture("%%BoundingBox: 0.5 -1.7 612.5 +792x"), true, {0, -1, 612, 792}},
    {"SignAlone", picture("%%BoundingBox: - + 5 6"), true, {0, 0, 5, 6}},
    {"ThreeFields", picture("%%BoundingBox: 0 0 100"), false, {}},
    {"NotAtLineStart", picture(" %%BoundingBox: 0 0 100 50"), false, {}},
    {"CaseMatters", picture("%%boundingbox: 0 0 100 50"), false, {}},
    {"CrLf", "%!PS\r\n%%BoundingBox: 1 2 300 400\r\n", true, {1, 2, 300, 400}},
    {"NoLineEndAtAll", "%%BoundingBox: 1 2 3 4", true, {1, 2, 3, 4}},
    {"FirstUsableWins",
     picture("%%BoundingBox: 1 2 3\n%%BoundingBox: 5 6 7 8\n%%BoundingBox: 9 9 9 9"),
     true,
     {5, 6, 7, 8}},
    {"NulEndsTheLine", picture(std::string("%%BoundingBox: 0 0\0 100 50", 26)), false, {}},
    // A 255-byte line with its line end is looked at whole.
    {"LineOf255",
     picture("%%BoundingBox: 0 0 100 " + std::string(229, ' ') + "50"),
     true,
     {0, 0, 100, 50}},
    // Two bytes longer: the last field is cut after the 255th byte.
    {"LineOf257Cut",
     picture("%%BoundingBox: 0 0 100 " + std::string(231, ' ') + "50"),
     true,
     {0, 0, 100, 5}},
    // The rest of a long line is skipped, not taken as a line of its own.
    {"RestOfLongLineSkipped",
     "%%Comment" + std::string(246, 'x') + "%%BoundingBox: 9 9 9 9\n%%BoundingBox: 0 0 100 50\n",
     true,
     {0, 0, 100, 50}},
    {"HugeNumbersHeld",
     picture("%%BoundingBox: -99999999999 0 99999999999 1"),
     true,
     {INT32_MIN, 0, INT32_MAX, 1}},
    {"Empty", "", false, {}},
};

class CodesBoxSearch : public ::testing::TestWithParam<BoxCase> {};

// Runs the search by itself, with nothing placed. A box that is found must come without any
// message. The failing cases give the box line alone, because the file itself could be opened.
TEST_P(CodesBoxSearch, Finds) {
  const BoxCase& c = GetParam();
  auto run = make_test_run();
  TempDir dir;
  dir.write({"f.eps", c.file});
  InsertBox box;
  const BoxSearch result = find_bounding_box(run->report, dir.path + "/f.eps", &box);
  const std::string err = run->take_messages();
  if (c.found) {
    // An ASSERT, so that the four sides are not compared when the search has filled in no box.
    ASSERT_EQ(result, BoxSearch::found);
    EXPECT_EQ(err, "");
    EXPECT_EQ(box.llx, c.box.llx);
    EXPECT_EQ(box.lly, c.box.lly);
    EXPECT_EQ(box.urx, c.box.urx);
    EXPECT_EQ(box.ury, c.box.ury);
  } else {
    EXPECT_EQ(result, BoxSearch::no_box);
    EXPECT_EQ(err, "Bounding box for the inserted file not found.\n");
  }
}

// GoogleTest puts this name into the test's own name, so each case needs a different one made of
// letters and digits.
std::string box_name(const ::testing::TestParamInfo<BoxCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesBoxSearch, ::testing::ValuesIn(kBoxCases), box_name);

// The search has to refuse these names before it reads. A fifo without a writer would hold up an
// ordinary open for reading, and /dev/zero gives bytes without end and never a line end. The
// directory, the missing file and the empty name must give the same result and messages.
TEST(CodesBoxSearchFiles, OnlyRegularFilesAreRead) {
  auto run = make_test_run();
  TempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name :
       {dir.path, fifo, std::string("/dev/zero"), dir.path + "/missing.eps", std::string()}) {
    SCOPED_TRACE(name);
    InsertBox box;
    EXPECT_EQ(find_bounding_box(run->report, name, &box), BoxSearch::not_opened);
    EXPECT_EQ(run->take_messages(), "The ps file to be inserted is not found\n" + name +
                                        "\nBounding box for the inserted file not found.\n");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- placement ----

TEST_F(CodesInsert, TopAlignedAtNaturalSize) {
  // The picture's top is level with the top of the text: 744 + 12 - 50 = 706. The lines around the
  // copy note the depth of the operand and dictionary stacks and afterwards take off whatever the
  // picture left on them, so that it cannot upset the rest of the page.
  EXPECT_EQ(
      insert("pic.eps"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 706.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(err_, "");
  // The part of the picture below the baseline: 50 - 12 = 38.
  EXPECT_EQ(layout().insert_drop, 38.0f);
  // The pen moves on by the picture's width and 2 points more: 36 + 100 + 2. It stays on the same
  // baseline, and the drop is used up by the next line feed.
  EXPECT_EQ(layout().cur_x, 138.0f);
  EXPECT_EQ(layout().cur_y, 744.0f);
  EXPECT_EQ(layout().line_fresh, 1);
  line_feed(run_->set);
  // 744 less the line feed of 20 and the drop of 38. The line feed also clears the drop, or the
  // line after it would be moved down again.
  EXPECT_EQ(layout().cur_y, 686.0f);
  EXPECT_EQ(layout().insert_drop, 0.0f);
}

// With imb the picture stands on the baseline, so its translation is the pen's own y and nothing
// hangs below. The next line feed is the plain 20 points, from 744 to 724.
TEST_F(CodesInsert, BottomAligned) {
  EXPECT_EQ(
      insert("pic.eps", "imb"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 744.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(layout().insert_drop, 0.0f);
  EXPECT_EQ(layout().cur_x, 138.0f);
  line_feed(run_->set);
  EXPECT_EQ(layout().cur_y, 724.0f);
}

// The left edge is (36 + 576 - 100) / 2 = 256. A centred picture has the line to itself: the
// insert does the line feed, 744 - 20 - 38 = 686, and puts the pen back at the left margin with
// the drop already used up.
TEST_F(CodesInsert, CentredOnALineOfItsOwn) {
  EXPECT_EQ(
      insert("pic.eps", "imc"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n256.00 706.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(layout().cur_y, 686.0f);
  EXPECT_EQ(layout().cur_x, 36.0f);
  EXPECT_EQ(layout().line_fresh, 1);
  EXPECT_EQ(layout().insert_drop, 0.0f);
}

// Text already stands on the line, so a line feed to 724 comes before the picture. Its translation
// is then 724 + 12 - 50 = 686, and the line feed after it leads to 724 - 20 - 38 = 666.
TEST_F(CodesInsert, CentredAfterTextEndsTheLineFirst) {
  layout().line_fresh = 0;
  layout().cur_x = 200;
  EXPECT_EQ(
      insert("pic.eps", "imc"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n256.00 686.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(layout().cur_y, 666.0f);
}

// Both pictures end their line, so the second starts from y 686 and lands at 686 + 12 - 50 = 648.
// Its left edge is 576 - 100 = 476, flush with the right end of the line.
TEST_F(CodesInsert, LeftAndRight) {
  EXPECT_EQ(
      insert("pic.eps", "iml"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 706.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(
      insert("pic.eps", "imr"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n476.00 648.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
}

// The scale is 200 / 100 = 2 and holds for the height too. It is written before the translation,
// which therefore counts in scaled units: 36 / 2 = 18 and (744 + 12) / 2 - 50 = 328. The drop and
// the pen stay in page points: 100 - 12 = 88 and 36 + 200 + 2 = 238.
TEST_F(CodesInsert, WidthAskedForScalesBothWays) {
  EXPECT_EQ(
      insert("pic.eps", "iw200"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n2.00 2.00 scale\n18.00 328.00 "
      "tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(layout().insert_drop, 88.0f);
  EXPECT_EQ(layout().cur_x, 238.0f);
}

// The length gives the scale here, 100 / 50 = 2, and the output is the same as for a width of 200.
TEST_F(CodesInsert, LengthAskedForScalesBothWays) {
  EXPECT_EQ(
      insert("pic.eps", "il100"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n2.00 2.00 scale\n18.00 328.00 "
      "tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
}

TEST_F(CodesInsert, WidthAndLengthStretch) {
  // 36 / 2 - 0 and (744 + 12) / 0.5 - 50.
  EXPECT_EQ(
      transform(insert("pic.eps", "iw200il25")),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n2.00 0.50 scale\n18.00 1462.00 tr\n");
  // The height on the page is 25, of which 12 stand above the baseline.
  EXPECT_EQ(layout().insert_drop, 13.0f);
}

// Pictures side by side share one drop, that of the deepest so far. The small one needs 20 - 12 =
// 8 and leaves 38 alone; the deep one needs 100 - 12 = 88 and raises it.
TEST_F(CodesInsert, ShallowerPictureKeepsTheDrop) {
  insert("pic.eps");
  EXPECT_EQ(layout().insert_drop, 38.0f);
  dir_.write({"small.eps", picture("%%BoundingBox: 0 0 10 20")});
  insert("small.eps");
  EXPECT_EQ(layout().insert_drop, 38.0f);
  dir_.write({"deep.eps", picture("%%BoundingBox: 0 0 10 100")});
  insert("deep.eps");
  EXPECT_EQ(layout().insert_drop, 88.0f);
  // Two more pictures, each 10 wide with 2 points after it.
  EXPECT_EQ(layout().cur_x, 138.0f + 12 + 12);
}

// 500 + 100 is past the line's end at 576, so the picture starts the next line, at 724 + 12 - 50 =
// 686.
TEST_F(CodesInsert, WrapsToTheNextLine) {
  layout().cur_x = 500;
  layout().line_fresh = 0;
  EXPECT_EQ(
      insert("pic.eps"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 686.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(layout().cur_y, 724.0f);
}

// The same picture from the same x may run past the line's end when relaxed is set, and it keeps
// its place at x 500.
TEST_F(CodesInsert, RelaxedDoesNotWrap) {
  style().relaxed = 1;
  layout().cur_x = 500;
  EXPECT_EQ(
      insert("pic.eps"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n500.00 706.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
}

// No line can hold 600 points, as a whole one is 576 - 36 = 540 wide. A line feed would not help,
// so the run stops with this message.
TEST_F(CodesInsert, TooWideEndsTheRun) {
  EXPECT_EQ(run_codes_stop(*run_, "iw600if" + path("pic.eps") + "@"),
            "Inserted ps file is too wide.");
}

// Scale 6 gives 36 / 6 = 6 and (744 + 12) / 6 - 50 = 76.
TEST_F(CodesInsert, TooWideButRelaxedIsPlaced) {
  style().relaxed = 1;
  EXPECT_EQ(
      transform(insert("pic.eps", "iw600")),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n6.00 6.00 scale\n6.00 76.00 tr\n");
}

// The drop would be 200 - 12 = 188, and 100 - 188 is below the bottom margin at 36. The page is
// changed before anything of the picture is written, so the output starts with the end of page 1
// and the font set again for page 2. There the translation is 744 + 12 - 200 = 556.
TEST_F(CodesInsert, TooDeepForThisPageGoesToTheNext) {
  layout().cur_y = 100;
  dir_.write({"tall.eps", picture("%%BoundingBox: 0 0 100 200")});
  const std::string out = run_codes(*run_, "if" + path("tall.eps") + "@");
  EXPECT_EQ(run_->take_messages(), "[2]");
  EXPECT_EQ(out.substr(0, out.find("%%BeginDocument")),
            "ft\n%%Page: 2 2\npb\nhdp\n\n0.00 0.00 0.00 setrgbcolor\n"
            "/Courier findfont 12 scalefont setfont\nssp\ncount /kec exch def countdictstack /ked "
            "exch def\n36.00 556.00 tr\n");
  EXPECT_EQ(layout().insert_drop, 188.0f);
  EXPECT_EQ(layout().cur_y, 744.0f);
}

// A new page would not help here: even from its first line, 744 - (800 - 12) is below the margin.
TEST_F(CodesInsert, TallerThanAPageEndsTheRun) {
  dir_.write({"tall.eps", picture("%%BoundingBox: 0 0 100 800")});
  EXPECT_EQ(run_codes_stop(*run_, "if" + path("tall.eps") + "@"), "Included ps file is too long.");
}

// From y 60 a drop of 38 would pass the bottom margin, so the picture moves to column 2. The
// centring has to be worked out after that move; in column 1, from 36 to 270, it would have given
// (36 + 270 - 100) / 2 = 103.
TEST_F(CodesInsert, CentredMovedToTheNextColumnSitsInIt) {
  style().two_column = 1;
  layout().line_right = 270;
  layout().cur_y = 60;
  const std::string out = run_codes(*run_, "imcif" + path("pic.eps") + "@");
  EXPECT_EQ(layout().column, 2);
  // Column 2 runs from 342 to 576: (342 + 576 - 100) / 2.
  EXPECT_EQ(out.substr(0, out.find("%%BeginDocument")),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n409.00 706.00 tr\n");
}

// The %%EndDocument line must start a line of its own, so a line end is added when the file's last
// byte is not one.
TEST_F(CodesInsert, LastLineWithoutLineEndGetsOne) {
  dir_.write({"open.eps", "%%BoundingBox: 0 0 10 10\nshowpage"});
  EXPECT_EQ(
      insert("open.eps"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 746.00 tr\n%%BeginDocument: " +
          path("open.eps") +
          "\n%%BoundingBox: 0 0 10 10\nshowpage\n%%EndDocument\ncount kec sub {pop} repeat "
          "countdictstack ked sub {end} repeat\nrsp\n");
}

// The junk holds each byte value, NUL and carriage return among them, and then 300000 bytes more,
// so a copy that treats the file as text or loses bytes in a long file would show. The expected
// output has no line end added, since the file already ends in one.
TEST_F(CodesInsert, BinaryBytesCopiedAsTheyAre) {
  std::string junk = "%%BoundingBox: 0 0 10 10\n";
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  for (int i = 0; i < 300000; ++i) junk += static_cast<char>(i * 7 % 256);
  junk += '\n';
  dir_.write({"junk.eps", junk});
  EXPECT_EQ(
      insert("junk.eps"),
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 746.00 tr\n%%BeginDocument: " +
          path("junk.eps") + "\n" + junk +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
}

// At natural size nothing is divided by the width, so a box without one is no obstacle. The box's
// own left edge is taken off, 36 - 5 = 31, and the pen moves by 0 + 2.
TEST_F(CodesInsert, ZeroWidthBoxAtNaturalSizeIsPlaced) {
  dir_.write({"line.eps", picture("%%BoundingBox: 5 0 5 50")});
  EXPECT_EQ(transform(insert("line.eps")),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n31.00 706.00 tr\n");
  EXPECT_EQ(layout().cur_x, 38.0f);
}

// ---- pictures that are not placed ----

TEST_F(CodesInsert, MissingFile) {
  // Nothing is written and the pen stays where it was, so the text goes on as if the code were not
  // there.
  EXPECT_EQ(insert("missing.eps"), "");
  EXPECT_EQ(err_, not_found("missing.eps"));
  EXPECT_EQ(layout().cur_x, 36.0f);
}

TEST_F(CodesInsert, DirectoryIsNotFound) {
  std::filesystem::create_directory(path("folder"));
  EXPECT_EQ(insert("folder"), "");
  EXPECT_EQ(err_, not_found("folder"));
}

// With imc and text on the line, a placement would begin with a line feed. The unchanged y and
// line_fresh show that the box is looked for before the layout is touched.
TEST_F(CodesInsert, NoBoxNothingPlacedNorCopied) {
  dir_.write({"nobox.eps", "%!PS\n0 0 moveto\n"});
  layout().line_fresh = 0;
  EXPECT_EQ(insert("nobox.eps", "imc"), "");
  EXPECT_EQ(err_, "Bounding box for the inserted file not found.\n");
  EXPECT_EQ(layout().cur_y, 744.0f);
  EXPECT_EQ(layout().line_fresh, 0);
}

// The scale would be 100 / 0, so the picture is refused. The same box is placed when no size is
// asked for.
TEST_F(CodesInsert, ZeroWidthBoxWithWidthAskedForIsRefused) {
  dir_.write({"line.eps", picture("%%BoundingBox: 5 0 5 50")});
  EXPECT_EQ(insert("line.eps", "iw100"), "");
  EXPECT_EQ(err_, "The bounding box of the inserted ps file has no width or height: " +
                      path("line.eps") + "\n");
  EXPECT_EQ(layout().cur_x, 36.0f);
}

// The width alone would give a good scale, 10 / 50, but the length would need 100 / 0. One side
// that cannot be scaled is enough to refuse the picture.
TEST_F(CodesInsert, ZeroHeightBoxWithLengthAskedForIsRefused) {
  dir_.write({"flat.eps", picture("%%BoundingBox: 0 7 50 7")});
  EXPECT_EQ(insert("flat.eps", "iw10il100"), "");
  EXPECT_EQ(err_, "The bounding box of the inserted ps file has no width or height: " +
                      path("flat.eps") + "\n");
}

// Each edge fits in 32 bits, but the width between them, 4000000000, does not. The tiny width
// asked for, divided by it, is too small for a float.
TEST_F(CodesInsert, ScaleThatVanishesIsRefused) {
  dir_.write({"wide.eps", picture("%%BoundingBox: -2000000000 0 2000000000 50")});
  EXPECT_EQ(insert("wide.eps", "iw0.00000000000000000000000000000000000001"), "");
  EXPECT_EQ(err_, "The inserted ps file cannot be scaled to the size asked for: " +
                      path("wide.eps") + "\n");
}

// Sizes that give a scale too small to write: it would read 0.00 and make
// the picture's space singular, or its translation would overflow to inf.
TEST_F(CodesInsert, ScalesThatCannotBeWrittenAreRefused) {
  // The box is 1 by 1, so the size asked for is the scale itself.
  dir_.write({"dot.eps", picture("%%BoundingBox: 0 0 1 1")});
  // About 1e-45, at the bottom of the float range: 36 divided by it is far beyond the largest
  // float.
  const std::string tiny = "0." + std::string(44, '0') + "1";
  for (const std::string& codes :
       std::vector<std::string>{"iw" + tiny, "il" + tiny, "iw0.004", "il0.005", "iw1il0.004"}) {
    SCOPED_TRACE(codes);
    restart();
    EXPECT_EQ(insert("dot.eps", codes), "");
    EXPECT_EQ(err_, "The inserted ps file cannot be scaled to the size asked for: " +
                        path("dot.eps") + "\n");
    EXPECT_EQ(layout().cur_x, 36.0f);
  }
  // The smallest size here that is placed. Its scale is written as 0.01, but the translation is
  // worked out with 0.006 itself: 36 / 0.006 = 6000 and 756 / 0.006 - 1 = 125999.
  restart();
  EXPECT_EQ(transform(insert("dot.eps", "iw0.006")),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n0.01 0.01 scale\n6000.00 "
            "125999.00 tr\n");
  EXPECT_EQ(err_, "");
}

// The scale of 0.1 is good, but 3e38 / 0.1 is more than a float can hold. With relaxed set, the
// far pen position leads neither to a line feed nor to the message for a picture that is too wide.
TEST_F(CodesInsert, PenTooFarForTheTranslationIsRefused) {
  style().relaxed = 1;
  layout().cur_x = 3e38f;
  EXPECT_EQ(insert("pic.eps", "iw10"), "");
  EXPECT_EQ(err_, "The inserted ps file cannot be scaled to the size asked for: " +
                      path("pic.eps") + "\n");
  EXPECT_EQ(layout().cur_x, 3e38f);
}

// The whole name is read up to and including its @, although it is refused, so none of it is
// printed as text and reading goes on at "after".
TEST_F(CodesInsert, NameLongerThan255BytesIsRefused) {
  const std::string out = run_codes(*run_, "if" + std::string(300, 'n') + "@after");
  EXPECT_EQ(run_->take_messages(),
            "The name of the ps file to be inserted is longer than 255 bytes\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(rest_of_text(*run_), "after");
}

// The limit counts the whole path: directory, slash and name come to exactly 255 bytes.
TEST_F(CodesInsert, NameOf255BytesIsLookedFor) {
  const std::string name(255 - dir_.path.size() - 1, 'n');
  dir_.write({name, kPicture});
  EXPECT_EQ(transform(insert(name)),
            "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 706.00 tr\n");
}

// Without a closing @ the end of the text ends the name, and the picture is placed as usual.
TEST_F(CodesInsert, NameEndsAtTheEndOfTheText) {
  const std::string out = run_codes(*run_, "if" + path("pic.eps"));
  EXPECT_EQ(
      out,
      "ssp\ncount /kec exch def countdictstack /ked exch def\n36.00 706.00 tr\n%%BeginDocument: " +
          path("pic.eps") + "\n" + kPicture +
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
  EXPECT_EQ(rest_of_text(*run_), "");
}

// Code letters are read in either case, but the name must keep its capitals and its space to match
// the file.
TEST_F(CodesInsert, NameTakenUnchanged) {
  dir_.write({"My Pic.EPS", kPicture});
  EXPECT_EQ(insert("My Pic.EPS").substr(0, 4), "ssp\n");
}

// A failed open leaves the file closed and reports the name once, without the line about the box,
// which belongs to the search.
TEST(CodesInsertCopy, CannotOpenWritesNothing) {
  auto run = make_test_run();
  std::string out = capture_output(*run, [&] {
    PictureFile file;
    open_insert_file(run->report, "/nonexistent/x.eps", &file);
    EXPECT_FALSE(file.is_open());
  });
  EXPECT_EQ(run->take_messages(), "The ps file to be inserted is not found\n/nonexistent/x.eps\n");
  EXPECT_EQ(out, "");
}

// A smaller drop succeeds without changing the one already reserved; a larger one replaces it and
// is not added to it.
TEST(CodesInsertDrop, ReserveOnlyGrows) {
  auto run = make_test_run();
  start_default_page(*run);
  run->layout().insert_drop = 30;
  std::string stop;
  EXPECT_EQ(capture_output(*run, [&] { EXPECT_TRUE(reserve_insert_drop(run->set, 20, &stop)); }),
            "");
  EXPECT_EQ(run->layout().insert_drop, 30.0f);
  EXPECT_TRUE(reserve_insert_drop(run->set, 40, &stop));
  EXPECT_EQ(run->layout().insert_drop, 40.0f);
  EXPECT_EQ(stop, "");
}

// 100 - 64 = 36, exactly the bottom margin. It still fits, so no page is ended and nothing is
// written.
TEST(CodesInsertDrop, ExactlyOnThePageBottomFits) {
  auto run = make_test_run();
  start_default_page(*run);
  run->layout().cur_y = 100;
  std::string stop;
  EXPECT_EQ(capture_output(*run, [&] { EXPECT_TRUE(reserve_insert_drop(run->set, 64, &stop)); }),
            "");
  EXPECT_EQ(run->layout().cur_y, 100.0f);
}

}  // namespace
