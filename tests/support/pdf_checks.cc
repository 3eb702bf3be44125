#include "support/pdf_checks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

extern char** environ;

// ---------------------------------------------------------------- tools

ToolRun run_tool(const std::vector<std::string>& argv, const std::string& dir,
                 int timeout_seconds) {
  ToolRun run;
  if (argv.empty()) {
    run.err = "no program to run";
    return run;
  }
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    run.err = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    run.err = std::string("pipe: ") + std::strerror(errno);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // A group of its own, so that a tool that runs others (ps2pdf runs gs)
  // is killed whole at the time limit; SIGPIPE as a tool expects it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    run.err = "cannot run " + argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_reads = 2;
  char buf[65536];
  while (open_reads > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      run.timed_out = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready < 0 && errno != EINTR) break;
    for (pollfd& f : fds) {
      if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(f.fd, buf, sizeof buf);
      if (n > 0) {
        (&f == &fds[0] ? run.out : run.err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(f.fd);
        f.fd = -1;
        --open_reads;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string tool_failure(const std::string& name, const ToolRun& run) {
  std::string said = run.err + (run.err.empty() || run.out.empty() ? "" : "\n") + run.out;
  if (said.size() > 4000) said = said.substr(0, 4000) + "...";
  std::string how = run.timed_out    ? "killed after its time limit"
                    : run.status < 0 ? "could not start"
                                     : "status " + std::to_string(run.status);
  return name + ": " + how + (said.empty() ? "" : ": " + said);
}

// ---------------------------------------------------------------- qpdf

std::string qpdf_check(const std::string& pdf_path) {
  const ToolRun run = run_tool({"qpdf", "--check", pdf_path});
  if (run.status == 0 && !run.timed_out && run.err.empty()) return "";
  return tool_failure("qpdf --check", run);
}

// ---------------------------------------------------------------- pdffonts

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool to_int(const std::string& s, int* v) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *v = std::atoi(s.c_str());
  return true;
}

bool yes_no(const std::string& s, bool* v) {
  if (s != "yes" && s != "no") return false;
  *v = s == "yes";
  return true;
}

}  // namespace

std::string parse_pdffonts(const std::string& listing, std::vector<PdfFontRow>* fonts) {
  // A row is "NAME TYPE ENCODING emb sub uni NUM GEN", the first three
  // padded to columns; a long name pushes the rest right, so a row is read
  // from its end: five words, then the encoding (a name, no blank in it),
  // then the type, one of poppler's names of font types, some with blanks.
  static const char* const kTypes[] = {
      "CID TrueType (OT)", "CID Type 0C (OT)", "CID TrueType", "CID Type 0C",
      "CID Type 0",        "TrueType (OT)",    "Type 1C (OT)", "TrueType",
      "Type 1C",           "Type 1",           "Type 3",       "unknown"};
  fonts->clear();
  const std::vector<std::string> lines = split_lines(listing);
  if (lines.size() < 2 ||
      words_of(lines[0]) != std::vector<std::string>{"name", "type", "encoding", "emb", "sub",
                                                     "uni", "object", "ID"} ||
      lines[1].find_first_not_of("- ") != std::string::npos)
    return "no pdffonts heading: " + listing.substr(0, 200);
  for (size_t at = 2; at < lines.size(); ++at) {
    const std::string line = trimmed(lines[at]);
    if (line.empty()) continue;
    std::vector<std::string> w = words_of(line);
    PdfFontRow f;
    if (w.size() < 8 || !yes_no(w[w.size() - 5], &f.embedded) ||
        !yes_no(w[w.size() - 4], &f.subset) || !yes_no(w[w.size() - 3], &f.unicode) ||
        !to_int(w[w.size() - 2], &f.object) || !to_int(w[w.size() - 1], &f.generation))
      return "not a pdffonts row: " + line;
    f.encoding = w[w.size() - 6];
    // The line up to the encoding: the name and the type.
    size_t end = line.size();
    for (int i = 0; i < 6; ++i) {
      end = line.find_last_not_of(' ', end - 1);
      end = line.find_last_of(' ', end);
    }
    const std::string head = trimmed(line.substr(0, end));
    bool typed = false;
    for (const char* type : kTypes) {
      const std::string t = type;
      if (head.size() > t.size() && head.compare(head.size() - t.size(), t.size(), t) == 0 &&
          head[head.size() - t.size() - 1] == ' ') {
        f.type = t;
        f.name = trimmed(head.substr(0, head.size() - t.size()));
        typed = true;
        break;
      }
    }
    if (!typed || f.name.empty()) return "no font type in the pdffonts row: " + line;
    fonts->push_back(f);
  }
  return "";
}

PdfFonts pdf_fonts(const std::string& pdf_path) {
  PdfFonts result;
  const ToolRun run = run_tool({"pdffonts", pdf_path});
  if (run.status != 0 || run.timed_out || !run.err.empty()) {
    result.error = tool_failure("pdffonts", run);
    return result;
  }
  result.error = parse_pdffonts(run.out, &result.fonts);
  return result;
}

std::string fonts_problem(const std::vector<PdfFontRow>& fonts) {
  std::string problems;
  for (const PdfFontRow& f : fonts) {
    std::vector<std::string> faults;
    if (!f.embedded) faults.push_back("not embedded");
    if (!f.subset && f.type != "Type 3") faults.push_back("not a subset");
    if (!f.unicode) faults.push_back("no ToUnicode map");
    if (faults.empty()) continue;
    problems += f.name + " (" + f.type + ", object " + std::to_string(f.object) + "):";
    for (size_t i = 0; i < faults.size(); ++i) problems += (i ? ", " : " ") + faults[i];
    problems += "\n";
  }
  return problems;
}

// ---------------------------------------------------------------- pdfinfo

PdfInfo parse_pdfinfo(const std::string& listing) {
  PdfInfo info;
  std::map<int, PdfPageSize> sizes;
  for (const std::string& line : split_lines(listing)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    const std::string value = trimmed(line.substr(colon + 1));
    info.fields.emplace_back(name, value);
    int page = 0;
    char what[8] = "";
    if (std::sscanf(name.c_str(), "Page %d %7s", &page, what) == 2 && page > 0) {
      if (std::strcmp(what, "size") == 0) {
        double w = 0, h = 0;
        if (std::sscanf(value.c_str(), "%lf x %lf", &w, &h) == 2) {
          sizes[page].width = w;
          sizes[page].height = h;
        }
      } else if (std::strcmp(what, "rot") == 0) {
        sizes[page].rotation = std::atoi(value.c_str());
      }
    } else if (name == "Title") {
      info.title = value;
    } else if (name == "Producer") {
      info.producer = value;
    } else if (name == "Creator") {
      info.creator = value;
    } else if (name == "CreationDate") {
      info.creation_date = value;
    } else if (name == "Pages") {
      info.pages = std::atoi(value.c_str());
    }
  }
  for (int p = 1; p <= info.pages; ++p) {
    const auto s = sizes.find(p);
    if (s == sizes.end()) break;
    info.page_sizes.push_back(s->second);
  }
  if (info.pages > 0 && info.page_sizes.size() != static_cast<size_t>(info.pages) && !sizes.empty())
    info.error = "pdfinfo gave the sizes of " + std::to_string(sizes.size()) + " of " +
                 std::to_string(info.pages) + " pages";
  return info;
}

PdfInfo pdf_info(const std::string& pdf_path) {
  // The page count first, then the pages' sizes.
  const ToolRun first = run_tool({"pdfinfo", "-isodates", "-enc", "UTF-8", pdf_path});
  PdfInfo info;
  if (first.status != 0 || first.timed_out || !first.err.empty()) {
    info.error = tool_failure("pdfinfo", first);
    return info;
  }
  info = parse_pdfinfo(first.out);
  if (info.pages <= 0) {
    if (info.error.empty()) info.error = "pdfinfo gave no page count: " + first.out;
    return info;
  }
  const ToolRun all = run_tool({"pdfinfo", "-isodates", "-enc", "UTF-8", "-f", "1", "-l",
                                std::to_string(info.pages), pdf_path});
  if (all.status != 0 || all.timed_out || !all.err.empty()) {
    info.error = tool_failure("pdfinfo -f 1 -l " + std::to_string(info.pages), all);
    return info;
  }
  info = parse_pdfinfo(all.out);
  if (info.error.empty() && info.page_sizes.size() != static_cast<size_t>(info.pages))
    info.error = "pdfinfo gave no page sizes";
  return info;
}

// ---------------------------------------------------------------- text

PdfText pdf_text(const std::string& pdf_path, bool layout) {
  std::vector<std::string> argv = {"pdftotext", "-enc", "UTF-8"};
  if (layout) argv.push_back("-layout");
  argv.push_back(pdf_path);
  argv.push_back("-");
  const ToolRun run = run_tool(argv);
  PdfText result;
  if (run.status != 0 || run.timed_out || !run.err.empty())
    result.error = tool_failure("pdftotext", run);
  result.text = run.out;
  return result;
}

namespace {

// The characters of a text that count, each with the byte where it starts.
struct Counted {
  std::vector<uint32_t> chars;
  std::vector<size_t> at;
};

bool blank(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// One code point from s at i (advancing i); U+FFFD for a byte that starts
// no valid sequence.
uint32_t next_code_point(const std::string& s, size_t* i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(*i);
  int len = 0;
  uint32_t c = 0, least = 0;
  if (b < 0x80) {
    ++*i;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, c = b & 0x07, least = 0x10000;
  }
  if (len == 0 || *i + len > s.size()) {
    ++*i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) {
      ++*i;
      return 0xFFFD;
    }
    c = c << 6 | (byte(*i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return 0xFFFD;
  }
  *i += len;
  return c;
}

Counted counted(const std::string& s, const TextOrderOptions& options) {
  Counted out;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    uint32_t c = next_code_point(s, &i);
    if (blank(c)) continue;
    if (options.quotes_as_drawn && c == 0x2019) c = '\'';
    if (options.quotes_as_drawn && c == 0x2018) c = '`';
    out.chars.push_back(c);
    out.at.push_back(start);
  }
  return out;
}

// The longest common subsequence of two sequences of characters, as pairs
// (index in a, index in b), without the quadratic table.
//
// The exact answer is Myers' O((N+M)D) difference algorithm (D the number of
// characters only one side has), in its linear-space form: find the middle
// snake of the shortest edit path by running the greedy search from both
// ends, then solve the two halves. That is what GNU diff computes with -d
// (bench/pdf_text_order.py runs `diff -d` on one character a line), and it
// is fast while D is small, as it is for a text read back well. A text far
// from its source makes D large and the time (N+M)D, so every attempt has a
// budget of steps, proportional to the size of the part it works on:
//
//  1. The common start and end are matched outright.
//  2. A rest small enough (the product of its lengths within the budget, as
//     when one side of it is a few characters long) is solved exactly by
//     the classic table; a larger one by Myers' algorithm within the budget.
//  3. Over the budget, the part is cut at anchors: runs of K characters
//     (K = 8, then 3, then single characters) that occur exactly once on
//     each side; of them, the longest chain in the same order on both sides
//     (patience sorting, N log N) is kept, its first characters matched,
//     and each gap between neighbouring anchors goes back to step 1 with
//     the next K. A gap still over the budget with single characters gives
//     no matches beyond its common start and end.
//
// Every pair found is a real match in order, so the count is never more
// than the true longest common subsequence. It equals it when the budgets
// hold (as for texts that differ in a few thousand characters, or in more,
// spread over the text, once the anchors cut it) and the anchors lie on a
// longest common subsequence, which unique runs of 8 characters do but for
// rare coincidences. Where they fail the count falls short of the truth and
// the measure says less than it could: a text that repeats its source out of
// order (columns read across, pages shuffled) counts the longest part kept
// in order; a source that repeats itself wholesale (the benchmark's large
// corpora are copies of one text) has no unique runs to anchor on, and once
// its text is far enough from it to break the budget, the count is little
// more than the common start and end; a text made of other characters than
// the source's (a wrong ToUnicode map) counts next to nothing, as it should.
// The work is bounded by a few hundred steps a character, so a corpus of
// half a million characters takes well under a second.
class Lcs {
 public:
  Lcs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) : a_(a), b_(b) {}

  std::vector<std::pair<size_t, size_t>> run() {
    solve(0, a_.size(), 0, b_.size(), 0);
    std::sort(matches_.begin(), matches_.end());
    return matches_;
  }

 private:
  static constexpr size_t kLevels = 3;
  static constexpr size_t kGram[kLevels] = {8, 3, 1};
  static constexpr int64_t kStepsPerChar = 64;
  static constexpr int64_t kFewestSteps = 4096;
  static constexpr size_t kMostCells = size_t{1} << 20;
  static constexpr int64_t kNone = INT64_MIN / 4;

  struct Snake {
    size_t x0, y0, x1, y1;
  };

  void solve(size_t a0, size_t a1, size_t b0, size_t b1, size_t level) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) matches_.push_back({a0++, b0++});
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) matches_.push_back({--a1, --b1});
    if (a0 == a1 || b0 == b1) return;
    const size_t kept = matches_.size();
    steps_ = 0;
    budget_ = kFewestSteps + kStepsPerChar * static_cast<int64_t>(a1 - a0 + b1 - b0);
    const size_t cells = (a1 - a0) * (b1 - b0);
    if (cells <= static_cast<size_t>(budget_) && cells <= kMostCells) {
      table(a0, a1, b0, b1);
      return;
    }
    if (myers(a0, a1, b0, b1)) return;
    matches_.resize(kept);
    for (; level < kLevels; ++level)
      if (anchor(a0, a1, b0, b1, level)) return;
  }

  // Matches the part by Myers' algorithm; false (with some matches made)
  // when the budget ran out.
  bool myers(size_t a0, size_t a1, size_t b0, size_t b1) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) matches_.push_back({a0++, b0++});
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) matches_.push_back({--a1, --b1});
    if (a0 == a1 || b0 == b1) return true;
    Snake s;
    if (!middle_snake(a0, a1 - a0, b0, b1 - b0, &s)) return false;
    if (!myers(a0, a0 + s.x0, b0, b0 + s.y0)) return false;
    for (size_t i = 0; i < s.x1 - s.x0; ++i) matches_.push_back({a0 + s.x0 + i, b0 + s.y0 + i});
    return myers(a0 + s.x1, a1, b0 + s.y1, b1);
  }

  // The middle snake of a shortest edit path from (0, 0) to (n, m) of
  // a[a0..a0+n) and b[b0..b0+m), which differ at both ends. vf[k] is the
  // furthest x that d edits reach on diagonal k = x - y from the start, vb[c]
  // the same from the end, on the reversed sequences, whose diagonal c is
  // the forward one delta - c; kNone where no path of d edits stays within
  // the grid.
  bool middle_snake(size_t a0, size_t n, size_t b0, size_t m, Snake* s) {
    const int64_t N = static_cast<int64_t>(n), M = static_cast<int64_t>(m);
    const int64_t delta = N - M, most = (N + M + 1) / 2;
    const bool odd = (delta & 1) != 0;
    const size_t size = static_cast<size_t>(2 * most + 3);
    if (vf_.size() < size) vf_.resize(size), vb_.resize(size);
    const int64_t off = most + 1;
    auto vf = [&](int64_t k) -> int64_t& { return vf_[static_cast<size_t>(off + k)]; };
    auto vb = [&](int64_t k) -> int64_t& { return vb_[static_cast<size_t>(off + k)]; };
    auto A = [&](int64_t i) { return a_[a0 + static_cast<size_t>(i)]; };
    auto B = [&](int64_t j) { return b_[b0 + static_cast<size_t>(j)]; };
    // The furthest x on diagonal k after d edits, from the paths of d - 1
    // edits on its neighbours: one step right from k - 1, one down from
    // k + 1, whichever stays within the grid and goes further.
    auto step = [&](auto& v, int64_t d, int64_t k) {
      if (d == 0) return int64_t{0};
      int64_t x = kNone;
      if (k > -d && v(k - 1) != kNone && v(k - 1) + 1 <= N) x = v(k - 1) + 1;
      if (k < d && v(k + 1) != kNone && v(k + 1) - k <= M) x = std::max(x, v(k + 1));
      return x;
    };
    for (int64_t d = 0; d <= most; ++d) {
      for (int64_t k = -d; k <= d; k += 2) {
        int64_t x = step(vf, d, k);
        ++steps_;
        vf(k) = x;
        if (x == kNone) continue;
        int64_t y = x - k;
        const int64_t sx = x, sy = y;
        while (x < N && y < M && A(x) == B(y)) ++x, ++y;
        vf(k) = x;
        steps_ += x - sx;
        const int64_t c = delta - k;
        if (odd && c >= -(d - 1) && c <= d - 1 && vb(c) != kNone && x + vb(c) >= N) {
          *s = {static_cast<size_t>(sx), static_cast<size_t>(sy), static_cast<size_t>(x),
                static_cast<size_t>(y)};
          return true;
        }
      }
      for (int64_t c = -d; c <= d; c += 2) {
        int64_t x = step(vb, d, c);
        ++steps_;
        vb(c) = x;
        if (x == kNone) continue;
        int64_t y = x - c;
        const int64_t sx = x, sy = y;
        while (x < N && y < M && A(N - 1 - x) == B(M - 1 - y)) ++x, ++y;
        vb(c) = x;
        steps_ += x - sx;
        const int64_t k = delta - c;
        if (!odd && k >= -d && k <= d && vf(k) != kNone && vf(k) + x >= N) {
          *s = {static_cast<size_t>(N - x), static_cast<size_t>(M - y), static_cast<size_t>(N - sx),
                static_cast<size_t>(M - sy)};
          return true;
        }
      }
      if (steps_ > budget_) return false;
    }
    return false;  // not reached: the paths meet by d = most
  }

  // The longest common subsequence of a small part by the classic table,
  // read back from its start.
  void table(size_t a0, size_t a1, size_t b0, size_t b1) {
    const size_t n = a1 - a0, m = b1 - b0, w = m + 1;
    std::vector<uint32_t> t((n + 1) * w, 0);
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        t[i * w + j] = a_[a0 + i] == b_[b0 + j] ? t[(i + 1) * w + j + 1] + 1
                                                : std::max(t[(i + 1) * w + j], t[i * w + j + 1]);
    for (size_t i = 0, j = 0; i < n && j < m;) {
      if (a_[a0 + i] == b_[b0 + j])
        matches_.push_back({a0 + i++, b0 + j++});
      else if (t[(i + 1) * w + j] >= t[i * w + j + 1])
        ++i;
      else
        ++j;
    }
  }

  // Cuts the part at the anchors of runs of kGram[level] characters and
  // solves the gaps at the next level; false when there are none.
  bool anchor(size_t a0, size_t a1, size_t b0, size_t b1, size_t level) {
    const size_t k = kGram[level];
    if (a1 - a0 < k || b1 - b0 < k) return false;
    // A run's hash: a polynomial in the characters, modulo 2^64.
    constexpr uint64_t kBase = 0x100000001B3ull;
    uint64_t top = 1;
    for (size_t i = 1; i < k; ++i) top *= kBase;
    struct Seen {
      uint32_t in_a = 0, in_b = 0;
      size_t at_a = 0, at_b = 0;
    };
    std::unordered_map<uint64_t, Seen> seen;
    seen.reserve(a1 - a0);
    auto each_run = [&](const std::vector<uint32_t>& s, size_t lo, size_t hi, auto&& f) {
      uint64_t h = 0;
      for (size_t i = lo; i < lo + k; ++i) h = h * kBase + s[i];
      for (size_t i = lo;; ++i) {
        f(h, i);
        if (i + k >= hi) break;
        h = (h - s[i] * top) * kBase + s[i + k];
      }
    };
    each_run(a_, a0, a1, [&](uint64_t h, size_t i) {
      Seen& e = seen[h];
      if (e.in_a++ == 0) e.at_a = i;
    });
    each_run(b_, b0, b1, [&](uint64_t h, size_t j) {
      const auto e = seen.find(h);
      if (e != seen.end() && e->second.in_b++ == 0) e->second.at_b = j;
    });
    std::vector<std::pair<size_t, size_t>> pairs;  // (in a, in b), in the order of a
    each_run(a_, a0, a1, [&](uint64_t h, size_t i) {
      const Seen& e = seen[h];
      if (e.in_a == 1 && e.in_b == 1 &&
          std::equal(a_.begin() + static_cast<ptrdiff_t>(i),
                     a_.begin() + static_cast<ptrdiff_t>(i + k),
                     b_.begin() + static_cast<ptrdiff_t>(e.at_b)))
        pairs.push_back({i, e.at_b});
    });
    if (pairs.empty()) return false;
    // The longest chain rising in b: tails[l] is the pair ending the best
    // chain of l + 1 found so far, back[] the pair before each.
    std::vector<size_t> tails, back(pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p) {
      const auto pos = std::lower_bound(tails.begin(), tails.end(), pairs[p].second,
                                        [&](size_t t, size_t j) { return pairs[t].second < j; });
      back[p] = pos == tails.begin() ? SIZE_MAX : *(pos - 1);
      if (pos == tails.end())
        tails.push_back(p);
      else
        *pos = p;
    }
    std::vector<std::pair<size_t, size_t>> chain;
    for (size_t p = tails.back(); p != SIZE_MAX; p = back[p]) chain.push_back(pairs[p]);
    std::reverse(chain.begin(), chain.end());
    size_t ga = a0, gb = b0;
    for (const auto& [i, j] : chain) {
      solve(ga, i, gb, j, level + 1);
      matches_.push_back({i, j});
      ga = i + 1;
      gb = j + 1;
    }
    solve(ga, a1, gb, b1, level + 1);
    return true;
  }

  const std::vector<uint32_t>& a_;
  const std::vector<uint32_t>& b_;
  std::vector<std::pair<size_t, size_t>> matches_;
  std::vector<int64_t> vf_, vb_;
  int64_t steps_ = 0, budget_ = 0;
};

