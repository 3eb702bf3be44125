// The texts of @ie, @ip and @if, read as the text is, a character at a
// time: a control character inside a character ends nothing; a centred
// line of a UTF-8 text writes its Latin-1 letters in the English font's
// encoding; pass-through and picture names keep their bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codes/codes.h"
#include "codes/codes_fixture.h"
#include "support/test_run.h"

namespace {

struct TextCase {
  const char* name;
  TextEncoding encoding;
  std::string text;     // after the opening control character
  std::string written;  // what the document gets
  std::string rest;     // what the text holds after the sequence
};

TEST(CodeTexts, ReadACharacterAtATime) {
  const TextCase cases[] = {
      // 一 is A4 40: its second byte is the control character.
      // (A centred line that holds Chinese is set in cells, not as one
      // string: "" here.)
      {"CentredBig5WithAnAtInside", TextEncoding::big5, "ie\xA4\x40\xA4\x41@x", "", "x"},
      {"CentredUtf8Latin1", TextEncoding::utf8, "ieCaf\xC3\xA9@",
       "36.00 576.00 745.00 (Caf\xE9) cshow\n", ""},
      {"CentredUtf8Chinese", TextEncoding::utf8, "ie\xE4\xB8\xAD\xC3@", "", ""},
      // A byte that is no character of Big5 keeps its byte in the string.
      {"CentredBig5Byte80", TextEncoding::big5, "ieA\x80@", "36.00 576.00 745.00 (A\x80) cshow\n",
       ""},
      {"PassThroughKeepsBytes", TextEncoding::utf8, "ip (\xC3\xA9) show@",
       "36.00 744.00 moveto\n (\xC3\xA9) show\n", ""},
      {"PassThroughBig5WithAnAtInside", TextEncoding::big5, "ip%\xA4\x40@y",
       "36.00 744.00 moveto\n%\xA4@\n", "y"},
      // A lead byte at the end of the text ends the text as well.
      {"CentredLeadAtTheEnd", TextEncoding::big5, "ieA\xA4", "36.00 576.00 745.00 (A\xA4) cshow\n",
       ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = make_test_run();
    start_default_page(*run);
    run->codes.encoding = c.encoding;
    const std::string written = run_codes(*run, c.text);
    // The centred line is set on a line of its own: what follows it is
    // the next line's.
    if (c.written.empty()) {
      EXPECT_EQ(written.find("cshow"), std::string::npos) << written;
    } else {
      EXPECT_EQ(written.substr(0, c.written.size()), c.written);
    }
    EXPECT_EQ(rest_of_text(*run), c.rest);
  }
}

TEST(CodeTexts, APictureNameWithAnAtInsideABig5Character) {
  auto run = make_test_run();
  start_default_page(*run);
  run->codes.encoding = TextEncoding::big5;
  run_codes(*run, "if\xA4\x40.eps@");
  // The name whole, its Big5 byte shown as an escape.
  EXPECT_EQ(run->take_messages(),
            "The ps file to be inserted is not found\n\\xA4@.eps\n"
            "Bounding box for the inserted file not found.\n"
            "The ps file to be inserted is not found\n\\xA4@.eps\n");
}

}  // namespace
