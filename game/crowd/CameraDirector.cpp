/*
 * Moves its own object between the poses of up to three cameras. Each late frame asks Choose for a
 * shot, and a change of shot stores the current pose as the blend's start. The level-completed
 * event feeds that choice through a flag that is not cleared here, so the finale holds once
 * reached.
 */
#include "game/crowd/CameraDirector.h"

#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CameraDirector, [](auto& t) {
    t.Field("runningCamera", &CameraDirector::runningCamera);
    t.Field("fightCamera", &CameraDirector::fightCamera);
    t.Field("finaleCamera", &CameraDirector::finaleCamera);
    t.Field("blendSeconds", &CameraDirector::blendSeconds);
});

void CameraDirector::OnCreate() { crowd = engine().FindFirst<FollowerBehaviour>(); }

void CameraDirector::OnEnable() { GameAction::OnLevelCompleted.Subscribe(this, &CameraDirector::OnLevelCompleted); }

void CameraDirector::OnDisable() { GameAction::OnLevelCompleted.Unsubscribe(this, &CameraDirector::OnLevelCompleted); }

CameraDirector::Shot CameraDirector::Choose() const {
    // A shot whose camera is unset is passed over, so a win without a finale camera can still show
    // the fight.
    if (won && finaleCamera) return Shot::Finale;
    const FollowerBehaviour* c = crowd.get();
    if (c && c->IsFighting() && fightCamera) return Shot::Fight;
    return Shot::Running;
}

phx::GameObject* CameraDirector::CameraOf(Shot s) const {
    switch (s) {
    case Shot::Finale:
        return finaleCamera.get();
    case Shot::Fight:
        return fightCamera.get();
    case Shot::Running:
        return runningCamera.get();
    }
    return nullptr;
}

float CameraDirector::BlendProgress() const {
    // A zero or negative duration means an instant cut and avoids dividing by zero.
    return blendSeconds > 0.0f ? std::clamp(blendTime / blendSeconds, 0.0f, 1.0f) : 1.0f;
}

void CameraDirector::Start() {
    shot = Choose();
    // Marks the blend as finished, so the first shot appears at once.
    blendTime = blendSeconds;
    if (phx::GameObject* camera = CameraOf(shot)) gameObject().SetPose(camera->position(), camera->rotation());
}

void CameraDirector::LateUpdate() {
    const Shot wanted = Choose();
    if (wanted != shot) {
        shot = wanted;
        blendTime = 0.0f;
        // Taken from the object, not the old camera, so a change in mid-blend carries on without a
        // jump.
        fromPosition = gameObject().position();
        fromRotation = gameObject().rotation();
    }
    phx::GameObject* camera = CameraOf(shot);
    if (!camera) camera = runningCamera.get();
    if (!camera) return;
    blendTime += engine().clock().deltaTime;
    const float t = BlendProgress();
    if (t >= 1.0f) {
        gameObject().SetPose(camera->position(), camera->rotation());
        return;
    }
    // Eases in and out: t = 0.25 gives about 0.16, t = 0.5 gives 0.5.
    const float w = t * t * (3.0f - 2.0f * t);
    gameObject().SetPose(fromPosition + (camera->position() - fromPosition) * w,
                         glm::slerp(fromRotation, camera->rotation(), w));
}
