#pragma once

// Work the console moves off its event loop (reading grids, checkpoints) runs at a lower
// priority than the event loop: on a small machine it would otherwise take the CPU from the
// thread that answers the PCs just when a hall hands in. It still runs, only later.
namespace backgroundpriority {
// Lowers the calling thread's priority; without effect where the system refuses.
void lowerCurrentThread();
} // namespace backgroundpriority
