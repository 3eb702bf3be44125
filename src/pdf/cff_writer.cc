#include "pdf/cff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// ---- Numbers ---------------------------------------------------------------------

// A charstring number (Type 2): small integers in one to three bytes, any
// other value as 16.16 fixed point.
void charstring_number(std::string& out, double v) {
  const double r = std::round(v);
  if (r == v && r >= -32768 && r <= 32767) {
    const int n = static_cast<int>(r);
    if (n >= -107 && n <= 107) {
      out += static_cast<char>(n + 139);
    } else if (n >= 108 && n <= 1131) {
      const int m = n - 108;
      out += static_cast<char>((m >> 8) + 247);
      out += static_cast<char>(m & 0xFF);
    } else if (n >= -1131 && n <= -108) {
      const int m = -n - 108;
      out += static_cast<char>((m >> 8) + 251);
      out += static_cast<char>(m & 0xFF);
    } else {
      out += static_cast<char>(28);
      out += static_cast<char>((n >> 8) & 0xFF);
      out += static_cast<char>(n & 0xFF);
    }
    return;
  }
  const double clamped = std::fmax(-32768.0, std::fmin(32767.99998, v));
  const int32_t fixed = static_cast<int32_t>(std::lround(clamped * 65536));
  out += static_cast<char>(255);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((fixed >> shift) & 0xFF);
}

// A DICT integer in five bytes (the form whose length does not depend on
// the value: offsets are written before they are known).
void dict_int5(std::string& out, int32_t v) {
  out += static_cast<char>(29);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A DICT real, as the nibbles of its decimal digits.
void dict_real(std::string& out, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  std::string nibbles;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9')
      nibbles += static_cast<char>(*p - '0');
    else if (*p == '.')
      nibbles += static_cast<char>(0xa);
    else if (*p == '-')
      nibbles += static_cast<char>(0xe);
    else if (*p == 'e' || *p == 'E') {
      if (p[1] == '-') {
        nibbles += static_cast<char>(0xc);
        ++p;
      } else {
        nibbles += static_cast<char>(0xb);
        if (p[1] == '+') ++p;
      }
    }
  }
  nibbles += static_cast<char>(0xf);
  if (nibbles.size() % 2 != 0) nibbles += static_cast<char>(0xf);
  out += static_cast<char>(30);
  for (size_t i = 0; i < nibbles.size(); i += 2)
    out += static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]);
}

void op(std::string& out, int code) {
  if (code >= 1200) {
    out += static_cast<char>(12);
    out += static_cast<char>(code - 1200);
  } else {
    out += static_cast<char>(code);
  }
}

// An INDEX of the items, with 4-byte offsets.
std::string index_of(const std::vector<std::string>& items) {
  std::string out;
  const size_t n = items.size();
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n & 0xFF);
  if (n == 0) return out;
  out += static_cast<char>(4);
  uint32_t offset = 1;
  auto put32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  put32(offset);
  for (const std::string& item : items) {
    offset += static_cast<uint32_t>(item.size());
    put32(offset);
  }
  for (const std::string& item : items) out += item;
  return out;
}

// ---- Charstrings -------------------------------------------------------------------

std::string charstring(const CffGlyph& g) {
  std::string out;
  charstring_number(out, g.width);  // the width, against nominalWidthX 0
  OutlinePoint at{0, 0};
  OutlinePoint exact{0, 0};  // the current point before rounding
  bool first = true;
  // Each point at the whole unit nearest it (the deltas between rounded
  // points, so that none drifts): FreeType, the viewers' rasteriser, reads
  // a charstring's fractions as whole units anyway.
  auto delta = [&out, &at](const OutlinePoint& p) {
    const OutlinePoint r{std::round(p.x), std::round(p.y)};
    charstring_number(out, r.x - at.x);
    charstring_number(out, r.y - at.y);
    at = r;
  };
  for (const OutlineSegment& s : g.outline.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        delta(s.p[0]);
        exact = s.p[0];
        op(out, 21);  // rmoveto
        first = false;
        break;
      case SegmentKind::line:
        if (first) break;
        delta(s.p[0]);
        exact = s.p[0];
        op(out, 5);  // rlineto
        break;
      case SegmentKind::quad: {
        if (first) break;
        // The quadratic piece as the cubic it is.
        const OutlinePoint q = s.p[0], end = s.p[1];
        const OutlinePoint c1{exact.x + 2.0 / 3 * (q.x - exact.x),
                              exact.y + 2.0 / 3 * (q.y - exact.y)};
        const OutlinePoint c2{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)};
        delta(c1);
        delta(c2);
        delta(end);
        exact = end;
        op(out, 8);  // rrcurveto
        break;
      }
      case SegmentKind::cubic:
        if (first) break;
        delta(s.p[0]);
        delta(s.p[1]);
        delta(s.p[2]);
        exact = s.p[2];
        op(out, 8);
        break;
      case SegmentKind::close:
        break;  // a charstring's next moveto (or its end) closes the path
    }
  }
  op(out, 14);  // endchar
  return out;
}

}  // namespace

