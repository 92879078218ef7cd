/*
 * Standard output needs no mode change here, so the function does nothing.
 */
#include "probe_io.h"

void ozm::probe::RawStdout() {}
