// End-to-end cases of the output: -o FILE (the document under a temporary
// name beside the file, renamed into place when it is kept), -o -, -of,
// the file's mode, the runs that must leave an existing file as it was
// and no temporary file behind (a stop before the first page, a write
// error, a signal), and a PDF never written to a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

const char* const kTerminalRefusal =
    "A PDF is not written to a terminal; use -o FILE.pdf or a pipe\n";

// A text of Chinese (the font's two glyphs) and English characters.
const std::string kText = "A\xA4\x40 B\xA4\x41\nSecond line\n";

// A directory with the text and the font, where kivo runs.
struct RunDir {
  TempDir dir;
  RunDir() {
    dir.write({"doc.txt", kText});
    dir.write({"ntu_kai.ttf", e2e_font()});
  }
  std::string path(const std::string& name) const { return dir.path + "/" + name; }
  void write(const std::string& name, const std::string& content) const {
    dir.write({name, content});
  }
  // Runs kivo here, with SOURCE_DATE_EPOCH fixed (-tp dates its documents).
  RunResult kivo(std::vector<std::string> args, const std::vector<std::string>& env = {}) const {
    args.insert(args.begin(), KIVO_BINARY);
    std::vector<std::string> all = {"SOURCE_DATE_EPOCH=0"};
    all.insert(all.end(), env.begin(), env.end());
    return run_program(args, dir.path, "", all);
  }
  // The names in the directory and, below it, in `sub`, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
      names.push_back(entry.path().string().substr(dir.path.size() + 1));
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// What standard output gets from the same switches without -o, with the
// files beside the text.
std::string standard_document(const std::vector<std::string>& args,
                              const std::vector<FileEntry>& files = {}) {
  const RunDir plain;
  for (const FileEntry& f : files) plain.write(f.name, f.content);
  const RunResult r = plain.kivo(args);
  EXPECT_EQ(r.out.rfind("%!PS", 0), 0u) << r.err;
  return r.out;
}

// ---- A document written to a file ---------------------------------------------

struct ToFileCase {
  const char* name;
  std::vector<std::string> args;        // with -o
  std::vector<std::string> plain_args;  // the same run to standard output
  std::string file;                     // where the document is
  std::vector<FileEntry> more;          // files beside the text
  std::string err;
  std::vector<FileEntry> plain_more = {};  // files beside the text of the plain run
};

class OutputToFile : public ::testing::TestWithParam<ToFileCase> {};

// The file holds the bytes standard output would have had (the
// generating-command comment leaves -o out), it passes Ghostscript, and
// standard output stays empty; nothing else is left in the directory.
TEST_P(OutputToFile, HoldsTheDocumentOfStandardOutput) {
  const ToFileCase& c = GetParam();
  RunDir dir;
  std::vector<std::string> expected_names = {"doc.txt", "ntu_kai.ttf", c.file};
  for (const FileEntry& f : c.more) {
    dir.write(f.name, f.content);
    expected_names.push_back(f.name);
    for (size_t at = f.name.find('/'); at != std::string::npos; at = f.name.find('/', at + 1))
      expected_names.push_back(f.name.substr(0, at));
  }
  if (c.file.find('/') != std::string::npos)
    expected_names.push_back(c.file.substr(0, c.file.rfind('/')));
  std::sort(expected_names.begin(), expected_names.end());
  expected_names.erase(std::unique(expected_names.begin(), expected_names.end()),
                       expected_names.end());
  const RunResult r = dir.kivo(c.args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
  const std::string document = read_file(dir.path(c.file));
  EXPECT_EQ(document, standard_document(c.plain_args, c.plain_more));
  EXPECT_EQ(gs_check(document), "");
  EXPECT_EQ(dir.listing(), expected_names);
}

std::string to_file_name(const ::testing::TestParamInfo<ToFileCase>& info) {
  return info.param.name;
}

const ToFileCase kToFile[] = {
    {"Default", {"-o", "out.ps", "doc.txt"}, {"doc.txt"}, "out.ps", {}, "[1]\n"},
    {"AfterTheText", {"doc.txt", "-o", "out.ps"}, {"doc.txt"}, "out.ps", {}, "[1]\n"},
    {"UpperCaseSwitch", {"-O", "out.ps", "doc.txt"}, {"doc.txt"}, "out.ps", {}, "[1]\n"},
    {"TwoPasses",
     {"-tp", "-th", "|%p/%P|", "-o", "out.ps", "doc.txt"},
     {"-tp", "-th", "|%p/%P|", "doc.txt"},
     "out.ps",
     {},
     "[1]\n"},
    {"IntoADirectory",
     {"-o", "sub/out.ps", "doc.txt"},
     {"doc.txt"},
     "sub/out.ps",
     {{"sub/keep", "x"}},
     "[1]\n"},
    // The last -o counts; each is left out of the comment.
    {"LastOneCounts",
     {"-o", "first.ps", "-fs", "10", "-o", "out.ps", "doc.txt"},
     {"-fs", "10", "doc.txt"},
     "out.ps",
     {},
     "[1]\n"},
    // A control file of -cf may name it; its words stay in the comment.
    {"FromAControlFile",
     {"-cf", "ctl", "doc.txt"},
     {"-cf", "ctl", "doc.txt"},
     "out.ps",
     {{"ctl", "-fs 10 -o out.ps"}},
     "[1]\n",
     {{"ctl", "-fs 10"}}},
    // Replaces a file of the name.
    {"ReplacesAFile",
     {"-o", "out.ps", "doc.txt"},
     {"doc.txt"},
     "out.ps",
     {{"out.ps", "an older document\n"}},
     "[1]\n"},
    // -of ps writes PostScript whatever the name.
    {"PostScriptByName",
     {"-of", "ps", "-o", "out.pdf", "doc.txt"},
     {"-of", "ps", "doc.txt"},
     "out.pdf",
     {},
     "[1]\n"},
};
INSTANTIATE_TEST_SUITE_P(Output, OutputToFile, ::testing::ValuesIn(kToFile), to_file_name);

// -o - is standard output, byte for byte, and makes no file.
TEST(OutputStandard, DashIsStandardOutput) {
  RunDir dir;
  const RunResult r = dir.kivo({"-o", "-", "doc.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "[1]\n");
  EXPECT_EQ(r.out, standard_document({"doc.txt"}));
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf"}));
}

// A symbolic link is followed: the file it names gets the document, the
// link stays a link.
TEST(OutputToFileLink, LinkFollowed) {
  RunDir dir;
  dir.write("real/out.ps", "older\n");
  ASSERT_EQ(::symlink("real/out.ps", dir.path("link.ps").c_str()), 0);
  const RunResult r = dir.kivo({"-o", "link.ps", "doc.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::lstat(dir.path("link.ps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir.path("real/out.ps")), standard_document({"doc.txt"}));
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "link.ps", "ntu_kai.ttf", "real", "real/out.ps"}));
}

// The file is made with mode 0666 less the umask, a new file and one that
// replaces a file of another mode alike.
TEST(OutputMode, UmaskApplies) {
  const std::pair<const char*, mode_t> cases[] = {
      {"022", 0644}, {"077", 0600}, {"0", 0666}, {"027", 0640}};
  for (const auto& [mask, mode] : cases) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(std::string("umask ") + mask + (replace ? ", replacing a file" : ""));
      RunDir dir;
      if (replace) {
        dir.write("out.ps", "older\n");
        ASSERT_EQ(::chmod(dir.path("out.ps").c_str(), 0604), 0);
      }
      const RunResult r =
          run_program({"sh", "-c", std::string("umask ") + mask + "; exec \"$0\" -o out.ps doc.txt",
                       KIVO_BINARY},
                      dir.dir.path);
      EXPECT_EQ(r.status, 0) << r.err;
      struct stat st {};
      ASSERT_EQ(::stat(dir.path("out.ps").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "out.ps"}));
    }
  }
}

