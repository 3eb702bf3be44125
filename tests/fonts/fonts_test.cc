// Font ids, the search along the font path, and the slot states.
#include "fonts/fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/font_slot.h"
#include "fonts/ttf_fixture.h"
#include "support/test_run.h"

namespace {

TEST(TtfFontSearch, CandidateNamesJoinWithSlash) {
  EXPECT_EQ(font_file_candidate(".", "ntu_kai"), "./ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("", "ntu_kai"), "/ntu_kai.ttf");
  EXPECT_EQ(font_file_candidate("/fonts/", "x"), "/fonts//x.ttf");
}

TEST(TtfFontSearch, FirstEntryThatOpensWins) {
  auto run = make_test_run();
  TempDir dir;
  dir.write({"b/ntu_kai.ttf", e2e_font()});
  dir.write({"c/ntu_kai.ttf", e2e_font()});
  dir.write({"a/ntu_kai.ttf/not-a-font", ""});  // a directory of that name
  run->fonts.search.path =
      dir.path + "/a;;" + dir.path + "/missing;" + dir.path + "/b;" + dir.path + "/c";
  run->fonts.search.path_given = true;
  OpenResult r = open_font(*run, 3);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).file_name, dir.path + "/b/ntu_kai.ttf");
  // A second request does not search again.
  run->fonts.search.path = "";
  run->fonts.search.path_given = true;
  EXPECT_EQ(open_font(*run, 3).result, 1);
}

// However many ids name a file, and by whatever name (a hard link is the
// same file), it is opened once and shared; another file with the same
// bytes is a file of its own. A small file is read whole: an id that names
// it after it was cut short still has every glyph, as the file was read.
// A file read in pieces holds its directory and tables as they were read,
// so an id that names it after the cut opens as the others did; the glyph
// bytes it no longer has are a damaged glyph, said once, never a crash.
// The file goes with the last id that holds it.
TEST(TtfFontSearch, OneFileOfEachFile) {
  struct Mode {
    const char* name;
    size_t whole_file_max;
    bool glyphs_after_the_cut;
  };
  for (const Mode& mode : {Mode{"Whole", kWholeFileMax, true}, Mode{"InPieces", 0, false}}) {
    SCOPED_TRACE(mode.name);
    auto run = make_test_run();
    run->fonts.search.whole_file_max = mode.whole_file_max;
    TempDir dir;
    dir.write({"k.ttf", e2e_font()});
    dir.write({"other.ttf", e2e_font()});
    ASSERT_EQ(::link((dir.path + "/k.ttf").c_str(), (dir.path + "/linked.ttf").c_str()), 0);
    struct Named {
      int16_t id;
      const char* name;
      int16_t shares;  // the id whose file it has
    };
    const Named named[] = {
        {3, "k", 3}, {4, "k", 3}, {5, "linked", 3}, {6, "other", 6}, {7, "k", 3}};
    for (const Named& n : named) {
      SCOPED_TRACE(n.id);
      // Cut to nothing before the last asks for it.
      if (n.id == 7) {
        ASSERT_EQ(::truncate((dir.path + "/k.ttf").c_str(), 0), 0);
      }
      OpenResult r = open_font_in(*run, dir.path, n.name, n.id);
      ASSERT_EQ(r.result, 1) << r.text();
      EXPECT_EQ(r.messages, Messages{});
      const FontSlot& slot = font_slot(run->fonts, n.id);
      EXPECT_EQ(slot.file, font_slot(run->fonts, n.shares).file);
      EXPECT_EQ(slot.file->size, e2e_font().size());
      EXPECT_EQ(slot.file->whole != nullptr, mode.whole_file_max != 0);
      EXPECT_EQ(slot.fd, -1);  // the file's descriptor is the FontFile's
      uint16_t glyph = 0;
      EXPECT_TRUE(font_glyph_of(run->fonts, n.id, big5_character(0xA4, 0x41), &glyph));
      const bool cut = n.id == 7;
      EXPECT_EQ(glyph_load(*run, n.id, 0xA4, 0x41), !cut || mode.glyphs_after_the_cut);
    }
    EXPECT_EQ(run->take_messages(),
              mode.glyphs_after_the_cut
                  ? ""
                  : "Font no.7 (" + dir.path +
                        "/k.ttf): glyph 2 is damaged (its data cannot be read: the font file "
                        "has become shorter since it was opened); characters with damaged glyphs "
                        "are left as empty cells\n");
    EXPECT_NE(font_slot(run->fonts, 3).file, font_slot(run->fonts, 6).file);
    EXPECT_EQ(font_files_held(run->fonts.files), 2u);
    for (int16_t id : {3, 4, 5, 7}) font_release(font_slot(run->fonts, id));
    EXPECT_EQ(font_files_held(run->fonts.files), 1u);
    EXPECT_TRUE(glyph_load(*run, 6, 0xA4, 0x41));
    fonts_close(run->fonts);
    EXPECT_EQ(font_files_held(run->fonts.files), 0u);
  }
}

TEST(TtfFontSearch, MissingFontReportedOnce) {
  auto run = make_test_run();
  run->fonts.search.path = "/nonexistent-kivo-dir;";
  run->fonts.search.path_given = true;
  OpenResult first = open_font(*run, 3);
  OpenResult again = open_font(*run, 3);
  EXPECT_EQ(first.result, -1);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(first.messages, Messages{"Font no.3 (ntu_kai) not found"});
  EXPECT_EQ(again.messages, Messages{});
  EXPECT_EQ(font_slot(run->fonts, 3).state, -1);
}

TEST(TtfFontSearch, IllegalIdsTouchNoSlot) {
  auto run = make_test_run();
  OpenResult past = open_font(*run, 40);
  OpenResult below = open_font(*run, -1);
  OpenResult again = open_font(*run, 40);
  EXPECT_EQ(past.result, -1);
  EXPECT_EQ(below.result, -1);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(past.messages, Messages{"Illegal Chinese font idex: 40"});
  EXPECT_EQ(below.messages, Messages{"Illegal Chinese font idex: -1"});
  EXPECT_EQ(again.messages, Messages{"Illegal Chinese font idex: 40"});
  for (const FontSlot& slot : run->fonts.slots) EXPECT_EQ(slot.state, 0);
}

TEST(TtfFontSearch, DefaultTable) {
  auto run = make_test_run();
  EXPECT_EQ(run->options.style.chinese_font, 3);
  EXPECT_EQ(run->options.font_path, "/usr/local/share/fonts;/usr/share/fonts/truetype;.");
  EXPECT_EQ(run->options.chinese_fonts[0].name, "ntu_mm");
  EXPECT_EQ(run->options.chinese_fonts[8].name, "");
  EXPECT_EQ(run->options.chinese_fonts[15].name, "avssm");
  EXPECT_EQ(run->options.chinese_fonts[38].name, "avbnv");
  EXPECT_EQ(run->options.chinese_fonts[39].name, "");
}

}  // namespace
