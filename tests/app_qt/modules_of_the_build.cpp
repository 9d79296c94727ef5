// The window program's MIDI and audio modules as built beside these tests,
// named before main: every RemoteApp of the test program loads these.
#include "platform/backend_module.h"

namespace {

[[maybe_unused]] const bool modulesNamed = [] {
    tessivane::setBackendModuleFolder(TESSIVANE_MODULE_DIR);
    return true;
}();

}  // namespace
