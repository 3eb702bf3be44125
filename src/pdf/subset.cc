// The subsets, through HarfBuzz's subsetter: a plan of the glyphs asked
// for (by glyph id, no characters, no layout closure), the tables a PDF
// viewer has no use for dropped, and the subset's bytes copied out.
#include "pdf/subset.h"

#include <hb-subset.h>
#include <hb.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

namespace {

// HarfBuzz's subsetter, loaded when a PDF first embeds a font: a run that
// writes PostScript never maps it and the libraries it needs (some 1 ms of
// every start). Its functions by name, from the library and those it
// links.
constexpr const char* kSubsetLibrary = "libharfbuzz-subset.so.0";

struct HarfBuzz {
  decltype(&::hb_blob_create) blob_create = nullptr;
  decltype(&::hb_blob_destroy) blob_destroy = nullptr;
  decltype(&::hb_blob_get_data) blob_get_data = nullptr;
  decltype(&::hb_blob_get_length) blob_get_length = nullptr;
  decltype(&::hb_face_count) face_count = nullptr;
  decltype(&::hb_face_create) face_create = nullptr;
  decltype(&::hb_face_destroy) face_destroy = nullptr;
  decltype(&::hb_face_get_glyph_count) face_get_glyph_count = nullptr;
  decltype(&::hb_face_get_table_tags) face_get_table_tags = nullptr;
  decltype(&::hb_face_reference_blob) face_reference_blob = nullptr;
  decltype(&::hb_face_reference_table) face_reference_table = nullptr;
  decltype(&::hb_map_get) map_get = nullptr;
  decltype(&::hb_map_get_population) map_get_population = nullptr;
  decltype(&::hb_set_add) set_add = nullptr;
  decltype(&::hb_set_clear) set_clear = nullptr;
  decltype(&::hb_set_has) set_has = nullptr;
  decltype(&::hb_subset_input_create_or_fail) subset_input_create_or_fail = nullptr;
  decltype(&::hb_subset_input_destroy) subset_input_destroy = nullptr;
  decltype(&::hb_subset_input_set) subset_input_set = nullptr;
  decltype(&::hb_subset_input_set_flags) subset_input_set_flags = nullptr;
  decltype(&::hb_subset_plan_create_or_fail) subset_plan_create_or_fail = nullptr;
  decltype(&::hb_subset_plan_destroy) subset_plan_destroy = nullptr;
  decltype(&::hb_subset_plan_execute_or_fail) subset_plan_execute_or_fail = nullptr;
  decltype(&::hb_subset_plan_new_to_old_glyph_mapping) subset_plan_new_to_old_glyph_mapping = nullptr;
  decltype(&::hb_subset_plan_old_to_new_glyph_mapping) subset_plan_old_to_new_glyph_mapping = nullptr;
  bool loaded = false;
  std::string failure;
};

HarfBuzz load_harfbuzz() {
  HarfBuzz api;
  void* library = dlopen(kSubsetLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* said = dlerror();
    api.failure = std::string("HarfBuzz's subsetter could not be loaded (") +
                  (said != nullptr ? said : kSubsetLibrary) + ")";
    return api;
  }
  const auto found = [library, &api](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
    if (slot == nullptr) api.failure = std::string("HarfBuzz's subsetter has no ") + name;
    return slot != nullptr;
  };
  api.loaded =
      found(api.blob_create, "hb_blob_create") &&
      found(api.blob_destroy, "hb_blob_destroy") &&
      found(api.blob_get_data, "hb_blob_get_data") &&
      found(api.blob_get_length, "hb_blob_get_length") &&
      found(api.face_count, "hb_face_count") &&
      found(api.face_create, "hb_face_create") &&
      found(api.face_destroy, "hb_face_destroy") &&
      found(api.face_get_glyph_count, "hb_face_get_glyph_count") &&
      found(api.face_get_table_tags, "hb_face_get_table_tags") &&
      found(api.face_reference_blob, "hb_face_reference_blob") &&
      found(api.face_reference_table, "hb_face_reference_table") &&
      found(api.map_get, "hb_map_get") &&
      found(api.map_get_population, "hb_map_get_population") &&
      found(api.set_add, "hb_set_add") &&
      found(api.set_clear, "hb_set_clear") &&
      found(api.set_has, "hb_set_has") &&
      found(api.subset_input_create_or_fail, "hb_subset_input_create_or_fail") &&
      found(api.subset_input_destroy, "hb_subset_input_destroy") &&
      found(api.subset_input_set, "hb_subset_input_set") &&
      found(api.subset_input_set_flags, "hb_subset_input_set_flags") &&
      found(api.subset_plan_create_or_fail, "hb_subset_plan_create_or_fail") &&
      found(api.subset_plan_destroy, "hb_subset_plan_destroy") &&
      found(api.subset_plan_execute_or_fail, "hb_subset_plan_execute_or_fail") &&
      found(api.subset_plan_new_to_old_glyph_mapping, "hb_subset_plan_new_to_old_glyph_mapping") &&
      found(api.subset_plan_old_to_new_glyph_mapping, "hb_subset_plan_old_to_new_glyph_mapping") &&
      true;
  return api;
}

// Loaded once a run, on first use; the library stays for the process.
const HarfBuzz& harfbuzz() {
  static const HarfBuzz api = load_harfbuzz();
  return api;
}


struct BlobDeleter {
  void operator()(hb_blob_t* b) const { harfbuzz().blob_destroy(b); }
};
struct FaceDeleter {
  void operator()(hb_face_t* f) const { harfbuzz().face_destroy(f); }
};
struct InputDeleter {
  void operator()(hb_subset_input_t* i) const { harfbuzz().subset_input_destroy(i); }
};
struct PlanDeleter {
  void operator()(hb_subset_plan_t* p) const { harfbuzz().subset_plan_destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using Input = std::unique_ptr<hb_subset_input_t, InputDeleter>;
using Plan = std::unique_ptr<hb_subset_plan_t, PlanDeleter>;

constexpr hb_tag_t tag(const char (&t)[5]) {
  return HB_TAG(t[0], t[1], t[2], t[3]);
}

// What a PDF viewer does not read of an embedded TrueType font: layout
// (the text is shaped already), the character map and names (the PDF maps
// its codes to glyphs itself), vertical metrics (the PDF gives them),
// bitmaps and colour glyphs, device metrics, signatures. HarfBuzz drops
// some of these by itself (BASE, DSIG, JSTF, kern, LTSH, PCLT, EBDT, ...),
// and every table it does not know.
constexpr hb_tag_t kDropped[] = {
    tag("GSUB"), tag("GPOS"), tag("GDEF"), tag("BASE"), tag("JSTF"), tag("MATH"), tag("morx"),
    tag("mort"), tag("kerx"), tag("kern"), tag("feat"), tag("trak"), tag("cmap"), tag("name"),
    tag("vhea"), tag("vmtx"), tag("VORG"), tag("DSIG"), tag("hdmx"), tag("LTSH"), tag("VDMX"),
    tag("PCLT"), tag("EBDT"), tag("EBLC"), tag("EBSC"), tag("CBDT"), tag("CBLC"), tag("sbix"),
    tag("SVG "), tag("COLR"), tag("CPAL"), tag("meta"), tag("STAT"),
};
// The variations of a TrueType font: a viewer draws its default instance,
// the glyf outlines as they stand. (A CFF2 font keeps them.)
constexpr hb_tag_t kVariations[] = {tag("fvar"), tag("avar"), tag("gvar"), tag("cvar"),
                                    tag("HVAR"), tag("VVAR"), tag("MVAR")};

Subset failed(std::string why) {
  Subset s;
  s.why = std::move(why);
  return s;
}

bool has_table(hb_face_t* face, hb_tag_t t) {
  Blob table(harfbuzz().face_reference_table(face, t));
  return harfbuzz().blob_get_length(table.get()) > 0;
}

// Every table of the face but the CFF: the bare CFF is all that is taken.
void drop_all_but_cff(hb_face_t* face, hb_set_t* drop) {
  hb_tag_t tags[64];
  unsigned start = 0;
  for (;;) {
    unsigned count = sizeof tags / sizeof tags[0];
    harfbuzz().face_get_table_tags(face, start, &count, tags);
    if (count == 0) break;
    for (unsigned i = 0; i < count; ++i)
      if (tags[i] != tag("CFF ")) harfbuzz().set_add(drop, tags[i]);
    start += count;
  }
}

// Anonymous memory of its own: zero pages the system makes only where
// they are written, so that the outlines left out of a font cost nothing.
struct Pages {
  void* at = nullptr;
  size_t size = 0;
};

void unmap(void* user) {
  Pages* pages = static_cast<Pages*>(user);
  ::munmap(pages->at, pages->size);
  delete pages;
}

size_t padded(size_t length) {
  return (length + 3) & ~static_cast<size_t>(3);
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v >> 16));
  put16(p + 2, static_cast<uint16_t>(v));
}

// A font of the request's tables that the subset needs, each read into
// place by the request's reader: those not dropped, and the character map,
// from which HarfBuzz takes the characters of the glyphs kept for OS/2's
// first and last character and Unicode ranges (and the glyphs of their
// variation sequences). A bare CFF takes only the CFF and the maxp and
// head it is counted and scaled by: its subset is the CFF alone, and
// without the character map it has no glyphs of variation sequences, which
// no page shows, and HarfBuzz plans it without going through the map (for
// Noto Sans CJK's 44,810 characters, most of the plan's work). The
// outlines are those of `glyphs` (to which the reader adds those it reads
// with them); the records in tag order, the checksums left 0 (HarfBuzz
// reads none). Null with `why` when a table cannot be read.
Blob font_of_tables(const SubsetRequest& request, const hb_set_t* drop,
                    std::vector<uint16_t>& glyphs, std::string* why) {
  std::vector<SubsetTable> kept;
  bool cff_outlines = false;
  for (const SubsetTable& t : request.tables) {
    const bool wanted = request.cff
                            ? t.tag == tag("CFF ") || t.tag == tag("maxp") || t.tag == tag("head")
                            : !harfbuzz().set_has(drop, t.tag) || t.tag == tag("cmap");
    if (wanted) kept.push_back(t);
    cff_outlines = cff_outlines || t.tag == tag("CFF ") || t.tag == tag("CFF2");
  }
  std::sort(kept.begin(), kept.end(),
            [](const SubsetTable& a, const SubsetTable& b) { return a.tag < b.tag; });
  size_t size = 12 + 16 * kept.size();
  for (const SubsetTable& t : kept) size += padded(t.length);
  if (size > UINT_MAX) {
    *why = "the font is too large for HarfBuzz";
    return nullptr;
  }
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) {
    *why = "no memory for the font's tables";
    return nullptr;
  }
  auto pages = std::make_unique<Pages>(Pages{at, size});
  uint8_t* font = static_cast<uint8_t*>(at);
  const uint16_t n = static_cast<uint16_t>(kept.size());
  uint16_t power = 1, log = 0;
  while (power * 2u <= n) {
    power = static_cast<uint16_t>(power * 2);
    ++log;
  }
  put32(font, cff_outlines ? tag("OTTO") : 0x00010000u);
  put16(font + 4, n);
  put16(font + 6, static_cast<uint16_t>(16 * power));
  put16(font + 8, log);
  put16(font + 10, static_cast<uint16_t>(16 * n - 16 * power));
  size_t offset = 12 + 16 * kept.size();
  for (size_t i = 0; i < kept.size(); ++i) {
    const SubsetTable& t = kept[i];
    uint8_t* record = font + 12 + 16 * i;
    put32(record, t.tag);
    put32(record + 8, static_cast<uint32_t>(offset));
    put32(record + 12, t.length);
    if (!request.read_table(t.tag, glyphs, font + offset, t.length, why)) {
      unmap(pages.release());
      return nullptr;
    }
    offset += padded(t.length);
  }
  // Read-only from here on: HarfBuzz reads it in place.
  ::mprotect(at, size, PROT_READ);
  Pages* user = pages.release();
  return Blob(harfbuzz().blob_create(static_cast<const char*>(at), static_cast<unsigned>(size),
                             HB_MEMORY_MODE_READONLY, user, unmap));
}

}  // namespace