// Up to `chars` code points of s before byte `at` and from it, "|" between,
// line ends and other control characters shown as escapes.
std::string context(const std::string& s, size_t at, size_t chars) {
  size_t from = at;
  for (size_t n = 0; n < chars && from > 0; ++n) {
    --from;
    while (from > 0 && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) --from;
  }
  size_t to = at;
  for (size_t n = 0; n < chars && to < s.size(); ++n) next_code_point(s, &to);
  std::string out;
  auto add = [&](size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; ++i) {
      const char c = s[i];
      if (c == '\n')
        out += "\\n";
      else if (c == '\f')
        out += "\\f";
      else if (c == '\t')
        out += "\\t";
      else if (c == '\r')
        out += "\\r";
      else
        out += c;
    }
  };
  out += from > 0 ? "..." : "";
  add(from, at);
  out += "|";
  add(at, to);
  out += to < s.size() ? "..." : "";
  return out;
}

}  // namespace

TextOrder text_in_order(const std::string& source, const std::string& text,
                        const TextOrderOptions& options) {
  const Counted a = counted(source, options), b = counted(text, options);
  TextOrder result;
  result.source_chars = a.chars.size();
  const std::vector<std::pair<size_t, size_t>> matches = Lcs(a.chars, b.chars).run();
  result.in_order = matches.size();
  result.fraction = a.chars.empty()
                        ? 1.0
                        : static_cast<double>(matches.size()) / static_cast<double>(a.chars.size());
  // The first source character without a match, and the place in the text
  // after the last match before it.
  size_t first = 0;
  while (first < matches.size() && matches[first].first == first) ++first;
  if (first == a.chars.size()) return result;
  result.parted = true;
  const size_t source_at = a.at[first];
  const size_t text_at = first == 0 ? 0
                         : matches[first - 1].second + 1 < b.at.size()
                             ? b.at[matches[first - 1].second + 1]
                             : text.size();
  result.line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < source_at; ++i)
    if (source[i] == '\n') ++result.line, line_start = i + 1;
  result.column = 1;
  for (size_t i = line_start; i < source_at;) next_code_point(source, &i), ++result.column;
  result.source_context = context(source, source_at, 30);
  result.text_context = context(text, text_at, 30);
  size_t lost = 0, m = 0;
  for (size_t i = 0; i < a.chars.size(); ++i) {
    while (m < matches.size() && matches[m].first < i) ++m;
    if (m < matches.size() && matches[m].first == i) continue;
    if (++lost > 200) {
      result.lost += "...";
      break;
    }
    size_t end = a.at[i];
    next_code_point(source, &end);
    result.lost += source.substr(a.at[i], end - a.at[i]);
  }
  return result;
}

