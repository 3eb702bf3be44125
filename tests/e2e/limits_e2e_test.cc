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

}  // namespace
