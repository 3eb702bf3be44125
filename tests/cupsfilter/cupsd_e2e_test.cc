// A whole print job: cupsd in the foreground with a configuration of its
// own in a scratch directory (its socket, spool, logs, ServerBin with the
// built filter, DataDir with mime.types and kivo.convs), a queue whose PPD
// takes PDF (cupsFilter2 "application/pdf application/vnd.cups-pdf 0 -")
// and a file: device; lp sends the sample, and the file the job writes
// must be the filter's PDF.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace {

namespace fs = std::filesystem;

// The default size is Letter while the job asks for A4, so the page size checked at the end shows
// that the job's option reached the filter.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KIVOPDF.PPD"
*Manufacturer: "KIVO"
*Product: "(KIVO PDF)"
*ModelName: "KIVO PDF"
*ShortNickName: "KIVO PDF"
*NickName: "KIVO PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: Letter
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "18 40 577 818"
*ImageableArea Letter/Letter: "12 12 600 780"
*DefaultPaperDimension: Letter
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)PPD";

// The test starts a private cupsd, waits for its socket, adds a queue, prints one file and follows
// the error log until the job ends. Only after the daemon has stopped are the log and the PDF
// judged.
TEST(Cupsd, AJobThroughLpIsTheFiltersPdf) {
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/qpdf",
                           "/usr/bin/pdfinfo", "/usr/lib/cups/daemon/cups-exec"})
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (cups, cups-client)";
  TempDir dir;
  const std::string d = dir.path;
  // The filters run as the spooler's user (lp, when cupsd starts as root):
  // the directories are open to it, and the filter is a copy of its own.
  ::chmod(d.c_str(), 0755);
  for (const char* sub : {"filter", "mime", "spool", "cache", "log", "state", "out"})
    fs::create_directories(d + "/" + sub);
  // The job's output is written by another user when cupsd starts as root, so the directory is
  // open to everyone.
  fs::permissions(d + "/out", fs::perms::all);
  fs::copy_file(KIVOTOPDF_BINARY, d + "/filter/kivotopdf");
  // Everyone may read and run the filter but only its owner may write it; CUPS refuses to run
  // programs that others can change.
  fs::permissions(d + "/filter/kivotopdf", fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
  // ServerBin points to the scratch directory, and cupsd looks there for its own helpers, such as
  // daemon/cups-exec.
  fs::create_directory_symlink("/usr/lib/cups/daemon", d + "/daemon");
  dir.write({"mime/mime.types", read_file("/usr/share/cups/mime/mime.types")});
  dir.write({"mime/kivo.convs", read_source("src/cupsfilter/kivo.convs")});
  dir.write({"kivo-pdf.ppd", kPpd});
  dir.write({"out/job.pdf", ""});
  fs::permissions(d + "/out/job.pdf", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::group_write |
                                          fs::perms::others_read | fs::perms::others_write);
  const std::string socket = d + "/cups.sock";
  // The socket is the only place this cupsd listens, so it can run beside the system's own. The
  // log level is raised because the lines looked for below are not warnings or errors.
  dir.write({"cupsd.conf", "Listen " + socket +
                               "\nLogLevel debug\n<Location />\nOrder allow,deny\nAllow all\n"
                               "</Location>\n"});
  // Every path leads into the scratch directory. FileDevice allows the file: device of the queue,
  // which CUPS refuses by default.
  dir.write({"cups-files.conf",
             "ServerBin " + d + "\nDataDir " + d + "\nServerRoot " + d + "\nRequestRoot " + d +
                 "/spool\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nTempDir " + d +
                 "/spool\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                 "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice Yes\n"});
  const pid_t cupsd = ::fork();
  ASSERT_GE(cupsd, 0);
  // If cupsd cannot be started, _exit ends the child at once, without running the test program's
  // own clean-up a second time.
  if (cupsd == 0) {
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
            (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Sends lpadmin and lp to the private socket and not to the system's cupsd.
  const std::vector<std::string> env = {"CUPS_SERVER=" + socket};
  std::string log;
  bool completed = false;
  // The daemon is up when its socket answers.
  for (int i = 0; i < 100 && !fs::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // After -p, the -E enables the queue and lets it accept jobs; placed before it, the same switch
  // would ask for encryption.
  const RunResult add = run_program({"lpadmin", "-p", "kivo", "-E", "-v",
                                     "file://" + d + "/out/job.pdf", "-P", d + "/kivo-pdf.ppd"},
                                    d, "", env);
  // An EXPECT, here and for lp, so that a failure still reaches the lines that stop the daemon.
  EXPECT_EQ(add.status, 0) << add.err;
  const RunResult lp = run_program({"lp", "-d", "kivo", "-t", "cupsd test", "-o", "media=a4",
                                    std::string(KIVO_SOURCE_DIR) + "/samples/sample.utf8.txt"},
                                   d, "", env);
  EXPECT_EQ(lp.status, 0) << lp.err;
  // lp returns once the job is queued, so the log is read again every 100 ms, for about 30 seconds
  // at most. A stopped job ends the wait too and then fails the check for "Job completed".
  for (int i = 0; i < 300 && !completed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    log = read_file(d + "/log/error_log");
    completed = log.find("] Job completed.") != std::string::npos ||
                log.find("] Job stopped") != std::string::npos;
  }
  ::kill(cupsd, SIGTERM);
  // Waiting for the daemon to end keeps it from writing to the scratch directory while that is
  // being removed.
  int status = 0;
  ::waitpid(cupsd, &status, 0);
  // A failure shows the last 4000 bytes of the log, where the job's end would be.
  ASSERT_TRUE(completed) << "no end of the job in the log:\n"
                         << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_NE(log.find("] Job completed."), std::string::npos);
  EXPECT_NE(log.find("kivotopdf (text/plain to application/pdf, cost 31)"), std::string::npos);
  EXPECT_NE(log.find("kivotopdf) exited with no errors."), std::string::npos);
  const RunResult check = run_program({"qpdf", "--check", "out/job.pdf"}, d);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const RunResult info = run_program({"pdfinfo", "out/job.pdf"}, d);
  EXPECT_NE(info.out.find("Creator:         KIVO"), std::string::npos) << info.out;
  // A4 in points, from the job's media option; the PPD's default would have given 612 x 792.
  EXPECT_NE(info.out.find("595 x 842 pts"), std::string::npos) << info.out;
}

}  // namespace
