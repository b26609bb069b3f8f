#include "game/crowd/OccluderFade.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "platform/content/registry.h"
#include "platform/render/render.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(OccluderFade, [](auto& t) {
    t.Field("fadedOpacity", &OccluderFade::fadedOpacity);
    t.Field("fadeSeconds", &OccluderFade::fadeSeconds);
    t.Field("margin", &OccluderFade::margin);
    t.Field("focusHeight", &OccluderFade::focusHeight);
});

void OccluderFade::Start() {
    crowd = engine().FindFirst<FollowerBehaviour>();
    props.clear();
    for (phx::MeshRenderer* r : engine().FindAll<phx::MeshRenderer>(true))
        if (!r->GetComponentInParent<Character>(true)) props.emplace_back(r);
}

bool OccluderFade::Focus(phx::Vec3& out) const {
    const FollowerBehaviour* c = crowd.get();
    if (!c) return false;
    const CharactersSpawner* spawner = c->GetComponent<CharactersSpawner>();
    const CharactersGroup* group = spawner ? spawner->group() : nullptr;
    out = (group && group->CharactersCount() > 0 ? group->averagePosition : c->gameObject().position()) +
        phx::Vec3(0.0f, focusHeight, 0.0f);
    return true;
}

void OccluderFade::LateUpdate() {
    phx::Vec3 focus;
    if (!Focus(focus)) return;
    const phx::Vec3 eye = gameObject().position();
    const float dt = engine().clock().deltaTime;
    const float step = fadeSeconds > 0.0f ? dt * (1.0f - fadedOpacity) / fadeSeconds : 1.0f;
    for (const phx::Ref<phx::MeshRenderer>& ref : props) {
        phx::MeshRenderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        const bool inTheWay = phx::SegmentHitsBox(r->BoundsToWorld(), eye, focus, margin);
        // A prop that comes into the way is see-through at once, then fades on down.
        if (inTheWay) r->fade = std::max(fadedOpacity, std::min(r->fade, 0.999f) - step);
        else if (r->fade < 1.0f) r->fade = std::min(1.0f, r->fade + step);
    }
}
