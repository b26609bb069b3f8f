/*
 * Trails a camera behind the crowd's marker along the level path. Look gathers the path, the
 * marker and the closest path point into a View, from which the other methods derive position,
 * rotation and whether to move. Start snaps to that pose, and LateUpdate then eases toward it.
 */
#include "game/crowd/CameraPathFollower.h"

#include "game/crowd/FollowerBehaviour.h"
#include "platform/content/registry.h"
#include "platform/navigation/level_path.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(CameraPathFollower, [](auto& t) {
    t.Field("angle", &CameraPathFollower::angle);
    t.Field("distance", &CameraPathFollower::distance);
    t.Field("cameraSpeed", &CameraPathFollower::cameraSpeed);
    t.Field("rotaionSpeed", &CameraPathFollower::rotaionSpeed);
});

void CameraPathFollower::OnCreate() {
    if (FollowerBehaviour* crowd = engine().FindFirst<FollowerBehaviour>()) lookAt = crowd->lookAt;
    path = engine().FindFirst<phx::LevelPath>();
}

// Searches for the closest point once, so one frame's calculations agree. On false the view is not
// filled and must not be used.
bool CameraPathFollower::Look(View& view) const {
    const phx::LevelPath* lp = path.get();
    const phx::GameObject* marker = lookAt.get();
    if (!lp || !marker) return false;
    view.path = &lp->path();
    view.marker = marker->position();
    view.closest = view.path->FindClosest(view.marker);
    return true;
}

phx::Vec3 CameraPathFollower::CameraPosition(const View& view) const {
    phx::Vec3 v = view.path->DirectionAtDistance(view.closest.distance);
    // Tilts about the world X axis, which suits a path running along Z. With angle 0, direction
    // (0, 0, 1) and distance 10, the camera sits 10 behind the marker.
    v = phx::AngleAxis(angle, phx::kVec3Right) * v;
    return view.marker - v * distance;
}

phx::Rotation CameraPathFollower::LookFor(const View& view) const {
    return phx::LookRotation(view.closest.point - gameObject().position(), phx::kVec3Up);
}

bool CameraPathFollower::MovementAllowed(const View& view) const {
    // Holds the camera near the path's end: at length 100, closest distances between 99.85 and
    // 100.05 stop it.
    return !(std::fabs((view.path->length() - 0.05f) - view.closest.distance) < 0.1f);
}

phx::Vec3 CameraPathFollower::GetCameraPosition() const {
    View view;
    return Look(view) ? CameraPosition(view) : gameObject().position();
}

phx::Rotation CameraPathFollower::GetLookRotation() const {
    View view;
    return Look(view) ? LookFor(view) : gameObject().rotation();
}

bool CameraPathFollower::IsMovementAllowed() const {
    View view;
    return Look(view) && MovementAllowed(view);
}

void CameraPathFollower::Start() {
    if (!path.get() || !lookAt.get()) return;
    // Position goes first because the look rotation is measured from the object's own position.
    gameObject().SetPosition(GetCameraPosition());
    gameObject().SetRotation(GetLookRotation());
}

void CameraPathFollower::LateUpdate() {
    View view;
    if (!Look(view) || !MovementAllowed(view)) return;
    const phx::Vec3 p = CameraPosition(view);
    const phx::Rotation r = LookFor(view);
    const float dt = engine().clock().deltaTime;
    const phx::Vec3 current = gameObject().position();
    // Covers a share of the gap: speed 5 at 0.02 s moves a tenth. The clamp keeps a long frame
    // from overshooting.
    gameObject().SetPosition(current + (p - current) * std::clamp(cameraSpeed * dt, 0.0f, 1.0f));
    const float rf = std::clamp(rotaionSpeed * dt, 0.0f, 1.0f);
    phx::Rotation from = gameObject().rotation();
    // Normalised linear interpolation along the shorter arc.
    phx::Rotation to = glm::dot(from, r) < 0.0f ? -r : r;
    gameObject().SetRotation(glm::normalize(from * (1.0f - rf) + to * rf));
}
