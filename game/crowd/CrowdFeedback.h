#pragma once
// What a player sees over the crowd: its number, which punches (grows and settles) whenever it
// changes, and at a gate the gate's own label ("+6", "×2") popping up and rising away, green for a
// gate that grows the crowd and red for one that shrinks it.
// A caller may rely on: the count shows the crowd controller's WarriorsAmount from the first frame;
// a crowd with no soldier shows none; a new gate's label replaces one still rising.
// Both float over the middle of the soldiers (their group's AveragedPos), not over the anchor that
// runs ahead of them.
// Assumes: on the crowd's object (with its FollowerBehaviour); the two labels are its children.

#include "platform/core/engine.h"

#include <string>

class FollowerBehaviour;
namespace phx {
class TextLabel3D;
}

class CrowdFeedback : public phx::Component {
public:
    phx::Ref<phx::TextLabel3D> countLabel;
    phx::Ref<phx::TextLabel3D> popLabel;
    float punchScale = 1.5f;
    float punchSeconds = 0.1f;  // out, and as long back
    float popSeconds = 1.1f;
    float popRise = 2.0f;  // world units over popSeconds
    float countHeight = 3.2f;  // above the middle of the soldiers
    float popHeight = 4.8f;
    phx::Color growColor{0.35f, 1.0f, 0.45f, 1.0f};
    phx::Color shrinkColor{1.0f, 0.35f, 0.3f, 1.0f};

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    int shownCount() const { return shown_; }
    bool popping() const { return popStart_ >= 0.0; }

private:
    void GatePassed(const std::string& label, bool grows);

    phx::Ref<FollowerBehaviour> crowd_;
    int shown_ = -1;
    double popStart_ = -1.0;
    phx::Color popColor_{};
};
