#pragma once
// The clean-out worker program, whose main() is in worker/.

namespace ozm::platform {

// ozmirel-worker [SIZE] [--parent PID] [--verify] [--touch] [--threads N] [--pause-ms N]
// Takes and writes one block of SIZE bytes for the program's clean-out, answers on stdout
// with '+' (written) or '-' (refused), holds the block until stdin ends, then exits. Without
// SIZE it first gets ready and waits for the size as a line on stdin: that is a worker
// standing by. The end of stdin before that line ends it quietly; a line that is not a size
// is refused. PID is the program that started it (else its parent as it starts): it dies
// with that program.
int RunWorker(int argc, char** argv);

}  // namespace ozm::platform
