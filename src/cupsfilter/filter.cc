#include "cupsfilter/filter.h"

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/options.h"
#include "base/report.h"
#include "base/sink.h"
#include "cupsfilter/cups_library.h"
#include "driver/args.h"
#include "driver/run.h"

namespace {

// KIVO's margin where neither the job nor the printable area asks for
// more: its own default.
constexpr double kDefaultMargin = 36;

bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "no", "off" and "false" turn an option off, as cups-filters reads them;
// anything else (a bare name is "true") turns it on.
bool is_off(const std::string& value) {
  return same(value, "no") || same(value, "off") || same(value, "false");
}

// A number of the whole value, finite; false for anything else.
bool decimal_of(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

std::string whole(double points) {
  return std::to_string(std::lround(points));
}

// A margin of the printable area, in whole points, at least KIVO's own.
double margin_at_least(float printable) {
  return std::max(kDefaultMargin, std::ceil(static_cast<double>(printable)));
}

// The job's title in a header template: its own "%" and "|" are no fields
// and no part boundary ("|" becomes the broken bar).
std::string template_text(const std::string& title) {
  std::string out;
  for (const char c : title) {
    if (c == '%')
      out += "%%";
    else if (c == '|')
      out += "\xC2\xA6";
    else
      out += c;
  }
  return out;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The row of KIVO's switch table a word is, as the driver finds it (the
// first row whose letters match); nullptr for none, whose message the
// driver gives when the word is applied.
const SwitchSpelling* spelling_of(const std::vector<SwitchSpelling>& table,
                                  const std::string& word) {
  const auto at = [&word](size_t i) { return i < word.size() ? upper(word[i]) : '\0'; };
  const char c1 = at(1) == '?' ? 'H' : at(1), c2 = at(2), c3 = at(3);
  for (const SwitchSpelling& row : table) {
    if (row.first != c1 || row.second != c2) continue;
    if (row.third == kSwitchAnyThird || row.third == c3 ||
        (row.third == kSwitchDigitThird && c3 >= '0' && c3 <= '9'))
      return &row;
  }
  return nullptr;
}

// Why the words of kivo-options cannot be taken: "" when they are
// switches the filter lets a user give. A file name would be printed in
// the spooler's name, a control file read there; the output and its
// format are the filter's, and a help screen is no PDF.
std::string refused_words(const std::vector<std::string>& words) {
  const std::vector<SwitchSpelling> table = switch_spellings();
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const std::string quoted = "kivo-options: " + word;
    if (word.size() < 2 || word[0] != '-')
      return quoted + " is not a switch (kivo-options takes switches only, no file names)";
    if (word == "--help" || word == "--version")
      return quoted + " is not allowed (no help screens)";
    const SwitchSpelling* row = spelling_of(table, word);
    if (row == nullptr) continue;
    if (row->first == 'H') return quoted + " is not allowed (no help screens)";
    if (row->first == 'C' && row->second == 'F')
      return quoted + " is not allowed (no control files)";
    if (row->first == 'O')
      return quoted + " is not allowed (the filter writes PDF to standard output)";
    if (row->takes_param) ++i;
  }
  return "";
}

// The options the arguments give, as KIVO reads them; false with KIVO's
// message when it refuses them.
bool options_of(const std::vector<std::string>& args, Options* options, std::string* message) {
  auto sink = std::make_unique<Sink>();
  std::string screen;
  sink->capture = &screen;
  Reporter report;
  std::string said;
  report.sink = &said;
  Arguments arguments;
  arguments.table = args;
  ArgsContext context{arguments, *options, report, *sink};
  const ArgsEnd end = process_arguments(context);
  if (!end.ends && arguments.text_files.empty()) return true;
  while (!said.empty() && said.back() == '\n') said.pop_back();
  *message = said.empty() ? "kivo-options are not switches the filter can use" : said;
  return false;
}

// A line KIVO says on a run that went well and that only tells what it
// chose (a font it stood in for one not found, fallback fonts unused).
bool is_note(std::string_view line) {
  return line.find(" not found; using ") != std::string_view::npos ||
         line.find(" fallback font") != std::string_view::npos;
}

// A line of progress marks alone: "[1][2][3]".
bool is_progress(std::string_view line) {
  if (line.empty()) return false;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '[') return false;
    size_t j = i + 1;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    if (j == i + 1 || j == line.size() || line[j] != ']') return false;
    i = j + 1;
  }
  return true;
}

