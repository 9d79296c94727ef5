// The window program's back-end modules: found in the build's module folder,
// and a folder without them, or with a damaged one, leaves the program
// without MIDI or audio, never without a window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/backend_entry_points.h"
#include "platform/backend_module.h"
#include "platform/loaded_backends.h"
#include "tests/support/scratch_folder.h"

namespace tessivane::testing {
namespace {

TEST(BackendModule, EachEntryIsFoundInTheBuildsModules) {
    setBackendModuleFolder(TESSIVANE_MODULE_DIR);
    for (const auto& [file, entry] : {std::pair{kMidiModuleFile, kOpenMidiClientsEntry},
                                      std::pair{kAudioModuleFile, kMakeAudioBackendEntry}}) {
        std::string why;
        EXPECT_NE(backendModuleSymbol(file, entry, why), nullptr) << file << ": " << why;
        EXPECT_EQ(backendModuleSymbol(file, "no_such_entry", why), nullptr) << file;
        EXPECT_NE(why.find("no_such_entry"), std::string::npos) << why;
    }
}

TEST(BackendModule, WithoutAUsableModuleThereIsNoMidiAndAnAudioApiWithNoDevices) {
    ScratchFolder empty;
    ScratchFolder damaged;
    std::ofstream(damaged.path() / kMidiModuleFile) << "not a library";
    std::ofstream(damaged.path() / kAudioModuleFile) << "not a library";
    for (const ScratchFolder* folder : {&empty, &damaged}) {
        setBackendModuleFolder(folder->path());
        std::string why;
        EXPECT_EQ(backendModuleSymbol(kMidiModuleFile, kOpenMidiClientsEntry, why), nullptr);
        EXPECT_NE(why.find(folder->path().string()), std::string::npos) << why;

        const MidiClients clients = openLoadedMidiClients("in", "out");
        EXPECT_EQ(clients.input, nullptr);
        EXPECT_EQ(clients.output, nullptr);
        for (int driver : {0, 1}) {
            const auto audio = makeLoadedAudioBackend(driver);
            ASSERT_NE(audio, nullptr);
            EXPECT_TRUE(audio->devices().empty());
            EXPECT_FALSE(audio->openStream({}, {}));
            EXPECT_FALSE(audio->isStreamOpen());
        }
    }
}

// Without /proc/self/exe there is no folder: nothing is looked for on the
// library path under a bare name.
TEST(BackendModule, NoFolderLoadsNothing) {
    for (const char* folder : {"", "lib/tessivane-remote"}) {
        setBackendModuleFolder(folder);
        std::string why;
        EXPECT_EQ(backendModuleSymbol(kMidiModuleFile, kOpenMidiClientsEntry, why), nullptr)
            << folder;
        EXPECT_EQ(why, "no folder for the program's modules") << folder;
    }
}

}  // namespace
}  // namespace tessivane::testing
