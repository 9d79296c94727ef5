/*
 * Picks what a save puts on disk: the live settings, or a copy with one field swapped while
 * hot-keys are suspended.
 */
#include "settings/settings_writer.h"

#include "settings/settings_store.h"

namespace tessivane {

bool SettingsWriter::save() const {
    if (path_ == nullptr || !*path_) {
        return true;
    }
    if (!hotKeys_->isSuspended()) {
        return writeSettingsFile(*settings_, **path_);
    }
    AppSettings stored = *settings_;
    stored.hotkeysEnabled = hotKeys_->savedHotkeysEnabled();
    return writeSettingsFile(stored, **path_);
}

}  // namespace tessivane
