// The input file of headless runs: any text either parses into timed lines that the input system can
// apply (finite times that never go backwards, joystick directions in -1..1, known keys) or is refused
// with an error that names the file and the line.
#include "fuzz/fuzz_target.h"
#include "platform/input.h"

#include <cmath>
#include <string>

namespace {

const std::string kName = "fuzz/input.txt";

}  // namespace

PHX_FUZZ_TARGET(input_script) {
    using Line = phx::InputSystem::ScriptLine;
    std::vector<Line> lines;
    try {
        lines = phx::ParseInputScript(phx::fuzz::AsText(data, size), kName);
    } catch (const std::runtime_error& e) {
        PHX_FUZZ_CHECK(std::string_view(e.what()).starts_with(kName + ":"), "the error does not name the file");
        return 0;
    }
    double last = 0.0;
    for (const Line& line : lines) {
        PHX_FUZZ_CHECK(std::isfinite(line.time) && line.time >= last, "a time that is not finite or goes back");
        last = line.time;
        switch (line.kind) {
        case Line::Kind::Tap:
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
