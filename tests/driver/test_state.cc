#include "driver/test_state.h"

#include "driver/args.h"
#include "driver/settings.h"
#include "driver/textfile.h"
#include "ps/out.h"
#include "ttf/fonts.h"
#include "ttf/pdf_fonts.h"
#include "typeset/layout.h"

void reset_run_state() {
  out_discard();
  settings_reset();
  args_reset();
  ttf_fonts_reset();
  text_close();
  text_file_name.clear();
  layout = Layout{};
  pdf_fonts_reset();
}
