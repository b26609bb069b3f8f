#pragma once
// Before its first frame, picks one of `animations` with the shared random generator and plays it at
// once on `animator`, so a crowd of idle figures does not move in step. An empty list picks no name,
// which the animator logs and ignores.

#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace phx {
class Animator;
}

class PlayRandomAnimation : public phx::Component {
public:
    phx::Ref<phx::Animator> animator;
    std::vector<std::string> animations;
    std::string selected;

    void Start() override;
};
