#include "codes/codes_fixture.h"

#include <gtest/gtest.h>

#include "codes/codes.h"
#include "driver/settings.h"
#include "driver/test_state.h"
#include "driver/textfile.h"
#include "ps/runs.h"
#include "typeset/layout.h"

void start_default_page() {
  reset_run_state();
  layout.page_w = 612;
  layout.page_h = 792;
  layout.line_left = 36;
  layout.line_right = 576;
  layout.cur_x = 36;
  layout.cur_y = 744;
  layout.page_bottom = 36;
  layout.page_no = 1;
  layout.column = 1;
  settings.use_rgb = 1;
}

std::string run_codes(const std::string& text) {
  text_open_string(text);
  std::string stop;
  const std::string out = capture_output([&] { EXPECT_TRUE(interpret_codes(&stop)) << stop; });
  return out;
}

std::string run_codes_stop(const std::string& text) {
  text_open_string(text);
  std::string stop;
  capture_output([&] {
    if (interpret_codes(&stop)) stop.clear();
  });
  return stop;
}

void open_english_run() {
  capture_output([] { open_run(layout.cur_x, layout.cur_y); });
}

std::string rest_of_text() {
  std::string rest;
  for (int c = text_getc(); c != kTextEnd; c = text_getc()) rest += static_cast<char>(c);
  return rest;
}
