// Messages are one line of text, whatever bytes they carry.
#include "base/report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
  const char* name;
  // A std::string and not a C string, so that the NUL in the TabAndNul case does not cut the text
  // short.
  std::string text;
  std::string shown;
};

TEST(Messages, BytesShownAsEscapes) {
  // A backslash already in the text is not doubled. Escaping goes byte by byte: A4 40 gives \xA4@,
  // since 40 is a printable @. C2 85 is well-formed UTF-8 but encodes a control character, so both
  // its bytes are escaped.
  const ShownCase cases[] = {
      {"PrintableAsciiAsItIs", "Font no.3 (a b\\c~) not found", "Font no.3 (a b\\c~) not found"},
      {"LineEnds", "<C\n@>\r", "<C\\n@>\\r"},
      {"TabAndNul", "a\tb" + std::string(1, '\0') + "c", "a\\tb\\0c"},
      {"EndOfTextByte", "<FS\xFF>", "<FS\\xFF>"},
      {"EscapeAndDelete", "\x1B[31m\x7F", "\\x1B[31m\\x7F"},
      {"Big5Bytes", "\xA4\x40", "\\xA4@"},
      {"Utf8Kept", "\xE4\xB8\xAD\xE6\x96\x87.txt \xF0\x9F\x98\x80 \xC3\xA9",
       "\xE4\xB8\xAD\xE6\x96\x87.txt \xF0\x9F\x98\x80 \xC3\xA9"},
      {"Utf8Overlong", "\xC0\xAF\xE0\x80\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"Utf8Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"Utf8PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"Utf8CutShort", "\xE4\xB8", "\\xE4\\xB8"},
      {"Utf8CutByAnotherLead", "\xE4\xB8\xE4\xB8\xAD", "\\xE4\\xB8\xE4\xB8\xAD"},
      {"Utf8C1Control", "\xC2\x85", "\\xC2\\x85"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_text(c.text), c.shown);
  }
}

TEST(Messages, OneLineOnStandardError) {
  // No sink is set here, so the message goes to standard error.
  Reporter report;
  ::testing::internal::CaptureStderr();
  report_message(report, "Control file open error: a\nb");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Control file open error: a\\nb\n");
  EXPECT_FALSE(report.line_open);
}

TEST(Messages, ProgressMarksLeaveTheLineOpenAndQuietSaysNothing) {
  std::string said;
  Reporter report;
  report.sink = &said;
  report_raw(report, "[1][2]");
  EXPECT_TRUE(report.line_open);
  // The marks left the line open, so a newline comes out before the message as well as after it.
  report_message(report, "Illegal font size");
  EXPECT_EQ(said, "[1][2]\nIllegal font size\n");
  EXPECT_FALSE(report.line_open);
  report.quiet = true;
  report_message(report, "not said");
  // Unlike the marks above, a quiet one must not set line_open, as nothing was written.
  report_raw(report, "[3]");
  EXPECT_EQ(said, "[1][2]\nIllegal font size\n");
  EXPECT_FALSE(report.line_open);
}

}  // namespace