Subset pdf_subset(const SubsetRequest& request) {
  if (!harfbuzz().loaded) return failed(harfbuzz().failure);
  const bool tables = request.data == nullptr && !request.tables.empty() && request.read_table;
  if (!tables && (request.data == nullptr || request.size == 0))
    return failed("the font has no bytes");
  if (!tables && request.size > UINT_MAX) return failed("the font file is too large for HarfBuzz");

  Input input(harfbuzz().subset_input_create_or_fail());
  if (!input) return failed("HarfBuzz cannot begin a subset (out of memory)");
  harfbuzz().set_clear(harfbuzz().subset_input_set(input.get(), HB_SUBSET_SETS_UNICODE));
  hb_set_t* glyphs = harfbuzz().subset_input_set(input.get(), HB_SUBSET_SETS_GLYPH_INDEX);
  harfbuzz().set_clear(glyphs);
  harfbuzz().set_add(glyphs, 0);
  for (uint16_t g : request.glyphs) harfbuzz().set_add(glyphs, g);
  // No layout closure: the glyphs are the ones the pages draw.
  harfbuzz().set_clear(harfbuzz().subset_input_set(input.get(), HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
  hb_set_t* drop = harfbuzz().subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  if (!request.cff) {
    for (hb_tag_t t : kDropped) harfbuzz().set_add(drop, t);
    // A TrueType font's variations (those of a font from its tables are
    // known before there is a face).
    if (tables && std::any_of(request.tables.begin(), request.tables.end(),
                              [](const SubsetTable& t) { return t.tag == tag("glyf"); }))
      for (hb_tag_t t : kVariations) harfbuzz().set_add(drop, t);
  }

  unsigned flags = HB_SUBSET_FLAGS_DEFAULT;
  if (request.retain_gids) flags |= HB_SUBSET_FLAGS_RETAIN_GIDS;
  // Charstrings without subroutines are larger but compress better: the
  // Flate stream of a subset is smaller (1,500 glyphs of Noto Sans CJK:
  // 244 KB against 253 KB), and HarfBuzz makes it in less time.
  if (request.cff) flags |= HB_SUBSET_FLAGS_DESUBROUTINIZE;
  harfbuzz().subset_input_set_flags(input.get(), flags);

  // A font of tables holds the outlines of the glyphs asked for; where
  // HarfBuzz's plan keeps more (a character's variants from the character
  // map, an accented glyph's parts), their outlines are read too and the
  // plan is made again, until it keeps no glyph whose outline is not
  // there.
  constexpr int kRoundsMax = 4;
  std::vector<uint16_t> outlines = request.glyphs;
  Blob blob;
  Face face;
  Plan plan;
  for (int round = 0;; ++round) {
    unsigned face_index = 0;
    if (tables) {
      std::string why;
      blob = font_of_tables(request, drop, outlines, &why);
      if (!blob) return failed("the font's tables cannot be read (" + why + ")");
    } else {
      // The caller's bytes, read in place: HarfBuzz makes its own copy
      // only of what it writes.
      blob.reset(harfbuzz().blob_create(reinterpret_cast<const char*>(request.data),
                                static_cast<unsigned>(request.size), HB_MEMORY_MODE_READONLY,
                                nullptr, nullptr));
      face_index = request.face;
    }
    const unsigned faces = harfbuzz().face_count(blob.get());
    if (face_index >= faces)
      return failed(faces == 0 ? "HarfBuzz finds no font in the file"
                               : "the file has no face " + std::to_string(face_index));
    face.reset(harfbuzz().face_create(blob.get(), face_index));
    const unsigned glyph_count = harfbuzz().face_get_glyph_count(face.get());
    for (uint16_t g : request.glyphs)
      if (g >= glyph_count)
        return failed("glyph " + std::to_string(g) + " lies past the face's " +
                      std::to_string(glyph_count) + " glyphs");
    if (request.cff) {
      drop_all_but_cff(face.get(), drop);
    } else if (has_table(face.get(), tag("glyf"))) {
      for (hb_tag_t t : kVariations) harfbuzz().set_add(drop, t);
    }
    plan.reset(harfbuzz().subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan) return failed("HarfBuzz cannot plan the subset");
    if (!tables || round + 1 == kRoundsMax) break;
    std::vector<bool> read(glyph_count, false);
    for (uint16_t g : outlines)
      if (g < glyph_count) read[g] = true;
    // The glyphs kept, by their new ids: 0 to their number less one (with
    // the ids retained, the old ones).
    const hb_map_t* kept = harfbuzz().subset_plan_new_to_old_glyph_mapping(plan.get());
    const unsigned count = request.retain_gids ? glyph_count : harfbuzz().map_get_population(kept);
    bool more = false;
    for (unsigned n = 0; n < count; ++n) {
      const hb_codepoint_t g = harfbuzz().map_get(kept, n);
      if (g >= glyph_count || read[g]) continue;
      read[g] = true;
      outlines.push_back(static_cast<uint16_t>(g));
      more = true;
    }
    if (!more) break;
  }
  Subset subset;
  const hb_map_t* to_new = harfbuzz().subset_plan_old_to_new_glyph_mapping(plan.get());
  subset.new_glyphs.reserve(request.glyphs.size());
  for (uint16_t g : request.glyphs) {
    const hb_codepoint_t n = harfbuzz().map_get(to_new, g);
    if (n == HB_MAP_VALUE_INVALID || n > 0xFFFF)
      return failed("glyph " + std::to_string(g) + " is not in HarfBuzz's subset");
    subset.new_glyphs.push_back(static_cast<uint16_t>(n));
  }
  Face made(harfbuzz().subset_plan_execute_or_fail(plan.get()));
  if (!made) return failed("HarfBuzz makes no subset of the face");
  Blob program(request.cff ? harfbuzz().face_reference_table(made.get(), tag("CFF "))
                           : harfbuzz().face_reference_blob(made.get()));
  unsigned length = 0;
  const char* bytes = harfbuzz().blob_get_data(program.get(), &length);
  if (bytes == nullptr || length == 0)
    return failed(request.cff ? "HarfBuzz's subset has no CFF table"
                              : "HarfBuzz's subset is empty");
  // A table HarfBuzz finds damaged is left out of the subset: one that a
  // viewer needs missing, the subset is of no use.
  if (!request.cff) {
    const bool cff2 = !has_table(face.get(), tag("glyf")) && has_table(face.get(), tag("CFF2"));
    const char* const glyf_needs[] = {"head", "hhea", "hmtx", "maxp", "loca", "glyf"};
    const char* const cff2_needs[] = {"head", "hhea", "hmtx", "maxp", "CFF2"};
    for (const char* needed :
         cff2 ? std::span<const char* const>(cff2_needs) : std::span<const char* const>(glyf_needs))
      if (!has_table(made.get(), HB_TAG(needed[0], needed[1], needed[2], needed[3])))
        return failed(std::string("HarfBuzz's subset has no ") + needed + " table");
  }
  subset.program.assign(bytes, length);
  subset.ok = true;
  return subset;
}
