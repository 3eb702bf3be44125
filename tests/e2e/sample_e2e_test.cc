// The bundled sample uses every control code: it must always convert into
// a document that the interpreter reads to its end.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

TEST(SampleE2E, SampleConvertsWithEveryCode) {
  const std::string sample = read_source("samples/sample.txt");
  ASSERT_FALSE(sample.empty());
  RunResult r = run_kivo({"-fp", ".", "-fc4", "ntu_kai", "sample.txt"},
                         {{"sample.txt", sample},
                          {"picture.eps", read_source("samples/picture.eps")},
                          {"ntu_kai.ttf", e2e_font()}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The test font has two characters: the others are counted, font by font.
  EXPECT_EQ(r.err,
            "[1][2][2.1][2.2][3.1][3][3][4][4]\n"
            "Font no.3 (ntu_kai) has no glyph for 229 characters: B36F (U+9019), AC4F (U+662F), "
            "A5F7 (U+4EFD), A5CE (U+7528), B1C6 (U+6392), ...; -ffa takes them from other installed fonts\n"
            "Font no.4 (ntu_kai) has no glyph for 13 characters: B36F (U+9019), A6E6 (U+884C), "
            "B4AB (U+63DB), A6A8 (U+6210), A574 (U+53E6), ...; -ffa takes them from other installed fonts\n");
  // The picture went in twice, each inside its own save and restore.
  size_t pictures = 0;
  for (size_t at = r.out.find("%%Title: A house under the sun"); at != std::string::npos;
       at = r.out.find("%%Title: A house under the sun", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 2u);
  EXPECT_EQ(lines_in_order(r.out, {"%%Page: 1 1", "ssp", "%%Page: 2 2", "%%Page: 3 3",
                                   "%%Page: 3 3", "hdl", "%%Page: 4 4", "hdp"}),
            "");
  EXPECT_EQ(gs_check(r.out), "");
}

TEST(SampleE2E, EnglishSample) {
  RunResult r = run_kivo({"english.txt"}, {{"english.txt", read_source("samples/english.txt")},
                                           {"ntu_kai.ttf", e2e_font()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
}

}  // namespace
