#pragma once
// Moves its object's physics body along a Guideway at a set speed (local path units per second),
// once, back and forth, or in a loop, optionally easing toward the end it heads for. Every physics
// step while it is moving it places the body at the point of its distance and raises WalkerMoved.

#include "game/util/Guideway.h"

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/physics/physics.h"

#include <cstdint>

enum class WalkerMoveType : std::int32_t { OneShot = 0, Reverse = 1, Loop = 2 };
enum class WalkerMoveDirection : std::int32_t { Forward = 1, Stop = 0, Backwards = -1 };

class GuidewayWalker : public phx::Component {
public:
    phx::Event<> WalkerMoved{"GuidewayWalker::WalkerMoved"};

    phx::Ref<Guideway> guideway;
    WalkerMoveType moveType = WalkerMoveType::OneShot;
    float speed = 0.0f;  // with smoothing, the largest speed
    WalkerMoveDirection startMoveDirection = WalkerMoveDirection::Forward;
    float startPosition = 0.0f;  // 0..1 of MaxDistance
    bool moveSmoothing = false;
    std::int32_t moveDirection = 0;  // 1, 0 or -1
    float distTraveled = 0.0f;
    phx::Ref<phx::RigidBody> walkerBody;  // on the same object, looked up on creation
    float smoothTime = 0.3f;
    float smoothingVelocity = 0.0f;
    static constexpr float epsilon = 0.001f;

    void MoveForward() { moveDirection = 1; }
    void MoveBackwards() { moveDirection = -1; }
    void StopMove() { moveDirection = 0; }
    void SetSpeed(float value) { speed = value; }
    void SetInitialState();
    void UpdateStartPosition();
    bool IsWalking() const { return static_cast<bool>(guideway); }
    // Unit vector toward the point one physics step ahead; zero when that point is 1e-5 or less away.
    phx::Vec3 WalkDirection() const;

    void OnCreate() override;
    void Start() override { SetInitialState(); }
    void FixedUpdate() override;

private:
    void MoveBody(phx::Vec3 position);
};
