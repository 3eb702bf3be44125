/*
 * Passes the arguments to run_main, whose result becomes the exit status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return run_main(argc, argv); }
