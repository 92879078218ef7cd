// The clean-out worker, a program of its own; what it does is in platform/linux/worker.h.
#include "platform/linux/worker.h"

int main(int argc, char** argv) { return ozm::platform::RunWorker(argc, argv); }
