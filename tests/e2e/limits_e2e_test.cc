// End-to-end cases of the bounds that keep a hostile input from taking
// the machine: each ends the run with its own message instead.
#include <gtest/gtest.h>

#include <string>

#include "driver/args.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

const FileEntry kDoc = {"doc.txt", "x\n"};
const FileEntry kFont = {"ntu_kai.ttf", e2e_font()};

TEST(LimitsE2E, ControlFileThatNeverEnds) {
  const RunResult r = run_kivo({"-cf", "/dev/zero", "doc.txt"}, {kDoc, kFont});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Control file is too long: /dev/zero\n");
  EXPECT_EQ(r.out, "");
}

TEST(LimitsE2E, ControlFileWithTooManyWords) {
  std::string words;
  for (size_t i = 0; i <= kControlWordsMax; ++i) words += "-tk ";
  const RunResult r = run_kivo({"-cf", "many", "doc.txt"}, {kDoc, kFont, {"many", words}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Control file is too long: many\n");
}

TEST(LimitsE2E, ControlFileAtTheWordLimit) {
  std::string words;
  for (size_t i = 0; i < kControlWordsMax; ++i) words += "-tk\n";
  const RunResult r = run_kivo({"-cf", "many", "doc.txt"}, {kDoc, kFont, {"many", words}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "[1]\n");
}

// Files that name the next one twice: 26 of 30 bytes would grow to 2^26
// words. The bound is on the words of the whole expansion.
TEST(LimitsE2E, ControlFilesFanningOut) {
  std::vector<FileEntry> files = {kDoc, kFont};
  for (char c = 'a'; c < 'z'; ++c) {
    const std::string next(1, static_cast<char>(c + 1));
    files.push_back({std::string(1, c), "-cf " + next + " -cf " + next + "\n"});
  }
  files.push_back({"z", "-tk\n"});
  const RunResult r = run_kivo({"-cf", "a", "doc.txt"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Control file is too long: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

// Lines are read whole: a word is never cut where a line passes 255
// bytes; a line over a megabyte is too long.
TEST(LimitsE2E, ControlFileLines) {
  const RunResult blanks = run_kivo({"-cf", "c", "doc.txt"},
                                    {kDoc, kFont, {"c", std::string(254, ' ') + "-fs 20\n"}});
  EXPECT_EQ(blanks.status, 0) << blanks.err;
  EXPECT_NE(blanks.out.find("/Courier findfont 20 scalefont setfont"), std::string::npos);
  const RunResult huge = run_kivo(
      {"-cf", "c", "doc.txt"}, {kDoc, kFont, {"c", "-tk " + std::string(kControlLineBytesMax, 'x')}});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err, "Control file is too long: c\n");
  const RunResult last = run_kivo({"-cf", "c", "doc.txt"},
                                  {kDoc, kFont, {"c", "-tk\r\n-fs\t20"}});  // no line end
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_NE(last.out.find("/Courier findfont 20 scalefont setfont"), std::string::npos);
}

}  // namespace
