#include "pdf/objects.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// At most this much is given and not yet written (the rest waits), so that
// the memory a long document takes stays that of a few pages.
constexpr size_t kPendingPieces = 64;
constexpr size_t kPendingBytes = 16u << 20;

}  // namespace

struct FlatePool {
  std::mutex lock;
  std::condition_variable work;   // a piece to compress, or the end
  std::condition_variable ready;  // a piece compressed
  std::deque<PdfPiece*> queue;
  bool ending = false;
  std::vector<std::thread> threads;
};

void FlatePoolDeleter::operator()(FlatePool* pool) const {
  {
    std::lock_guard<std::mutex> hold(pool->lock);
    pool->ending = true;
  }
  pool->work.notify_all();
  for (std::thread& t : pool->threads) t.join();
  delete pool;
}

namespace {

// One compressor a thread, made again for a piece of another level (a
// compressor holds some hundreds of kilobytes; the pieces of a document
// are mostly of one level).
void compress_piece(FlateAt& own, PdfPiece& piece) {
  const int level = std::clamp(piece.level, 1, 12);
  if (!own.flate || own.level != level) {
    own.flate = Flate();
    own.flate = flate_make(level);
    own.level = level;
  }
  piece.flated = flate_compress(own.flate, piece.data, piece.packed);
}

void work(FlatePool* pool) {
  FlateAt own;
  for (;;) {
    PdfPiece* piece = nullptr;
    {
      std::unique_lock<std::mutex> hold(pool->lock);
      pool->work.wait(hold, [pool] { return pool->ending || !pool->queue.empty(); });
      if (pool->queue.empty()) return;
      piece = pool->queue.front();
      pool->queue.pop_front();
    }
    PdfPiece done;
    done.level = piece->level;
    done.data.swap(piece->data);
    compress_piece(own, done);
    {
      std::lock_guard<std::mutex> hold(pool->lock);
      piece->data.swap(done.data);
      piece->packed.swap(done.packed);
      piece->flated = done.flated;
      piece->ready = true;
    }
    pool->ready.notify_all();
  }
}

void hash_bytes(PdfFile& f, std::string_view bytes) {
  uint64_t a = f.hash_a, b = f.hash_b;
  for (unsigned char c : bytes) {
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ c) * 0x100000001b3ull + 0x9e3779b9ull;
  }
  f.hash_a = a;
  f.hash_b = b;
}

void append_uint(std::string& to, uint64_t v) {
  char digits[24];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) to += digits[--len];
}

void write_bytes(PdfFile& f, std::string_view bytes) {
  hash_bytes(f, bytes);
  out_bytes(f.sink, bytes.data(), bytes.size());
  f.position += bytes.size();
}

// Writes a piece whose compression is done.
void write_piece(PdfFile& f, const PdfPiece& piece) {
  if (piece.number == 0) {
    write_bytes(f, piece.data);
    return;
  }
  f.xref[piece.number] = f.position + 1;
  const std::string_view bytes = piece.flated ? std::string_view(piece.packed) : piece.data;
  std::string head;
  append_uint(head, piece.number);
  head += " 0 obj\n<<";
  if (!piece.entries.empty()) {
    head += piece.entries;
    head += ' ';
  }
  head += "/Length ";
  append_uint(head, bytes.size());
  if (piece.flated) head += " /Filter /FlateDecode";
  head += ">>\nstream\n";
  write_bytes(f, head);
  write_bytes(f, bytes);
  write_bytes(f, "\nendstream\nendobj\n");
}

// Writes the pieces at the front whose compression is done; with `all`,
// waits for each until none is left, else only while too much waits.
void drain(PdfFile& f, bool all) {
  while (!f.pending.empty()) {
    PdfPiece& front = *f.pending.front();
    bool ready = true;
    if (f.pool) {
      std::unique_lock<std::mutex> hold(f.pool->lock);
      const bool wait = all || f.pending.size() > kPendingPieces || f.pending_bytes > kPendingBytes;
      if (wait) f.pool->ready.wait(hold, [&front] { return front.ready; });
      ready = front.ready;
    }
    if (!ready) return;
    write_piece(f, front);
    f.pending_bytes -= std::min(f.pending_bytes, front.data.size());
    f.pending.pop_front();
  }
}

void give(PdfFile& f, std::unique_ptr<PdfPiece> piece) {
  PdfPiece* p = piece.get();
  f.pending_bytes += p->data.size();
  f.pending.push_back(std::move(piece));
  if (p->level > 0 && f.pool) {
    {
      std::lock_guard<std::mutex> hold(f.pool->lock);
      f.pool->queue.push_back(p);
    }
    f.pool->work.notify_one();
  } else {
    if (p->level > 0) compress_piece(f.own, *p);
    p->ready = true;
  }
  drain(f, false);
}

