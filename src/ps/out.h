// The document stream: everything KIVO writes to standard output goes
// through one large buffer here, with number formatters that give exactly
// the bytes of the C library's "%.2f", "%.3f", "%d", "%02X" and "%04hX".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends raw bytes to the document.
void out_bytes(const char* data, size_t len);
void out_str(std::string_view text);
void out_char(char c);

// Text inside a DSC comment (a title, an argument, a file name):
// printable ASCII as it is, every other byte as a backslash and three
// octal digits, so that no line end ends the comment early and lets the
// rest run as PostScript.
void out_comment_text(std::string_view text);

// Numbers, byte for byte as printf would write them.
void out_f2(double v);        // "%.2f"
void out_f3(double v);        // "%.3f"
void out_g6(double v);        // "%.6g"
void out_int(long v);         // "%d"
void out_hex2(unsigned v);    // "%02X"
void out_hex4(uint16_t v);    // "%04hX"

// The buffer format_fixed needs: the fixed form of the largest double
// runs to 309 digits before the point.
constexpr size_t kFixedBufferSize = 400;

// Formats v with `decimals` decimals (0..3 on the fast path) into a
// caller's buffer of at least kFixedBufferSize bytes; returns the number
// of bytes written. Shared by the writers and the tests.
size_t format_fixed(char* buf, double v, int decimals);

// "%.6g" into a caller's buffer of at least 32 bytes; returns the length.
size_t format_g6(char* buf, double v);

// Writes the buffer to standard output. A write that fails is remembered
// (out_failed) and everything after it is dropped; the driver ends the run.
void out_flush();

// True once a write to standard output has failed (asked after every
// character, so read inline); the message says why.
namespace out_detail {
extern bool failed;
extern bool muted;
}  // namespace out_detail
inline bool out_failed() { return out_detail::failed; }
// True while muted (out_set_muted): a writer may skip its work.
inline bool out_muted() { return out_detail::muted; }
const std::string& out_failure();

// Test support: while a sink is set, flushed bytes are appended to it
// instead of being written to standard output.
void out_set_sink(std::string* sink);
// Drops whatever is buffered and not yet flushed, and forgets a failure
// (and muting).
void out_discard();

// While muted, every writer returns at once, formatting nothing: a pass
// that only lays the document out (what it draws, not how) costs no
// output.
void out_set_muted(bool muted);
