// Eventide > Program Change: the user types a program number and GO loads it
// by keying it in on the unit. Modeless, beside the main window; hot-keys are
// held off while it is open, so typing the number presses no key.
#pragma once

#include <string_view>
#include <utility>

#include <QDialog>

#include "app/dialogs/control_names.h"
#include "app/dialogs/program_change_runner.h"
#include "hotkeys/hot_key_suspension.h"
#include "protocol/program_change.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessivane {

// The dialog's controls; the three targets are hidden.
enum class ProgramChangeControl { Go, Number, Current, DspA, DspB };

// The objectNames stay as they always were: scripts and tests find controls by them.
inline constexpr std::pair<ProgramChangeControl, std::string_view> kProgramChangeObjectNames[] = {
    {ProgramChangeControl::Go, "programChange40130"},
    {ProgramChangeControl::Number, "programChange40131"},
    {ProgramChangeControl::Current, "programChange40132"},
    {ProgramChangeControl::DspA, "programChange40133"},
    {ProgramChangeControl::DspB, "programChange40134"},
};

constexpr std::string_view objectNameOf(ProgramChangeControl control) {
    return objectNameIn(kProgramChangeObjectNames, control);
}

inline constexpr const char* kProgramChangeCaption = "Program Change";
inline constexpr const char* kProgramErrorCaption = "Error";
inline constexpr const char* kNoCharactersEntered = "No characters entered.";
inline constexpr const char* kTooManyCharacters = "Too many characters.";
inline constexpr int kMaxProgramCharacters = kProgramNumberDigits;

class ProgramChangeDialog : public QDialog {
  public:
    // Both outlive the dialog.
    ProgramChangeDialog(HotKeySuspension& hotKeys, ProgramChangeRunner& runner,
                        QWidget* parent = nullptr);
    ~ProgramChangeDialog() override;

    QLineEdit* numberField() const { return number_; }
    QPushButton* goButton() const { return go_; }
    QRadioButton* target(ProgramChangeControl control) const;

    // Escape and the close box too. The dialog deletes itself.
    void reject() override;

  private:
    void buildControls();
    void go();
    void showError(const char* text);
    void setSequenceRunning(bool running);
    void detach();

    ProgramChangeRunner& runner_;
    bool attached_ = true;  // to the runner's finished handler
    HotKeySuspension::Hold hotKeyHold_;
    QLineEdit* number_ = nullptr;
    QPushButton* go_ = nullptr;
};

}  // namespace tessivane
