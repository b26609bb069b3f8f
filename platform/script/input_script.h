#pragma once
// The input-file language and its player. An input file is a text file of timed lines, played into
// the engine's input (platform/input) at frame step 1, before the input takes the frame's state:
//   <game seconds> tap               the pointer goes down and up (upper third of the screen)
//   <game seconds> tap <button name> the pointer goes down on the middle of the named button that is
//                                    on screen then, and up there in the next frame (platform/ui/ui.h)
//   <game seconds> press <x> <y>     the pointer goes down at screen pixel (x, y)
//   <game seconds> move <x> <y>      the pointer moves to (x, y) (a drag, while it is down)
//   <game seconds> release <x> <y>   the pointer moves to (x, y) and goes up
//   frame <seconds>                  the length of the run's next frame, in order from its first frame
//                                    (recorded play: a run that has them steps exactly these frames)
//   <game seconds> stick <x> <y>     hold the joystick at that direction (0 0 releases it)
//   <game seconds> key <name>        a key goes down (names: back, r, space, left, right, up, down, a-z)
// Blank lines and lines starting with # are ignored; so is a byte-order mark at the start. A file may
// have at most kMaxInputFileBytes; an error names the file and the line and quotes at most 80
// characters of it, unprintable bytes escaped.
//
// It sits above the interface: `tap <button>` presses the middle of the named button that is shown
// (UiLayout::FindShownButton, platform/ui), so a covered button is not reached.
//
// Guarantees: lines play in time order (a file's own order among equal times), each at the first
// frame whose game time has reached it; SetScript replaces what was left of the previous script.

#include "platform/core/engine.h"
#include "platform/input/input.h"

#include <string>
#include <string_view>
#include <vector>

namespace phx {

struct ScriptLine {
    double time = 0.0;
    enum class Kind { Tap, TapButton, Press, Move, Release, Stick, Key, Frame, End } kind = Kind::Tap;
    Vec2 stick{0.0f};  // Stick: the direction; Press and Release: the screen point
    KeyPress key;
    std::string button;  // TapButton
    float frameLength = 0.0f;  // Frame
    // End: a recording's last line, written when its window closed; a replay stops there.
};

// Reads a scripted input file. Throws std::runtime_error naming the file and line on bad input.
inline constexpr std::size_t kMaxInputFileBytes = 16u << 20;
std::vector<ScriptLine> LoadInputScript(const std::string& path);
std::vector<ScriptLine> ParseInputScript(std::string_view text, const std::string& fileName);

// Plays a script into its engine's InputSystem (the engine service "scripted input", before "input").
class ScriptedInput : public EngineSystem {
public:
    explicit ScriptedInput(Engine& engine) : engine_(engine) {}
    static ScriptedInput* Of(Engine& engine);

    // Replaces any script given before.
    void SetScript(std::vector<ScriptLine> lines);
    bool scriptFinished() const { return nextLine_ >= script_.size(); }

    void BeginFrame() override;

private:
    void ApplyLine(InputSystem& input, const ScriptLine& line);

    Engine& engine_;
    std::vector<ScriptLine> script_;
    std::size_t nextLine_ = 0;
    bool stickHeld_ = false;
    bool releasePending_ = false;  // a named tap lifts the finger a frame after it lands
    Vec2 releaseAt_{0.0f};
};

}  // namespace phx
