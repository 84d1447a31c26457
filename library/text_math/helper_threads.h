// Helper threads for work split into pieces: the calling thread and its
// helpers take the pieces from a counter the work shares.
#pragma once

#include <functional>

namespace File_Units {

// Runs `work` on the calling thread and on up to threads - 1 helper
// threads started under a Signal_Block, so that the termination handler
// runs on the program's own thread only (a helper the system refuses
// leaves its share to the others); returns when all have ended. The
// helpers are kept for the next call, asleep in between; a call made while
// another is running (from inside its work, or from another thread) starts
// threads of its own instead.
void Run_On_Helpers(int threads, const std::function<void()>& work);

// The threads KESTRANO_THREADS asks for (a positive number, at most 1024),
// or 0 when it is unset or holds no such number.
int Requested_Threads();

}  // namespace File_Units
