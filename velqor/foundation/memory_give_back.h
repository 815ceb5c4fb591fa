#pragma once
// Memory freed by a big piece of work (a dialog's rows over 100,000 goods, copied again after each
// of its jobs) stays with the allocator, in pages scattered among live blocks, for as long as the
// program runs unless it is given back to the system. Giving it back walks every free block under
// the allocator's lock: with a big store that takes 30 ms to well over 100 ms on a busy machine,
// which the window thread must not wait for. It is done on a thread of its own.

// Asks for the free memory to be given back; returns at once. Asks made while a give-back runs
// are served by one more give-back after it.
void GiveBackFreeMemory();
// Waits until every give-back asked for so far has been done (a benchmark counting the memory
// the program holds, the program's end).
void WaitForFreeMemoryGivenBack();
