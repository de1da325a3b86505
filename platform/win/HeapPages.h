// The program's heap in large pages. A start-up touches much fresh memory (the graphics driver's buffers, the
// sound mixer, decoded pictures, the game's tables), and each 4 KB page costs a fault at its first write, which a
// virtual machine makes dear; the system maps 2 MB at a fault where the memory is marked for it.
#pragma once

namespace platform {

// From the call on, the heap grows in large steps marked for 2 MB pages; blocks up to 32 MB come from it (not from
// mappings of their own) and freed memory stays in it for the next blocks instead of going back to the system and
// being faulted in again. Threads started after the call take their blocks from it too (no heap of their own), so
// it is called before the first thread. Costs resident memory (a 2 MB page is whole once written), so a program that runs
// without a display does not call it.
void UseLargeHeapPages();

}  // namespace platform
