// What the typesetter tells the page writer: the runs it opens and ends
// around English, grid and Chinese text, and the pages it begins, checked
// as the calls a recording writer is given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/big5_unicode.h"
#include "support/recorded_typesetter.h"
#include "support/recording_writer.h"
#include "typeset/chinese.h"
#include "typeset/english.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

// A typesetter on page 1 of the defaults, kerned English when asked.
struct Recorded : RecordedTypesetter {
  // Unkerned English goes to the page as one grid_char a cell, 7 points wide here. Kerned English
  // goes as english_byte calls between english_begin and english_end, so the flag decides which
  // calls a test must expect.
  explicit Recorded(bool kern = false)
      : RecordedTypesetter([kern](Style& s) { s.kern = kern ? 1 : 0; }) {}
};

Character big5(uint16_t code) {
  // The high byte is the lead: 0xA440 splits into 0xA4 and 0x40, the second cast dropping the
  // upper bits.
  return big5_character(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code));
}

TEST(TypesetPageCalls, RunsEndWhereTheKindOfTextChanges) {
  Recorded r;
  place_english(r.t, 'a');
  place_character(r.t, big5(0xA440));
  place_character(r.t, big5(0xA441));
  place_english(r.t, 'b');
  place_english(r.t, ' ');
  // The feed closes the grid run still open after the blank, so no end_text_run is needed before
  // the calls are taken.
  line_feed(r.t);
  // The pen shows the two widths: a moves it from 36 to 43, two glyphs of 14 points take it to 71,
  // and b to 78. The unkerned blank is a cell like any other.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "grid_char 36.00 744.00 a",
                               "grid_end",
                               "chinese_glyph 3 A440 U+4E00 43.00 744.00 14.00 12",
                               "chinese_glyph 3 A441 U+4E59 57.00 744.00 14.00 12",
                               "chinese_end",
                               "grid_char 71.00 744.00 b",
                               "grid_char 78.00 744.00  ",
                               "grid_end",
                           }));
  // The writer hearing grid_end is not enough; the typesetter's own state must agree, or later
  // text would be taken to continue a closed run.
  EXPECT_EQ(r.t.open_run, OpenRun::none);
}

TEST(TypesetPageCalls, AGlyphNoFontHasEndsTheChineseRun) {
  Recorded r;
  // From here the writer can draw only A440, so A441 comes back as missing.
  r.page.drawable = {0xA440};
  place_character(r.t, big5(0xA440));
  place_character(r.t, big5(0xA441));
  place_character(r.t, big5(0xA440));
  end_text_run(r.t);
  // The missing glyph still takes its 14 points: the next one starts at 64, not 50.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "chinese_glyph 3 A440 U+4E00 36.00 744.00 14.00 12",
                               "chinese_glyph 3 A441 U+4E59 50.00 744.00 14.00 12 missing",
                               "chinese_end",
                               "chinese_glyph 3 A440 U+4E00 64.00 744.00 14.00 12",
                               "chinese_end",
                           }));
}

TEST(TypesetPageCalls, LineSymbolsAndTheIdeographicSpaceBreakTheRun) {
  Recorded r;
  place_character(r.t, big5(0xA440));
  place_character(r.t, big5(0xA277));  // a horizontal rule
  place_character(r.t, big5(0xA440));
  place_character(r.t, big5(0xA140));  // the ideographic space
  place_character(r.t, big5(0xA440));
  end_text_run(r.t);
  // Both breaks move the pen a full cell. The rule fills the cell from 50 to 64, and the
  // ideographic space goes from 78 to 92 with no call of its own.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "chinese_glyph 3 A440 U+4E00 36.00 744.00 14.00 12",
                               "chinese_end",
                               "line 49.00 750.00 63.00 750.00",
                               "chinese_glyph 3 A440 U+4E00 64.00 744.00 14.00 12",
                               "chinese_end",
                               "chinese_glyph 3 A440 U+4E00 92.00 744.00 14.00 12",
                               "chinese_end",
                           }));
}

TEST(TypesetPageCalls, KernedTextHoldsABlankAndTwoEndTheRun) {
  Recorded r(true);
  for (char c : std::string("ab c  d")) place_english(r.t, static_cast<unsigned char>(c));
  end_text_run(r.t);
  // The single blank waits for c and is then written inside the run. The two before d are never
  // written: d is the seventh cell, so its run begins at 36 + 6 * 7 = 78.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "english_begin 36.00 744.00", "english_byte a", "english_byte b",
                               "english_byte  ", "english_byte c", "english_end",
                               "english_begin 78.00 744.00", "english_byte d", "english_end"}));
}

TEST(TypesetPageCalls, LatinLettersOfUnicodeTextAreEnglishCells) {
  Recorded r;
  place_character(r.t, unicode_character(0xE9));   // é: no Big5 code
  place_character(r.t, unicode_character(0x301));  // a combining mark: no cell
  place_character(r.t, unicode_character(0x4E00));
  end_text_run(r.t);
  // The glyph at 43 proves that the accented letter took one 7-point cell and the mark none.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "grid_char 36.00 744.00 \xE9",
                               "grid_end",
                               "chinese_glyph 3 A440 U+4E00 43.00 744.00 14.00 12",
                               "chinese_end",
                           }));
}

TEST(TypesetPageCalls, PagesAndColumns) {
  Recorded r;
  r.style.two_column = 1;
  new_page(r.t);  // the second column: no new sheet
  new_page(r.t);  // the next sheet
  r.style.landscape = 1;
  // Taking one off first makes the restart begin page 2 again instead of counting on.
  r.t.layout.page_no -= 1;
  page_start(r.t, 1);  // a restart, as @tl makes it
  // Only the move to a new sheet gives an end_page; the restart begins its page without one.
  EXPECT_EQ(r.page.take(), (std::vector<std::string>{
                               "end_page",
                               "begin_page 2 Courier 12",
                               "begin_page 2 restart landscape Courier 12",
                           }));
  // The second column shows only here, as [1.2], since the writer is told nothing of it.
  EXPECT_EQ(r.said, "[1][1.2][2.1][2.1]");
}

}  // namespace
