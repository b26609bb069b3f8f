#pragma once
// Coins flying to the counter when a won level's prize is paid: `coins` coin pictures leave the
// middle of the screen one after another (`stagger` seconds apart), each curving up to `target` (the
// counter's icon) in `flightSeconds`, growing a little on the way and shrinking as it lands; the
// target punches and Feedback::CoinLanded is raised as each arrives.
// Assumes: on a full-screen object of its own canvas above the result panels; the coins are made as
// its children when it is created, so a payment allocates nothing.

#include "platform/core/engine.h"

#include <vector>

class UI_CoinsFlight : public phx::Component {
public:
    phx::ObjectRef target;
    int coins = 12;
    float stagger = 0.06f;
    float flightSeconds = 0.7f;
    float coinSize = 64.0f;  // canvas units
    phx::Color color{1.0f, 0.83f, 0.25f, 1.0f};  // the face
    phx::Color rimColor{0.93f, 0.62f, 0.08f, 1.0f};

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Fly(int prize);
    bool flying() const { return start_ >= 0.0; }
    int landed() const { return landed_; }

private:
    std::vector<phx::ObjectRef> coins_;
    double start_ = -1.0;
    int landed_ = 0;
};
