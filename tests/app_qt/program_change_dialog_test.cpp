// The Program Change dialog on its own: what GO does with the typed text, the
// input errors, one sequence at a time, and the hot-key switch that the
// dialog, a running sequence and Preferences hold off between them. The
// sequence here is a gate the test opens, so nothing waits on real pauses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/dialogs/program_change_dialog.h"
#include "app/dialogs/program_change_runner.h"
#include "hotkeys/hot_key_suspension.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

// The controller's queue as the runner sees it: it records each number and
// holds the sequence's end until the test opens the gate; from then on every
// sequence ends at once. An end reaches the runner later on the GUI thread,
// as the program's mailbox brings it there.
class GatedSequence {
  public:
    void run(const std::string& number, std::function<void()> ended) {
        numbers_.push_back(number);
        if (open_) {
            QTimer::singleShot(0, std::move(ended));
        } else {
            pending_.push_back(std::move(ended));
        }
    }
    void open() {
        open_ = true;
        for (std::function<void()>& ended : pending_) {
            QTimer::singleShot(0, std::move(ended));
        }
        pending_.clear();
    }
    const std::vector<std::string>& numbers() const { return numbers_; }

  private:
    bool open_ = false;
    std::vector<std::string> numbers_;
    std::vector<std::function<void()>> pending_;
};

class ProgramChangeDialogTest : public ::testing::Test {
  protected:
    ~ProgramChangeDialogTest() override {
        for (const QPointer<ProgramChangeDialog>& dialog : dialogs) {
            delete dialog.data();
        }
    }

    ProgramChangeDialog* openDialog() {
        auto* dialog = new ProgramChangeDialog(hotKeys, runner);
        dialogs.push_back(dialog);
        dialog->show();
        return dialog;
    }
    std::uint8_t hotkeysSwitch() const { return settings.hotkeysEnabled.get(); }
    static bool isGone(const QPointer<ProgramChangeDialog>& dialog) {
        return processEventsUntil([&] { return dialog.isNull(); });
    }
    static bool isReady(const ProgramChangeDialog* dialog) {
        return dialog->goButton()->isEnabled() && dialog->numberField()->isEnabled();
    }

    AppSettings settings;
    HotKeySuspension hotKeys{settings.hotkeysEnabled};
    GatedSequence sequence;
    ProgramChangeRunner runner{[this](const std::string& number, std::function<void()> ended) {
                                   sequence.run(number, std::move(ended));
                               },
                               hotKeys};
    std::vector<QPointer<ProgramChangeDialog>> dialogs;
};

TEST_F(ProgramChangeDialogTest, TheTargetsAreThereButHiddenAndUnchecked) {
    ProgramChangeDialog* dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Program Change");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->goButton()->isDefault());
    for (const auto& [id, text] : {std::pair{ProgramChangeControl::Current, "Current"},
                                   std::pair{ProgramChangeControl::DspA, "DSP A"},
                                   std::pair{ProgramChangeControl::DspB, "DSP B"}}) {
        const QRadioButton* target = dialog->target(id);
        ASSERT_NE(target, nullptr) << text;
        EXPECT_EQ(target->text(), text);
        EXPECT_FALSE(target->isVisible()) << text;
        EXPECT_FALSE(target->isChecked()) << text;
    }
}

// Scripts and tests find the controls by these names.
TEST_F(ProgramChangeDialogTest, ControlsKeepTheirNames) {
    ProgramChangeDialog* dialog = openDialog();
    const struct {
        ProgramChangeControl control;
        const char* name;
        QWidget* widget;
    } named[] = {
        {ProgramChangeControl::Go, "programChange40130", dialog->goButton()},
        {ProgramChangeControl::Number, "programChange40131", dialog->numberField()},
        {ProgramChangeControl::Current, "programChange40132",
         dialog->target(ProgramChangeControl::Current)},
        {ProgramChangeControl::DspA, "programChange40133",
         dialog->target(ProgramChangeControl::DspA)},
        {ProgramChangeControl::DspB, "programChange40134",
         dialog->target(ProgramChangeControl::DspB)},
    };
    for (const auto& entry : named) {
        EXPECT_EQ(objectNameOf(entry.control), entry.name);
        ASSERT_NE(entry.widget, nullptr) << entry.name;
        EXPECT_EQ(dialog->findChild<QWidget*>(entry.name), entry.widget) << entry.name;
    }
}

