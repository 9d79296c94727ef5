#include "app/dialogs/program_change_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace tessivane {

namespace {

QString controlName(ProgramChangeControl control) {
    const std::string_view name = objectNameOf(control);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

ProgramChangeDialog::ProgramChangeDialog(HotKeySuspension& hotKeys, ProgramChangeRunner& runner,
                                         QWidget* parent)
    : QDialog(parent), runner_(runner), hotKeyHold_(hotKeys.hold()) {
    setWindowTitle(QString::fromUtf8(kProgramChangeCaption));
    setModal(false);
    buildControls();
    // A sequence started from an earlier dialog may still be keying in.
    setSequenceRunning(runner_.isRunning());
    runner_.setFinishedHandler([this] { setSequenceRunning(false); });
}

ProgramChangeDialog::~ProgramChangeDialog() {
    detach();
}

QRadioButton* ProgramChangeDialog::target(ProgramChangeControl control) const {
    return findChild<QRadioButton*>(controlName(control));
}

// The three targets are kept, hidden and unchecked, as the unit's DSP choice
// was once planned; nothing reads them. Hidden, they take no room in the
// layout.
void ProgramChangeDialog::buildControls() {
    using enum ProgramChangeControl;
    auto* box = new QGroupBox(this);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("Program"), box));
    number_ = new QLineEdit(box);
    number_->setObjectName(controlName(Number));
    // Digits only while typing; the sequence skips anything else that arrives.
    number_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number_));
    row->addWidget(number_);
    go_ = new QPushButton(QStringLiteral("GO"), box);
    go_->setObjectName(controlName(Go));
    go_->setDefault(true);  // Enter in the field presses GO
    row->addWidget(go_);
    connect(go_, &QPushButton::clicked, this, [this] { go(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    const std::pair<ProgramChangeControl, const char*> targets[] = {
        {Current, "Current"}, {DspA, "DSP A"}, {DspB, "DSP B"}};
    for (const auto& [id, text] : targets) {
        auto* button = new QRadioButton(QString::fromUtf8(text), this);
        button->setObjectName(controlName(id));
        button->hide();
        layout->addWidget(button);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgramChangeDialog::go() {
    const QString text = number_->text();
    if (text.isEmpty()) {
        showError(kNoCharactersEntered);
        return;
    }
    if (text.size() > kMaxProgramCharacters) {
        showError(kTooManyCharacters);
        reject();
        return;
    }
    if (runner_.start(text.toStdString())) {
        setSequenceRunning(true);
    }
}

void ProgramChangeDialog::showError(const char* text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kProgramErrorCaption),
                    QString::fromUtf8(text), QMessageBox::Ok, this);
    box.exec();
}

// One sequence at a time: nothing to press or type until it has ended.
void ProgramChangeDialog::setSequenceRunning(bool running) {
    number_->setEnabled(!running);
    go_->setEnabled(!running);
}

void ProgramChangeDialog::reject() {
    detach();
    QDialog::reject();
    deleteLater();
}

// A sequence still running keeps its own hold on the hot-keys. A new dialog
// may have taken the finished handler before this one is deleted.
void ProgramChangeDialog::detach() {
    if (!attached_) {
        return;
    }
    attached_ = false;
    runner_.setFinishedHandler({});
    hotKeyHold_.release();
}

}  // namespace tessivane
