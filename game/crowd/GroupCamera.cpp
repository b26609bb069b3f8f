#include "game/crowd/GroupCamera.h"

#include "game/crowd/FollowerBehaviour.h"
#include "platform/level_path.h"
#include "platform/registry.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(GroupCamera, [](auto& t) {
    t.Field("offsetPos", &GroupCamera::offsetPos);
    t.Field("AveragePos", &GroupCamera::AveragePos);
    t.Field("lerpSpeed", &GroupCamera::lerpSpeed);
    t.Operation("SetAveragePos", &GroupCamera::SetAveragePos);
    t.Operation("Disconnect", &GroupCamera::Disconnect);
});

PHX_REGISTER_COMPONENT(CameraPathFollower, [](auto& t) {
    t.Field("angle", &CameraPathFollower::angle);
    t.Field("distance", &CameraPathFollower::distance);
    t.Field("cameraSpeed", &CameraPathFollower::cameraSpeed);
    t.Field("rotaionSpeed", &CameraPathFollower::rotaionSpeed);
});

void GroupCamera::LateUpdate() {
    phx::GameObject* target = AveragePos.get();
    if (!target) return;
    desiredPosition = target->position() + offsetPos;
    const float f = std::clamp(engine().clock().deltaTime * lerpSpeed, 0.0f, 1.0f);
    const phx::Vec3 current = gameObject().position();
    tempPosition = phx::Vec3(kFixedX, current.y + (desiredPosition.y - current.y) * f,
                             current.z + (desiredPosition.z - current.z) * f);
    gameObject().SetPosition(tempPosition);
}

void CameraPathFollower::OnCreate() {
    if (FollowerBehaviour* crowd = engine().FindFirst<FollowerBehaviour>()) lookAt = crowd->lookAt;
    path = engine().FindFirst<phx::LevelPath>();
}

phx::Vec3 CameraPathFollower::GetCameraPosition() const {
    const phx::LevelPath* lp = path.get();
    const phx::GameObject* marker = lookAt.get();
    if (!lp || !marker) return gameObject().position();
    const float a = lp->path().ClosestDistance(marker->position());
    phx::Vec3 v = lp->path().DirectionAtDistance(a);
    v = phx::AngleAxis(angle, phx::kVec3Right) * v;
    return marker->position() - v * distance;
}

phx::Rotation CameraPathFollower::GetLookRotation() const {
    const phx::LevelPath* lp = path.get();
    const phx::GameObject* marker = lookAt.get();
    if (!lp || !marker) return gameObject().rotation();
    const phx::Vec3 c = lp->path().ClosestPoint(marker->position());
    return phx::LookRotation(c - gameObject().position(), phx::kVec3Up);
}

bool CameraPathFollower::IsMovementAllowed() const {
    const phx::LevelPath* lp = path.get();
    const phx::GameObject* marker = lookAt.get();
    if (!lp || !marker) return false;
    const float a = lp->path().ClosestDistance(marker->position());
    return !(std::fabs((lp->path().length() - 0.05f) - a) < 0.1f);
}

void CameraPathFollower::Start() {
    if (!path.get() || !lookAt.get()) return;
    gameObject().SetPosition(GetCameraPosition());
    gameObject().SetRotation(GetLookRotation());
}

void CameraPathFollower::LateUpdate() {
    if (!path.get() || !IsMovementAllowed()) return;
    const phx::Vec3 p = GetCameraPosition();
    const phx::Rotation r = GetLookRotation();
    const float dt = engine().clock().deltaTime;
    const phx::Vec3 current = gameObject().position();
    gameObject().SetPosition(current + (p - current) * std::clamp(cameraSpeed * dt, 0.0f, 1.0f));
    const float rf = std::clamp(rotaionSpeed * dt, 0.0f, 1.0f);
    phx::Rotation from = gameObject().rotation();
    // Normalised linear interpolation along the shorter arc.
    phx::Rotation to = glm::dot(from, r) < 0.0f ? -r : r;
    gameObject().SetRotation(glm::normalize(from * (1.0f - rf) + to * rf));
}
