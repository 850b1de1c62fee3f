#ifndef KESTRUM_TESTS_FORMAT_FILES_H
#define KESTRUM_TESTS_FORMAT_FILES_H

// The format helpers live in format_test_util.h; this name stays for the
// tests that include it.
#include "format_test_util.h"

#endif