// Enter in the field is GO. While the sequence runs nothing can start another;
// the dialog stays for the next number.
TEST_F(ProgramChangeDialogTest, EnterRunsTheTypedDigitsOneSequenceAtATime) {
    ProgramChangeDialog* dialog = openDialog();
    QTest::keyClicks(dialog->numberField(), "4x2.");
    EXPECT_EQ(dialog->numberField()->text(), "42") << "only digits can be typed";
    QTest::keyClick(dialog->numberField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !sequence.numbers().empty(); }));
    EXPECT_FALSE(dialog->goButton()->isEnabled());
    EXPECT_FALSE(dialog->numberField()->isEnabled());
    EXPECT_FALSE(runner.start("7")) << "a second sequence began while one ran";

    sequence.open();
    ASSERT_TRUE(processEventsUntil([&] { return isReady(dialog); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(hotkeysSwitch(), 0) << "the open dialog still holds hot-keys off";

    dialog->numberField()->setText("12345678");  // the longest number taken
    dialog->goButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return isReady(dialog); }));
    EXPECT_EQ(sequence.numbers(), (std::vector<std::string>{"42", "12345678"}));
}

TEST_F(ProgramChangeDialogTest, AnEmptyOrTooLongNumberIsRefusedWithABox) {
    struct Case {
        QString text;
        QString message;
        bool staysOpen;
    };
    const Case cases[] = {
        {"", "No characters entered.", true},
        {"123456789", "Too many characters.", false},
    };
    for (const Case& c : cases) {
        QPointer<ProgramChangeDialog> dialog = openDialog();
        std::vector<QString> shown;
        MessageBoxWatcher watcher([&](QMessageBox& box) {
            shown.push_back(box.text());
            EXPECT_EQ(box.windowTitle(), "Error");
            EXPECT_EQ(box.parentWidget(), dialog.data());
            MessageBoxWatcher::pressOk(box);
        });
        dialog->numberField()->setText(c.text);
        dialog->goButton()->click();
        EXPECT_EQ(shown, std::vector<QString>{c.message});
        if (c.staysOpen) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(hotkeysSwitch(), 0);
            dialog->reject();
        } else {
            EXPECT_TRUE(isGone(dialog)) << c.text.toStdString();
        }
        EXPECT_EQ(hotkeysSwitch(), 1) << c.text.toStdString();
    }
    EXPECT_TRUE(sequence.numbers().empty());
}

TEST_F(ProgramChangeDialogTest, EscapeAndTheCloseBoxGiveBackTheUsersSwitch) {
    for (const std::uint8_t userSwitch : {1, 0}) {
        for (const bool byEscape : {true, false}) {
            settings.hotkeysEnabled = userSwitch;
            QPointer<ProgramChangeDialog> dialog = openDialog();
            EXPECT_EQ(hotkeysSwitch(), 0);
            if (byEscape) {
                QTest::keyClick(dialog->numberField(), Qt::Key_Escape);
            } else {
                dialog->close();
            }
            EXPECT_TRUE(isGone(dialog));
            EXPECT_EQ(hotkeysSwitch(), userSwitch) << "escape " << byEscape;
        }
    }
}

// Closing the dialog leaves the sequence to finish keying in, hot-keys held
// off; a dialog opened meanwhile waits for it before it takes a number.
TEST_F(ProgramChangeDialogTest, ASequenceOutlivesItsDialogAndHoldsHotKeysToTheEnd) {
    QPointer<ProgramChangeDialog> first = openDialog();
    first->numberField()->setText("5");
    first->goButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !sequence.numbers().empty(); }));
    first->reject();
    ASSERT_TRUE(isGone(first));
    EXPECT_EQ(hotkeysSwitch(), 0);

    ProgramChangeDialog* second = openDialog();
    EXPECT_FALSE(isReady(second));
    sequence.open();
    ASSERT_TRUE(processEventsUntil([&] { return isReady(second); }));
    EXPECT_EQ(hotkeysSwitch(), 0);
    second->reject();
    EXPECT_EQ(hotkeysSwitch(), 1);
}

// Holds end in any order; the switch comes back once, when the last one ends.
TEST(HotKeySuspensionTest, OverlappingHoldsGiveBackTheUsersSwitchOnce) {
    for (const std::uint8_t userSwitch : {1, 0}) {
        Flag hotkeysEnabled = userSwitch;
        HotKeySuspension suspension(hotkeysEnabled);
        HotKeySuspension::Hold dialog = suspension.hold();
        {
            HotKeySuspension::Hold preferences = suspension.hold();
            EXPECT_EQ(suspension.savedHotkeysEnabled(), userSwitch);
            dialog.release();
            dialog.release();  // a second release is no second end
            EXPECT_EQ(hotkeysEnabled.get(), 0);
        }
        EXPECT_EQ(hotkeysEnabled.get(), userSwitch);
        EXPECT_FALSE(suspension.isSuspended());
    }
}

}  // namespace
}  // namespace tessivane::testing
