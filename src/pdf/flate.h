// Flate compression of the PDF's streams, through libdeflate (the one file
// of KIVO that sees it): the zlib format (RFC 1950) of the FlateDecode
// filter, compressed harder than zlib's own best for the same bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A compressor of one level (1 to 12), kept between streams so that each
// does not set up its tables anew. One thread at a time uses one.
struct FlateCompressor;
struct FlateCompressorDeleter {
  void operator()(FlateCompressor* compressor) const;
};
using Flate = std::unique_ptr<FlateCompressor, FlateCompressorDeleter>;

// A compressor of the level; empty when it cannot be made (out of memory).
Flate flate_make(int level);

// The zlib stream of `data`, appended to `out`. False when the compressor
// is empty or fails: then `out` is as it was.
bool flate_compress(const Flate& flate, std::string_view data, std::string& out);
