/*
 * Plays a text script of taps, presses, stick moves and keys into the input system.
 * LoadInputScript reads the file, and ParseInputScript turns it into lines or throws at the first
 * bad one. SetScript sorts the lines by time and starts from the beginning; each BeginFrame then
 * applies the lines that have come due through ApplyLine. Frame and end lines pass through without
 * effect on the input. A tap on a named button spans two frames, so its release waits in the
 * object's state for the next BeginFrame.
 */
#include "platform/script/input_script.h"

#include "platform/content/registry.h"
#include "platform/content/storage.h"
#include "platform/core/log.h"
#include "platform/core/numbers.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace phx {

// The constant exists for its initialiser, which registers the system during static
// initialisation.
static const bool kScriptedInputRegistered = [] {
    // Before "input" (order 0): the lines of a frame are pressed before the input takes its state.
    RegisterEngineSystem("scripted input", -10, [](Engine& e) { return std::make_unique<ScriptedInput>(e); });
    return true;
}();

ScriptedInput* ScriptedInput::Of(Engine& engine) { return engine.system<ScriptedInput>(); }

void ScriptedInput::SetScript(std::vector<ScriptLine> lines) {
    // Stable, so lines with the same time are applied in the order they were given.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.time < b.time; });
    script_ = std::move(lines);
    nextLine_ = 0;
}

void ScriptedInput::ApplyLine(InputSystem& input, const ScriptLine& line) {
    const Vec2 screen = input.screenSize();
    // Where the stick's finger goes down: the middle, two thirds of the way down, so (540, 1280)
    // on a 1080 x 1920 screen.
    const Vec2 anchor(screen.x * 0.5f, screen.y * (2.0f / 3.0f));
    switch (line.kind) {
    case ScriptLine::Kind::Tap:
        // One finger: a tap lifts it off the joystick; the next stick line presses it again.
        input.PointerDown(Vec2(screen.x * 0.5f, screen.y / 6.0f));
        input.PointerUp();
        stickHeld_ = false;
        break;
    case ScriptLine::Kind::TapButton: {
        // Looked up when the line comes due, not when the script is read, since the button may
        // appear only during play. If it is not shown, the script carries on without this tap.
        const Button* button = UiLayout::FindShownButton(engine_, line.button);
        if (!button) {
            log::Warning("input: no button named " + log::Quote(line.button) + " is on screen at " +
                         std::to_string(engine_.clock().time) + " s; the tap is skipped");
            break;
        }
        const Vec2 at = UiLayout::ScreenRect(button->gameObject(), screen).center();
        input.PointerDown(at);
        stickHeld_ = false;
        // The press stays down through this frame; BeginFrame lifts it at the same point at the
        // start of the next.
        releasePending_ = true;
        releaseAt_ = at;
        break;
    }
    case ScriptLine::Kind::Frame:
    case ScriptLine::Kind::End:
        break;  // read by the run that steps the frames
    case ScriptLine::Kind::Move:
        input.PointerMove(line.stick);
        break;
    case ScriptLine::Kind::Press:
        input.PointerDown(line.stick);
        // The finger now belongs to this press, so a later stick line has to press at the anchor
        // again.
        stickHeld_ = false;
        break;
    case ScriptLine::Kind::Release:
        // Moved first, so that the release happens at the line's point and not where the finger
        // last was.
        input.PointerMove(line.stick);
        input.PointerUp();
        stickHeld_ = false;
        break;
    case ScriptLine::Kind::Stick: {
        Vec2 d = line.stick;
        // Keeps the finger within the joystick's radius: (1, 1) becomes about (0.71, 0.71).
        if (glm::length(d) > 1.0f) d = glm::normalize(d);
        if (d == Vec2(0.0f)) {
            // A centred stick lifts only a finger that a stick line put down; one held by a press
            // line stays.
            if (stickHeld_) input.PointerUp();
            stickHeld_ = false;
            break;
        }
        // Pressed only if the stick is not already held, so successive stick lines drag one finger
        // instead of starting new presses.
        if (!stickHeld_ || !input.pointerHeld()) input.PointerDown(anchor);
        input.PointerMove(anchor + Vec2(d.x, -d.y) * InputSystem::kJoystickRadius);
        stickHeld_ = true;
        break;
    }
    case ScriptLine::Kind::Key:
        input.KeyDown(line.key);
        break;
    }
}

void ScriptedInput::BeginFrame() {
    InputSystem* input = engine_.system<InputSystem>();
    if (!input) return;
    // Before the due lines, so that a new press in this frame follows the old button's release.
    if (releasePending_) {
        releasePending_ = false;
        input->PointerMove(releaseAt_);
        input->PointerUp();
    }
    // The small tolerance lets a line run on its frame when summed frame times fall just short,
    // such as 0.2999999999 for 0.3. Lines passed over by a long frame all run now, in order, each
    // once.
    while (nextLine_ < script_.size() && script_[nextLine_].time <= engine_.clock().time + 1e-9)
        ApplyLine(*input, script_[nextLine_++]);
}

