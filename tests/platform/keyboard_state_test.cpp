/*
 * Key events go in through keyDown, keyUp and keyRepeated and are read back through queries, which
 * shows that a key's down state and its unasked press are kept apart, and that a take query uses
 * up the press but not the down state.
 */
#include "platform/keyboard_state.h"

#include <gtest/gtest.h>

namespace tessivane {
namespace {

constexpr int kKey = 0x65;
constexpr int kPrefix = 0x11;

TEST(KeyMarksTest, APressIsReportedToTheFirstQueryOnly) {
    KeyMarks marks;
    EXPECT_FALSE(marks.takePressed(kKey));
    marks.keyDown(kKey);
    marks.keyUp(kKey);
    EXPECT_TRUE(marks.takePressed(kKey));
    EXPECT_FALSE(marks.takePressed(kKey));
}

TEST(KeyMarksTest, AKeyStillDownCountsForThePrefixTestButIsNoNewPress) {
    KeyMarks marks;
    marks.keyDown(kPrefix);
    // Uses up the press mark, so the next query is true only because the key is down.
    EXPECT_TRUE(marks.takeDownOrPressed(kPrefix));
    EXPECT_TRUE(marks.takeDownOrPressed(kPrefix)) << "down now";
    EXPECT_FALSE(marks.takePressed(kPrefix));
    marks.keyUp(kPrefix);
    EXPECT_FALSE(marks.takeDownOrPressed(kPrefix));
}

TEST(KeyMarksTest, ARepeatOfAHeldKeyKeepsItDownWithoutANewPress) {
    KeyMarks marks;
    marks.keyDown(kKey);
    EXPECT_TRUE(marks.takePressed(kKey));
    marks.keyUp(kKey);
    marks.keyRepeated(kKey);
    EXPECT_TRUE(marks.isDown(kKey));
    EXPECT_FALSE(marks.takePressed(kKey));
}

TEST(KeyMarksTest, ReleasingEverythingKeepsThePressesNotYetAskedFor) {
    KeyMarks marks;
    marks.keyDown(kKey);
    marks.keyDown(kPrefix);
    // Clears the down state but leaves both press marks, so kPrefix still needs forgetPress before
    // it answers false.
    marks.releaseAll();
    EXPECT_FALSE(marks.isDown(kKey));
    EXPECT_TRUE(marks.takePressed(kKey));
    marks.forgetPress(kPrefix);
    EXPECT_FALSE(marks.takeDownOrPressed(kPrefix));
}

TEST(KeyMarksTest, CodesOutsideTheTableAreIgnored) {
    KeyMarks marks;
    // Zero counts as outside too, so it leaves no mark.
    for (int code : {0, -1, 256, 100000}) {
        marks.keyDown(code);
        EXPECT_FALSE(marks.isDown(code)) << code;
        EXPECT_FALSE(marks.takePressed(code)) << code;
        EXPECT_FALSE(marks.takeDownOrPressed(code)) << code;
    }
}

}  // namespace
}  // namespace tessivane
