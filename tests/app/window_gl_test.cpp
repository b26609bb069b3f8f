// The game in a real window (under xvfb-run): a level played to its end by mouse events fed from a
// file, the window closed, the progress kept; and the recording of that play replayed headless to the
// same outcome, frame for frame.

#include "game/progress/UserPreferences.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built binary as a separate process and judges it by what a user could see: exit status,
// the two output streams and the files it leaves. Each test writes a script of timed mouse events,
// passes it to Phalanx with a data folder of its own, and checks the CommandResult. Phalanx sends
// the output through two fixed files in the scratch folder, so runs sharing that folder must
// follow one another; each result is read into memory before the next run overwrites them.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

CommandResult Phalanx(const phx::test::TempDataDir& scratch, const std::string& args, const std::string& env = "") {
    const std::string out = scratch.File("out.txt"), err = scratch.File("err.txt");
    const std::string command = env + "'" + PHALANX_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    CommandResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = phx::Storage::ReadFile(out);
    r.err = phx::Storage::ReadFile(err);
    return r;
}

// The last line of an output.
std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // The trailing newlines had to go first, or this would find the final one and return an empty
    // line. Text with no newline left is returned whole.
    const std::size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

TEST(WindowPlay, ALevelPlayedByMouseEndsTheWindowClosesAndTheRecordingReplaysTheSame) {
    phx::test::TempDataDir scratch;
    phx::test::TempDataDir windowData;
    // The replay needs a new player's folder: the win moves windowData on to level 2, while the
    // recording began on level 1.
    phx::test::TempDataDir replayData;
    const std::string events = scratch.File("events.txt");
    // After the loading fade (which takes no presses), as a player would; level 1's gates grow the
    // crowd on their left halves.
    std::ofstream(events) << "# the menu's button, the tutorial's tap, a drag to the left\n"
                             "1.5 click Tap To Play\n"
                             "2.5 down 108 300\n"
                             "2.6 up 108 300\n"
                             "3.5 down 108 300\n"
                             "4.0 move 60 300\n"
                             "10.0 up 60 300\n"
                             "33 close\n";
    const std::string record = scratch.File("record.txt");
    // The window is 216 wide, so the press at x 108 is in its middle and the move to 60 drags 48
    // to the left. The button then stays down until 10.0, holding the crowd on that side.
    const CommandResult played = Phalanx(scratch,
                                         "play --size 216x384 --frame-time 0.1 --json --events '" + events +
                                             "' --record '" + record + "' --data-dir '" + windowData.path() + "'");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string result = LastLine(played.out);
    EXPECT_NE(result.find("\"outcome\": \"won\""), std::string::npos) << result;

    // The win was saved before the window closed: the next start is level 2.
    const CommandResult saved = Phalanx(scratch, "save show --data-dir '" + windowData.path() + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The saved levelId counts from zero, so 1 stands for level 2.
    EXPECT_NE(saved.out.find("\"levelId\": 1"), std::string::npos) << saved.out;

    const CommandResult replay =
        Phalanx(scratch, "play --headless --json --input '" + record + "' --data-dir '" + replayData.path() + "'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    // Compares the whole JSON line, so any reported value that differs between window and replay
    // fails, not just the outcome.
    EXPECT_EQ(LastLine(replay.out), result);
}

// SDL's disk driver writes the window's mix to a file (32-bit floats, two channels, 48000 a second):
// with the music switched off in the save, the menu's tap and the first gate (its rising sweep and
// the new soldiers' pop) are what sounds, and nothing before the gate lasts that long.
TEST(WindowPlay, TheWindowPlaysTheGatesSoundThroughTheSoundDevice) {
    phx::test::TempDataDir scratch;
    phx::test::TempDataDir data;
    PlayerData quiet;
    quiet.music = false;
    phx::Storage::WriteFileAtomic(data.path() + "/userPreferences.dat", UserPreferences::Encode(quiet));
    const std::string events = scratch.File("events.txt");
    std::ofstream(events) << "1.5 click Tap To Play\n"
                             "2.5 down 108 300\n"
                             "2.6 up 108 300\n"
                             "3.5 down 108 300\n"
                             "4.0 move 60 300\n"
                             "7.0 close\n";
    const std::string mix = scratch.File("mix.raw");
    const CommandResult played = Phalanx(
        scratch, "play --size 216x384 --frame-time 0.02 --events '" + events + "' --data-dir '" + data.path() + "'",
        // The leak checker's thread stopper can crash on the disk driver's sound thread as the
        // process ends, on a busy machine; the leak checks of the same play run without a window.
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + mix + "' ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string bytes = phx::Storage::ReadFile(mix);
    ASSERT_GT(bytes.size(), 48000u) << "the device took under an eighth of a second of sound";
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        float left;
        std::memcpy(&left, bytes.data() + i, sizeof left);
        loud += std::fabs(left) > 0.01f;
    }
    const double seconds = static_cast<double>(loud) / 48000.0;
    // The tap is 0.035 s; the gate's sweep 0.28 s. No music: no more than the three of them.
    EXPECT_GT(seconds, 0.15) << "only the tap, or nothing, was heard";
    EXPECT_LT(seconds, 0.6) << "more than the tap and the gate sounded";
}

TEST(WindowPlay, ClosingTheWindowAtTheMenuEndsWithStatusZero) {
    phx::test::TempDataDir scratch;
    phx::test::TempDataDir data;
    const std::string events = scratch.File("events.txt");
    // A click on no button is skipped with one short line, the name escaped.
    std::ofstream(events) << "0.1 click Nope\x1b[2J" << std::string(3000, 'x') << "\n0.2 close\n";
    const CommandResult played = Phalanx(
        scratch, "play --size 216x384 --frame-time 0.1 --events '" + events + "' --data-dir '" + data.path() + "'");
    EXPECT_EQ(played.status, 0) << played.err;
    const std::size_t at = played.err.find("no button named 'Nope");
    ASSERT_NE(at, std::string::npos) << played.err;
    // Cuts from the match to the end of its line, so the length below leaves out whatever the log
    // prints before the message.
    const std::string line = played.err.substr(at, played.err.find('\n', at) - at);
    EXPECT_LT(line.size(), 200u) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

TEST(WindowPlay, TheRecordingsFirstLineSaysHowToReplayIt) {
    phx::test::TempDataDir scratch;
    phx::test::TempDataDir data;
    const std::string events = scratch.File("events.txt");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // binary opens it.
    std::ofstream(events) << "0.2 close\n";
    // The space in the name checks that the command in the recording quotes its path and can be
    // pasted into a shell.
    const std::string record = scratch.File("my run.txt");
    const CommandResult played =
        Phalanx(scratch,
                "play --size 216x384 --frame-time 0.1 --start start --level 2 --seed 7 --events '" + events +
                    "' --record '" + record + "' --data-dir '" + data.path() + "'");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string text = phx::Storage::ReadFile(record);
    const std::string first = text.substr(0, text.find('\n'));
    // The options come in the recorder's order, not the order given above. Window size, frame time
    // and data folder are left out.
    EXPECT_EQ(first,
              "# Recorded play: phalanx play --headless --input '" + record + "' --level 2 --start start --seed 7");
}

TEST(WindowPlay, ABadEventsFileIsRefusedWithItsPlaceBeforeAnythingRuns) {
    phx::test::TempDataDir scratch;
    phx::test::TempDataDir data;
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"1 jump\n", "events.txt:1: expected down, move, up"},
        {"\n1 down 10\n", "events.txt:2: expected two window coordinates"},
        {"2 close\n1 close\n", "events.txt:2: times must not go backwards"},
        {"nan close\n", "events.txt:1: expected a time"},
    };
    for (const Case& c : cases) {
        const std::string events = scratch.File("events.txt");
        std::ofstream(events) << c.text;
        const CommandResult played =
            Phalanx(scratch, "play --events '" + events + "' --data-dir '" + data.path() + "'");
        EXPECT_EQ(played.status, 2) << c.text;
        EXPECT_NE(played.err.find(c.expect), std::string::npos) << played.err;
        // One data folder serves all the cases, so it must still be empty after each of them.
        EXPECT_TRUE(data.Names().empty()) << "nothing was written for " << c.text;
    }
}

}  // namespace