std::string TextOrder::report() const {
  char share[32];
  std::snprintf(share, sizeof share, "%.4f", fraction);
  if (!parted) return "all " + std::to_string(source_chars) + " characters in order";
  return std::to_string(in_order) + " of " + std::to_string(source_chars) +
         " characters in order (" + share + "); they first part at line " + std::to_string(line) +
         ", column " + std::to_string(column) + ":\n  source \"" + source_context +
         "\"\n  text   \"" + text_context + "\"\n  not found: " + lost;
}

std::string text_order_problem(const std::string& source, const std::string& text,
                               double min_fraction, const TextOrderOptions& options) {
  const TextOrder order = text_in_order(source, text, options);
  return order.fraction >= min_fraction ? "" : order.report();
}

// ---------------------------------------------------------------- words

namespace {

// The number of attribute `name` in a tag ("<word xMin=\"36.0\" ...>").
bool attribute(const std::string& tag, const char* name, double* v) {
  const std::string key = std::string(" ") + name + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string::npos) return false;
  const size_t begin = at + key.size(), end = tag.find('"', begin);
  if (end == std::string::npos || end == begin) return false;
  const std::string number = tag.substr(begin, end - begin);
  char* stop = nullptr;
  *v = std::strtod(number.c_str(), &stop);
  return stop == number.c_str() + number.size();
}

