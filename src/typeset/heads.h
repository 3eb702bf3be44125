// Running headers and footers (-th, -tb): a template LEFT|CENTRE|RIGHT set
// as a line of text at the current English size in the top or bottom
// margin of every sheet, in which %f is the text's name, %d the date
// (YYYY-MM-DD), %p the page number, %P the number of pages and %% a
// percent sign.
#pragma once

#include <cstdint>
#include <string>

#include "typeset/typesetter.h"

// Whether a template asks for the number of pages.
bool heads_need_page_total(const Options& options);

// A template with its fields filled in for the page: the name %f stands
// for (the text being set), the number of pages %P stands for once a first
// pass has counted them (t.heads), the date of the run.
std::string heads_expand(const Typesetter& t, const std::string& text, int32_t page);

// Draws the sheet's header and footer, leaving the pen and the line as
// they were.
void draw_running_heads(Typesetter& t);
