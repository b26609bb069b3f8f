/*
 * Keeps the back receivers as a stack in a vector and hands an accepted press to the top one.
 * Update polls the key and calls InvokeBackAction, which is also registered as an operation, so
 * both routes share one delay window. An entry's component reference serves both as its identity
 * when registering and as the test that its raw pointer may still be used.
 */
#include "game/ui/BackManager.h"

#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(BackManager, [](auto& t) { t.Operation("InvokeBackAction", &BackManager::InvokeBackAction); });

namespace {
const phx::Component* AsComponent(IBackAction* backObject) { return dynamic_cast<const phx::Component*>(backObject); }
}  // namespace

bool BackManager::RegisterObject(IBackAction* backObject) {
    const phx::Component* owner = AsComponent(backObject);
    if (!owner) {
        phx::log::Error("BackManager: a back receiver must be a component");
        return false;
    }
    const phx::Ref<phx::Component> ref(owner);
    // A repeat keeps its old place; to move to the top a receiver must unregister first.
    for (const Entry& e : backObjects_)
        if (e.owner == ref) return false;
    backObjects_.push_back(Entry{ref, backObject});
    return true;
}

bool BackManager::UnregisterObject(IBackAction* backObject) {
    const phx::Component* owner = AsComponent(backObject);
    if (!owner) return false;
    const phx::Ref<phx::Component> ref(owner);
    auto it = std::find_if(backObjects_.begin(), backObjects_.end(), [&](const Entry& e) { return e.owner == ref; });
    if (it == backObjects_.end()) return false;
    backObjects_.erase(it);
    return true;
}

void BackManager::InvokeBackAction() {
    const double now = engine().clock().realTime;
    // After a press accepted at 10.00, one at 10.20 is dropped without extending the window, and
    // one at 10.25 is accepted.
    if (std::fabs(lastBackPressed_ - now) < BACK_DELAY) return;
    lastBackPressed_ = now;
    while (!backObjects_.empty() && !backObjects_.back().owner) backObjects_.pop_back();
    // Destroyed entries below a live one stay in the vector until they reach the top.
    if (backObjects_.empty()) return;
    // Copied out first: the receiver may register or unregister while it runs.
    IBackAction* top = backObjects_.back().receiver;
    top->OnBackAction();
}

void BackManager::Update() {
    // Every platform: Escape on a desktop arrives as the same key as a phone's back key.
    if (phx::Input::GetKeyDown(phx::Key::Back)) InvokeBackAction();
}
