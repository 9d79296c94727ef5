// The controller's messages as the service's lines on standard error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controller/serial_link.h"
#include "served/message_lines.h"
#include "tests/support/text_lines.h"

namespace tessivane::served {
namespace {

using tessivane::testing::linesOf;

TEST(MessageLinesTest, EachMessageIsOneLineNamingTheProgram) {
    std::ostringstream err;
    MessageLines lines("tessivane-served", err);
    lines.show(kAppCaption, std::string(kFailedToOpenSerialPort) + "\nttyUSB0 does not exist");
    lines.show(kAppCaption,
               "Failed to open serial port!\nno permission for ttyUSB0\n\nsudo usermod -aG dialout "
               "$USER\n");
    EXPECT_EQ(linesOf(err.str()),
              (std::vector<std::string>{
                  "tessivane-served: Failed to open serial port! ttyUSB0 does not exist",
                  "tessivane-served: Failed to open serial port! no permission for ttyUSB0 sudo "
                  "usermod -aG dialout $USER"}));
}

// A port tried once a second says why once, not once a second; a new cause
// is said, and so is the old one again after it.
TEST(MessageLinesTest, ARepeatIsSaidAgainOnlyAfterAnotherMessage) {
    std::ostringstream err;
    MessageLines lines("tessivane-served", err);
    for (const char* text : {"gone", "gone", "gone", "in use", "in use", "gone"}) {
        lines.show(kAppCaption, text);
    }
    EXPECT_EQ(linesOf(err.str()),
              (std::vector<std::string>{"tessivane-served: gone", "tessivane-served: in use",
                                        "tessivane-served: gone"}));
}

// The serial worker and the poll thread both report; their lines never mix.
TEST(MessageLinesTest, LinesFromManyThreadsStayWhole) {
    std::ostringstream err;
    MessageLines lines("p", err);
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&lines, t] {
            for (int i = 0; i < kEach; ++i) {
                lines.show(kAppCaption, "thread " + std::to_string(t) + " message " +
                                            std::to_string(i) + "\nsecond part");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const auto written = linesOf(err.str());
    EXPECT_EQ(written.size(), static_cast<std::size_t>(kThreads * kEach));
    for (const std::string& line : written) {
        EXPECT_EQ(line.rfind("p: thread ", 0), 0u) << line;
        EXPECT_NE(line.find(" second part"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tessivane::served