std::string cff_from_outlines(const std::vector<CffGlyph>& glyphs, const std::string& name,
                              uint16_t units_per_em) {
  std::vector<const CffGlyph*> kept;
  std::set<uint16_t> cids;
  for (const CffGlyph& g : glyphs)
    if (g.cid != 0 && cids.insert(g.cid).second) kept.push_back(&g);
  std::vector<std::string> charstrings;
  CffGlyph notdef;
  charstrings.push_back(charstring(notdef));
  for (const CffGlyph* g : kept) charstrings.push_back(charstring(*g));
  const size_t count = charstrings.size();
  // charset, format 0: the CID of each glyph after .notdef.
  std::string charset(1, '\0');
  for (const CffGlyph* g : kept) {
    charset += static_cast<char>(g->cid >> 8);
    charset += static_cast<char>(g->cid & 0xFF);
  }
  // FDSelect, format 3: one range, every glyph of Font DICT 0.
  std::string fd_select;
  fd_select += static_cast<char>(3);
  fd_select += '\0';
  fd_select += static_cast<char>(1);
  fd_select += '\0';
  fd_select += '\0';
  fd_select += '\0';
  fd_select += static_cast<char>(count >> 8);
  fd_select += static_cast<char>(count & 0xFF);
  std::string private_dict;
  dict_int5(private_dict, 0);
  op(private_dict, 20);  // defaultWidthX
  dict_int5(private_dict, 0);
  op(private_dict, 21);  // nominalWidthX
  const std::string header("\x01\x00\x04\x04", 4);
  const std::string names = index_of({name});
  const std::string strings = index_of({"Adobe", "Identity", name});
  const std::string global_subrs = index_of({});
  const std::string chars = index_of(charstrings);
  uint32_t max_cid = 0;
  for (uint16_t cid : cids) max_cid = std::max<uint32_t>(max_cid, cid);
  // The Top DICT, its offsets in five bytes each: made once with zeros to
  // know its length, then again with the offsets.
  auto top_dict = [&](int32_t charset_at, int32_t chars_at, int32_t fd_array_at,
                      int32_t fd_select_at) {
    std::string d;
    dict_int5(d, 391);  // "Adobe"
    dict_int5(d, 392);  // "Identity"
    dict_int5(d, 0);
    op(d, 1230);  // ROS
    dict_int5(d, static_cast<int32_t>(max_cid + 1));
    op(d, 1234);  // CIDCount
    const double scale = 1.0 / (units_per_em > 0 ? units_per_em : 1000);
    for (double v : {scale, 0.0, 0.0, scale, 0.0, 0.0}) dict_real(d, v);
    op(d, 1207);  // FontMatrix
    dict_int5(d, charset_at);
    op(d, 15);  // charset
    dict_int5(d, chars_at);
    op(d, 17);  // CharStrings
    dict_int5(d, fd_array_at);
    op(d, 1236);  // FDArray
    dict_int5(d, fd_select_at);
    op(d, 1237);  // FDSelect
    return d;
  };
  auto font_dict = [&](int32_t private_at) {
    std::string d;
    dict_int5(d, static_cast<int32_t>(private_dict.size()));
    dict_int5(d, private_at);
    op(d, 18);  // Private
    return d;
  };
  const size_t top_size = index_of({top_dict(0, 0, 0, 0)}).size();
  const size_t fd_array_size = index_of({font_dict(0)}).size();
  const size_t before =
      header.size() + names.size() + top_size + strings.size() + global_subrs.size();
  const int32_t charset_at = static_cast<int32_t>(before);
  const int32_t fd_select_at = charset_at + static_cast<int32_t>(charset.size());
  const int32_t chars_at = fd_select_at + static_cast<int32_t>(fd_select.size());
  const int32_t fd_array_at = chars_at + static_cast<int32_t>(chars.size());
  const int32_t private_at = fd_array_at + static_cast<int32_t>(fd_array_size);
  std::string out = header + names +
                    index_of({top_dict(charset_at, chars_at, fd_array_at, fd_select_at)}) +
                    strings + global_subrs + charset + fd_select + chars +
                    index_of({font_dict(private_at)}) + private_dict;
  return out;
}
