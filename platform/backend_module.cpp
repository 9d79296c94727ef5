#include "platform/backend_module.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <optional>

namespace tessivane {

namespace {

std::mutex& moduleMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::filesystem::path>& chosenFolder() {
    static std::optional<std::filesystem::path> folder;  // guarded by moduleMutex()
    return folder;
}

std::filesystem::path besideTheProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return program.parent_path().parent_path() / "lib" / "tessivane-remote";
}

}  // namespace

void setBackendModuleFolder(std::filesystem::path folder) {
    std::lock_guard lock(moduleMutex());
    chosenFolder() = std::move(folder);
}

std::filesystem::path backendModuleFolder() {
    std::lock_guard lock(moduleMutex());
    if (!chosenFolder()) {
        chosenFolder() = besideTheProgram();
    }
    return *chosenFolder();
}

void* backendModuleSymbol(const char* fileName, const char* symbol, std::string& why) {
    const std::filesystem::path folder = backendModuleFolder();
    // A bare or relative name would send dlopen searching the library path.
    if (!folder.is_absolute()) {
        why = "no folder for the program's modules";
        return nullptr;
    }
    const std::filesystem::path path = folder / fileName;
    std::lock_guard lock(moduleMutex());
    // dlopen counts its own references; the map only spares a second lookup.
    static std::map<std::filesystem::path, void*> loaded;
    void*& handle = loaded[path];
    if (handle == nullptr) {
        // A full path: no search of the library path, so nothing in the
        // environment chooses what runs here.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* error = dlerror();
            why = error != nullptr ? error : "cannot load " + path.string();
            return nullptr;
        }
    }
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : std::string("no ") + symbol + " in " + path.string();
    }
    return address;
}

}  // namespace tessivane
