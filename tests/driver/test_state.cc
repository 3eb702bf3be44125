/*
 * Passes the unit tests' reset on to run_reset, keeping nothing here.
 */
#include "driver/test_state.h"

#include "driver/run.h"

void reset_run_state() { run_reset(); }
