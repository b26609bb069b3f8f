/*
 * Forwards a button's click to the back manager, and does nothing when there is no manager
 * instance.
 */
#include "game/ui/BackAction.h"

#include "game/ui/BackManager.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(BackAction, [](auto& t) { t.Operation("InvokeBackAction", &BackAction::InvokeBackAction); });

void BackAction::InvokeBackAction() {
    if (BackManager* m = BackManager::instance()) m->InvokeBackAction();
}
