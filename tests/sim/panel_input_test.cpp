// The simulated unit's own front panel, driven by lines on its standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/key_table.h"
#include "sim/panel_input.h"
#include "sim/simulated_unit.h"

namespace tessivane::sim {
namespace {

TEST(PanelKeyForLine, NamesAKeyOrNothing) {
    struct Case {
        std::string_view line;
        std::optional<int> key;
    };
    const Case cases[] = {
        {"press Program", kProgram},     {"press Two", kOne + 1},
        {"press Two\r", kOne + 1},  // typed on a terminal that sends CR LF
        {"press SoftKey1", kSoftKey1},   {"press program", kProgram},
        {"press", std::nullopt},         {"Program", std::nullopt},
        {"press Nothing", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panelKeyForLine(c.line), c.key) << c.line;
    }
}

class PanelInputPipe : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(ends_), 0); }
    void TearDown() override {
        ::close(ends_[0]);
        if (ends_[1] >= 0) {
            ::close(ends_[1]);
        }
    }
    void type(std::string_view text) {
        ASSERT_EQ(::write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeWriter() {
        ::close(ends_[1]);
        ends_[1] = -1;
    }
    int ends_[2] = {-1, -1};
};

// Whole lines only, across reads; bad and overlong lines are dropped without
// losing the ones after them; nothing waiting returns at once.
TEST_F(PanelInputPipe, TakesTheKeysOfWholeLinesAndNeverBlocks) {
    PanelInput input(ends_[0]);
    EXPECT_TRUE(input.takeWaitingKeys().empty());
    type("press Program\npress Tw");
    EXPECT_EQ(input.takeWaitingKeys(), std::vector<int>{kProgram});
    type("o\nwhat\n" + std::string(5000, 'x') + "\npress Enter\n");
    EXPECT_EQ(input.takeWaitingKeys(), (std::vector<int>{kOne + 1, kEnter}));
    closeWriter();
    EXPECT_TRUE(input.takeWaitingKeys().empty());
    EXPECT_TRUE(input.takeWaitingKeys().empty());  // after the end: no read, no wait
}

// The panel changes the screen, and the remote has not sent the key.
TEST(PressOnPanel, ChangesTheScreenWithoutAKeyReceived) {
    SimulatedUnit unit;
    const MonoBitmap before = unit.screen();
    unit.pressOnPanel(kProgram);
    EXPECT_NE(unit.screen().bytes, before.bytes);
    EXPECT_TRUE(unit.receivedKeys().empty());
}

}  // namespace
}  // namespace tessivane::sim