// A finished document is put in place even when the run ends with status
// 1 (characters without glyphs under -fm), and so is a document that
// stopped after its first page began (an illegal code), as far as it got:
// as standard output has them.
TEST(OutputKept, FinishedWithStatusOneAndStoppedAfterThePageBegan) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    bool finished;
  };
  const Case cases[] = {
      {"MissingGlyphsUnderFm", "A\xA4\x42\n", {"-fm"}, true},
      {"MissingGlyphsUnderFmTwoPasses", "A\xA4\x42\n", {"-fm", "-tp"}, true},
      {"IllegalCode", "A\xA4\x40\n@zz@B\n", {}, false},
      {"IllegalCodeOnTheSecondPage", "A\n\fB\n@zz@\n", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDir plain;
    plain.write("doc.txt", c.text);
    std::vector<std::string> args = c.args;
    args.push_back("doc.txt");
    const RunResult expected = plain.kivo(args);
    ASSERT_EQ(expected.status, 1);
    ASSERT_EQ(expected.out.rfind("%!PS", 0), 0u);

    RunDir dir;
    dir.write("doc.txt", c.text);
    dir.write("out.ps", "older\n");
    args.insert(args.begin(), {"-o", "out.ps"});
    const RunResult r = dir.kivo(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.out, "");
    const std::string document = read_file(dir.path("out.ps"));
    EXPECT_EQ(document, expected.out);
    if (c.finished) {
      EXPECT_EQ(gs_check(document), "");
    }
    EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "out.ps"}));
  }
}

