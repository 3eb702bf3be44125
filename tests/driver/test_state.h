// Puts every module's state back to the start of a run, for unit tests.
#pragma once

#include <string>

void reset_run_state();

// Captures what a piece of code writes to the document.
template <typename F>
std::string capture_output(F&& write);

#include "ps/out.h"

template <typename F>
std::string capture_output(F&& write) {
  std::string sink;
  out_set_sink(&sink);
  write();
  out_flush();
  out_set_sink(nullptr);
  return sink;
}
