/*
 * Turns presses, releases and keys that arrive between frames into answers that hold for a whole
 * frame. The feeding calls set pending flags and queue keys; BeginFrame moves these into the
 * this-frame state and empties the pending side. The held flag and the position change as soon as
 * they are fed, except that a tap inside one frame stays held until the next BeginFrame. The
 * static Input calls go through the current engine and answer false or Headless when it has no
 * input system.
 */
#include "platform/input/input.h"

#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace phx {

// The constant exists for its initialiser, which registers the factory during static
// initialisation.
static const bool kInputRegistered = [] {
    RegisterEngineSystem("input", 0, [](Engine& e) { return std::make_unique<InputSystem>(e); });
    return true;
}();

bool ParseKeyName(std::string_view name, KeyPress& out) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Named {
        const char* name;
        Key key;
    };
    static const Named names[] = {{"back", Key::Back}, {"escape", Key::Back}, {"r", Key::R},   {"space", Key::Space},
                                  {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down}};
    // The table is tried before the letters, so "r" becomes Key::R and not Key::Letter.
    for (const auto& k : names)
        if (n == k.name) {
            out = {k.key, k.key == Key::R ? 'r' : '\0'};
            return true;
        }
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') {
        out = {Key::Letter, n[0]};
        return true;
    }
    return false;
}

void InputSystem::PointerDown(Vec2 screen) {
    pendingDown_ = true;
    pendingUp_ = false;  // a release earlier in this frame is over: the pointer is down now
    held_ = true;
    position_ = screen;
    pressPosition_ = screen;
    pressTakenByUi_ = false;
}

void InputSystem::PointerMove(Vec2 screen) { position_ = screen; }

void InputSystem::PointerUp() {
    if (!held_) return;
    pendingRelease_ = true;
    if (pendingDown_) {
        pendingUp_ = true;  // a tap inside one frame still counts as a press of that frame
    } else {
        held_ = false;
    }
}

void InputSystem::KeyDown(KeyPress key) { pendingKeys_.push_back(key); }

bool InputSystem::KeyDownThisFrame(KeyPress key) const {
    for (const KeyPress& k : keysThisFrame_) {
        if (k == key) return true;
        // R has two spellings, Key::R and the letter 'r'; either one matches the other.
        if (key.key == Key::R && k.key == Key::Letter && k.letter == 'r') return true;
        if (key.key == Key::Letter && key.letter == 'r' && k.key == Key::R) return true;
    }
    return false;
}

void InputSystem::BeginFrame() {
    downThisFrame_ = pendingDown_;
    pendingDown_ = false;
    upThisFrame_ = pendingRelease_;
    pendingRelease_ = false;
    if (pendingUp_) {
        pendingUp_ = false;
        held_ = false;
    }
    // Swapping and then clearing drops last frame's keys while both vectors keep their capacity.
    keysThisFrame_.swap(pendingKeys_);
    pendingKeys_.clear();
}

InputSystem* Input::system() {
    Engine* e = Engine::Current();
    return e ? e->system<InputSystem>() : nullptr;
}

bool Input::GetPointerDown() {
    InputSystem* s = system();
    return s && s->pointerDownThisFrame();
}

bool Input::GetKeyDown(Key key) {
    InputSystem* s = system();
    return s && s->KeyDownThisFrame({key, key == Key::R ? 'r' : '\0'});
}

bool Input::GetKeyDown(char letter) {
    InputSystem* s = system();
    return s && s->KeyDownThisFrame({Key::Letter, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))});
}

RuntimePlatform Input::platform() {
    InputSystem* s = system();
    return s ? s->platform() : RuntimePlatform::Headless;
}

}  // namespace phx
