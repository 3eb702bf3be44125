// What the filter asks of libcups, which this room alone links: the job's
// options parsed, and the sheet the options and the printer's PPD choose.
#pragma once

#include <string>
#include <vector>

#include "cupsfilter/filter.h"

// The options argument of a filter (argv[5]) as cupsParseOptions reads
// it: name=value pairs separated by blanks, values quoted or not.
std::vector<CupsOption> parse_cups_options(const char* text);

// The sheet of the job. With a PPD that opens (ppd_file; the PPD
// environment variable of a filter), its default page size and
// ImageableArea with the job's options marked on it (media, PageSize,
// PageRegion, custom sizes). Without one, the size media or PageSize
// names (PWG names such as iso_a4_210x297mm, legacy names such as a4 or
// letter, PPD names such as A4 or Custom.8x10in; a list separated by
// commas is looked through for the first size), else US Letter.
Paper job_paper(const std::vector<CupsOption>& options, const char* ppd_file);
