#include "game/ui/BackActionListener.h"

#include "game/ui/BackManager.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(BackActionListener, [](auto& t) {
    t.Field("onBackAction", &BackActionListener::onBackAction);
    t.Operation("OnBackAction", &BackActionListener::OnBackAction);
});

void BackActionListener::OnEnable() {
    if (BackManager* m = BackManager::instance()) m->RegisterObject(this);
}

void BackActionListener::OnDisable() {
    // A lookup that creates nothing: at teardown the manager may be gone before its receivers.
    if (BackManager* m = BackManager::existing()) m->UnregisterObject(this);
}