// Text of XHTML with its entities written back; false for one unknown.
bool unescaped(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      *out += s[i];
      continue;
    }
    const size_t semi = s.find(';', i);
    if (semi == std::string::npos) return false;
    const std::string name = s.substr(i + 1, semi - i - 1);
    static const std::map<std::string, std::string> named = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    if (const auto it = named.find(name); it != named.end()) {
      *out += it->second;
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8 ||
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
              std::string::npos)
        return false;
      const unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
      if (cp > 0x10FFFF) return false;
      // UTF-8 of the code point.
      if (cp < 0x80) {
        *out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | cp >> 6);
        *out += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | cp >> 12);
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        *out += static_cast<char>(0xF0 | cp >> 18);
        *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    } else {
      return false;
    }
    i = semi;
  }
  return true;
}

}  // namespace

std::string parse_bbox_layout(const std::string& xhtml, std::vector<PdfWordPage>* pages) {
  pages->clear();
  if (xhtml.find("<doc>") == std::string::npos) return "no <doc> in the listing";
  for (size_t at = xhtml.find('<'); at != std::string::npos; at = xhtml.find('<', at + 1)) {
    const bool page = xhtml.compare(at, 6, "<page ") == 0;
    if (!page && xhtml.compare(at, 6, "<word ") != 0) continue;
    const size_t close = xhtml.find('>', at);
    if (close == std::string::npos) return "a tag that does not end at byte " + std::to_string(at);
    const std::string tag = xhtml.substr(at, close - at);
    if (page) {
      PdfWordPage p;
      if (!attribute(tag, "width", &p.width) || !attribute(tag, "height", &p.height))
        return "a page without its size: " + tag;
      pages->push_back(p);
      continue;
    }
    if (pages->empty()) return "a word before the first page: " + tag;
    PdfWord w;
    if (!attribute(tag, "xMin", &w.x_min) || !attribute(tag, "yMin", &w.y_min) ||
        !attribute(tag, "xMax", &w.x_max) || !attribute(tag, "yMax", &w.y_max))
      return "a word without its box: " + tag;
    const size_t end = xhtml.find("</word>", close);
    if (end == std::string::npos) return "a word that does not end: " + tag;
    if (!unescaped(xhtml.substr(close + 1, end - close - 1), &w.text))
      return "a word of an unknown entity: " + xhtml.substr(close + 1, end - close - 1);
    pages->back().words.push_back(w);
    at = end;
  }
  return "";
}