// Writes the object stream being filled, if it holds any object.
void flush_pack(PdfFile& f) {
  if (f.pack_count == 0) return;
  std::string data = f.pack_index;
  const size_t first = data.size();
  data += f.pack_body;
  std::string entries = "/Type /ObjStm /N ";
  append_uint(entries, f.pack_count);
  entries += " /First ";
  append_uint(entries, first);
  const uint32_t number = f.pack_number;
  f.pack_count = 0;
  f.pack_number = 0;
  f.pack_index.clear();
  f.pack_body.clear();
  pdf_stream(f, number, entries, std::move(data), kFlateObjects);
}

}  // namespace

PdfFile::PdfFile(Sink& sink, unsigned workers) : sink(sink) {
  if (workers == 0) return;
  pool.reset(new FlatePool);
  for (unsigned i = 0; i < workers; ++i) pool->threads.emplace_back(work, pool.get());
}

void pdf_raw(PdfFile& f, std::string_view bytes) {
  auto piece = std::make_unique<PdfPiece>();
  piece->data.assign(bytes);
  give(f, std::move(piece));
}

uint32_t pdf_reserve(PdfFile& f) {
  f.xref.push_back(0);
  return static_cast<uint32_t>(f.xref.size() - 1);
}

void pdf_object(PdfFile& f, uint32_t number, std::string_view body) {
  if (f.pack_count == 0) f.pack_number = pdf_reserve(f);
  if (!f.pack_index.empty()) f.pack_index += ' ';
  append_uint(f.pack_index, number);
  f.pack_index += ' ';
  append_uint(f.pack_index, f.pack_body.size());
  f.pack_body += body;
  f.pack_body += '\n';
  f.xref[number] = kInStream | static_cast<uint64_t>(f.pack_number) << 16 | f.pack_count;
  if (++f.pack_count == kObjectStreamObjects) flush_pack(f);
}

void pdf_stream(PdfFile& f, uint32_t number, std::string_view entries, std::string data,
                int level) {
  auto piece = std::make_unique<PdfPiece>();
  piece->number = number;
  piece->entries.assign(entries);
  piece->data = std::move(data);
  piece->level = piece->data.size() < kFlateLeast ? 0 : level;
  give(f, std::move(piece));
}

void pdf_finish(PdfFile& f, uint32_t root, uint32_t info) {
  flush_pack(f);
  drain(f, true);
  const uint32_t number = pdf_reserve(f);
  const uint64_t at = f.position;
  f.xref[number] = at + 1;
  // The widest field: offsets, and object stream numbers.
  uint64_t largest = at;
  for (uint64_t e : f.xref)
    if (e & kInStream) largest = std::max<uint64_t>(largest, (e & ~kInStream) >> 16);
  int width = 1;
  while (width < 8 && (largest >> (8 * width)) != 0) ++width;
  const size_t columns = 1 + static_cast<size_t>(width) + 2;
  // Rows of type, field, index/generation, each behind the PNG "Up"
  // predictor's tag: the difference from the row above, which the
  // compression then finds as runs of zeros.
  std::string rows;
  std::vector<uint8_t> row(columns), above(columns, 0);
  for (size_t n = 0; n < f.xref.size(); ++n) {
    const uint64_t e = f.xref[n];
    uint64_t field = 0;
    uint16_t third = 0;
    if (n == 0) {
      row[0] = 0;
      third = 0xFFFF;
    } else if (e & kInStream) {
      row[0] = 2;
      field = (e & ~kInStream) >> 16;
      third = static_cast<uint16_t>(e & 0xFFFF);
    } else {
      row[0] = 1;
      field = e - 1;
    }
    for (int i = 0; i < width; ++i)
      row[1 + i] = static_cast<uint8_t>(field >> (8 * (width - 1 - i)));
    row[columns - 2] = static_cast<uint8_t>(third >> 8);
    row[columns - 1] = static_cast<uint8_t>(third);
    rows += '\x02';
    for (size_t i = 0; i < columns; ++i) rows += static_cast<char>(row[i] - above[i]);
    above = row;
  }
  std::string entries = "/Type /XRef /Size ";
  append_uint(entries, f.xref.size());
  entries += " /W [1 ";
  append_uint(entries, static_cast<uint64_t>(width));
  entries += " 2] /Root ";
  append_uint(entries, root);
  entries += " 0 R /Info ";
  append_uint(entries, info);
  entries += " 0 R /ID [";
  static const char kHex[] = "0123456789ABCDEF";
  std::string id = "<";
  for (uint64_t h : {f.hash_a, f.hash_b})
    for (int i = 60; i >= 0; i -= 4) id += kHex[(h >> i) & 0xF];
  id += '>';
  entries += id + id + "] /DecodeParms <</Predictor 12 /Columns ";
  append_uint(entries, columns);
  entries += ">>";
  // Written here, not given: its own entry is its offset, taken now.
  PdfPiece xref;
  xref.number = number;
  xref.entries = entries;
  xref.data = std::move(rows);
  xref.level = kFlateContent;
  compress_piece(f.own, xref);
  f.xref[number] = 0;
  write_piece(f, xref);
  std::string tail = "startxref\n";
  append_uint(tail, at);
  tail += "\n%%EOF\n";
  write_bytes(f, tail);
}
