// End-to-end cases of the user control file: where it is looked for, its
// words before the command line's, what skips it and what it may not hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/test_fonts.h"

namespace {

// One row of the tables below, all of them run by the single test body Runs. Rows are filled by
// position, so a field added in the middle shifts the values of every row.
struct RcCase {
  // Becomes the last part of the gtest name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  std::vector<FileEntry> files;  // with doc.txt and the font
  std::vector<std::string> env;  // after HOME=@DIR@/home, KIVORC, XDG_CONFIG_HOME, KIVO_NO_RC empty
  int status;
  // Compared whole, newline included, so an extra warning on standard error fails the case.
  std::string err;
  std::vector<std::string> out_lines;  // in order; none: standard output is empty
};

// Relative to the directory of the run. It has to agree with the HOME that rc_env sets: @DIR@/home
// followed by .config/kivo/kivorc.
const char* const kHomeRc = "home/.config/kivo/kivorc";
const char* const kXdgRc = "xdg/kivo/kivorc";

// The environment of a case: a home of the run's own, the other places
// unset (as empty), the user control file not skipped; then the case's.
std::vector<std::string> rc_env(const std::vector<std::string>& more) {
  std::vector<std::string> env = {"HOME=@DIR@/home", "KIVORC=", "XDG_CONFIG_HOME=", "KIVO_NO_RC="};
  // The case's entries go last because they may repeat a name set above: KIVO_NO_RC=1 then follows
  // KIVO_NO_RC=, and the cases count on the later one being used.
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// Takes its list by value, so that a case's files stay as they are and a caller may pass {} for a
// run with no others.
std::vector<FileEntry> with_doc(std::vector<FileEntry> files) {
  files.push_back({"doc.txt", "A\n"});
  files.push_back({"ntu_kai.ttf", e2e_font()});
  return files;
}

// The line of the output that records the words of the run, those of the user control file first.
// It shows which file was read and where its words were put: "-fs 20 doc.txt" means that -fs 20
// came from the file and doc.txt from the command line.
std::string command(const std::string& words) {
  return "%% generating command: kivo " + words;
}

// Shows that a size took effect and was not merely recorded. english_size(12) is what the cases
// expect when no -fs is read from anywhere.
std::string english_size(int points) {
  return "/Courier findfont " + std::to_string(points) + " scalefont setfont";
}

class RcE2E : public ::testing::TestWithParam<RcCase> {};

TEST_P(RcE2E, Runs) {
  const RcCase& c = GetParam();
  const RunResult r = run_kivo(c.args, with_doc(c.files), rc_env(c.env));
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, c.err);
  // A refused run must leave standard output empty, not half a document. Only a run that writes
  // one goes on to the Ghostscript check.
  if (c.out_lines.empty()) {
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_EQ(lines_in_order(r.out, c.out_lines), "") << r.out;
    EXPECT_EQ(gs_check(r.out), "");
  }
}

std::string case_name(const ::testing::TestParamInfo<RcCase>& info) {
  return info.param.name;
}

// Each place holds a different size, so the size found tells which file was read: 30 for home, 18
// for xdg, 16 for my.rc, 12 for none. KIVORC goes first, then an absolute XDG_CONFIG_HOME, then
// HOME. A relative XDG_CONFIG_HOME falls back to HOME, but an absolute one without a usable file
// does not. The 5000 characters pass Linux's limit on a path (4096) and the 300 its limit on one
// name (255); both count as a missing file. Only a missing KIVORC file is reported, and even then
// the run goes on with status 0.
const RcCase kWhere[] = {
    {"FromHomeConfig",
     {"doc.txt"},
     {{kHomeRc, "-fs 20\n"}},
     {},
     0,
     "[1]\n",
     {command("-fs 20 doc.txt"), english_size(20)}},
    {"XdgConfigHomeBeforeHome",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}, {kXdgRc, "-fs 18"}},
     {"XDG_CONFIG_HOME=@DIR@/xdg"},
     0,
     "[1]\n",
     {command("-fs 18 doc.txt"), english_size(18)}},
    {"RelativeXdgConfigHomePassedOver",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}, {kXdgRc, "-fs 18"}},
     {"XDG_CONFIG_HOME=xdg"},
     0,
     "[1]\n",
     {command("-fs 30 doc.txt"), english_size(30)}},
    {"XdgConfigHomeTooLongForTheSystemIsMissing",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}},
     {"XDG_CONFIG_HOME=/" + std::string(5000, 'x')},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"XdgConfigHomeNameTooLongIsMissing",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}},
     {"XDG_CONFIG_HOME=@DIR@/" + std::string(300, 'x')},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"XdgConfigHomeAFileIsMissing",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}, {"xdg", "not a directory"}},
     {"XDG_CONFIG_HOME=@DIR@/xdg"},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"MissingInXdgConfigHomeNotLookedForInHome",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}},
     {"XDG_CONFIG_HOME=@DIR@/xdg"},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"KivorcBeforeTheOthers",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}, {kXdgRc, "-fs 18"}, {"my.rc", "-fs 16 -ml 50"}},
     {"XDG_CONFIG_HOME=@DIR@/xdg", "KIVORC=@DIR@/my.rc"},
     0,
     "[1]\n",
     {command("-fs 16 -ml 50 doc.txt"), english_size(16)}},
    {"KivorcMissingReportedAndNoOtherRead",
     {"doc.txt"},
     {{kHomeRc, "-fs 30"}},
     {"KIVORC=none.rc"},
     0,
     "Control file open error: none.rc\n[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"WordsOnManyLines",
     {"doc.txt"},
     {{kHomeRc, "-fs\t20\r\n\n  -mt 54  \n"}},
     {},
     0,
     "[1]\n",
     {command("-fs 20 -mt 54 doc.txt"), english_size(20)}},
    {"NamesAnotherControlFile",
     {"doc.txt"},
     {{kHomeRc, "-cf more"}, {"more", "-fs 14"}},
     {},
     0,
     "[1]\n",
     {command("-cf more -fs 14 doc.txt"), english_size(14)}},
};
INSTANTIATE_TEST_SUITE_P(Where, RcE2E, ::testing::ValuesIn(kWhere), case_name);