namespace {

PdfWords words_of(const std::vector<std::string>& command) {
  const ToolRun run = run_tool(command);
  PdfWords result;
  if (run.status != 0 || run.timed_out || !run.err.empty()) {
    result.error = tool_failure(command[0] + " " + command[1], run);
    return result;
  }
  result.error = parse_bbox_layout(run.out, &result.pages);
  return result;
}

}  // namespace

PdfWords pdf_words(const std::string& pdf_path) {
  return words_of({"pdftotext", "-bbox-layout", pdf_path, "-"});
}

PdfWords pdf_words_drawn(const std::string& pdf_path) {
  return words_of({"pdftotext", "-raw", "-bbox", pdf_path, "-"});
}

std::vector<std::string> rows_of(const PdfWordPage& page) {
  std::vector<const PdfWord*> words;
  for (const PdfWord& w : page.words) words.push_back(&w);
  std::stable_sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) {
    return a->y_min + a->y_max < b->y_min + b->y_max;
  });
  std::vector<std::string> rows;
  std::vector<const PdfWord*> row;
  const auto end_row = [&]() {
    std::stable_sort(row.begin(), row.end(),
                     [](const PdfWord* a, const PdfWord* b) { return a->x_min < b->x_min; });
    std::string text;
    for (const PdfWord* w : row) text += (text.empty() ? "" : " ") + w->text;
    rows.push_back(text);
    row.clear();
  };
  for (const PdfWord* w : words) {
    if (!row.empty()) {
      const PdfWord& first = *row.front();
      const double overlap = std::min(first.y_max, w->y_max) - std::max(first.y_min, w->y_min);
      if (overlap <= 0.5 * std::min(first.y_max - first.y_min, w->y_max - w->y_min)) end_row();
    }
    row.push_back(w);
  }
  if (!row.empty()) end_row();
  return rows;
}

