#include "typeset/typeset.h"

#include "ps/prologue.h"

void typeset_text() { write_prologue(); }
