/*
 * Appends zlib streams to a caller's string through a libdeflate compressor held in an owning
 * handle, growing the string to the worst-case size first and trimming it to the bytes produced.
 */
#include "pdf/flate.h"

#include <libdeflate.h>

struct FlateCompressor {
  libdeflate_compressor* c = nullptr;
};

void FlateCompressorDeleter::operator()(FlateCompressor* compressor) const {
  libdeflate_free_compressor(compressor->c);
  delete compressor;
}

Flate flate_make(int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  if (c == nullptr) return Flate();
  return Flate(new FlateCompressor{c});
}

bool flate_compress(const Flate& flate, std::string_view data, std::string& out) {
  if (!flate) return false;
  const size_t start = out.size();
  const size_t bound = libdeflate_zlib_compress_bound(flate->c, data.size());
  out.resize(start + bound);
  const size_t n =
      libdeflate_zlib_compress(flate->c, data.data(), data.size(), out.data() + start, bound);
  // libdeflate returns 0 when it could not fit the stream, so cutting back to start also discards
  // the reserved tail.
  out.resize(n == 0 ? start : start + n);
  return n != 0;
}