// ---------------------------------------------------------------- pages

std::string decode_pnm(const std::string& bytes, Gray* image) {
  size_t at = 0;
  // The header's numbers, past blanks and comments; -1 when there is none.
  auto number = [&]() -> long {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
        continue;
      }
      break;
    }
    long v = 0;
    size_t digits = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 9)
      v = v * 10 + (bytes[at++] - '0'), ++digits;
    return digits == 0 || (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ? -1 : v;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
    return "not a binary PGM or PPM image";
  const int channels = bytes[1] == '5' ? 1 : 3;
  at = 2;
  const long width = number(), height = number(), max = number();
  if (width <= 0 || height <= 0 || max <= 0 || max > 65535)
    return "bad PNM header (width, height, maximum)";
  if (at >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[at])))
    return "no blank after the PNM header";
  ++at;
  const size_t sample = max > 255 ? 2 : 1;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixels > (size_t{1} << 28)) return "PNM image too large";
  const size_t need = pixels * channels * sample;
  if (bytes.size() - at < need)
    return "PNM image cut short: " + std::to_string(bytes.size() - at) + " of " +
           std::to_string(need) + " bytes";
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pixels.resize(pixels);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  auto value = [&](size_t i) {
    const unsigned v = sample == 1 ? p[i] : (p[2 * i] << 8 | p[2 * i + 1]);
    return static_cast<double>(std::min<unsigned>(v, static_cast<unsigned>(max))) * 255.0 /
           static_cast<double>(max);
  };
  for (size_t i = 0; i < pixels; ++i) {
    const double g =
        channels == 1 ? value(i)
                      : 0.299 * value(3 * i) + 0.587 * value(3 * i + 1) + 0.114 * value(3 * i + 2);
    // Rounded down, so that "below 128" holds of the byte exactly when it
    // holds of the weighed colour.
    image->pixels[i] = static_cast<uint8_t>(std::min(255.0, std::floor(g + 1e-9)));
  }
  return "";
}

namespace {

// The page files a tool wrote into dir, in page order: every file whose
// name starts with prefix and ends with suffix, numbered by the digits
// between (pdftoppm pads them to the page count's width).
Rendering read_pages(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  Rendering r;
  std::map<long, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix))
      continue;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    files[std::atol(digits.c_str())] = entry.path().string();
  }
  if (files.empty()) r.error = "no pages were drawn";
  for (const auto& [n, path] : files) {
    Gray page;
    const std::string bad = decode_pnm(read_file(path), &page);
    if (!bad.empty()) {
      r.error = path + ": " + bad;
      r.pages.clear();
      return r;
    }
    r.pages.push_back(std::move(page));
  }
  return r;
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

