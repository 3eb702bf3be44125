/*
 * Starts programs in scratch directories, gathers what they print, and turns the results into
 * values a test can compare. The runs go through run_program, which forks, feeds standard input
 * and drains both outputs at once; run_kivo, gs_check and pages_of set up files in a TempDir
 * first, and that directory goes when they return, so they hand back contents, not paths. The
 * later functions compare text read back from a document with its source: paragraphs_of normalizes
 * the text, lay_lines places the lines in it, and breaks_follow_the_rules judges the breaks from
 * those places.
 */
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// mkdtemp fills in the X's of the array itself, so the template must be writable. When it fails,
// path stays empty, which the destructor takes as nothing to remove.
TempDir::TempDir() {
  char tmpl[] = "/tmp/kivo-test-XXXXXX";
  char* made = ::mkdtemp(tmpl);
  path = made ? made : "";
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// The name must be relative: joining an absolute one would discard the scratch directory. Binary
// mode keeps Big5 and font bytes as given.
void TempDir::write(const FileEntry& file) const {
  std::filesystem::path full = std::filesystem::path(path) / file.name;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << file.content;
}

// Both outputs are read while the input is written. Doing one after the other could deadlock: a
// pipe holds a limited amount, and a child blocked on a full output stops reading its input.
RunResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                      const std::string& input, const std::vector<std::string>& env) {
  RunResult result;
  int out_pipe[2], err_pipe[2], in_pipe[2];
  // A failure here leaves status at -1, which no child that ran can yield.
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 || ::pipe(in_pipe) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    // No input: standard input is a device, as at a terminal; else a pipe.
    const int null_in = input.empty() ? ::open("/dev/null", O_RDONLY) : -1;
    ::dup2(null_in >= 0 ? null_in : in_pipe[0], 0);
    if (null_in >= 0) ::close(null_in);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The child must drop its own copy of the input's write end too, or it would never see the end
    // of its standard input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    // _exit leaves without flushing stdio buffers copied from the test process, which would
    // otherwise print twice.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    // KIVO, started here or by a program started here, gets its built-in
    // defaults unless the entries say otherwise.
    ::setenv("KIVO_NO_RC", "1", 1);
    // Set after KIVO_NO_RC so that an entry can override it. The split is at the first "=":
    // "A=b=c" sets A to "b=c". An entry without "=" is ignored.
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq != std::string::npos) ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // The pointers borrow from argv, which lives until the exec. execvp searches PATH for a name
    // without a slash, so "gs" works as well as a full path.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  size_t written = 0;
  // Non-blocking, so that a write larger than the pipe's free room takes what fits and returns to
  // the loop, where the outputs are drained.
  int in_fd = in_pipe[1];
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  } else {
    ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  // poll skips an entry whose descriptor is negative, so setting one to -1 retires it.
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
  int open_reads = 2;
  char buf[65536];
  // The loop ends when both outputs reach their end, not when the child exits. There is no time
  // limit; a test that needs one runs its program under "timeout".
  while (open_reads > 0) {
    fds[2].fd = in_fd;
    if (::poll(fds, 3, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with nothing left may report POLLHUP without POLLIN; the read must still
      // happen, as its 0 is what retires the descriptor.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
        } else {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open_reads;
        }
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing the pipe once the last byte is written is what tells the child its input is over.
      if (n < 0 || written == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  // The child may close its outputs with input still unread. Closing before waitpid lets a child
  // that is still reading come to an end.
  if (in_fd >= 0) ::close(in_fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal is given as shells give it: signal 11 becomes 139.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult run_kivo(const std::vector<std::string>& args, const std::vector<FileEntry>& files,
                   const std::vector<std::string>& env) {
  TempDir dir;
  const std::string token = "@DIR@";
  auto with_dir = [&](std::string text) {
    // The search resumes past the inserted path, so replaced text is never scanned again.
    for (size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + dir.path.size()))
      text.replace(at, token.size(), dir.path);
    return text;
  };
  // Only the content has "@DIR@" replaced; the file's name is taken as it is.
  for (const FileEntry& f : files) dir.write({f.name, with_dir(f.content)});
  std::vector<std::string> argv = {KIVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> entries;
  for (const std::string& e : env) entries.push_back(with_dir(e));
  return run_program(argv, dir.path, "", entries);
}

// The end mark is printed by a command that follows the document. A document that quits early can
// still exit with 0, but then the mark is absent.
std::string gs_check(const std::string& document) {
  TempDir dir;
  dir.write({"doc.ps", document});
  RunResult r = run_program({"gs", "-dSAFER", "-dNODISPLAY", "-dNOPAUSE", "-dBATCH", "-q",
                             "doc.ps", "-c", "(KIVO-ENDMARK) = flush"},
                            dir.path);
  std::string said = r.out + r.err;
  if (r.status != 0 || said.find("Error") != std::string::npos ||
      said.find("KIVO-ENDMARK") == std::string::npos)
    return "gs status " + std::to_string(r.status) + ": " + said.substr(0, 2000);
  return "";
}

// A final line end adds no empty line, while empty lines within the text are kept: "a\n\nb\n"
// gives "a", "", "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string lines_in_order(const std::string& text, const std::vector<std::string>& wanted) {
  std::vector<std::string> lines = split_lines(text);
  size_t at = 0;
  for (const std::string& w : wanted) {
    while (at < lines.size() && lines[at] != w) ++at;
    if (at == lines.size()) return "missing (in order): [" + w + "]";
    // Steps past the match, so a line wanted twice must occur twice.
    ++at;
  }
  return "";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string read_source(const std::string& name) {
  return read_file(std::string(KIVO_SOURCE_DIR) + "/" + name);
}

// iconv_open takes the target encoding first, the reverse of this function's parameters.
std::string convert(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = text;
  // Four output bytes for each input byte, with some to spare; what goes unused is cut off after
  // the conversion.
  std::string out(text.size() * 4 + 16, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  size_t in_left = in.size(), out_left = out.size();
  const size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || in_left != 0) return "";
  out.resize(out.size() - out_left);
  return out;
}

std::string real_text_utf8() {
  const char* const guide = "/usr/share/doc/maint-guide-zh-tw/maint-guide.zh-tw.txt.gz";
  if (::access(guide, R_OK) != 0) return "";
  TempDir dir;
  const RunResult text = run_program({"gzip", "-dc", guide}, dir.path);
  return text.status == 0 ? text.out : "";
}

bool read_pgm(const std::string& path, Gray* image) {
  std::ifstream in(path, std::ios::binary);
  // The header's numbers, past the comments Ghostscript writes there.
  auto number = [&in]() {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    // A number that cannot be read stays 0, which the size and level checks then refuse.
    int v = 0;
    in >> v;
    return v;
  };
  std::string magic;
  in >> magic;
  image->width = number();
  image->height = number();
  const int max = number();
  // Exactly one blank separates the header from the pixels. Skipping white space here would also
  // swallow leading pixels of value 10 or 32.
  in.get();
  if (magic != "P5" || max != 255 || image->width <= 0 || image->height <= 0) return false;
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  in.read(reinterpret_cast<char*>(image->pixels.data()),
          static_cast<std::streamsize>(image->pixels.size()));
  // A file with too few pixels makes the read fail, and so gives false.
  return static_cast<bool>(in);
}

DarkBox dark_box(const Gray& g, int x_from, int x_to, int y_from, int y_to) {
  if (x_to < 0) x_to = g.width;
  if (y_to < 0) y_to = g.height;
  // The box starts inside out, so the first dark dot sets all four sides. Both ends are inclusive:
  // dots in columns 3 and 7 give x0 = 3 and x1 = 7.
  DarkBox b{g.width, g.height, -1, -1};
  for (int y = std::max(0, y_from); y < std::min(y_to, g.height); ++y)
    for (int x = std::max(0, x_from); x < std::min(x_to, g.width); ++x)
      if (g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + x] < 128) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

std::string real_text(const std::string& name, std::string* absent) {
  TempDir dir;
  const RunResult r =
      run_program({"bash", std::string(KIVO_SOURCE_DIR) + "/scripts/real_text.sh", name}, dir.path);
  if (r.status == 77) *absent = r.err;
  // Any other status fails the test, and `absent` is left untouched.
  EXPECT_TRUE(r.status == 0 || r.status == 77) << r.status << ": " << r.err;
  return r.status == 0 ? r.out : "";
}

// The fixed medium of 612 by 792 points at 100 dpi makes pages of 850 by 1100 pixels, whatever
// size the document asks for.
std::vector<std::string> pages_of(const std::string& name, const std::string& bytes, int first,
                                  int last) {
  TempDir dir;
  dir.write({name, bytes});
  std::vector<std::string> argv = {"gs",
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-sDEVICE=pgmraw",
                                   "-r100",
                                   "-dDEVICEWIDTHPOINTS=612",
                                   "-dDEVICEHEIGHTPOINTS=792",
                                   "-dFIXEDMEDIA",
                                   "-sOutputFile=p%04d.pgm"};
  // With `first` at 0, `last` is ignored.
  if (first > 0) {
    argv.push_back("-dFirstPage=" + std::to_string(first));
    argv.push_back("-dLastPage=" + std::to_string(last));
  }
  argv.push_back(name);
  const RunResult gs = run_program(argv, dir.path);
  EXPECT_EQ(gs.status, 0) << gs.err;
  EXPECT_EQ(gs.err, "");
  std::vector<std::string> pages;
  // Files are looked for from number 1 even when `first` is higher, and the first missing number
  // ends the list.
  for (int i = 1;; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "/p%04d.pgm", i);
    if (::access((dir.path + file).c_str(), R_OK) != 0) break;
    pages.push_back(read_file(dir.path + file));
  }
  return pages;
}

namespace {

const char* const kKaiDir = "/usr/share/fonts/truetype/arphic-bkai00mp";

}  // namespace

bool have_kai() {
  return run_program({"test", "-r", std::string(kKaiDir) + "/bkai00mp.ttf"}, "/").status == 0;
}

std::vector<std::string> kai_args(std::vector<std::string> args) {
  args.insert(args.end(), {"-fp", kKaiDir, "-fc3", "bkai00mp", "-fc4", "bkai00mp"});
  return args;
}

// The lead byte gives the length, and the mask keeps its payload bits. For E4 B8 AD the length is
// 3 and the mask 0x0F: 4, then 0x138, then 0x4E2D. The input is taken to be UTF-8 and is not
// validated.
std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    cps.push_back(cp);
    i += len;
  }
  return cps;
}

bool dropped(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '-' || c == '=' || c == '_';
}

bool closing_mark(uint32_t code_point) {
  static const std::set<uint32_t> closers = {',',    '.',    ';',    ':',    '?',    '!',
                                             ')',    ']',    '}',    0xFF0C, 0x3002, 0x3001,
                                             0x300D, 0x300F, 0xFF09, 0xFF1A, 0xFF1B, 0xFF01,
                                             0xFF1F, 0x3009, 0x300B, 0x3011, 0x3015};
  return closers.count(code_point) != 0;
}

bool opening_mark(uint32_t code_point) {
  static const std::set<uint32_t> openers = {'(',    '[',    '{',    0x300C, 0x300E, 0xFF08,
                                             0x3008, 0x300A, 0x3010, 0x3014, 0x201C};
  return openers.count(code_point) != 0;
}

std::vector<std::string> paragraphs_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : split_lines(text)) {
    // A no-break space is two bytes, so it must go before the filter below, which looks at single
    // bytes.
    for (size_t at = line.find("\xC2\xA0"); at != std::string::npos; at = line.find("\xC2\xA0"))
      line.erase(at, 2);  // no-break spaces: blanks for the extractor
    std::string kept;
    // Filtering by byte cannot split a character: the bytes of a multibyte UTF-8 sequence are all
    // 0x80 or above, and the dropped ones are ASCII.
    for (char c : line)
      if (!dropped(c)) kept += c;
    if (!kept.empty()) out.push_back(kept);
  }
  return out;
}