// A cancelled job (SIGTERM): the PDF stops where it is, without its end,
// so that nothing after the filter takes it for a whole document.
extern "C" void cancel_job(int) {
  static const char kLine[] = "INFO: Job cancelled; the PDF was not finished\n";
  ssize_t written = ::write(2, kLine, sizeof kLine - 1);
  (void)written;
  ::_exit(1);
}

}  // namespace

const std::string* find_option(const std::vector<CupsOption>& options, std::string_view name) {
  const std::string* found = nullptr;
  for (const CupsOption& o : options)
    if (same(o.name, name)) found = &o.value;
  return found;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = '\0';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote)
        quote = '\0';
      else if (c == '\\' && quote == '"' && i + 1 < text.size())
        word += text[++i];
      else
        word += c;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' && i + 1 < text.size()) {
      word += text[++i];
    } else {
      word += c;
    }
    in_word = true;
  }
  if (in_word) words.push_back(word);
  return words;
}

FilterPlan plan_run(const FilterJob& job) {
  FilterPlan plan;
  const std::vector<CupsOption>& o = job.options;
  std::vector<std::string>& a = plan.args;
  a = {"kivotopdf", "-cn", "-cd", "-ffa", "-of", "pdf"};
  const auto fail = [&plan](std::string message) {
    plan.args.clear();
    plan.error = std::move(message);
    return plan;
  };
  // Orientation: landscape, else orientation-requested 3 (portrait), 4
  // (landscape), 5 (reverse landscape), 6 (reverse portrait).
  bool turned = false, upside_down = false;
  if (const std::string* v = find_option(o, "landscape")) {
    turned = !is_off(*v);
  } else if (const std::string* v = find_option(o, "orientation-requested")) {
    double n = 0;
    if (!decimal_of(*v, &n) || n < 3 || n > 6 || n != std::floor(n))
      return fail("Bad orientation-requested value " + *v + " (3 to 6)");
    turned = n == 4 || n == 5;
    upside_down = n == 5 || n == 6;
  }
  if (turned) a.push_back("-tl");
  if (upside_down) a.push_back("-tu");
  // The sheet, and margins inside its printable area: the page-* options
  // as given (points, on the sides of the page as it is read), else
  // KIVO's own 36 points or the printable area's margin where it is
  // larger (on a turned page, the largest of the sheet's).
  const Paper& paper = job.paper;
  a.insert(a.end(), {"-pw", whole(paper.width), "-pl", whole(paper.length)});
  const float widest = *std::max_element(paper.printable.begin(), paper.printable.end());
  const std::array<const char*, 4> sides = {"page-left", "page-bottom", "page-right", "page-top"};
  const std::array<const char*, 4> switches = {"-ml", "-mb", "-mr", "-mt"};
  std::array<double, 4> margins{};
  std::array<bool, 4> given{};
  for (size_t i = 0; i < sides.size(); ++i) {
    margins[i] = margin_at_least(turned ? widest : paper.printable[i]);
    if (const std::string* v = find_option(o, sides[i])) {
      if (!decimal_of(*v, &margins[i]) || margins[i] < 0)
        return fail("Bad " + std::string(sides[i]) + " value " + *v + " (points, 0 or more)");
      given[i] = true;
    }
  }
  // prettyprint: the title, the date and the page number at the head of
  // every page, in a top margin deep enough that the header stays inside
  // the printable area.
  if (const std::string* v = find_option(o, "prettyprint"); v != nullptr && !is_off(*v)) {
    a.insert(a.end(), {"-th", template_text(job.title) + "|%d|%p"});
    const double top = turned ? widest : paper.printable[3];
    if (!given[3]) margins[3] = std::max({margins[3], 72.0, 2 * std::ceil(top) + 24});
  }
  for (size_t i = 0; i < sides.size(); ++i) a.insert(a.end(), {switches[i], whole(margins[i])});
  if (const std::string* v = find_option(o, "wrap"); v == nullptr || !is_off(*v))
    a.push_back("-tw");
  if (const std::string* v = find_option(o, "columns")) {
    if (*v == "2")
      a.push_back("-tt");
    else if (*v != "1")
      return fail("Bad columns value " + *v + " (1 or 2)");
  }
  double cpi = 0, lpi = 0;
  const std::string* cpi_text = find_option(o, "cpi");
  const std::string* lpi_text = find_option(o, "lpi");
  if (cpi_text != nullptr && (!decimal_of(*cpi_text, &cpi) || cpi <= 0))
    return fail("Bad cpi value " + *cpi_text + " (characters per inch, above 0)");
  if (lpi_text != nullptr && (!decimal_of(*lpi_text, &lpi) || lpi <= 0))
    return fail("Bad lpi value " + *lpi_text + " (lines per inch, above 0)");
  // KIVO's own switches come after the filter's, and override them.
  if (const std::string* v = find_option(o, "kivo-options")) {
    const std::vector<std::string> words = split_words(*v);
    const std::string refused = refused_words(words);
    if (!refused.empty()) return fail(refused);
    a.insert(a.end(), words.begin(), words.end());
  }
  Options options;
  std::string message;
  if (!options_of(a, &options, &message)) return fail("kivo-options: " + message);
  // cpi: the line holds the page's width in inches times cpi English
  // characters (-tc scales the sizes to them).
  if (cpi > 0) {
    const Style& s = options.style;
    const double page_w = s.landscape ? options.paper_length : options.paper_width;
    const double column_w = s.two_column ? page_w / 2 : page_w;
    const double width = column_w - options.margin_left - options.margin_right;
    const double columns = std::floor(width / 72 * cpi + 1e-6);
    if (columns < kTextColumnsMin || columns > kTextColumnsMax)
      return fail("cpi=" + *cpi_text + " makes " + std::to_string(std::lround(columns)) +
                  " characters a line; KIVO sets 20 to 400");
    a.insert(a.end(), {"-tc", whole(columns)});
    options.text_columns = static_cast<int16_t>(columns);
  }
  // lpi: the line advance (the size and -dy, scaled as -tc scales them)
  // 72/lpi points; -dy takes whole points.
  if (lpi > 0) {
    double scale = 1;
    if (options.text_columns > 0) {
      Options fitted = options;
      const int gutter = options.line_numbers > 0 ? 6 : 0;
      if (fit_text_columns(fitted, gutter) == TextColumnsFit::fits)
        scale = (fitted.style.font_size_x + fitted.style.dist_x) /
                (options.style.font_size_x + options.style.dist_x);
    }
    const double dy = 72 / lpi / scale - options.style.font_size_y;
    if (std::fabs(dy) > kSizeMax) return fail("Bad lpi value " + *lpi_text);
    a.insert(a.end(), {"-dy", whole(dy)});
  }
  // The text: a name that begins with "-" would be a switch.
  a.push_back(job.file.size() > 1 && job.file[0] == '-' ? "./" + job.file : job.file);
  return plan;
}