Rendering render_with(const std::string& name, const std::vector<std::string>& argv,
                      const std::string& dir, const std::string& prefix,
                      const std::string& suffix) {
  const ToolRun run = run_tool(argv, dir);
  if (run.status != 0 || run.timed_out) {
    Rendering r;
    r.error = tool_failure(name, run);
    return r;
  }
  return read_pages(dir, prefix, suffix);
}

std::string points(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4g", v);
  return s;
}

}  // namespace

Rendering render_gs(const std::string& path, double width_pt, double height_pt, int first,
                    int last) {
  TempDir dir;
  std::vector<std::string> argv = {"gs",
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-sDEVICE=ppmraw",
                                   "-r" + std::to_string(kRenderDpi),
                                   "-dTextAlphaBits=4",
                                   "-dGraphicsAlphaBits=4",
                                   "-dDisableFAPI=true",
                                   "-dDEVICEWIDTHPOINTS=" + points(width_pt),
                                   "-dDEVICEHEIGHTPOINTS=" + points(height_pt),
                                   "-dFIXEDMEDIA",
                                   "-sOutputFile=p%d.ppm"};
  if (first > 0) argv.push_back("-dFirstPage=" + std::to_string(first));
  if (last > 0) argv.push_back("-dLastPage=" + std::to_string(last));
  // Fills by their cover of each pixel, as poppler and MuPDF fill (see the
  // header for why, and for -dDisableFAPI).
  argv.insert(argv.end(), {"-c", "0 0 .setfilladjust2", "-f", absolute(path)});
  return render_with("gs", argv, dir.path, "p", ".ppm");
}

Rendering render_poppler(const std::string& pdf_path, int first, int last) {
  TempDir dir;
  std::vector<std::string> argv = {"pdftoppm", "-r", std::to_string(kRenderDpi)};
  if (first > 0) argv.insert(argv.end(), {"-f", std::to_string(first)});
  if (last > 0) argv.insert(argv.end(), {"-l", std::to_string(last)});
  argv.insert(argv.end(), {"-forcenum", absolute(pdf_path), "p"});
  return render_with("pdftoppm", argv, dir.path, "p-", ".ppm");
}

Rendering render_mupdf(const std::string& pdf_path, int first, int last) {
  TempDir dir;
  std::vector<std::string> argv = {"mutool", "draw", "-q", "-r",      std::to_string(kRenderDpi),
                                   "-c",     "rgb",  "-o", "p%d.pnm", absolute(pdf_path)};
  if (first > 0 || last > 0)
    argv.push_back(std::to_string(first > 0 ? first : 1) + "-" +
                   (last > 0 ? std::to_string(last) : std::string("N")));
  return render_with("mutool draw", argv, dir.path, "p", ".pnm");
}

Gray turned(const Gray& image, QuarterTurn turn) {
  if (turn == QuarterTurn::kNone) return image;
  Gray out;
  out.width = image.height;
  out.height = image.width;
  out.pixels.resize(image.pixels.size());
  const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Clockwise the left column becomes the top row, read bottom to top;
      // counterclockwise the right column does, read top to bottom.
      const size_t nx = turn == QuarterTurn::kClockwise ? h - 1 - y : y;
      const size_t ny = turn == QuarterTurn::kClockwise ? x : w - 1 - x;
      out.pixels[ny * h + nx] = image.pixels[y * w + x];
    }
  return out;
}

std::vector<QuarterTurn> turns_for_wide_pages(const PdfInfo& info) {
  std::vector<QuarterTurn> turns;
  for (const PdfPageSize& p : info.page_sizes) {
    const bool across = p.rotation % 180 != 0;
    const double shown_w = across ? p.height : p.width, shown_h = across ? p.width : p.height;
    turns.push_back(shown_w > shown_h ? QuarterTurn::kCounterclockwise : QuarterTurn::kNone);
  }
  return turns;
}

namespace {

constexpr uint8_t kInk = 128;  // gray below this is ink

// Ink pixels within one pixel of each pixel of an image's frame.
std::vector<uint8_t> near_ink(const Gray& g) {
  const size_t w = static_cast<size_t>(g.width), h = static_cast<size_t>(g.height);
  std::vector<uint8_t> rows(w * h), out(w * h);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* p = &g.pixels[y * w];
      rows[y * w + x] = p[x] < kInk || (x > 0 && p[x - 1] < kInk) || (x + 1 < w && p[x + 1] < kInk);
    }
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x)
      out[y * w + x] = rows[y * w + x] || (y > 0 && rows[(y - 1) * w + x]) ||
                       (y + 1 < h && rows[(y + 1) * w + x]);
  return out;
}

// Counts a's ink and how much of it has ink of b (its near_ink) close by.
void match_ink(const Gray& a, const Gray& b, const std::vector<uint8_t>& b_near, int64_t* ink,
               int64_t* matched) {
  *ink = *matched = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (a.pixels[static_cast<size_t>(y) * a.width + x] >= kInk) continue;
      ++*ink;
      if (x < b.width && y < b.height && b_near[static_cast<size_t>(y) * b.width + x]) ++*matched;
    }
}

uint32_t crc32(const std::string& bytes, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::string* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<char>(v >> shift & 0xFF));
}

