// Hands pages that the allocator holds free back to the system.
#pragma once

namespace tessivane {

// After a burst of large short-lived blocks (a decoded picture, unpacked
// patches) glibc keeps the freed pages between the small blocks that stay,
// and gives them back only when asked. Elsewhere this does nothing.
void giveBackFreedMemory();

}  // namespace tessivane