std::string cups_messages(std::string_view kivo_messages, int status) {
  std::string out;
  size_t start = 0;
  while (start < kivo_messages.size()) {
    size_t end = kivo_messages.find('\n', start);
    if (end == std::string_view::npos) end = kivo_messages.size();
    const std::string_view line = kivo_messages.substr(start, end - start);
    start = end + 1;
    if (line.empty() || is_progress(line)) continue;
    out += status != 0 ? "ERROR: " : is_note(line) ? "INFO: " : "WARNING: ";
    out += line;
    out += '\n';
  }
  return out;
}

int filter_main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = cancel_job;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  if (argc < 6 || argc > 7) {
    std::fputs("Usage: kivotopdf job-id user title copies options [file]\n", stderr);
    return 1;
  }
  FilterJob job;
  job.title = argv[3];
  if (argc == 7) job.file = argv[6];
  job.options = parse_cups_options(argv[5]);
  job.paper = job_paper(job.options, std::getenv("PPD"));
  if (!job.paper.warning.empty()) std::fprintf(stderr, "WARNING: %s\n", job.paper.warning.c_str());
  const FilterPlan plan = plan_run(job);
  if (!plan.error.empty()) {
    std::fprintf(stderr, "ERROR: %s\n", message_text(plan.error).c_str());
    return 1;
  }
  std::string command = "DEBUG: kivo";
  std::vector<char*> args;
  for (const std::string& arg : plan.args) {
    if (!args.empty()) command += " " + message_text(arg);
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  std::fprintf(stderr, "%s\n", command.c_str());
  std::fflush(stderr);
  args.push_back(nullptr);
  std::string messages;
  const int status =
      run_main(static_cast<int>(plan.args.size()), args.data(), RunCapture{nullptr, &messages});
  std::fputs(cups_messages(messages, status).c_str(), stderr);
  return status == 0 ? 0 : 1;
}
