// The bundled sample uses every control code: it must always convert into
// a document that the interpreter reads to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "fonts/debian_fonts.h"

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
            "A5F7 (U+4EFD), A5CE (U+7528), B1C6 (U+6392), ...; -ffa takes them from other "
            "installed fonts\n"
            "Font no.4 (ntu_kai) has no glyph for 13 characters: B36F (U+9019), A6E6 (U+884C), "
            "B4AB (U+63DB), A6A8 (U+6210), A574 (U+53E6), ...; -ffa takes them from other "
            "installed fonts\n");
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

// The UTF-8 sample is the Big5 sample's text: the same four pages, drawn
// alike, with and without -tp.
TEST(SampleE2E, Utf8SampleGivesTheBig5SamplesPages) {
  const DebianFont& font = kBkai00mp;
  if (!font_installed(font)) GTEST_SKIP() << font_absent(font);
  const std::vector<FileEntry> files = {{"sample.txt", read_source("samples/sample.txt")},
                                        {"sample.utf8.txt", read_source("samples/sample.utf8.txt")},
                                        {"picture.eps", read_source("samples/picture.eps")}};
  for (const bool tp : {false, true}) {
    SCOPED_TRACE(tp ? "-tp" : "");
    std::vector<std::string> args = {"-fc3", "bkai00mp", "-fc4", "bkai00mp"};
    if (tp) args.insert(args.begin(), "-tp");
    std::vector<std::string> big5_args = args, utf8_args = args;
    big5_args.push_back("sample.txt");
    utf8_args.push_back("sample.utf8.txt");
    const RunResult big5 = run_kivo(big5_args, files);
    const RunResult utf8 = run_kivo(utf8_args, files);
    ASSERT_EQ(big5.status, 0) << big5.err;
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(utf8.err, big5.err);
    EXPECT_EQ(gs_check(utf8.out), "");
    const std::vector<std::string> big5_pages = pages_of("sample.ps", big5.out);
    const std::vector<std::string> utf8_pages = pages_of("sample.ps", utf8.out);
    EXPECT_EQ(big5_pages.size(), 4u);
    ASSERT_EQ(utf8_pages.size(), big5_pages.size());
    for (size_t i = 0; i < big5_pages.size(); ++i)
      EXPECT_TRUE(utf8_pages[i] == big5_pages[i]) << "page " << i + 1;
  }
}

TEST(SampleE2E, EnglishSample) {
  RunResult r = run_kivo({"english.txt"}, {{"english.txt", read_source("samples/english.txt")},
                                           {"ntu_kai.ttf", e2e_font()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gs_check(r.out), "");
}

}  // namespace
