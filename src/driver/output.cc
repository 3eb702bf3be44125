#include "driver/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool ends_in_pdf(const std::string& name) {
  static constexpr char kSuffix[] = ".pdf";
  const size_t n = sizeof kSuffix - 1;
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}

// ---- The temporary file and the signals that end a run ----------------------

// The signals that end a run while a temporary file is open. Each removes
// the file and then ends the run as it would have without it.
constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary file's name while it is open (the OutputFile's string,
// which stays unchanged until the file is closed), for the handler.
std::atomic<const char*> open_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// The actions the signals had before the file was opened, and whether
// each was replaced (a signal the run was started to ignore stays ignored).
std::array<struct sigaction, kEndSignals.size()> previous_actions{};
std::array<bool, kEndSignals.size()> replaced{};

extern "C" void remove_and_die(int signal) {
  const char* name = open_temporary.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
  // The action is back to the default (SA_RESETHAND), and the signal,
  // blocked while the handler runs, is taken again when it returns.
  ::raise(signal);
}

// Blocks the ending signals (or unblocks them) around the steps that
// open, rename or remove the file and arm or disarm the handler, so that
// no signal falls between them.
sigset_t end_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndSignals) sigaddset(&set, s);
  return set;
}

// A file that grows past the size the run may write (ulimit -f) is a
// write error, ended in order, not a death by SIGXFSZ: that signal is
// ignored while the file is open.
struct sigaction previous_xfsz {};
bool xfsz_replaced = false;

void install_handlers() {
  struct sigaction action {};
  action.sa_handler = remove_and_die;
  action.sa_mask = end_signal_set();
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    replaced[i] = false;
    if (::sigaction(kEndSignals[i], nullptr, &previous_actions[i]) != 0) continue;
    if (previous_actions[i].sa_handler == SIG_IGN) continue;
    replaced[i] = ::sigaction(kEndSignals[i], &action, nullptr) == 0;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  xfsz_replaced = ::sigaction(SIGXFSZ, &ignore, &previous_xfsz) == 0;
}

void restore_handlers() {
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    if (replaced[i]) ::sigaction(kEndSignals[i], &previous_actions[i], nullptr);
    replaced[i] = false;
  }
  if (xfsz_replaced) ::sigaction(SIGXFSZ, &previous_xfsz, nullptr);
  xfsz_replaced = false;
}

// Signals blocked for the life of the object.
struct SignalsHeld {
  sigset_t before;
  SignalsHeld() {
    const sigset_t set = end_signal_set();
    ::sigprocmask(SIG_BLOCK, &set, &before);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// Letters for a temporary name that no other run picks: the process, the
// clock and a count, mixed.
std::string name_letters() {
  static uint64_t count = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(::getpid()) << 32 ^ static_cast<uint64_t>(now.tv_nsec) ^
               static_cast<uint64_t>(now.tv_sec) << 20 ^ ++count * 0x9E3779B97F4A7C15ull;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters;
  for (int i = 0; i < 8; ++i) {
    letters += kLetters[x % (sizeof kLetters - 1)];
    x /= sizeof kLetters - 1;
  }
  return letters;
}

// The longest part of the target's name a temporary name repeats, so that
// it stays within the 255 bytes a name may have.
constexpr size_t kNameKept = 200;

std::string cannot_write(const std::string& name, int error) {
  return "Cannot write the output file " + name + ": " + std::strerror(error);
}

std::string write_error(const std::string& name, int error) {
  return "Write error on " + name + ": " + std::strerror(error);
}

// Creates the temporary file beside the target, armed for the handler.
// Returns the error number, 0 when it was made.
int create_temporary(OutputFile& out) {
  const size_t slash = out.target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : out.target.substr(0, slash + 1);
  const std::string base =
      out.target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kNameKept);
  install_handlers();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const SignalsHeld held;
    out.temporary = dir + "." + base + ".kivo-" + name_letters();
    const int fd = ::open(out.temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      out.fd = fd;
      open_temporary.store(out.temporary.c_str());
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  out.temporary.clear();
  restore_handlers();
  return error;
}

}  // namespace

bool writes_pdf(const Options& options) {
  switch (options.output_format) {
    case OutputFormat::pdf:
      return true;
    case OutputFormat::postscript:
      return false;
    case OutputFormat::by_name:
      break;
  }
  return ends_in_pdf(options.output_file);
}

bool writes_to_standard_output(const Options& options) {
  return options.output_file.empty() || options.output_file == "-";
}

std::string output_among(const std::string& name, const std::vector<std::string>& files) {
  struct stat target;
  if (::stat(name.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return "";
  for (const std::string& file : files) {
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      return file;
  }
  return "";
}

bool output_open(OutputFile& out, const std::string& name, std::string* message) {
  out = OutputFile{};
  out.name = name;
  out.target = name;
  // "sub/" names a directory, whether or not there is one.
  if (name.empty() || name.back() == '/') {
    *message = cannot_write(name, name.empty() ? ENOENT : EISDIR);
    return false;
  }
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A link is followed: the file it names is replaced, the link kept.
      char* real = ::realpath(name.c_str(), nullptr);
      if (real == nullptr || ::stat(real, &st) != 0) {
        const int error = errno;
        std::free(real);
        *message = cannot_write(name, error);
        return false;
      }
      out.target = real;
      std::free(real);
    }
    if (S_ISDIR(st.st_mode)) {
      *message = cannot_write(name, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a FIFO is written as it is, as a shell's redirection
      // would: there is no file to replace.
      out.fd = ::open(out.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (out.fd < 0) {
        *message = cannot_write(name, errno);
        return false;
      }
      return true;
    }
    // A file the user may not write is not replaced either.
    if (::access(out.target.c_str(), W_OK) != 0) {
      *message = cannot_write(name, errno);
      return false;
    }
  } else if (errno != ENOENT) {
    *message = cannot_write(name, errno);
    return false;
  }
  const int error = create_temporary(out);
  if (error != 0) {
    *message = cannot_write(name, error);
    return false;
  }
  return true;
}

bool output_commit(OutputFile& out, std::string* message) {
  if (out.fd < 0) return true;
  if (out.temporary.empty()) {
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    if (!closed) *message = write_error(out.name, errno);
    return closed;
  }
  // Written to the disk before it takes the name: a crash after the rename
  // leaves the whole document, not an empty file.
  if (::fsync(out.fd) != 0 && errno != EINVAL) {
    *message = write_error(out.name, errno);
    output_discard(out);
    return false;
  }
  const SignalsHeld held;
  const bool closed = ::close(out.fd) == 0;
  const int close_error = errno;
  out.fd = -1;
  const bool renamed = closed && ::rename(out.temporary.c_str(), out.target.c_str()) == 0;
  const int rename_error = errno;
  if (!renamed) ::unlink(out.temporary.c_str());
  open_temporary.store(nullptr);
  restore_handlers();
  out.temporary.clear();
  if (!closed)
    *message = write_error(out.name, close_error);
  else if (!renamed)
    *message = cannot_write(out.name, rename_error);
  return renamed;
}

void output_discard(OutputFile& out) {
  if (out.fd < 0) return;
  {
    const SignalsHeld held;
    if (!out.temporary.empty()) {
      ::unlink(out.temporary.c_str());
      open_temporary.store(nullptr);
      restore_handlers();
    }
  }
  ::close(out.fd);
  out.fd = -1;
  out.temporary.clear();
}

void output_remove_temporary() {
  const char* name = open_temporary.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
}
