// Test entry point: the engine log stays off the console (tests read it through LogCapture).
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
// The web build's tests run as WebAssembly under node, one process with no others: what starts the
// phalanx executable, forks, kills or mounts cannot run there. Those tests are left out by name,
// each listed with its reason, and everything else runs.
struct WebSkip {
    const char* tests;  // a GoogleTest filter pattern
    const char* reason;
};
constexpr WebSkip kWebSkips[] = {
    {"CommandLine.*", "runs the phalanx executable as a process"},
    {"SaveCommandTest.*", "runs the phalanx executable as a process"},
    {"ContentCopy.*", "runs the phalanx executable as a process"},
    {"BotTest.*", "the bot's workers are processes"},
    {"ReadmeAndHelp.*", "runs the phalanx executable as a process"},
    {"VersionAndChangelog.*", "runs the phalanx executable as a process"},
    {"LevelLimits.EveryFileOrFolderThatCannotBeReadIsAFaultWithItsPath",
     "named pipes and unreadable files (a real file system)"},
    {"HeadlessRun.TheCommandPrintsOneJsonLineAndRejectsBadInput", "runs the phalanx executable as a process"},
    {"HeadlessRun.ASecondGameOnTheSameDataFolderIsRefusedOrWaits", "runs the phalanx executable as processes"},
    {"*SaveSurvival*", "kills a writer process, mounts folders and limits file sizes (a real file system)"},
    {"Settings.TheSwitchesWriteTheSaveAndANewProcessReadsThemOff", "reads the save in a new process"},
    {"StorageFiles.LeftoverTemporariesOfGoneProcessesAreRemovedOthersStay", "tells live processes from gone ones"},
    {"StorageFiles.AnAppendThatFailsPartWayIsCutOff", "limits the file size (a real file system)"},
    {"StorageFiles.ReadRefusesWhatIsNotAPlainFileWithoutWaitingAndFilesAboveTheLimit",
     "named pipes and devices (a real file system)"},
    {"SaveFileDamage.AnythingButAPlainFileIsKeptAsideAsDamagedAndTheNextSaveWorks",
     "named pipes and devices (a real file system)"},
    {"SaveFileDamage.LoadingRemovesTemporariesThatAKilledWriteLeft", "tells live processes from gone ones"},
    {"LevelWatchTest.*", "file modification times (and --watch is not in the web build)"},
    {"SingletonTest.AnAccessFromAnotherThreadWaitsForTheCreationUnderWay", "a second thread (this build has none)"},
};

void LeaveOutWhatTheWebCannotRun() {
    std::string negative;
    for (const WebSkip& s : kWebSkips) {
        std::printf("[  SKIPPED ] %s: %s (not in the web build)\n", s.tests, s.reason);
        negative += std::string(negative.empty() ? "" : ":") + s.tests;
    }
    std::string filter = ::testing::GTEST_FLAG(filter);
    filter += (filter.find('-') == std::string::npos ? "-" : ":") + negative;
    ::testing::GTEST_FLAG(filter) = filter;
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("PHALANX_TEST_LOG")) phx::log::SetConsoleEnabled(false);
#ifdef __EMSCRIPTEN__
    LeaveOutWhatTheWebCannotRun();
#endif
    return RUN_ALL_TESTS();
}
