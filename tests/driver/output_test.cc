// The output file in the process: the temporary file beside the target,
// committed or given up, and the signal actions put back as they were
// (the fuzz targets and tests run many runs in one process).
#include "driver/output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/harness.h"

namespace {

void (*action_of(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// While the temporary file is open the ending signals remove it (one the
// process ignores stays ignored) and SIGXFSZ is ignored; committed or
// given up, every action is what it was.
TEST(OutputFile, SignalActionsWhileOpenAndAfter) {
  TempDir dir;
  signal(SIGHUP, SIG_IGN);
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "given up");
    OutputFile out;
    std::string message;
    ASSERT_TRUE(output_open(out, dir.path + "/out.ps", &message)) << message;
    EXPECT_EQ(out.target, dir.path + "/out.ps");
    EXPECT_EQ(out.temporary.rfind(dir.path + "/.out.ps.kivo-", 0), 0u) << out.temporary;
    EXPECT_NE(action_of(SIGTERM), SIG_DFL);
    EXPECT_NE(action_of(SIGINT), SIG_DFL);
    EXPECT_EQ(action_of(SIGHUP), SIG_IGN);
    EXPECT_EQ(action_of(SIGXFSZ), SIG_IGN);
    ASSERT_EQ(::write(out.fd, "doc\n", 4), 4);
    if (commit) {
      EXPECT_TRUE(output_commit(out, &message)) << message;
      EXPECT_EQ(read_file(dir.path + "/out.ps"), "doc\n");
    } else {
      output_discard(out);
      EXPECT_EQ(read_file(dir.path + "/out.ps"), "doc\n");  // the committed one, untouched
    }
    EXPECT_EQ(out.fd, -1);
    EXPECT_EQ(action_of(SIGTERM), SIG_DFL);
    EXPECT_EQ(action_of(SIGINT), SIG_DFL);
    EXPECT_EQ(action_of(SIGHUP), SIG_IGN);
    EXPECT_EQ(action_of(SIGXFSZ), SIG_DFL);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.ps"});
  }
  signal(SIGHUP, SIG_DFL);
}

// A rename that fails (the target became a directory under the run) is
// the commit's failure, with the temporary file removed.
TEST(OutputFile, CommitThatCannotRename) {
  TempDir dir;
  OutputFile out;
  std::string message;
  ASSERT_TRUE(output_open(out, dir.path + "/out.ps", &message)) << message;
  ASSERT_EQ(::mkdir((dir.path + "/out.ps").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir.path + "/out.ps/inside").c_str(), 0755), 0);
  EXPECT_FALSE(output_commit(out, &message));
  EXPECT_EQ(message, "Cannot write the output file " + dir.path + "/out.ps: Is a directory");
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"out.ps"});
  EXPECT_EQ(action_of(SIGTERM), SIG_DFL);
}

}  // namespace
