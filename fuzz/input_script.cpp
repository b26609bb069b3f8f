// The input file of headless runs: any text either parses into lines that the input system can apply
// (frame lengths in (0, 1], finite times that never go backwards, joystick directions in -1..1, screen
// points that are finite and not negative, button names without surrounding blanks, known keys) or
// is refused with an error that names the file and the line, in a message of a few lines at most.
#include "fuzz/fuzz_target.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

const std::string kName = "fuzz/input.txt";

}  // namespace

PHX_FUZZ_TARGET(input_script) {
    using Line = phx::ScriptLine;
    std::vector<Line> lines;
    try {
        lines = phx::ParseInputScript(phx::fuzz::AsText(data, size), kName);
    } catch (const std::runtime_error& e) {
        const std::string_view what = e.what();
        PHX_FUZZ_CHECK(what.starts_with(kName + ":"), "the error does not name the file");
        // Messages quote a short piece of the line, so a huge line never makes a huge message.
        PHX_FUZZ_CHECK(what.size() <= kName.size() + 512, "an error message longer than a few lines");
        return 0;
    }
    double last = 0.0;
    for (const Line& line : lines) {
        if (line.kind == Line::Kind::Frame) {
            // Frame lines are untimed: the lengths of the run's frames, in order.
            PHX_FUZZ_CHECK(line.frameLength > 0.0f && line.frameLength <= 1.0f, "a frame length outside (0, 1]");
            continue;
        }
        if (line.kind == Line::Kind::End) continue;  // untimed too: where a recording's window closed
        PHX_FUZZ_CHECK(std::isfinite(line.time) && line.time >= last, "a time that is not finite or goes back");
        last = line.time;
        switch (line.kind) {
        case Line::Kind::Tap:
            break;
        case Line::Kind::TapButton:
            PHX_FUZZ_CHECK(!line.button.empty() && !std::isspace(static_cast<unsigned char>(line.button.front())) &&
                               !std::isspace(static_cast<unsigned char>(line.button.back())),
                           "a button name that is empty or has blanks around it");
            break;
        case Line::Kind::Press:
        case Line::Kind::Move:
        case Line::Kind::Release:
            PHX_FUZZ_CHECK(std::isfinite(line.stick.x) && std::isfinite(line.stick.y) && line.stick.x >= 0.0f &&
                               line.stick.y >= 0.0f,
                           "a screen point that is not finite or is negative");
            break;
        case Line::Kind::Stick:
            PHX_FUZZ_CHECK(std::abs(line.stick.x) <= 1.0f && std::abs(line.stick.y) <= 1.0f,
                           "a joystick direction outside -1..1");
            break;
        case Line::Kind::Key:
            PHX_FUZZ_CHECK(line.key.key != phx::Key::None, "a key line without a key");
            break;
        default:
            phx::fuzz::Fail("a line of no known kind");
        }
    }
    return 0;
}
