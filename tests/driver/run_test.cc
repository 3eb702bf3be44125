// Runs of KIVO inside this process, as the fuzz targets make them: every
// way out of a run leaves nothing open behind it.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_cases.h"

namespace {

size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

struct PictureRun {
  const char* name;
  const char* text;
  int status;
};

// The picture is opened twice (its box, then its copy); the run may end
// between the second open and the copy.
const PictureRun kPictureRuns[] = {
    {"TooWide", "@iw900ifpic.eps@\n", 1},
    {"TooLong", "@iw10il2000ifpic.eps@\n", 1},
    {"Placed", "@ifpic.eps@\n", 0},
    {"Missing", "@iw100ifmissing.eps@\n", 0},
    {"IllegalCodeAfter", "@ifpic.eps@\n@zz@", 1},
};

class RunInProcess : public ::testing::TestWithParam<PictureRun> {};

TEST_P(RunInProcess, PictureDescriptorsClosedOnEveryWayOut) {
  const PictureRun& p = GetParam();
  FuzzCase c;
  c.args = {"kivo", "doc.txt"};
  c.files = fuzz_fixed_files();
  c.files.push_back({"doc.txt", p.text});
  ::testing::internal::CaptureStderr();
  fuzz_run(c);  // the scratch directory and its files are made once
  ::testing::internal::GetCapturedStderr();
  const size_t before = open_descriptors();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(fuzz_run(c).status, p.status);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(open_descriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Run, RunInProcess, ::testing::ValuesIn(kPictureRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
