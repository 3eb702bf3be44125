#include "driver/messages.h"

#include <cstdio>
#include <string>

namespace {
bool error_line_open = false;
}  // namespace

void messages_reset() { error_line_open = false; }

bool message_line_open() { return error_line_open; }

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
