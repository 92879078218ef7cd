/*
 * Switches standard output to binary mode, so the C runtime writes '\n' without adding a carriage
 * return.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "probe_io.h"

void ozm::probe::RawStdout() { _setmode(_fileno(stdout), _O_BINARY); }
