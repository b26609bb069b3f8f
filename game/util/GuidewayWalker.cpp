/*
 * Advances a travelled distance once per physics step and turns it into a position through the
 * guideway. Start sets the distance, the direction and the object's position from the authored
 * start values; after that the move operations change only moveDirection, which FixedUpdate reads.
 * FixedUpdate computes the new distance, applies the end rule of moveType, places the body and
 * then raises WalkerMoved, so listeners find distTraveled already updated. WalkDirection reads the
 * same state without changing it.
 */
#include "game/util/GuidewayWalker.h"

#include "game/util/MathUtil.h"

#include "platform/content/registry.h"

#include <glm/geometric.hpp>

#include <algorithm>

PHX_REGISTER_ENUM(WalkerMoveType,
                  {{"OneShot", WalkerMoveType::OneShot},
                   {"Reverse", WalkerMoveType::Reverse},
                   {"Loop", WalkerMoveType::Loop}});
PHX_REGISTER_ENUM(WalkerMoveDirection,
                  {{"Forward", WalkerMoveDirection::Forward},
                   {"Stop", WalkerMoveDirection::Stop},
                   {"Backwards", WalkerMoveDirection::Backwards}});

PHX_REGISTER_COMPONENT(GuidewayWalker, [](auto& t) {
    t.Field("guideway", &GuidewayWalker::guideway);
    t.Field("moveType", &GuidewayWalker::moveType);
    t.Field("speed", &GuidewayWalker::speed);
    t.Field("startMoveDirection", &GuidewayWalker::startMoveDirection);
    t.Field("startPosition", &GuidewayWalker::startPosition);
    t.Field("moveSmoothing", &GuidewayWalker::moveSmoothing);
    t.Field("smoothTime", &GuidewayWalker::smoothTime);
    t.Operation("MoveForward", &GuidewayWalker::MoveForward);
    t.Operation("MoveBackwards", &GuidewayWalker::MoveBackwards);
    t.Operation("StopMove", &GuidewayWalker::StopMove);
    t.Operation("SetSpeed", &GuidewayWalker::SetSpeed);
    t.Operation("SetInitialState", &GuidewayWalker::SetInitialState);
    t.Operation("UpdateStartPosition", &GuidewayWalker::UpdateStartPosition);
});

void GuidewayWalker::OnCreate() { walkerBody = GetComponent<phx::RigidBody>(); }

void GuidewayWalker::SetInitialState() {
    if (guideway) {
        UpdateStartPosition();
        // Matches the position just set, so the first step continues from there: a startPosition
        // of 0.25 on a path of length 12 gives 3.
        distTraveled = guideway->MaxDistance() * startPosition;
    }
    // The enum values are 1, 0 and -1, so the cast yields the sign that later multiplies the step.
    moveDirection = static_cast<std::int32_t>(startMoveDirection);
}

// Leaves distTraveled alone, so when called by itself during a walk, the next step puts the object
// back at its travelled distance.
void GuidewayWalker::UpdateStartPosition() {
    if (!guideway) return;
    gameObject().SetPosition(guideway->GetPointAtDistance(startPosition * guideway->MaxDistance()));
}

phx::Vec3 GuidewayWalker::WalkDirection() const {
    if (!guideway) return phx::Vec3(0.0f);
    const float step = engine().clock().fixedDeltaTime;
    const phx::Vec3 here = guideway->GetPointAtDistance(distTraveled);
    const phx::Vec3 ahead =
        guideway->GetPointAtDistance(distTraveled + step * speed * static_cast<float>(moveDirection));
    const phx::Vec3 d = ahead - here;
    const float len = glm::length(d);
    // Guards the division: both points coincide when stopped, at zero speed, or when heading past
    // an end.
    return len <= 1e-5f ? phx::Vec3(0.0f) : d / len;
}

void GuidewayWalker::MoveBody(phx::Vec3 position) {
    // The body (kinematic in content) is placed at this step. Without one the object moves itself.
    if (walkerBody)
        walkerBody->MovePosition(position);
    else
        gameObject().SetPosition(position);
}

void GuidewayWalker::FixedUpdate() {
    if (moveDirection == 0 || !guideway) return;
    const float step = engine().clock().fixedDeltaTime;
    const float max = guideway->MaxDistance();

    float d;
    // The target is the end being headed for, max going forward and 0 going backwards; speed is
    // passed as the limit, not as the step.
    if (moveSmoothing)
        d = SmoothDamp(distTraveled, moveDirection == 1 ? max : 0.0f, smoothingVelocity, smoothTime, speed, step);
    else
        d = distTraveled + speed * step * static_cast<float>(moveDirection);

    distTraveled = d;
    switch (moveType) {
    case WalkerMoveType::Loop:
        // Overshoot is dropped rather than carried over: with max 12, a d of 12.1 restarts at 0.
        if (d >= max - epsilon)
            distTraveled = 0.0f;
        else if (d <= epsilon)
            distTraveled = max;
        break;
    case WalkerMoveType::Reverse:
        // The tolerance lets a smoothed approach count as arrived just short of the end. With max
        // 12, a d of 12.1 is pulled back to 12 and the next step heads the other way.
        if (d >= max - epsilon || d <= epsilon) {
            moveDirection = -moveDirection;
            distTraveled = std::clamp(d, 0.0f, max);
        }
        break;
    case WalkerMoveType::OneShot:
        // Rests at the end but keeps being placed there, and keeps raising its event.
        distTraveled = std::clamp(d, 0.0f, max);
        break;
    }

    // Uses distTraveled, not d, so a wrap or clamp shows in this same step.
    MoveBody(guideway->GetPointAtDistance(distTraveled));
    WalkerMoved.Raise();
}
