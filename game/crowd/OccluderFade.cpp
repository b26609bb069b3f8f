#include "game/crowd/OccluderFade.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "platform/content/registry.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(OccluderFade, [](auto& t) {
    t.Field("fadedOpacity", &OccluderFade::fadedOpacity);
    t.Field("fadeSeconds", &OccluderFade::fadeSeconds);
    t.Field("margin", &OccluderFade::margin);
    t.Field("focusHeight", &OccluderFade::focusHeight);
    t.Field("behindDistance", &OccluderFade::behindDistance);
});

namespace {

// Whether a box grown by the margin can reach the segment at all: a sphere round it tested first, so
// that the props far off the sight line cost no inverse. Generous, so it never rules out a real hit.
bool NearSegment(const phx::Mat4& box, phx::Vec3 a, phx::Vec3 b, float margin) {
    const phx::Vec3 centre(box[3]);
    const float radius =
        0.5f * (glm::length(phx::Vec3(box[0])) + glm::length(phx::Vec3(box[1])) + glm::length(phx::Vec3(box[2]))) +
        3.0f * std::fabs(margin);
    const phx::Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(centre - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const phx::Vec3 off = centre - (a + ab * t);
    const float reach = radius * 1.01f + 0.05f;
    return glm::dot(off, off) <= reach * reach;
}

}  // namespace

void OccluderFade::Start() {
    crowd = engine().FindFirst<FollowerBehaviour>();
    props.clear();
    for (phx::MeshRenderer* r : engine().FindAll<phx::MeshRenderer>(true))
        if (!r->GetComponentInParent<Character>(true)) props.emplace_back(r);
    labels.clear();
    for (phx::TextLabel3D* l : engine().FindAll<phx::TextLabel3D>(true)) labels.emplace_back(l);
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
    const float step = fadeSeconds > 0.0f ? dt / fadeSeconds : 1.0f;
    // "Behind the crowd": nearer the camera than the crowd's centre, along the camera's level view.
    phx::Vec3 ahead = focus - eye;
    ahead.y = 0.0f;
    const float length = glm::length(ahead);
    ahead = length > 1e-4f ? ahead / length : phx::Vec3(0.0f);
    const auto behind = [&](phx::Vec3 p) { return length > 1e-4f && glm::dot(p - focus, ahead) < -behindDistance; };
    for (const phx::Ref<phx::MeshRenderer>& ref : props) {
        phx::MeshRenderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        const phx::Mat4 box = r->BoundsToWorld();
        // The far face of the box decides: a prop fades once all of it is behind.
        const phx::Vec3 centre(box[3]);
        const float reach =
            0.5f * (std::fabs(glm::dot(phx::Vec3(box[0]), ahead)) + std::fabs(glm::dot(phx::Vec3(box[2]), ahead)));
        const bool left = behind(centre + ahead * reach);
        const bool inTheWay =
            !left && NearSegment(box, eye, focus, margin) && phx::SegmentHitsBox(box, eye, focus, margin);
        const float low = left ? 0.0f : fadedOpacity;
        // A prop that comes into the way is see-through at once, then fades on down.
        if (left || inTheWay)
            r->fade = std::max(low, std::min(r->fade, 0.999f) - step * (1.0f - low));
        else if (r->fade < 1.0f)
            r->fade = std::min(1.0f, r->fade + step);
    }
    for (const phx::Ref<phx::TextLabel3D>& ref : labels) {
        phx::TextLabel3D* l = ref.get();
        if (!l) continue;
        if (behind(l->gameObject().position()))
            l->fade = std::max(0.0f, l->fade - step);
        else if (l->fade < 1.0f)
            l->fade = std::min(1.0f, l->fade + step);
    }
}
