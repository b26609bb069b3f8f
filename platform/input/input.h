#pragma once
// Input: the primary pointer, keys, the running platform and the on-screen joystick.
//
// Guarantees: "went down this frame" and "went up this frame" are true for exactly the frame whose
// step 1 saw the press or release, from any source (SDL events when windowed, a scripted file when
// headless); a press and release between two frames show in the same frame. The joystick starts where
// a press lands on the lower two thirds of the screen, unless the interface took that press (UiPointer,
// platform/ui/ui.h); its direction is the drag from there divided by its radius, clamped to length 1
// (screen up is +y), and 0 when released.
//
// Data: one InputSystem per engine holds this frame's pointer and key state; feeders (the window's
// event pump, ScriptedInput) push presses into it between frames or at step 1.
//
// Scripted input is a text file of timed lines, applied at the first frame whose game time has
// reached the line's time:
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

#include "platform/core/engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace phx {

enum class Key { None, Back, R, Space, Left, Right, Up, Down, Letter };

enum class RuntimePlatform { Linux, Windows, MacOS, Android, IPhone, Headless };

struct KeyPress {
    Key key = Key::None;
    char letter = 0;  // for Key::Letter: 'a'..'z'
    bool operator==(const KeyPress&) const = default;
};

// Parses a key name of the scripted format; false for an unknown name.
bool ParseKeyName(std::string_view name, KeyPress& out);

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(Engine& engine) : engine_(engine) {}

    void BeginFrame() override;

    // Feeding (between frames or during step 1).
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp();
    void KeyDown(KeyPress key);
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    void SetPlatform(RuntimePlatform p) { platform_ = p; }

    // Reading.
    bool pointerDownThisFrame() const { return downThisFrame_; }
    bool pointerUpThisFrame() const { return upThisFrame_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    Vec2 pointerPressPosition() const { return pressPosition_; }
    bool KeyDownThisFrame(KeyPress key) const;
    Vec2 screenSize() const { return screenSize_; }
    RuntimePlatform platform() const { return platform_; }
    // Set by the interface for the press under way (cleared by the next press).
    void SetPressTakenByUi(bool taken) { pressTakenByUi_ = taken; }
    bool pressTakenByUi() const { return pressTakenByUi_; }

    // Scripted input for headless runs; replaces any script given before.
    struct ScriptLine {
        double time = 0.0;
        enum class Kind { Tap, TapButton, Press, Move, Release, Stick, Key, Frame, End } kind = Kind::Tap;
        Vec2 stick{0.0f};  // Stick: the direction; Press and Release: the screen point
        KeyPress key;
        std::string button;  // TapButton
        float frameLength = 0.0f;  // Frame
        // End: a recording's last line, written when its window closed; a replay stops there.
    };
    void SetScript(std::vector<ScriptLine> lines);
    bool scriptFinished() const { return nextLine_ >= script_.size(); }

    static constexpr float kJoystickRadius = 150.0f;  // pixels of the reference portrait screen

private:
    void ApplyLine(const ScriptLine& line);

    Engine& engine_;
    Vec2 screenSize_{1080.0f, 1920.0f};
    RuntimePlatform platform_ = RuntimePlatform::Headless;
    bool held_ = false;
    bool pendingDown_ = false;
    bool pendingUp_ = false;
    bool downThisFrame_ = false;
    bool pendingRelease_ = false;
    bool upThisFrame_ = false;
    bool pressTakenByUi_ = false;
    bool scriptReleasePending_ = false;  // a named tap lifts the finger a frame after it lands
    Vec2 scriptReleaseAt_{0.0f};
    Vec2 position_{0.0f};
    Vec2 pressPosition_{0.0f};
    std::vector<KeyPress> pendingKeys_;
    std::vector<KeyPress> keysThisFrame_;
    std::vector<ScriptLine> script_;
    std::size_t nextLine_ = 0;
    bool scriptStickHeld_ = false;
};

// Static access for game code, through the current engine.
class Input {
public:
    static bool GetPointerDown();
    static bool GetKeyDown(Key key);
    static bool GetKeyDown(char letter);
    static RuntimePlatform platform();
    static InputSystem* system();
};

// Reads a scripted input file. Throws std::runtime_error naming the file and line on bad input.
inline constexpr std::size_t kMaxInputFileBytes = 16u << 20;
std::vector<InputSystem::ScriptLine> LoadInputScript(const std::string& path);
std::vector<InputSystem::ScriptLine> ParseInputScript(std::string_view text, const std::string& fileName);

// The on-screen joystick widget.
class OnScreenJoystick : public Component {
public:
    float radius = InputSystem::kJoystickRadius;
    // Direction in -1..1 on both axes, length at most 1; 0 when released.
    Vec2 Direction() const;
};

}  // namespace phx
