#include "game/crowd/CrowdFeedback.h"

// The punch is a yoyo scale tween of the count's object (out and back once); the pop-up is moved by
// hand each frame (rise, a quick grow at its start, fade by its colour's alpha) and switched off at
// its end. Numbers of a few digits fit a string's own room, so a changing count allocates nothing.

#include "game/combat/CharactersGroup.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/ui/Feedback.h"
#include "platform/animation/tween.h"
#include "platform/content/registry.h"
#include "platform/render/render.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CrowdFeedback, [](auto& t) {
    t.Field("countLabel", &CrowdFeedback::countLabel);
    t.Field("popLabel", &CrowdFeedback::popLabel);
    t.Field("punchScale", &CrowdFeedback::punchScale);
    t.Field("punchSeconds", &CrowdFeedback::punchSeconds);
    t.Field("popSeconds", &CrowdFeedback::popSeconds);
    t.Field("popRise", &CrowdFeedback::popRise);
    t.Field("growColor", &CrowdFeedback::growColor);
    t.Field("shrinkColor", &CrowdFeedback::shrinkColor);
});

void CrowdFeedback::OnCreate() {
    crowd_ = GetComponent<FollowerBehaviour>();
    if (phx::TextLabel3D* pop = popLabel.get()) pop->SetEnabled(false);
}

void CrowdFeedback::OnEnable() { Feedback::GatePassed.Subscribe(this, &CrowdFeedback::GatePassed); }
void CrowdFeedback::OnDisable() { Feedback::GatePassed.Unsubscribe(this, &CrowdFeedback::GatePassed); }

void CrowdFeedback::GatePassed(const std::string& label, bool grows) {
    phx::TextLabel3D* pop = popLabel.get();
    if (!pop) return;
    pop->SetText(label);
    popColor_ = grows ? growColor : shrinkColor;
    pop->color = popColor_;
    pop->SetEnabled(true);
    popStart_ = engine().clock().time;
}

void CrowdFeedback::Update() {
    const FollowerBehaviour* crowd = crowd_.get();
    phx::Vec3 over = gameObject().position();
    if (const CharactersSpawner* spawner = crowd ? crowd->spawner() : nullptr)
        if (const CharactersGroup* group = spawner->group())
            if (const phx::GameObject* middle = group->AveragedPos.get()) over = middle->position();
    phx::TextLabel3D* count = countLabel.get();
    if (count) count->gameObject().SetPosition(over + phx::Vec3(0.0f, countHeight, 0.0f));
    if (crowd && count) {
        const int n = crowd->WarriorsAmount();
        if (n != shown_) {
            const bool first = shown_ < 0;
            shown_ = n;
            count->SetText(std::to_string(n));
            count->SetEnabled(n > 0);
            phx::GameObject& o = count->gameObject();
            if (!first && n > 0 && punchSeconds > 0.0f) {
                phx::Tweens::Kill(o);
                o.SetLocalScale(phx::Vec3(1.0f));
                phx::Tweens::Scale(o, punchScale, punchSeconds).SetLoops(2, phx::LoopType::Yoyo);
            }
        }
    }
    phx::TextLabel3D* pop = popLabel.get();
    if (!pop || !popping()) return;
    const float t = static_cast<float>((engine().clock().time - popStart_) / std::max(0.01f, popSeconds));
    phx::GameObject& o = pop->gameObject();
    if (t >= 1.0f) {
        popStart_ = -1.0;
        pop->SetEnabled(false);
        return;
    }
    o.SetPosition(over + phx::Vec3(0.0f, popHeight + popRise * t, 0.0f));
    // From half size to a little over whole in its first 0.15, back to whole by 0.3.
    const float s = t < 0.15f ? 0.5f + 0.7f * (t / 0.15f) : t < 0.3f ? 1.2f - 0.2f * ((t - 0.15f) / 0.15f) : 1.0f;
    o.SetLocalScale(phx::Vec3(s));
    pop->color.a = popColor_.a * (1.0f - t * t);
}
