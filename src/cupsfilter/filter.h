// The CUPS filter kivotopdf: a print job's arguments and options made into
// the arguments of a KIVO run that writes PDF to standard output, and
// KIVO's messages made into the lines CUPS reads from a filter.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// One name=value of the job's options (argv[5]), as cupsParseOptions
// gives it: quotes removed, a bare name with "true" for its value.
struct CupsOption {
  std::string name;
  std::string value;
};

// The sheet the job prints on: its size in points and the margins its
// printable area leaves on it (the PPD's ImageableArea: left, bottom,
// right, top; 0 where nothing is known), and a line to say when the job's
// media named no size the filter knows.
struct Paper {
  float width = 612;
  float length = 792;
  std::array<float, 4> printable = {0, 0, 0, 0};
  std::string warning;
};

// What a job gives the filter: its title, the text ("-": standard input),
// its options and the sheet they and the PPD choose.
struct FilterJob {
  std::string title;
  std::string file = "-";
  std::vector<CupsOption> options;
  Paper paper;
};

// The run the job asks for: KIVO's arguments (entry 0 the program's name),
// or why the job cannot run.
struct FilterPlan {
  std::vector<std::string> args;
  std::string error;
};

// The value of an option, the last one of the name, case-blind; nullptr
// when the job does not give it.
const std::string* find_option(const std::vector<CupsOption>& options, std::string_view name);

// The words of kivo-options: split at blanks, with '...' and "..." holding
// blanks and a backslash taking the next character as it is.
std::vector<std::string> split_words(std::string_view text);

// The arguments of the job's run: no user control file (-cn, first), no
// control codes (-cd), fallback fonts (-ffa), PDF (-of pdf) to standard
// output; the sheet and the margins; the options users give lp -o
// (wrap, columns, landscape, orientation-requested, prettyprint, page-*,
// cpi, lpi) and KIVO's own switches from kivo-options; then the text.
FilterPlan plan_run(const FilterJob& job);

// KIVO's messages (what it wrote to standard error) as CUPS reads them:
// each line with its prefix, ERROR: when the run failed (status not 0),
// else INFO: for a note on the fonts chosen and WARNING: for the rest;
// the page progress marks left out.
std::string cups_messages(std::string_view kivo_messages, int status);

// The program: kivotopdf job-id user title copies options [file].
// Returns the exit status, 0 or 1.
int filter_main(int argc, char** argv);
