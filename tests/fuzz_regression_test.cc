// Replays every committed fuzz input, the seeds (fuzz/corpus) and every
// input that ever made a fuzz target fail (fuzz/regression), through the
// same cases the fuzz targets run. Built with the sanitizers, this is where
// an old crash would show again. Every document KIVO finished must also be
// read by Ghostscript to its end, unless it holds PostScript of the user's
// own that the interpreter refuses by itself (a text's @ip, or its @if of
// a file other than the fixed picture; a picture that is no good alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fuzz/fuzz_cases.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(const std::string& kind) {
  std::vector<fs::path> found;
  for (const char* set : {"corpus", "regression"}) {
    const fs::path dir = fs::path(KIVO_SOURCE_DIR) / "fuzz" / set / kind;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.')
        found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture of an EPS case, as a document of its own.
std::string picture_of(const FuzzCase& c) {
  for (const FuzzFile& f : c.files)
    if (f.name == "x.eps") return f.bytes;
  return "";
}

const uint8_t* data_of(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

TEST(FuzzRegression, FontInputs) {
  const std::vector<fs::path> inputs = inputs_of("font");
  EXPECT_FALSE(inputs.empty());
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::string bytes = read_bytes(p);
    const FuzzResult r = fuzz_run(font_case(data_of(bytes), bytes.size()));
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    if (r.status == 0) {
      EXPECT_EQ(gs_check(r.document), "");
    }
  }
}

TEST(FuzzRegression, TextInputs) {
  const std::vector<fs::path> inputs = inputs_of("text");
  EXPECT_FALSE(inputs.empty());
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::string bytes = read_bytes(p);
    const FuzzResult r = fuzz_run(text_case(data_of(bytes), bytes.size()));
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    if (r.status == 0 && !text_case_has_user_postscript(data_of(bytes), bytes.size())) {
      EXPECT_EQ(gs_check(r.document), "");
    }
  }
}

TEST(FuzzRegression, GrammarInputs) {
  const std::vector<fs::path> inputs = inputs_of("grammar");
  EXPECT_FALSE(inputs.empty());
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::string bytes = read_bytes(p);
    const FuzzCase c = grammar_case(data_of(bytes), bytes.size());
    const FuzzResult r = fuzz_run(c);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    // A help screen is no document.
    if (r.status == 0 && r.document.rfind("%!PS", 0) == 0) {
      EXPECT_EQ(gs_check(r.document), "");
    }
  }
}

TEST(FuzzRegression, EpsInputs) {
  const std::vector<fs::path> inputs = inputs_of("eps");
  EXPECT_FALSE(inputs.empty());
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::string bytes = read_bytes(p);
    const FuzzCase c = eps_case(data_of(bytes), bytes.size());
    const FuzzResult r = fuzz_run(c);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    if (r.status == 0 && gs_check(picture_of(c)) == "") {
      EXPECT_EQ(gs_check(r.document), "");
    }
  }
}

}  // namespace
