// Golden documents: whole runs of kivo, their document, standard error and
// exit status compared byte for byte with the files kept in tests/golden/.
// They cover every mode and feature that writes something of its own, with
// fonts the tests build (never the machine's), so that a change meant to
// keep documents as they are cannot change a byte unseen.
//
// A change that is meant to change documents remakes the files with
//
//     bash scripts/golden.sh
//
// (which runs these cases with KIVO_GOLDEN_UPDATE=1) and says in its own
// commit which documents changed and why.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e/golden_cases.h"
#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/cff_fonts.h"
#include "support/ttf_builder.h"

namespace {

const char* const kGoldenDir = KIVO_SOURCE_DIR "/tests/golden";

const char* const kEpoch = kGoldenEpoch;

bool updating() {
  const char* update = std::getenv("KIVO_GOLDEN_UPDATE");
  return update != nullptr && std::string(update) == "1";
}

// ---- The fuzz regression inputs -------------------------------------------------

// A fuzz input replayed as its target runs it: the case tool writes its
// files and prints its arguments.
struct FuzzInput {
  std::string kind;  // the target: text, grammar, font, eps
  std::string name;
};

std::vector<FuzzInput> fuzz_inputs() {
  std::vector<FuzzInput> inputs;
  for (const char* kind : {"text", "grammar", "font", "eps"}) {
    const std::string dir = std::string(KIVO_SOURCE_DIR) + "/fuzz/regression/" + kind;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) continue;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) inputs.push_back({kind, n});
  }
  return inputs;
}

std::string case_tool() {
  std::string kivo = KIVO_BINARY;
  return kivo.substr(0, kivo.rfind('/') + 1) + "kivo_fuzz_case";
}

// ---- Comparing and remaking ------------------------------------------------------

struct Outcome {
  std::string document, errors, status;
};

std::string golden_path(const std::string& name, const char* ext) {
  return std::string(kGoldenDir) + "/" + name + ext;
}

// Where two texts first differ, as the line numbers and the lines.
std::string first_difference(const std::string& want, const std::string& got) {
  const std::vector<std::string> a = split_lines(want), b = split_lines(got);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
    if (x != y)
      return "line " + std::to_string(i + 1) + ":\n  kept: " + x.substr(0, 300) +
             "\n  made: " + y.substr(0, 300);
  }
  return want.size() == got.size() ? "" : "a line end";
}

void compare_or_remake(const std::string& name, const Outcome& made) {
  const std::pair<const char*, const std::string*> parts[] = {
      {".ps", &made.document}, {".stderr", &made.errors}, {".status", &made.status}};
  for (const auto& [ext, bytes] : parts) {
    const std::string path = golden_path(name, ext);
    if (updating()) {
      ASSERT_TRUE(write_file(path, *bytes)) << path;
      continue;
    }
    const std::string kept = read_file(path);
    EXPECT_TRUE(kept == *bytes) << name << ext << " differs from tests/golden (remake with "
                                << "scripts/golden.sh if the change is meant): "
                                << first_difference(kept, *bytes);
  }
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ByteForByte) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  for (const GoldenFile& f : c.files) {
    const std::string bytes = f.make();
    if (bytes.empty()) {
      if (std::string(f.name) == "real.txt") {
        GTEST_SKIP() << kRealTextAbsent;
      }
      if (std::string(f.name) == "cff.otf") {
        GTEST_SKIP() << cff_builder_unavailable();
      }
      FAIL() << "the case's file " << f.name << " came out empty";
    }
    dir.write({f.name, bytes});
  }
  std::vector<std::string> argv = {KIVO_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const RunResult r = run_program(argv, dir.path, c.input ? c.input() : "", {kEpoch});
  compare_or_remake(c.name, {r.out, r.err, std::to_string(r.status) + "\n"});
  // A finished document must also be one the interpreter reads.
  if (r.status == 0) {
    EXPECT_EQ(gs_check(r.out), "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

class GoldenFuzz : public testing::TestWithParam<FuzzInput> {};

TEST_P(GoldenFuzz, ByteForByte) {
  const FuzzInput& in = GetParam();
  TempDir dir;
  const std::string input =
      std::string(KIVO_SOURCE_DIR) + "/fuzz/regression/" + in.kind + "/" + in.name;
  const RunResult tool = run_program({case_tool(), in.kind, input, dir.path}, dir.path);
  if (tool.status == 2) GTEST_SKIP() << "the input is no case of its target";
  ASSERT_EQ(tool.status, 0) << tool.err;
  std::vector<std::string> argv = {KIVO_BINARY};
  for (const std::string& a : split_lines(tool.out)) argv.push_back(a);
  // A case's text from a pipe is given on standard input.
  const RunResult r = run_program(argv, dir.path, read_file(dir.path + "/stdin.txt"), {kEpoch});
  compare_or_remake("fuzz-" + in.kind + "-" + in.name,
                    {r.out, r.err, std::to_string(r.status) + "\n"});
}

INSTANTIATE_TEST_SUITE_P(Regressions, GoldenFuzz, testing::ValuesIn(fuzz_inputs()),
                         [](const testing::TestParamInfo<FuzzInput>& info) {
                           std::string name = info.param.kind + "_" + info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Every file kept belongs to a case: a case renamed or dropped takes its
// files with it.
TEST(GoldenFiles, NoneWithoutACase) {
  if (updating()) GTEST_SKIP() << "remaking";
  std::set<std::string> names;
  for (const GoldenCase& c : golden_cases()) names.insert(c.name);
  for (const FuzzInput& in : fuzz_inputs()) names.insert("fuzz-" + in.kind + "-" + in.name);
  DIR* d = ::opendir(kGoldenDir);
  ASSERT_NE(d, nullptr) << kGoldenDir;
  std::vector<std::string> strays;
  size_t kept = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string file = e->d_name;
    if (file[0] == '.') continue;
    ++kept;
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || names.count(file.substr(0, dot)) == 0) strays.push_back(file);
  }
  ::closedir(d);
  EXPECT_TRUE(strays.empty()) << "kept without a case: " << strays.front();
  EXPECT_GT(kept, 0u);
}

}  // namespace