// The file's words stand before the command line's and the later switch wins: -fs 20 -fs 10 gives
// 10. -cn, in either case, skips the file only as the first word of the command line; elsewhere it
// is recorded and has no effect. KIVO_NO_RC=0 acts like the empty value, and KIVO_NO_RC=1 skips
// even a file named by KIVORC.
const RcCase kOrder[] = {
    {"CommandLineOverrides",
     {"-fs", "10", "doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {},
     0,
     "[1]\n",
     {command("-fs 20 -fs 10 doc.txt"), english_size(10)}},
    {"CnFirstSkips",
     {"-cn", "doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {},
     0,
     "[1]\n",
     {command("-cn doc.txt"), english_size(12)}},
    {"CnFirstUpperCaseSkips",
     {"-CN", "-fs", "10", "doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {},
     0,
     "[1]\n",
     {command("-CN -fs 10 doc.txt"), english_size(10)}},
    {"CnLaterIsPassedOver",
     {"-fs", "10", "-cn", "doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {},
     0,
     "[1]\n",
     {command("-fs 20 -fs 10 -cn doc.txt"), english_size(10)}},
    {"CnInTheFileIsPassedOver",
     {"doc.txt"},
     {{kHomeRc, "-cn -fs 20"}},
     {},
     0,
     "[1]\n",
     {command("-cn -fs 20 doc.txt"), english_size(20)}},
    {"NoRcSkips",
     {"doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {"KIVO_NO_RC=1"},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
    {"NoRcZeroReads",
     {"doc.txt"},
     {{kHomeRc, "-fs 20"}},
     {"KIVO_NO_RC=0"},
     0,
     "[1]\n",
     {command("-fs 20 doc.txt"), english_size(20)}},
    {"NoRcSkipsKivorc",
     {"doc.txt"},
     {{"my.rc", "-fs 20"}},
     {"KIVORC=my.rc", "KIVO_NO_RC=1"},
     0,
     "[1]\n",
     {command("doc.txt"), english_size(12)}},
};
INSTANTIATE_TEST_SUITE_P(Order, RcE2E, ::testing::ValuesIn(kOrder), case_name);

// Switches' parameters are not text file names; a word that is, and a
// switch whose parameter would be the command line's first word, end the
// run before anything is written.
const RcCase kRefused[] = {
    {"ParametersAreNotTextFiles",
     {"doc.txt"},
     {{"my.rc", "-fs 20 -cc # -fc3 ntu_kai -fe 1 -fp . -mt 54"}},
     {"KIVORC=my.rc"},
     0,
     "[1]\n",
     {command("-fs 20 -cc # -fc3 ntu_kai -fe 1 -fp . -mt 54 doc.txt"),
      "/Bookman-Light findfont 20 scalefont setfont"}},
    {"TextFileName",
     {"doc.txt"},
     {{"my.rc", "-fs 20 notes.txt -mt 54"}},
     {"KIVORC=my.rc"},
     1,
     "Text file names are not allowed in the user control file my.rc: notes.txt\n",
     {}},
    {"StandardInputName",
     {"doc.txt"},
     {{"my.rc", "-"}},
     {"KIVORC=my.rc"},
     1,
     "Text file names are not allowed in the user control file my.rc: -\n",
     {}},
    {"TextFileNameInAControlFileItNames",
     {"doc.txt"},
     {{"my.rc", "-cf more"}, {"more", "-fs 14 notes.txt"}},
     {"KIVORC=my.rc"},
     1,
     "Text file names are not allowed in the user control file my.rc: notes.txt\n",
     {}},
    {"LastSwitchWithoutParameter",
     {"doc.txt"},
     {{"my.rc", "-mt 54 -fs"}},
     {"KIVORC=my.rc"},
     1,
     "The last switch of the user control file my.rc has no parameter: -fs\n",
     {}},
    {"LastSwitchWithoutParameterAlone",
     {"doc.txt"},
     {{"my.rc", "-fs"}},
     {"KIVORC=my.rc"},
     1,
     "The last switch of the user control file my.rc has no parameter: -fs\n",
     {}},
    {"NamesItself",
     {"doc.txt"},
     {{"my.rc", "-fs 20 -cf my.rc"}},
     {"KIVORC=my.rc"},
     1,
     "Control file loop: my.rc is already being read\n",
     {}},
    {"BadSwitch", {"doc.txt"}, {{"my.rc", "-q"}}, {"KIVORC=my.rc"}, 1, "Illegal option -Q  \n", {}},
};
// The first row is the accepted counterpart, where words such as #, ntu_kai and . pass because a
// switch takes them. In the others the empty out_lines makes Runs require empty output. A text
// file name found through -cf is reported under my.rc, the user control file, not under the file
// that holds it.
INSTANTIATE_TEST_SUITE_P(Refused, RcE2E, ::testing::ValuesIn(kRefused), case_name);

// The user control file is read by every run: one that is no regular
// file (a FIFO, which would wait for a writer for ever, a device) ends the
// run at once, before anything is written, with its name.
TEST(RcE2ENoFile, NotARegularFile) {
  TempDir dir;
  // A FileEntry carries a name and contents, so the FIFOs are made here directly, before the first
  // run.
  ASSERT_EQ(::mkfifo((dir.path + "/fifo.rc").c_str(), 0644), 0);
  // mkdir makes one level at a time, so xdg has to come before xdg/kivo.
  ASSERT_EQ(::mkdir((dir.path + "/xdg").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir.path + "/xdg/kivo").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir.path + "/xdg/kivo/kivorc").c_str(), 0644), 0);
  for (const FileEntry& f : with_doc({})) dir.write(f);
  struct Case {
    std::string env;
    std::string name;
  };
  // Covers a relative KIVORC, an absolute one and a file found through XDG_CONFIG_HOME. The
  // message gives a KIVORC name as it was set, but the full path for the file that was searched
  // for.
  const Case cases[] = {
      {"KIVORC=fifo.rc", "fifo.rc"},
      {"KIVORC=/dev/zero", "/dev/zero"},
      {"XDG_CONFIG_HOME=" + dir.path + "/xdg", dir.path + "/xdg/kivo/kivorc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    // A run that waits on the FIFO or reads /dev/zero without end is stopped by timeout after 20
    // seconds with status 124, so it fails the check for status 1 instead of hanging the suite.
    // c.env stands last, after the empty entry of the same name.
    const RunResult r =
        run_program({"timeout", "20", KIVO_BINARY, "doc.txt"}, dir.path, "",
                    {"HOME=" + dir.path, "KIVORC=", "XDG_CONFIG_HOME=", "KIVO_NO_RC=", c.env});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Control file is not a regular file: " + c.name + "\n");
  }
}

// Where no user control file is found, or none is read, the document and
// the messages are those of a run with KIVO_NO_RC=1, byte for byte.
TEST(RcE2EDocument, NoFileChangesNothing) {
  const std::vector<std::string> args = {"-tp", "-fs", "14", "doc.txt"};
  // Fixes the time a document may carry; without it, two runs at different moments could differ
  // and the comparison byte for byte would fail.
  const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=0"};
  // The run the others are measured against. Its status is asserted because comparing with a
  // failed run would prove nothing.
  const RunResult plain = run_kivo(args, with_doc({}), epoch);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(gs_check(plain.out), "");
  // No file is written to any of these places, so each lookup finds nothing: a home without the
  // file, no home, and an XDG_CONFIG_HOME directory that does not exist, with and without a home.
  const std::vector<std::string> none_found[] = {
      {"HOME=@DIR@/home"},
      {"HOME="},
      {"XDG_CONFIG_HOME=@DIR@/xdg"},
      {"XDG_CONFIG_HOME=@DIR@/xdg", "HOME="},
  };
  for (const std::vector<std::string>& env : none_found) {
    // rc_env empties KIVO_NO_RC, so the lookup really takes place here; the fixed time has to be
    // added again for the output to match.
    std::vector<std::string> all = rc_env(env);
    all.insert(all.end(), epoch.begin(), epoch.end());
    const RunResult r = run_kivo(args, with_doc({}), all);
    SCOPED_TRACE(env.back());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(r.out, plain.out);
  }
  // Here a file does exist at home, but rc_env is not used, so KIVO_NO_RC is not emptied. The
  // output can match only if the file's -fs 20 leaves no trace, even though -fs 14 on the command
  // line would override its size.
  const RunResult skipped =
      run_kivo(args, with_doc({{kHomeRc, "-fs 20"}}), {"HOME=@DIR@/home", "SOURCE_DATE_EPOCH=0"});
  EXPECT_EQ(skipped.out, plain.out);
}

}  // namespace