// ---- Runs that leave a file of the name as it was ---------------------------------

struct UntouchedCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<FileEntry> more;  // files beside the text (and the font, unless left out)
  bool no_font;
  int status;
  std::string err;
  std::string out;  // "" but for a help screen
};

class OutputUntouched : public ::testing::TestWithParam<UntouchedCase> {};

// A run that ends before its first page begins writes nothing: the file
// of the name keeps its bytes, and no temporary file is left.
TEST_P(OutputUntouched, ExistingFileKeptAndNothingLeft) {
  const UntouchedCase& c = GetParam();
  RunDir dir;
  if (c.no_font) std::filesystem::remove(dir.path("ntu_kai.ttf"));
  std::vector<std::string> names = {"doc.txt", "out.ps"};
  if (!c.no_font) names.push_back("ntu_kai.ttf");
  for (const FileEntry& f : c.more) {
    dir.write(f.name, f.content);
    names.push_back(f.name);
  }
  dir.write("out.ps", "older\n");
  const RunResult r = dir.kivo(c.args, {"HOME=" + dir.dir.path, "KIVORC=my.rc", "KIVO_NO_RC="});
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  if (c.out.empty()) {
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_EQ(r.out.find(c.out), 0u) << r.out;
  }
  EXPECT_EQ(read_file(dir.path("out.ps")), "older\n");
  EXPECT_EQ(dir.listing(), sorted(names));
}

std::string untouched_name(const ::testing::TestParamInfo<UntouchedCase>& info) {
  return info.param.name;
}

const FileEntry kEmptyRc = {"my.rc", ""};

const UntouchedCase kUntouched[] = {
    {"FontNotFound",
     {"-fp", ".", "-o", "out.ps", "doc.txt"},
     {kEmptyRc},
     true,
     1,
     "Font no.3 (ntu_kai) not found\n",
     ""},
    {"TextNotFound",
     {"-o", "out.ps", "doc.txt", "nothere.txt"},
     {kEmptyRc},
     false,
     1,
     "Text file not found: nothere.txt\n",
     ""},
    {"NoText", {"-o", "out.ps"}, {kEmptyRc}, false, 1, "Text file not found\n", ""},
    {"IllegalFontSize",
     {"-o", "out.ps", "-fs", "0", "doc.txt"},
     {kEmptyRc},
     false,
     1,
     "Illegal font size\n",
     ""},
    {"MarginsTooBig",
     {"-o", "out.ps", "-m", "400", "doc.txt"},
     {kEmptyRc},
     false,
     1,
     "Margins are too big\n",
     ""},
    {"BadSwitchAfter",
     {"-o", "out.ps", "-q", "doc.txt"},
     {kEmptyRc},
     false,
     1,
     "Illegal option -Q  \n",
     ""},
    {"BadFormat",
     {"-o", "out.ps", "-of", "eps", "doc.txt"},
     {kEmptyRc},
     false,
     1,
     "Illegal output format for option -of (pdf or ps): eps\n",
     ""},
    {"NoFileName",
     {"doc.txt", "-o"},
     {kEmptyRc},
     false,
     1,
     "Missing file name for option -o\n",
     ""},
    {"HelpScreen", {"-o", "out.ps", "-h", "doc.txt"}, {kEmptyRc}, false, 0, "", "=========="},
    // The user control file may not name it: it would overwrite one file
    // on every run.
    {"InTheUserControlFile",
     {"doc.txt"},
     {{"my.rc", "-fs 10 -o out.ps"}},
     false,
     1,
     "Output files (-o) are not allowed in the user control file my.rc: out.ps\n",
     ""},
    {"InAControlFileTheUserControlFileNames",
     {"doc.txt"},
     {{"my.rc", "-cf more"}, {"more", "-o out.ps"}},
     false,
     1,
     "Output files (-o) are not allowed in the user control file my.rc: out.ps\n",
     ""},
    {"InTheUserControlFileWhateverTheCommandLine",
     {"-o", "other.ps", "doc.txt"},
     {{"my.rc", "-O out.ps"}},
     false,
     1,
     "Output files (-o) are not allowed in the user control file my.rc: out.ps\n",
     ""},
};
INSTANTIATE_TEST_SUITE_P(Output, OutputUntouched, ::testing::ValuesIn(kUntouched), untouched_name);

