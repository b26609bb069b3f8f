// Pointer, keys, the joystick and scripted input.

#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "platform/script/input_script.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

using namespace phx;

// Press and release both arrive before the frame is stepped. The press must be remembered until
// then, or a quick tap between two frames would be lost; the held state already shows the release.
TEST(Input, APressCountsForExactlyOneFrameEvenWhenReleasedInIt) {
    Engine e;
    InputSystem* in = Input::system();
    ASSERT_NE(in, nullptr);
    in->PointerDown({10, 10});
    in->PointerUp();
    e.StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_FALSE(in->pointerHeld());
    e.StepFrames(1);
    EXPECT_FALSE(Input::GetPointerDown());

    // One key event carries both a key and a character, and either can be asked for.
    in->KeyDown({Key::R, 'r'});
    e.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    EXPECT_TRUE(Input::GetKeyDown('r'));
    EXPECT_FALSE(Input::GetKeyDown(Key::Back));
    e.StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
}

TEST(Input, JoystickStartsOnTheLowerTwoThirdsAndClampsToUnitLength) {
    Engine e;
    InputSystem* in = Input::system();
    auto& stick = e.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    stick.radius = 100;
    // drag is relative to press, in screen units; expect is the stick's direction, with y pointing
    // up.
    struct Case {
        Vec2 press, drag, expect;
    };
    // With a radius of 100 the drag (300, 400) gives (3, -4), of length 5, which is scaled down to
    // (0.6, -0.8). Screen y grows downwards, hence the changed sign.
    const Case cases[] = {
        {{540, 1500}, {50, 0}, {0.5f, 0}},  // right, half way
        {{540, 1500}, {0, -100}, {0, 1}},  // screen up is +y
        {{540, 1500}, {300, 400}, {0.6f, -0.8f}},  // clamped to length 1
        {{540, 300}, {100, 0}, {0, 0}},  // upper third: not the joystick
    };
    for (const auto& c : cases) {
        in->PointerDown(c.press);
        in->PointerMove(c.press + c.drag);
        e.StepFrames(1);
        EXPECT_NEAR(stick.Direction().x, c.expect.x, 1e-5f);
        EXPECT_NEAR(stick.Direction().y, c.expect.y, 1e-5f);
        // Releasing and stepping brings the stick back to zero, so that no case starts with the
        // pointer still held from the one before.
        in->PointerUp();
        e.StepFrames(1);
        EXPECT_EQ(stick.Direction(), Vec2(0.0f));
    }
}

TEST(Input, ScriptedLinesApplyAtTheirGameTime) {
    Engine e;
    // A fixed frame length makes game time, and so the frame in which each line applies, the same
    // on every run.
    e.SetHeadlessFrameTime(0.1f);
    auto& stick = e.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    ScriptedInput::Of(e)->SetScript(
        ParseInputScript("# a run\n0.2 tap\n0.3 stick -1 0\n\n0.5 stick 0.5 0\n0.7 stick 0 0\n0.7 key r\n", "run.txt"));
    // seen[i] holds the state after the frame ending at (i + 1) * 0.1: the tap at 0.2 shows in
    // seen[1], the stick line at 0.3 in seen[2]. No line falls on 0.4, so seen[3] shows that a
    // stick keeps its value until the next stick line.
    std::vector<std::pair<bool, float>> seen;
    for (int i = 0; i < 8; ++i) {
        e.StepFrames(1);
        seen.push_back({Input::GetPointerDown(), stick.Direction().x});
    }
    // Frames end at t = 0.1, 0.2, ... ; the tap's press is its own frame.
    EXPECT_FALSE(seen[0].first);
    EXPECT_TRUE(seen[1].first);
    EXPECT_FLOAT_EQ(seen[2].second, -1.0f);
    EXPECT_FLOAT_EQ(seen[3].second, -1.0f);
    EXPECT_FLOAT_EQ(seen[4].second, 0.5f);
    EXPECT_FLOAT_EQ(seen[6].second, 0.0f);
    EXPECT_TRUE(ScriptedInput::Of(e)->scriptFinished());
}

TEST(Input, BadScriptLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"1 jump\n", "run.txt:1: expected 'tap'"},
        {"\nx tap\n", "run.txt:2: expected a time"},
        {"1 stick 2 0\n", "run.txt:1: stick wants two numbers in -1..1"},
        {"1 key f13\n", "run.txt:1: unknown key 'f13'"},
        {"2 tap\n1 tap\n", "run.txt:2: times must not go backwards"},
        // Values that compare false both ways would slip past the range checks.
        {"nan tap\n", "run.txt:1: expected a time"},
        {"inf tap\n", "run.txt:1: expected a time"},
        {"1 stick nan 0\n", "run.txt:1: stick wants two numbers in -1..1"},
        {"1 stick 0 -nan\n", "run.txt:1: stick wants two numbers in -1..1"},
        {"frame 0\n", "run.txt:1: frame wants the length of one frame"},
        {"frame nan\n", "run.txt:1: frame wants the length of one frame"},
        {"frame 2\n", "run.txt:1: frame wants the length of one frame"},
        {"frame 1e-300\n", "run.txt:1: frame wants the length of one frame"},
        {"frame 01e-90\n", "run.txt:1: frame wants the length of one frame"},
        {"frame 0.1 0.2\n", "run.txt:1: frame wants the length of one frame"},
        {"1 move 3\n", "run.txt:1: expected 'tap'"},
    };
    for (const auto& c : cases) {
        try {
            ParseInputScript(c.text, "run.txt");
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& err) {
            EXPECT_NE(std::string(err.what()).find(c.expect), std::string::npos) << err.what();
        }
    }
    EXPECT_THROW(LoadInputScript("/nonexistent/run.txt"), std::runtime_error);
}

