// Flate (zlib) compression of the PDF's streams: the one file of KIVO that
// sees zlib.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A deflate stream kept between calls, so that each stream of a document
// does not set up zlib's tables anew.
struct FlateState;
struct FlateStateDeleter {
  void operator()(FlateState* state) const;
};
using Flate = std::unique_ptr<FlateState, FlateStateDeleter>;

// The zlib stream (RFC 1950) of `data` at the best compression, appended
// to `out`. False when zlib cannot be set up or fails (out of memory):
// then `out` is as it was.
bool flate_compress(Flate& flate, std::string_view data, std::string& out);