// -of may stand in the user control file: it names no file.
TEST(OutputUserControlFile, FormatAllowed) {
  RunDir dir;
  dir.write("my.rc", "-of ps");
  const RunResult r = dir.kivo({"doc.txt"}, {"KIVORC=my.rc", "KIVO_NO_RC="});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_in_order(r.out, {"%% generating command: kivo -of ps doc.txt"}), "");
}

// A file the document cannot become is refused before anything is written
// (no font looked for, no page begun), and nothing is made.
TEST(OutputRefused, TargetThatCannotBeWritten) {
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {"nodir/out.ps", "No such file or directory"},
      {"doc.txt/out.ps", "Not a directory"},
      {"sub", "Is a directory"},
      {"sub/", "Is a directory"},
      {"nosub/", "Is a directory"},
      {"dangling.ps", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RunDir dir;
    dir.write("sub/keep", "x");
    ASSERT_EQ(::symlink("nodir/x.ps", dir.path("dangling.ps").c_str()), 0);
    const RunResult r = dir.kivo({"-fp", ".", "-fc3", "nofont", "-o", c.target, "doc.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write the output file " + c.target + ": " + c.reason + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.listing(), sorted({"dangling.ps", "doc.txt", "ntu_kai.ttf", "sub", "sub/keep"}));
  }
}

// A directory that may not be written to, and a file that may not be
// written, are refused; the file stays as it was. (Root may write them.)
TEST(OutputRefused, NoPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  RunDir dir;
  dir.write("ro/keep", "x");
  dir.write("old.ps", "older\n");
  ASSERT_EQ(::chmod(dir.path("old.ps").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path("ro").c_str(), 0555), 0);
  for (const std::string target : {"ro/out.ps", "old.ps"}) {
    SCOPED_TRACE(target);
    const RunResult r = dir.kivo({"-o", target, "doc.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write the output file " + target + ": Permission denied\n");
  }
  EXPECT_EQ(read_file(dir.path("old.ps")), "older\n");
  ::chmod(dir.path("ro").c_str(), 0755);
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "old.ps", "ro", "ro/keep"}));
}

// -o naming a text of the run, by its name, a link or another path, is
// refused before anything is read or written: the document would take the
// text's place. The text stays as it was; a second text of the run is
// caught as the first is, and -o of another file beside them is not.
TEST(OutputRefused, TheTextItself) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-o", "doc.txt", "doc.txt"},
       "The document would take the place of its text: -o doc.txt is the text file doc.txt\n"},
      {{"-o", "link.txt", "doc.txt"},
       "The document would take the place of its text: -o link.txt is the text file doc.txt\n"},
      {{"-o", "./doc.txt", "-of", "pdf", "other.txt", "doc.txt"},
       "The document would take the place of its text: -o ./doc.txt is the text file doc.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunDir dir;
    dir.write("other.txt", "B\n");
    ASSERT_EQ(::symlink("doc.txt", dir.path("link.txt").c_str()), 0);
    const std::string text = read_file(dir.path("doc.txt"));
    const RunResult r = dir.kivo(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.path("doc.txt")), text);
    EXPECT_EQ(dir.listing(), sorted({"doc.txt", "link.txt", "ntu_kai.ttf", "other.txt"}));
  }
  RunDir dir;
  dir.write("other.txt", "B\n");
  const RunResult r = dir.kivo({"-o", "other.txt", "doc.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "[1]\n");
  EXPECT_EQ(gs_check(read_file(dir.path("other.txt"))), "");
}

// ---- Write errors and signals ---------------------------------------------------------

// Enough text that the document is written out several times over.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 4000; ++i)
    text += "Line of text \xA4\x40\xA4\x41 number " + std::to_string(i) + "\n";
  return text;
}

