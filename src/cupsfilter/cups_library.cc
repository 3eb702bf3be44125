#include "cupsfilter/cups_library.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <strings.h>

#include <cmath>
#include <string_view>

// The PPD functions of libcups are marked deprecated (CUPS wants drivers
// to move to IPP), but a queue with a PPD is what a filter is run for,
// and filter(7) names them for this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// A PWG size (hundredths of a millimetre) in points.
float points(int pwg_units) {
  return static_cast<float>(pwg_units * 72.0 / 2540.0);
}

// The size a media name gives, by PWG's self-describing names, the legacy
// IPP names (iso-a4), then a PPD's names (A4, Custom.WxH), also with a
// capital first letter (a4, letter, as users write them to lp);
// nullptr for none.
const pwg_media_t* media_size(const std::string& name) {
  if (name.empty()) return nullptr;
  std::string capital = name;
  if (capital[0] >= 'a' && capital[0] <= 'z') capital[0] = static_cast<char>(capital[0] - 32);
  const pwg_media_t* media = pwgMediaForPWG(name.c_str());
  if (media == nullptr) media = pwgMediaForLegacy(name.c_str());
  if (media == nullptr) media = pwgMediaForPPD(name.c_str());
  if (media == nullptr) media = pwgMediaForPPD(capital.c_str());
  return media != nullptr && media->width > 0 && media->length > 0 ? media : nullptr;
}

// The sheet as the PPD has it with the job's options marked; false when
// the file does not open as a PPD or gives no size.
bool ppd_paper(const std::vector<CupsOption>& options, const char* ppd_file, Paper* paper) {
  if (ppd_file == nullptr || *ppd_file == '\0') return false;
  ppd_file_t* ppd = ppdOpenFile(ppd_file);
  if (ppd == nullptr) return false;
  cups_option_t* marks = nullptr;
  int count = 0;
  for (const CupsOption& o : options)
    count = cupsAddOption(o.name.c_str(), o.value.c_str(), count, &marks);
  ppdMarkDefaults(ppd);
  cupsMarkOptions(ppd, count, marks);
  // A custom size is asked for by its value (Custom.WxH): the marked
  // choice is only "Custom".
  const ppd_size_t* size = nullptr;
  for (const char* name : {"PageSize", "media"}) {
    const char* value = cupsGetOption(name, count, marks);
    if (value != nullptr && strncasecmp(value, "Custom.", 7) == 0) size = ppdPageSize(ppd, value);
    if (size != nullptr) break;
  }
  if (size == nullptr) size = ppdPageSize(ppd, nullptr);
  const bool found = size != nullptr && size->width > 0 && size->length > 0;
  if (found) {
    paper->width = size->width;
    paper->length = size->length;
    // The ImageableArea's corners as margins; one outside the sheet is
    // taken as none.
    const auto margin = [](float v, float side) { return v >= 0 && v <= side ? v : 0.0f; };
    paper->printable = {margin(size->left, size->width), margin(size->bottom, size->length),
                        margin(size->width - size->right, size->width),
                        margin(size->length - size->top, size->length)};
  }
  cupsFreeOptions(count, marks);
  ppdClose(ppd);
  return found;
}

}  // namespace

#pragma GCC diagnostic pop

std::vector<CupsOption> parse_cups_options(const char* text) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(text, 0, &parsed);
  std::vector<CupsOption> options;
  for (int i = 0; i < count; ++i)
    options.push_back(CupsOption{parsed[i].name != nullptr ? parsed[i].name : "",
                                 parsed[i].value != nullptr ? parsed[i].value : ""});
  cupsFreeOptions(count, parsed);
  return options;
}

Paper job_paper(const std::vector<CupsOption>& options, const char* ppd_file) {
  Paper paper;
  if (ppd_paper(options, ppd_file, &paper)) return paper;
  std::string unknown;
  for (const char* name : {"PageSize", "media"}) {
    const std::string* value = find_option(options, name);
    if (value == nullptr) continue;
    const std::vector<std::string> names = [&] {
      std::vector<std::string> list;
      size_t start = 0;
      while (start <= value->size()) {
        size_t end = value->find(',', start);
        if (end == std::string::npos) end = value->size();
        list.push_back(value->substr(start, end - start));
        start = end + 1;
      }
      return list;
    }();
    for (const std::string& one : names) {
      const pwg_media_t* media = media_size(one);
      if (media == nullptr) continue;
      paper.width = points(media->width);
      paper.length = points(media->length);
      return paper;
    }
    if (unknown.empty()) unknown = std::string(name) + "=" + *value;
  }
  if (!unknown.empty()) paper.warning = "No paper size in " + unknown + "; US Letter is used";
  return paper;
}
