/*
 * Saves the mirrored screen as a PNG file or puts it on the clipboard. Both commands first go
 * through screenOrSay, which returns the current image or tells the user there is none. Saving
 * then asks for a path and scale through the replaceable asker and keeps the answer in last_, from
 * which copying takes its scale. In the file dialog the scale travels as the position of the
 * chosen name filter.
 */
#include "app/window/screen_image_commands.h"

#include <algorithm>

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "gui/screen_png.h"
#include "platform/message_box.h"
#include "platform/plug/enlarge_nearest.h"

namespace tessivane {

namespace {

constexpr const char* kDefaultFileName = "screen.png";

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

// For a 240x64 screen, scale 1 gives "PNG image, 240x64 (*.png)" and scale 3 gives "PNG image, 3x
// 720x192 (*.png)". The texts must differ between scales, because askWithFileDialog finds the
// scale by looking up the text.
QString screenPngFilter(int scale, int width, int height) {
    const QString size = QStringLiteral("%1x%2").arg(width * scale).arg(height * scale);
    if (scale == 1) {
        return QStringLiteral("PNG image, %1 (*.png)").arg(size);
    }
    return QStringLiteral("PNG image, %1x %2 (*.png)").arg(scale).arg(size);
}

std::optional<ScreenSaveChoice> askWithFileDialog(QWidget& parent, const ScreenSaveChoice& proposal,
                                                  const ScreenImage& screen) {
    QStringList filters;
    // Filters are added in scale order, so index i stands for kMinScreenPngScale + i, both here
    // and when the answer is read back.
    for (int scale = kMinScreenPngScale; scale <= kMaxScreenPngScale; ++scale) {
        filters << screenPngFilter(scale, screen.width, screen.height);
    }
    QFileDialog dialog(&parent, QString::fromUtf8(kSaveScreenDialogCaption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(proposal.scale - kMinScreenPngScale));
    // The dialog adds it before it asks about overwriting, so it asks about
    // the name that is written.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(fromPath(proposal.path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // If the selected filter is not in the list, indexOf gives -1 and the proposed scale is kept.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return ScreenSaveChoice{dialog.selectedFiles().front().toStdString(),
                            index < 0 ? proposal.scale : kMinScreenPngScale + index};
}

QImage toQImage(const Bitmap& bitmap) {
    // The bitmap has QImage's premultiplied ARGB32 layout; the copy is opaque RGB.
    const QImage wrapped(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width,
                         bitmap.height, bitmap.width * 4, QImage::Format_ARGB32_Premultiplied);
    // The wrapper only borrows the bitmap's pixels. Converting to another format allocates new
    // ones, so the result outlives the bitmap; copyScreen relies on this, as it passes a
    // temporary.
    return wrapped.convertToFormat(QImage::Format_RGB32);
}

ScreenImageCommands::ScreenImageCommands(QWidget& owner, ScreenSource currentScreen)
    : owner_(owner),
      currentScreen_(std::move(currentScreen)),
      asker_(askWithFileDialog),
      last_{std::filesystem::path(QDir::homePath().toStdString()) / kDefaultFileName,
            kMinScreenPngScale} {}

void ScreenImageCommands::saveScreenAs() {
    const std::optional<ScreenImage> screen = screenOrSay();
    if (!screen) {
        return;
    }
    // The screen is fetched before asking, so the sizes offered and the picture written come from
    // the same image.
    const std::optional<ScreenSaveChoice> choice = asker_(owner_, last_, *screen);
    // A replaced asker may return an empty path, which counts as a cancel and leaves last_ as it
    // was.
    if (!choice || choice->path.empty()) {
        return;
    }
    // Stored before writing, so even after a failed save the next dialog proposes this choice and
    // Copy Screen uses its scale. The clamp guards against an asker that returns a scale out of
    // range.
    last_ = {withPngExtension(choice->path),
             std::clamp(choice->scale, kMinScreenPngScale, kMaxScreenPngScale)};
    if (const std::error_code cause = saveScreenPng(screen->bitmap, last_.scale, last_.path)) {
        say(QStringLiteral("Could not save the screen to %1: %2")
                .arg(fromPath(last_.path), QString::fromStdString(cause.message())),
            true);
    }
}

void ScreenImageCommands::copyScreen() {
    if (const std::optional<ScreenImage> screen = screenOrSay()) {
        QGuiApplication::clipboard()->setImage(
            toQImage(enlargeNearest(screen->bitmap, last_.scale)));
    }
}

std::optional<ScreenImage> ScreenImageCommands::screenOrSay() const {
    // An unset source, no image and an empty bitmap all lead to the same message.
    std::optional<ScreenImage> screen = currentScreen_ ? currentScreen_() : std::nullopt;
    if (!screen || screen->bitmap.isEmpty()) {
        say(QString::fromUtf8(kNoScreenYetText), false);
        return std::nullopt;
    }
    return screen;
}

void ScreenImageCommands::say(const QString& text, bool failure) const {
    QMessageBox box(failure ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromUtf8(kAppCaption), text, QMessageBox::Ok, &owner_);
    // A path or system message may contain characters that Qt would otherwise take for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tessivane
