// Hostile and careless input: files that change under KIVO, special files
// where fonts and texts are looked for, numbers at their limits, names
// that would break the document. Every run ends with a message or a
// document Ghostscript reads to its end; none hangs or dies of a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/ttf_builder.h"

namespace {

// A font of many squares: A440.. map to glyphs 1.., each of its own size.
std::string squares_font(int count) {
  TtfFont f;
  f.glyphs.push_back(TtfGlyph{});
  for (int i = 0; i < count; ++i) {
    f.glyphs.push_back(ttf_rect_glyph(0, 0, static_cast<int16_t>(100 + i), 500));
    f.big5[static_cast<uint16_t>(0xA440 + i)] = static_cast<uint16_t>(i + 1);
  }
  f.box = TtfBox{0, 0, 1000, 1000};
  return build_ttf(f);
}

std::string characters(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += big5_pair(static_cast<uint16_t>(0xA440 + i));
  return text + "\n";
}

// A font cut short while KIVO reads the text from a pipe: the glyphs after
// the cut are drawn from the bytes read when the font opened. (A memory
// map of the font would end the run with a bus error.)
TEST(HostileE2E, FontTruncatedDuringTheRun) {
  TempDir dir;
  dir.write({"f.ttf", squares_font(40)});
  const std::string out_path = dir.path + "/out.ps", err_path = dir.path + "/err.txt";
  int text[2];
  ASSERT_EQ(::pipe(text), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(text[0], 0);
    ::close(text[0]);
    ::close(text[1]);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::execl(KIVO_BINARY, KIVO_BINARY, "-fp", ".", "-fc3", "f", "/dev/stdin",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(text[0]);
  const std::string first = characters(0, 5);
  ASSERT_EQ(::write(text[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // Once the page has begun, the font is open: cut it to nothing.
  for (int i = 0; i < 500; ++i) {
    struct stat st;
    if (::stat(err_path.c_str(), &st) == 0 && st.st_size > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(::truncate((dir.path + "/f.ttf").c_str(), 0), 0);
  const std::string second = characters(5, 35);
  ASSERT_EQ(::write(text[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
  ::close(text[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  RunResult doc = run_program({"cat", out_path}, dir.path);
  EXPECT_NE(doc.out.find("/d3a467 {{"), std::string::npos);  // the 40th glyph, after the cut
  EXPECT_EQ(gs_check(doc.out), "");
}

// Where a font is looked for, a FIFO, a directory or a name too long for
// the system is no font: the search does not wait on the FIFO, and the
// message says why the font cannot be had.
struct UnusableCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
};

TEST(HostileE2E, FontsThatAreNoFiles) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path + "/ntu_kai.ttf").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path + "/fifo.ttf").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir.path + "/dir.ttf").c_str(), 0755), 0);
  dir.write({"doc.txt", "\xA4\x40\n"});
  const std::string long_name(300, 'k');
  const UnusableCase cases[] = {
      {"FifoOnThePath", {"-fp", ".", "-fc3", "fifo", "doc.txt"},
       "Font no.3 (fifo) cannot be read: ./fifo.ttf is not a regular file\n"},
      {"FifoByPath", {"-fc3", "./fifo.ttf", "doc.txt"},
       "Font no.3 (./fifo.ttf) cannot be read: ./fifo.ttf is not a regular file\n"},
      {"DefaultNameAFifo", {"-fp", ".", "doc.txt"},
       "Font no.3 (ntu_kai) cannot be read: ./ntu_kai.ttf is not a regular file\n"},
      {"Directory", {"-fp", ".", "-fc3", "dir", "doc.txt"},
       "Font no.3 (dir) cannot be read: ./dir.ttf is a directory\n"},
      {"NameTooLong", {"-fp", ".", "-fc3", long_name, "doc.txt"},
       "Font no.3 (" + long_name + ") cannot be read: ./" + long_name +
           ".ttf: File name too long\n"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"timeout", "20", KIVO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