namespace {

// The whole text has to be the number: "1.5x" fails because parsing ends before the text does.
bool ParseNumber(std::string_view text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    const phx::numbers::Parsed p = phx::numbers::ParseDouble(b, e, out);
    // NaN would pass every range check below (it compares false both ways); infinity never comes.
    return p.ok && !p.outOfRange && p.end == e && std::isfinite(out);
}

// A piece of the file as an error message quotes it, so a binary or huge line gives a short line.
std::string Quote(std::string_view text) { return log::Quote(text); }

}  // namespace

constexpr const char* kActions =
    "'tap', 'tap <button name>', 'press <x> <y>', 'move <x> <y>', 'release <x> <y>', 'stick <x> <y>' or "
    "'key <name>'";

std::vector<ScriptLine> ParseInputScript(std::string_view text, const std::string& fileName) {
    std::vector<ScriptLine> lines;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    double lastTime = 0.0;
    // Throws, so the parsing code after a failed check can count on valid values.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Words read with >> are never empty, so the first character exists once the list has an
        // entry.
        if (w.empty() || w[0][0] == '#') continue;
        ScriptLine line;
        if (w[0] == "frame") {
            double length;
            // The length is kept as a float: one too small for it would become a frame of 0.
            if (w.size() != 2 || !ParseNumber(w[1], length) || !(static_cast<float>(length) > 0.0f) || length > 1.0)
                fail("frame wants the length of one frame in seconds, above 0 and at most 1, got " + Quote(raw));
            // Frame and end lines carry no time of their own and leave lastTime alone, so they may
            // stand between any two timed lines.
            line.kind = ScriptLine::Kind::Frame;
            line.frameLength = static_cast<float>(length);
            lines.push_back(line);
            continue;
        }
        if (w[0] == "end") {
            if (w.size() != 1) fail("end stands alone on its line, got " + Quote(raw));
            line.kind = ScriptLine::Kind::End;
            lines.push_back(line);
            continue;
        }
        if (!ParseNumber(w[0], line.time) || line.time < 0.0)
            fail("expected a time in game seconds at the start of the line, got " + Quote(w[0]));
        // Equal times are allowed, so several actions can share one frame.
        if (line.time < lastTime)
            fail("times must not go backwards (" + Quote(w[0]) + " after " + std::to_string(lastTime) + ")");
        lastTime = line.time;
        if (w.size() < 2) fail("expected an action after the time (" + std::string(kActions) + ")");
        if (w[1] == "tap" && w.size() == 2) {
            line.kind = ScriptLine::Kind::Tap;
        } else if (w[1] == "tap") {
            // The name is the rest of the line as written, inner spaces included.
            line.kind = ScriptLine::Kind::TapButton;
            // The search starts after the time, and the next word is known to be "tap". In "2.5
            // tap Start game", `at` is 7 and the name begins at 8.
            const std::size_t at = raw.find("tap", raw.find(w[0]) + w[0].size()) + 3;
            // The same blanks as the split into words, so the name never starts or ends with one.
            std::size_t b = raw.find_first_not_of(" \t\r\v\f", at);
            std::size_t e = raw.find_last_not_of(" \t\r\v\f");
            line.button = raw.substr(b, e + 1 - b);
        } else if ((w[1] == "press" || w[1] == "release" || w[1] == "move") && w.size() == 4) {
            double x, y;
            // A point must fit the float it is kept in: beyond, it would become infinite.
            constexpr double kMaxPoint = std::numeric_limits<float>::max();
            if (!ParseNumber(w[2], x) || !ParseNumber(w[3], y) || x < 0 || y < 0 || x > kMaxPoint || y > kMaxPoint)
                fail(w[1] + " wants a screen point of two numbers 0 or more, got " + Quote(w[2] + " " + w[3]));
            line.kind = w[1] == "press" ? ScriptLine::Kind::Press
                : w[1] == "move"        ? ScriptLine::Kind::Move
                                        : ScriptLine::Kind::Release;
            line.stick = Vec2(static_cast<float>(x), static_cast<float>(y));
        } else if (w[1] == "stick" && w.size() == 4) {
            double x, y;
            if (!ParseNumber(w[2], x) || !ParseNumber(w[3], y) || x < -1 || x > 1 || y < -1 || y > 1)
                fail("stick wants two numbers in -1..1, got " + Quote(w[2] + " " + w[3]));
            line.kind = ScriptLine::Kind::Stick;
            line.stick = Vec2(static_cast<float>(x), static_cast<float>(y));
        } else if (w[1] == "key" && w.size() == 3) {
            line.kind = ScriptLine::Kind::Key;
            if (!ParseKeyName(w[2], line.key)) fail("unknown key " + Quote(w[2]));
        } else {
            // A known action with the wrong number of words also ends here.
            fail("expected " + std::string(kActions) + ", got " + Quote(raw));
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<ScriptLine> LoadInputScript(const std::string& path) {
    std::string text;
    try {
        text = Storage::ReadFile(path, kMaxInputFileBytes);
    } catch (const StorageError& e) {
        // Rethrown as the type the parser throws, so callers handle reading and parsing failures
        // alike.
        throw std::runtime_error(std::string(e.what()) + " (an input file may have at most 16 MB)");
    }
    return ParseInputScript(text, path);
}

}  // namespace phx
