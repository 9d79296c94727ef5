// Eventide > Program Change: the user types a program number and GO loads it
// by keying it in on the unit. Modeless, beside the main window; hot-keys are
// held off while it is open, so typing the number presses no key.
#pragma once

#include <QDialog>

#include "app/hot_key_suspension.h"
#include "app/program_change_runner.h"
#include "protocol/program_change.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessivane {

// The controls' ids; each control's objectName is "programChange" followed
// by its id.
enum ProgramChangeControl : int {
    kProgramGo = 40130,
    kProgramNumber = 40131,
    kProgramCurrent = 40132,
    kProgramDspA = 40133,
    kProgramDspB = 40134,
};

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
    QRadioButton* target(int id) const;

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
