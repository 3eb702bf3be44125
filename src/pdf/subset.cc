// The subsets, through HarfBuzz's subsetter: a plan of the glyphs asked
// for (by glyph id, no characters, no layout closure), the tables a PDF
// viewer has no use for dropped, and the subset's bytes copied out.
#include "pdf/subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <climits>
#include <memory>
#include <span>
#include <string>

namespace {

struct BlobDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceDeleter {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct InputDeleter {
  void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
struct PlanDeleter {
  void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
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
  Blob table(hb_face_reference_table(face, t));
  return hb_blob_get_length(table.get()) > 0;
}

// Every table of the face but the CFF: the bare CFF is all that is taken.
void drop_all_but_cff(hb_face_t* face, hb_set_t* drop) {
  hb_tag_t tags[64];
  unsigned start = 0;
  for (;;) {
    unsigned count = sizeof tags / sizeof tags[0];
    hb_face_get_table_tags(face, start, &count, tags);
    if (count == 0) break;
    for (unsigned i = 0; i < count; ++i)
      if (tags[i] != tag("CFF ")) hb_set_add(drop, tags[i]);
    start += count;
  }
}

}  // namespace

Subset pdf_subset(const SubsetRequest& request) {
  if (request.data == nullptr || request.size == 0) return failed("the font has no bytes");
  if (request.size > UINT_MAX) return failed("the font file is too large for HarfBuzz");
  // The caller's bytes, read in place: HarfBuzz makes its own copy only of
  // what it writes.
  Blob blob(hb_blob_create(reinterpret_cast<const char*>(request.data),
                           static_cast<unsigned>(request.size), HB_MEMORY_MODE_READONLY, nullptr,
                           nullptr));
  const unsigned faces = hb_face_count(blob.get());
  if (request.face >= faces)
    return failed(faces == 0 ? "HarfBuzz finds no font in the file"
                             : "the file has no face " + std::to_string(request.face));
  Face face(hb_face_create(blob.get(), request.face));
  const unsigned glyph_count = hb_face_get_glyph_count(face.get());
  for (uint16_t g : request.glyphs)
    if (g >= glyph_count)
      return failed("glyph " + std::to_string(g) + " lies past the face's " +
                    std::to_string(glyph_count) + " glyphs");

  Input input(hb_subset_input_create_or_fail());
  if (!input) return failed("HarfBuzz cannot begin a subset (out of memory)");
  hb_set_clear(hb_subset_input_set(input.get(), HB_SUBSET_SETS_UNICODE));
  hb_set_t* glyphs = hb_subset_input_set(input.get(), HB_SUBSET_SETS_GLYPH_INDEX);
  hb_set_clear(glyphs);
  hb_set_add(glyphs, 0);
  for (uint16_t g : request.glyphs) hb_set_add(glyphs, g);
  // No layout closure: the glyphs are the ones the pages draw.
  hb_set_clear(hb_subset_input_set(input.get(), HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
  hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  if (request.cff) {
    drop_all_but_cff(face.get(), drop);
  } else {
    for (hb_tag_t t : kDropped) hb_set_add(drop, t);
    if (has_table(face.get(), tag("glyf")))
      for (hb_tag_t t : kVariations) hb_set_add(drop, t);
  }
  unsigned flags = HB_SUBSET_FLAGS_DEFAULT;
  if (request.retain_gids) flags |= HB_SUBSET_FLAGS_RETAIN_GIDS;
  // Charstrings without subroutines are larger but compress better: the
  // Flate stream of a subset is smaller (1,500 glyphs of Noto Sans CJK:
  // 244 KB against 253 KB), and HarfBuzz makes it in less time.
  if (request.cff) flags |= HB_SUBSET_FLAGS_DESUBROUTINIZE;
  hb_subset_input_set_flags(input.get(), flags);

  Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
  if (!plan) return failed("HarfBuzz cannot plan the subset");
  Subset subset;
  const hb_map_t* to_new = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  subset.new_glyphs.reserve(request.glyphs.size());
  for (uint16_t g : request.glyphs) {
    const hb_codepoint_t n = hb_map_get(to_new, g);
    if (n == HB_MAP_VALUE_INVALID || n > 0xFFFF)
      return failed("glyph " + std::to_string(g) + " is not in HarfBuzz's subset");
    subset.new_glyphs.push_back(static_cast<uint16_t>(n));
  }
  Face made(hb_subset_plan_execute_or_fail(plan.get()));
  if (!made) return failed("HarfBuzz makes no subset of the face");
  Blob program(request.cff ? hb_face_reference_table(made.get(), tag("CFF "))
                           : hb_face_reference_blob(made.get()));
  unsigned length = 0;
  const char* bytes = hb_blob_get_data(program.get(), &length);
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
