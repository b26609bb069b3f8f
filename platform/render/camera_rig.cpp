/*
 * Keeps a virtual camera's priority, passes SetPriority calls on to the kit record, and finds the
 * live camera by scanning the engine's cameras on request.
 */
#include "platform/render/camera_rig.h"

#include "platform/kits/kit_record.h"
#include "platform/content/registry.h"

namespace phx {

PHX_REGISTER_COMPONENT(VirtualCamera, [](auto& t) {
    t.Field("priority", &VirtualCamera::priority);
    t.Operation("SetPriority", &VirtualCamera::SetPriority);
});

void VirtualCamera::SetPriority(int value) {
    priority = value;
    JsonValue args = JsonValue::Object();
    args.Set("camera", JsonValue::String(gameObject().name()));
    args.Set("priority", JsonValue::Integer(value));
    RecordKitCall("camera_rig", "SetPriority", std::move(args));
}

VirtualCamera* VirtualCamera::Live(const Engine& engine) {
    VirtualCamera* best = nullptr;
    // The strict > keeps the earlier of two equals: priorities 10, 20, 20 give the second camera.
    for (VirtualCamera* c : engine.FindAll<VirtualCamera>())
        if (c->isActiveAndEnabled() && (!best || c->priority > best->priority)) best = c;
    return best;
}

}  // namespace phx
