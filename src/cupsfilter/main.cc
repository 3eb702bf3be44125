/*
 * Passes the command line unchanged to filter_main, whose result becomes the exit status.
 */
#include "cupsfilter/filter.h"

int main(int argc, char** argv) {
  return filter_main(argc, argv);
}