// A document that grows past the size the run may write (ulimit -f) is a
// write error: the run ends with status 1 and its message, the file of the
// name as it was, no temporary file left.
TEST(OutputWriteError, FileSizeLimit) {
  RunDir dir;
  dir.write("doc.txt", long_text());
  dir.write("out.ps", "older\n");
  // 64 blocks of 512 bytes: less than the sink's first write.
  const RunResult r = run_program(
      {"sh", "-c", "ulimit -f 64; exec \"$0\" -o out.ps doc.txt", KIVO_BINARY}, dir.dir.path);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string last = "\nWrite error on out.ps: File too large\n";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << r.err;
  EXPECT_EQ(read_file(dir.path("out.ps")), "older\n");
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "out.ps"}));
}

// A device is written as it is (there is no file to replace): /dev/full
// gives the write error, /dev/null takes the document.
TEST(OutputWriteError, Devices) {
  RunDir dir;
  const RunResult full = dir.kivo({"-o", "/dev/full", "doc.txt"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "[1]\nWrite error on /dev/full: No space left on device\n");
  const RunResult null = dir.kivo({"-o", "/dev/null", "doc.txt"});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_EQ(null.err, "[1]\n");
  EXPECT_EQ(null.out, "");
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf"}));
}

// A run of kivo -o out.ps on a FIFO text that is still being written,
// started with a signal's action set (default or ignored), and seen to be
// writing its temporary file.
struct FifoRun {
  pid_t pid = -1;
  int fifo = -1;
  bool writing = false;  // the temporary file holds part of the document

  FifoRun(const RunDir& dir, int signal, bool ignored) {
    if (::mkfifo(dir.path("text.fifo").c_str(), 0600) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (::chdir(dir.dir.path.c_str()) != 0) ::_exit(126);
      ::setenv("KIVO_NO_RC", "1", 1);
      ::signal(signal, ignored ? SIG_IGN : SIG_DFL);
      ::execl(KIVO_BINARY, KIVO_BINARY, "-o", "out.ps", "text.fifo", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid < 0) return;
    // Opens when kivo opens the text; the text comes, and more may follow.
    fifo = ::open(dir.path("text.fifo").c_str(), O_WRONLY);
    if (fifo < 0) return;
    const std::string text = long_text();
    if (::write(fifo, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    for (int i = 0; i < 1000 && !writing; ++i) {
      for (const std::string& name : dir.listing()) {
        struct stat st {};
        writing = writing || (name.rfind(".out.ps.kivo-", 0) == 0 &&
                              ::stat(dir.path(name).c_str(), &st) == 0 && st.st_size > 0);
      }
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The text ended; the run's wait status.
  int wait() {
    if (fifo >= 0) ::close(fifo);
    fifo = -1;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) != pid) return -1;
    pid = -1;
    return status;
  }
  ~FifoRun() {
    if (pid > 0) ::kill(pid, SIGKILL);
    wait();
  }
  FifoRun(const FifoRun&) = delete;
  FifoRun& operator=(const FifoRun&) = delete;
};

// A run killed mid-document removes its temporary file and dies of the
// signal; the file of the name stays as it was.
TEST(OutputSignal, KilledMidRunLeavesNothing) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    RunDir dir;
    dir.write("out.ps", "older\n");
    FifoRun run(dir, signal, false);
    ASSERT_TRUE(run.writing);
    ::kill(run.pid, signal);
    const int status = run.wait();
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_EQ(read_file(dir.path("out.ps")), "older\n");
    EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "out.ps", "text.fifo"}));
  }
}

// A signal the run was started to ignore (nohup) stays ignored: the run
// goes on to its end and puts the document in place.
TEST(OutputSignal, IgnoredSignalStaysIgnored) {
  RunDir dir;
  dir.write("out.ps", "older\n");
  FifoRun run(dir, SIGHUP, true);
  ASSERT_TRUE(run.writing);
  ::kill(run.pid, SIGHUP);
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string document = read_file(dir.path("out.ps"));
  EXPECT_EQ(document.rfind("%!PS", 0), 0u);
  EXPECT_EQ(document.substr(document.size() - 6), "%%EOF\n");
  EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "out.ps", "text.fifo"}));
}

