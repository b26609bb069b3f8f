#pragma once
// The one owner of the back key (Escape on a desktop, the system back key on phones): each accepted
// press goes to exactly one receiver, the most recently registered one still alive. Presses less
// than BACK_DELAY real seconds after the last accepted press (or after the start) are ignored; a
// press with no receiver does nothing but still starts a new window. Receivers stay registered
// until they unregister; destroyed ones are dropped at the next accepted press.
// An instance placed in a scene dies with the scene without switching the back key off: the next
// access makes one that lives on.
// Assumes: receivers are components implementing IBackAction; the main thread.

#include "game/ui/IBackAction.h"
#include "game/util/Singleton.h"
#include "platform/core/engine.h"

#include <vector>

class BackManager : public Singleton<BackManager> {
public:
    static constexpr float BACK_DELAY = 0.25f;
    static constexpr bool kSceneInstanceEndsType = false;

    struct Entry {
        phx::Ref<phx::Component> owner;  // absent once the receiver is destroyed
        IBackAction* receiver = nullptr;  // read only while owner is present
    };

    // False when already registered, or when the receiver is not a component (with an error line).
    bool RegisterObject(IBackAction* backObject);
    // False when it was not registered.
    bool UnregisterObject(IBackAction* backObject);
    void InvokeBackAction();

    void Update() override;

    const std::vector<Entry>& backObjects() const { return backObjects_; }
    double lastBackPressed() const { return lastBackPressed_; }

private:
    std::vector<Entry> backObjects_;  // oldest first; the last is the top
    double lastBackPressed_ = 0.0;  // real seconds since the engine started
};
