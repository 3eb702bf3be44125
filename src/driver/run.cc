#include "driver/run.h"

#include <csignal>
#include <new>

#include "driver/args.h"
#include "driver/messages.h"
#include "driver/settings.h"
#include "help/help.h"
#include "ps/out.h"
#include "ps/prologue.h"
#include "ps/runs.h"
#include "ttf/fonts.h"
#include "ttf/glyphs.h"
#include "ttf/pdf_fonts.h"
#include "typeset/layout.h"
#include "typeset/typeset.h"

bool validate_settings() {
  const Settings& s = settings;
  if (s.margin_left < 0 || s.margin_top < 0) {
    print_message("Negative margins");
    return false;
  }
  if (s.margin_left + s.margin_right > s.paper_width ||
      s.margin_top + s.margin_bottom > s.paper_length) {
    print_message("Margins are too big");
    return false;
  }
  if (s.english_font < 0 || s.english_font > 6) {
    print_message("Illegal English font id");
    return false;
  }
  if (ttf_open_font(chinese_font) == -1) return false;
  if (s.font_size_x <= 0 || s.font_size_y <= 0) {
    print_message("Illegal font size");
    return false;
  }
  switch (text_open(text_file_name)) {
    case TextOpen::ok: return true;
    case TextOpen::directory:
      print_message("Text file is a directory: " + text_file_name);
      return false;
    case TextOpen::missing: break;
  }
  print_message("Text file not found");
  return false;
}

void finish_document() {
  if (layout.run_closed == 0) close_run();
  write_trailer(layout.page_no, settings.no_showpage);
  for (int id = 0; id < 10; ++id)
    if (layout.box_open[static_cast<size_t>(id)])
      print_message("Box number " + std::to_string(id) + " is not finished.");
  text_close();
  ttf_finish();
  out_flush();
  print_raw("\n");
}

void run_reset() {
  out_discard();
  messages_reset();
  settings_reset();
  args_reset();
  ttf_fonts_reset();
  text_close();
  text_file_name.clear();
  layout = Layout{};
  pdf_fonts_reset();
}

int run_main(int argc, char** argv) {
  // A closed pipe on standard output must give an error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::set_new_handler([] { fatal_error("Out of memory"); });
  arg_table.assign(argv, argv + argc);
  if (arg_table.size() == 1) {
    show_usage();
    out_flush();
    return 0;
  }
  process_arguments();
  if (!validate_settings()) return 1;
  layout_start();
  typeset_text();
  finish_document();
  out_flush();
  return 0;
}