// A PNG of rows of bytes (`channels` a pixel: 1 gray, 3 RGB), its pixels in
// deflate's stored blocks: no compression, so no zlib.
std::string png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  std::string raw;
  const size_t row = static_cast<size_t>(width) * channels;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.append(reinterpret_cast<const char*>(pixels.data()) + y * row, row);
  }
  std::string z = "\x78\x01";
  uint32_t s1 = 1, s2 = 0;
  for (unsigned char b : raw) s1 = (s1 + b) % 65521, s2 = (s2 + s1) % 65521;
  for (size_t at = 0;;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
    if (last) break;
  }
  put32(&z, s2 << 16 | s1);
  std::string out = "\x89PNG\r\n\x1a\n";
  auto chunk = [&](const char* type, const std::string& data) {
    put32(&out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(&out, crc32(body));
  };
  std::string header;
  put32(&header, static_cast<uint32_t>(width));
  put32(&header, static_cast<uint32_t>(height));
  header += std::string{8, static_cast<char>(channels == 1 ? 0 : 2), 0, 0, 0};
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", "");
  return out;
}

// A's ink red, B's blue, both black; ink the other has nowhere near in full
// colour, other ink pale.
std::string diff_png(const Gray& a, const Gray& b, const std::vector<uint8_t>& a_near,
                     const std::vector<uint8_t>& b_near) {
  const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
  auto at = [](const Gray& g, const std::vector<uint8_t>& v, int x, int y) {
    return x < g.width && y < g.height ? v[static_cast<size_t>(y) * g.width + x] : uint8_t{0};
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ia =
          x < a.width && y < a.height && a.pixels[static_cast<size_t>(y) * a.width + x] < kInk;
      const bool ib =
          x < b.width && y < b.height && b.pixels[static_cast<size_t>(y) * b.width + x] < kInk;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (ia && ib) {
        p[0] = p[1] = p[2] = 0;
      } else if (ia) {
        const bool alone = !at(b, b_near, x, y);
        p[0] = 255, p[1] = p[2] = alone ? 0 : 170;
      } else if (ib) {
        const bool alone = !at(a, a_near, x, y);
        p[2] = 255, p[0] = p[1] = alone ? 0 : 170;
      }
    }
  return png(w, h, 3, rgb);
}

std::string fraction_text(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4f", v);
  return s;
}

}  // namespace

std::string gray_png(const Gray& image) {
  return png(image.width, image.height, 1, image.pixels);
}

PageMatch compare_page(const Gray& a, const Gray& b) {
  PageMatch m;
  const std::vector<uint8_t> a_near = near_ink(a), b_near = near_ink(b);
  int64_t matched_a = 0, matched_b = 0;
  match_ink(a, b, b_near, &m.ink_a, &matched_a);
  match_ink(b, a, a_near, &m.ink_b, &matched_b);
  m.a_in_b = m.ink_a ? static_cast<double>(matched_a) / static_cast<double>(m.ink_a) : 1.0;
  m.b_in_a = m.ink_b ? static_cast<double>(matched_b) / static_cast<double>(m.ink_b) : 1.0;
  if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1)
    m.why = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) +
            " against " + std::to_string(b.width) + "x" + std::to_string(b.height) + " pixels";
  else if (m.a_in_b < kMinInkMatch || m.b_in_a < kMinInkMatch)
    m.why = "ink matched within one pixel below " + fraction_text(kMinInkMatch);
  m.ok = m.why.empty();
  return m;
}

RenderMatch compare_renderings(const Rendering& a, const Rendering& b,
                               const MatchOptions& options) {
  RenderMatch result;
  if (!a.error.empty() || !b.error.empty()) {
    result.error = a.error.empty() ? "B: " + b.error : "A: " + a.error;
    return result;
  }
  if (a.pages.size() != b.pages.size())
    result.error = "pages differ: " + std::to_string(a.pages.size()) + " against " +
                   std::to_string(b.pages.size());
  const char* kept = std::getenv("KIVO_DIFF_DIR");
  const std::string dir = kept != nullptr && *kept ? kept : options.diff_dir;
  for (size_t p = 0; p < std::min(a.pages.size(), b.pages.size()); ++p) {
    const Gray pa =
        turned(a.pages[p], p < options.turn_a.size() ? options.turn_a[p] : QuarterTurn::kNone);
    const Gray& pb = b.pages[p];
    PageMatch m = compare_page(pa, pb);
    m.page = static_cast<int>(p) + 1;
    if (!m.ok && !dir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      m.diff_image = dir + "/" + options.diff_name + "-page-" + std::to_string(m.page) + ".png";
      std::ofstream(m.diff_image, std::ios::binary) << diff_png(pa, pb, near_ink(pa), near_ink(pb));
    }
    result.pages.push_back(m);
  }
  return result;
}

bool RenderMatch::ok() const {
  if (!error.empty() || pages.empty()) return false;
  for (const PageMatch& p : pages)
    if (!p.ok) return false;
  return true;
}

std::string RenderMatch::report() const {
  std::string out = error.empty() ? "" : error + "\n";
  if (error.empty() && pages.empty()) out += "no pages\n";
  for (const PageMatch& p : pages) {
    out += "page " + std::to_string(p.page) + ": A in B " + fraction_text(p.a_in_b) + ", B in A " +
           fraction_text(p.b_in_a) + " (ink " + std::to_string(p.ink_a) + ", " +
           std::to_string(p.ink_b) + ")" + (p.ok ? " ok" : ": " + p.why);
    if (!p.diff_image.empty()) out += "; diff image " + p.diff_image;
    out += "\n";
  }
  return out;
}
