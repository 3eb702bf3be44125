#include "driver/messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ps/out.h"

namespace {
// True while the last byte written to standard error was not a line end
// (the page progress marks are written without one).
bool error_line_open = false;
}  // namespace

void print_raw(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  error_line_open = text.back() != '\n';
}

void print_message(std::string_view text) {
  std::string line(text);
  line += '\n';
  print_raw(line);
}

[[noreturn]] void end_run(int status) {
  out_flush();
  std::fflush(stderr);
  std::exit(status);
}

[[noreturn]] void fatal_error_on_own_line(std::string_view text) {
  if (error_line_open) print_raw("\n");
  fatal_error(text);
}

[[noreturn]] void fatal_error(std::string_view text) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    out_flush();
  }
  print_message(text);
  std::fflush(stderr);
  std::exit(1);
}