TEST(Input, ScriptFilesHaveASizeLimitShortPrintableMessagesAndMayStartWithAByteOrderMark) {
    test::TempDataDir dir;
    // Too big: refused from its size, before anything is read.
    const std::string huge = dir.File("huge.txt");
    Storage::WriteFileAtomic(huge, "0 tap\n");
    // truncate lengthens the small file to one byte above the limit without the test having to
    // write 16 MiB: 16777216 + 1 is the 16777217 in the message.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxInputFileBytes) + 1), 0);
    try {
        LoadInputScript(huge);
        ADD_FAILURE() << "a file above the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(huge + ": the file has 16777217 bytes"), std::string::npos) << e.what();
    }

    const std::string longLine = "1 jump " + std::string(1 << 20, 'x') + "\n";
    // Holds an escape sequence that would clear a terminal, a control byte and a byte that is not
    // valid UTF-8. The message quotes the key name, so these must not reach the log raw.
    const std::string binary = std::string("1 key \x1B[2J\x01\xFF") + "\n";
    for (const std::string& text : {longLine, binary}) {
        try {
            ParseInputScript(text, "run.txt");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // The limit also holds for the line of over a million characters, so a message cannot
            // quote its input whole.
            EXPECT_LT(message.size(), 300u);
            // The cast matters where char is signed: 0xFF would be -1 there and be counted as a
            // control character.
            EXPECT_EQ(std::count_if(message.begin(), message.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
                      0)
                << message;
        }
    }
    try {
        ParseInputScript(binary, "run.txt");
    } catch (const std::runtime_error& e) {
        // The doubled backslashes stand for real ones in the message: each unprintable byte is
        // spelled out as \x and two hex digits.
        EXPECT_NE(std::string(e.what()).find("unknown key '\\x1B[2J\\x01\\xFF'"), std::string::npos) << e.what();
    }

    const std::string bom = dir.File("bom.txt");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined up, \xBF would swallow the 0 of "0.5".
    Storage::WriteFileAtomic(bom,
                             "\xEF\xBB\xBF"
                             "0.5 stick -1 0\n1 tap\n");
    const auto lines = LoadInputScript(bom);
    ASSERT_EQ(lines.size(), 2u);
    // The first line starts right after the mark, so reading its time correctly shows that the
    // mark was skipped.
    EXPECT_DOUBLE_EQ(lines[0].time, 0.5);
    EXPECT_EQ(lines[1].kind, ScriptLine::Kind::Tap);
}

TEST(Input, APressRightAfterAReleaseInOneFrameIsHeld) {
    Engine e;
    e.SetHeadlessFrameTime(0.1f);
    InputSystem* in = Input::system();
    // The two presses differ in height, so the position checked below tells which one was kept:
    // the later one.
    in->PointerDown({540, 300});
    in->PointerUp();
    in->PointerDown({540, 1500});  // pressed again before the frame read the release
    e.StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(in->pointerHeld());
    EXPECT_EQ(in->pointerPressPosition(), Vec2(540, 1500));
    in->PointerUp();

    // The same through a script: a tap and a held stick at one time.
    auto& stick = e.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    // Equal times are allowed, and both lines apply in the frame ending at 0.3. The tap's release
    // must not let go of the stick that the next line holds.
    ScriptedInput::Of(e)->SetScript(ParseInputScript("0.3 tap\n0.3 stick 1 0\n", "run.txt"));
    e.StepFrames(3);  // t = 0.4
    EXPECT_FLOAT_EQ(stick.Direction().x, 1.0f);
    e.StepFrames(1);
    EXPECT_FLOAT_EQ(stick.Direction().x, 1.0f);  // still held
}

TEST(Input, ARecordingsFramesAndDragsAreRead) {
    // Frame lines carry a length instead of a time, and come back as entries of their own among
    // the timed lines, in file order.
    const auto lines = ParseInputScript("frame 0.016\nframe 0.05\n0.1 press 10 20\n0.2 move 30 20\n0.3 release 30 20\n",
                                        "recording.txt");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, ScriptLine::Kind::Frame);
    EXPECT_FLOAT_EQ(lines[0].frameLength, 0.016f);
    EXPECT_FLOAT_EQ(lines[1].frameLength, 0.05f);

    Engine e;
    e.SetHeadlessFrameTime(0.1f);
    auto& stick = e.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    stick.radius = 40.0f;
    // On a screen 30 high the lower two thirds start at y = 10, so the press at y = 20 falls where
    // the joystick listens.
    Input::system()->SetScreenSize(Vec2(100.0f, 30.0f));
    ScriptedInput::Of(e)->SetScript(lines);  // the frame lines are for the run; input ignores them
    // The engine steps by its own 0.1 and not by the script's frame lengths, so press, move and
    // release each land in a frame of their own.
    e.StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    e.StepFrames(1);
    EXPECT_FLOAT_EQ(stick.Direction().x, 0.5f) << "the drag moved the finger 20 of 40 to the right";
    e.StepFrames(1);
    EXPECT_FALSE(Input::system()->pointerHeld());
}
