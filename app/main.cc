/*
 * Hands the arguments to kestrum_main and returns its result as the exit status.
 */
#include "driver.h"

int main(int argc, char** argv) { return kestrum_main(argc, argv); }