// ---- A PDF is never written to a terminal ----------------------------------------------

// A pseudo-terminal: kivo's standard output, or the file a link names.
struct Terminal {
  int master = -1;
  int slave = -1;  // held open, so that the master never reads as hung up
  std::string slave_name;
  Terminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave_name = ::ptsname(master);
    slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave >= 0 && ::tcgetattr(slave, &raw) == 0) {
      ::cfmakeraw(&raw);
      ::tcsetattr(slave, TCSANOW, &raw);
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  bool ok() const { return slave >= 0; }
};

struct TerminalRun {
  int status = -1;
  std::string shown;  // what reached the terminal
  std::string err;
};

// Runs kivo in the directory with standard output on the terminal.
TerminalRun run_on_terminal(const Terminal& t, const RunDir& dir,
                            const std::vector<std::string>& args) {
  TerminalRun result;
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(t.slave, 1);
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    if (::chdir(dir.dir.path.c_str()) != 0) ::_exit(126);
    ::setenv("KIVO_NO_RC", "1", 1);
    std::vector<char*> argv = {const_cast<char*>(KIVO_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KIVO_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  char buf[4096];
  auto drain = [&] {
    ssize_t n;
    while ((n = ::read(t.master, buf, sizeof buf)) > 0)
      result.shown.append(buf, static_cast<size_t>(n));
  };
  for (;;) {
    pollfd fds[2] = {{err_pipe[0], POLLIN, 0}, {t.master, POLLIN, 0}};
    ::poll(fds, 2, 1000);
    drain();
    if (fds[0].revents != 0) {
      const ssize_t n = ::read(err_pipe[0], buf, sizeof buf);
      if (n <= 0) break;
      result.err.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  drain();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Whether the run writes PDF: -of says, else the name of -o (.pdf in any
// case). A PDF for a terminal, standard output or a file that is one, is
// refused before anything is written; PostScript is written as ever.
TEST(OutputTerminal, PdfRefusedPostScriptWritten) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
  };
  const Case cases[] = {
      {{"doc.txt"}, false},
      {{"-of", "ps", "doc.txt"}, false},
      {{"-of", "pdf", "doc.txt"}, true},
      {{"-OF", "PDF", "doc.txt"}, true},
      {{"-o", "-", "-of", "pdf", "doc.txt"}, true},
      {{"-o", "term.ps", "doc.txt"}, false},
      {{"-o", "term.pdf", "doc.txt"}, true},
      {{"-o", "term.PDF", "doc.txt"}, true},
      {{"-o", "term.pdf", "-of", "ps", "doc.txt"}, false},
      {{"-of", "pdf", "-o", "term.ps", "doc.txt"}, true},
      {{"-of", "pdf", "-of", "ps", "doc.txt"}, false},
  };
  for (const Case& c : cases) {
    std::string shown_args;
    for (const std::string& a : c.args) shown_args += a + " ";
    SCOPED_TRACE(shown_args);
    Terminal t;
    ASSERT_TRUE(t.ok());
    RunDir dir;
    // Files that are the terminal, by name.
    for (const char* link : {"term.ps", "term.pdf", "term.PDF"})
      ASSERT_EQ(::symlink(t.slave_name.c_str(), dir.path(link).c_str()), 0);
    const TerminalRun r = run_on_terminal(t, dir, c.args);
    if (c.refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, kTerminalRefusal);
      EXPECT_EQ(r.shown, "");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "[1]\n");
      EXPECT_EQ(r.shown.rfind("%!PS", 0), 0u);
    }
    EXPECT_EQ(dir.listing(), sorted({"doc.txt", "ntu_kai.ttf", "term.PDF", "term.pdf", "term.ps"}));
  }
}

// Written anywhere else, a PDF goes: to a pipe (kivo -of pdf f.txt | lp),
// to a file by its name, in any case.
TEST(OutputTerminal, PdfWrittenElsewhere) {
  RunDir dir;
  const RunResult piped = dir.kivo({"-of", "pdf", "doc.txt"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out, "");
  for (const char* name : {"out.pdf", "OUT.PDF"}) {
    const RunResult r = dir.kivo({"-o", name, "doc.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(read_file(dir.path(name)), "");
  }
  EXPECT_EQ(dir.listing(), sorted({"OUT.PDF", "doc.txt", "ntu_kai.ttf", "out.pdf"}));
}

}  // namespace