// Example: paragraphs "abc" and "de" give starts 0, 3, 5. Of the lines "ab" and "cde", the first
// starts a paragraph and ends none; the second lies in paragraph 0 at offset 2 and ends at 5, a
// paragraph's end.
std::string lay_lines(const std::vector<std::string>& lines,
                      const std::vector<std::string>& paragraphs, std::vector<LaidLine>* laid) {
  // The paragraphs one after the other, and where each begins.
  std::string all;
  std::vector<size_t> starts;
  for (const std::string& p : paragraphs) {
    starts.push_back(all.size());
    all += p;
  }
  // The total length closes the list: it bounds the search for the paragraph and counts as the
  // last paragraph's end.
  starts.push_back(all.size());
  laid->clear();
  size_t at = 0, paragraph = 0;
  for (const std::string& line : lines) {
    // An empty line would match anywhere, so it is refused. A line that matches has at least one
    // byte left at `at`, which keeps the paragraph search below within `starts`.
    if (line.empty() || all.compare(at, line.size(), line) != 0)
      return "out of order at \"" + line + "\", the text has \"" + all.substr(at, 40) + "\"";
    while (starts[paragraph + 1] <= at) ++paragraph;
    LaidLine l;
    l.paragraph = paragraph;
    l.offset = at - starts[paragraph];
    l.starts = l.offset == 0;
    at += line.size();
    l.ends = std::binary_search(starts.begin(), starts.end(), at);
    laid->push_back(l);
  }
  return at == all.size() ? "" : "text missing after \"" + all.substr(at, 40) + "\"";
}

std::string breaks_follow_the_rules(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& paragraphs) {
  std::vector<LaidLine> laid;
  const std::string order = lay_lines(lines, paragraphs, &laid);
  // Runs over `laid`, which is shorter than `lines` when the order broke off, so a bad break
  // before that point is reported first. Placed lines are never empty, so front() and back()
  // exist.
  for (size_t i = 0; i < laid.size(); ++i) {
    const std::vector<uint32_t> cps = code_points(lines[i]);
    if (!laid[i].starts && closing_mark(cps.front()))
      return "a line starts with a closing mark: " + lines[i];
    if (!laid[i].ends && opening_mark(cps.back()))
      return "a line ends with an opening mark: " + lines[i];
  }
  return order;
}
