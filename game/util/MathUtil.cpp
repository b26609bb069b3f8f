#include "game/util/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(smoothTime, 1e-4f);
    if (!(maxSpeed >= 0.0f)) maxSpeed = 0.0f;  // NaN or negative: no motion
    const float omega = 2.0f / smoothTime;

    // Chasing a goal no farther than maxSpeed × smoothTime makes the spring's steady speed maxSpeed.
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;

    // Exact solution of x'' = -omega² x - 2 omega x' over deltaTime, with x = value - goal.
    const float decay = std::exp(-omega * deltaTime);
    const float temp = (velocity + omega * change) * deltaTime;
    float nextVelocity = (velocity - omega * temp) * decay;
    float next = goal + (change + temp) * decay;

    // The speed cap, also against a large velocity handed in.
    const float maxStep = maxSpeed * deltaTime;
    if (std::fabs(next - current) > maxStep) {
        next = current + std::copysign(maxStep, next - current);
        nextVelocity = std::copysign(maxSpeed, next - current);
    }
    nextVelocity = std::clamp(nextVelocity, -maxSpeed, maxSpeed);

    // Never past the target: landing on or beyond it stops there.
    if ((target - current) * (target - next) <= 0.0f) {
        next = target;
        nextVelocity = 0.0f;
    }
    velocity = nextVelocity;
    return next;
}
