#pragma once
// Input: the primary pointer, keys and the running platform. The on-screen joystick that reads the
// pointer is a widget (platform/ui/ui.h); the input-file language is platform/script.
//
// Guarantees: "went down this frame" and "went up this frame" are true for exactly the frame whose
// step 1 saw the press or release, from any source (SDL events when windowed, a scripted file when
// headless); a press and release between two frames show in the same frame.
//
// Data: one InputSystem per engine holds this frame's pointer and key state; feeders (the window's
// event pump, the input-file player of platform/script) push presses into it between frames or at
// step 1.

#include "platform/core/engine.h"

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

    static constexpr float kJoystickRadius = 150.0f;  // pixels of the reference portrait screen

private:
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
    Vec2 position_{0.0f};
    Vec2 pressPosition_{0.0f};
    std::vector<KeyPress> pendingKeys_;
    std::vector<KeyPress> keysThisFrame_;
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

}  // namespace phx
