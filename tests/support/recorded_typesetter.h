// A typesetter on page 1 writing to a recording writer, with no font open
// (the recording writer draws every glyph): the fixture of the typesetting
// room's tests of the calls it makes.
#pragma once

#include <memory>
#include <string>

#include "support/recording_writer.h"
#include "typeset/layout.h"

struct RecordedTypesetter {
  Options options;
  RunFacts facts;
  Style style;
  Reporter report;
  std::string said;  // what the reporter wrote
  std::unique_ptr<Fonts> fonts = std::make_unique<Fonts>();
  RecordingWriter page;
  Typesetter t{options, facts, style, *fonts, page, report};

  // The style as `set` leaves it, before the page begins (its calls taken
  // away).
  template <typename Set>
  explicit RecordedTypesetter(Set set) {
    report.sink = &said;
    set(style);
    layout_start(t);
    page_start(t, 0);
    page.take();
  }
  RecordedTypesetter() : RecordedTypesetter([](Style&) {}) {}
};
