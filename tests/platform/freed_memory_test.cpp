// Heap pages freed between blocks that stay in use go back to the system
// when the program asks; without the ask glibc keeps them resident.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/freed_memory.h"
#include "tests/support/resident_memory.h"

namespace tessivane {
namespace {

TEST(FreedMemory, PagesFreedBetweenBlocksInUseGoBackWhenAsked) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep a heap of their own";
#elif !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc keeps freed pages until asked";
#else
    // Below glibc's threshold for blocks of their own, so they come from the
    // heap; the small block after them keeps the heap's top in use, so that
    // freeing them trims nothing by itself.
    constexpr std::size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 512;  // 32 MiB
    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    auto* pin = static_cast<char*>(std::malloc(64));
    std::memset(pin, 1, 64);
    for (char* block : blocks) {
        std::free(block);
    }
    const long freedButKept = testing::residentKiB();
    giveBackFreedMemory();
    const long afterwards = testing::residentKiB();
    std::free(pin);
    EXPECT_GT(freedButKept - afterwards, 8 * 1024)
        << "resident " << freedButKept << " KiB before, " << afterwards << " KiB after";
#endif
}

}  // namespace
}  // namespace tessivane
