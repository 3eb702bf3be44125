#include "pdf/flate.h"

#include <zlib.h>

struct FlateState {
  z_stream z{};
  bool ready = false;
};

void FlateStateDeleter::operator()(FlateState* state) const {
  if (state->ready) deflateEnd(&state->z);
  delete state;
}

bool flate_compress(Flate& flate, std::string_view data, std::string& out) {
  if (!flate) flate.reset(new FlateState);
  FlateState& s = *flate;
  if (!s.ready) {
    if (deflateInit2(&s.z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
      return false;
    s.ready = true;
  } else if (deflateReset(&s.z) != Z_OK) {
    return false;
  }
  const size_t start = out.size();
  // The input in pieces zlib's 32-bit counts hold; the output grown as
  // deflate asks for room.
  const auto* next = reinterpret_cast<const Bytef*>(data.data());
  size_t left = data.size();
  int status = Z_OK;
  do {
    const uInt piece = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
    s.z.next_in = const_cast<Bytef*>(next);
    s.z.avail_in = piece;
    next += piece;
    left -= piece;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      const size_t room = deflateBound(&s.z, s.z.avail_in) + 64;
      const size_t at = out.size();
      out.resize(at + room);
      s.z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
      s.z.avail_out = static_cast<uInt>(room);
      status = deflate(&s.z, flush);
      out.resize(at + room - s.z.avail_out);
      if (status == Z_STREAM_ERROR || status == Z_BUF_ERROR) {
        out.resize(start);
        return false;
      }
    } while (s.z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  } while (left > 0);
  return true;
}
