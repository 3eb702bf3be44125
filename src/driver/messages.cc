#include "driver/messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ps/out.h"

void (*run_end_hook)(int status) = nullptr;

namespace {
// True while the last byte written to standard error was not a line end
// (the page progress marks are written without one).
bool error_line_open = false;
// Set once the run has begun to end, so that a failing flush on the way
// out does not start the ending again.
bool ending = false;

[[noreturn]] void end_process(int status) {
  std::fflush(stderr);
  if (run_end_hook != nullptr) run_end_hook(status);
  std::exit(status);
}
}  // namespace

void messages_reset() {
  error_line_open = false;
  ending = false;
}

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
  if (!ending) {
    ending = true;
    out_flush();
  }
  end_process(status);
}

[[noreturn]] void fatal_error_on_own_line(std::string_view text) {
  if (error_line_open) print_raw("\n");
  fatal_error(text);
}

[[noreturn]] void fatal_error(std::string_view text) {
  if (!ending) {
    ending = true;
    out_flush();
  }
  print_message(text);
  end_process(1);
}
