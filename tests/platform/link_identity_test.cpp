// A link made anew is told from the one that was there, even when it gets the
// freed inode and the same target back; an untouched link is the same.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/link_identity.h"
#include "tests/support/scratch_folder.h"

namespace tessivane::testing {
namespace {

TEST(LinkIdentity, OnlyALinkMadeAnewDiffers) {
    ScratchFolder scratch;
    const std::filesystem::path link = scratch.path() / "unit";
    std::filesystem::create_symlink("/dev/pts/7", link);
    const auto before = linkIdentity(link.string());
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->target, "/dev/pts/7");
    EXPECT_EQ(linkIdentity(link.string()), before) << "an untouched link";

    // Past the coarsest clock a file system stamps changes with.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/pts/7", link);
    const auto remade = linkIdentity(link.string());
    ASSERT_TRUE(remade.has_value());
    EXPECT_NE(remade, before) << "removed and made again with the same target";

    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/pts/8", link);
    EXPECT_NE(linkIdentity(link.string()), remade) << "a new target";
}

TEST(LinkIdentity, WhatIsNoLinkHasNone) {
    ScratchFolder scratch;
    const std::filesystem::path file = scratch.path() / "plain";
    std::filesystem::create_directories(file);
    EXPECT_FALSE(linkIdentity(file.string()).has_value());
    EXPECT_FALSE(linkIdentity((scratch.path() / "missing").string()).has_value());
    EXPECT_FALSE(linkIdentity("").has_value());
}

}  // namespace
}  // namespace tessivane::testing
