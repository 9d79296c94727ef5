// The program's own back-end modules (the MIDI and the audio libraries'
// glue), loaded on first use: a start that needs neither loads neither
// library, nor the sound servers' client libraries behind them.
#pragma once

#include <filesystem>
#include <string>

namespace tessivane {

// The installed program keeps its modules in ../lib/tessivane-remote beside
// its own folder. Programs run from the build tree (tests, benchmarks) name
// the build's module folder here, before the first load.
void setBackendModuleFolder(std::filesystem::path folder);
std::filesystem::path backendModuleFolder();

// The address of `symbol` in the module `fileName` of that folder, loading
// the module on first use; it stays loaded for the life of the process.
// Null when either cannot be had, with the loader's reason in `why`.
void* backendModuleSymbol(const char* fileName, const char* symbol, std::string& why);

}  // namespace tessivane
