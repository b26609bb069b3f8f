#pragma once

// Anything a target search may pick: it only needs to know whether it is dead.
class ICharacter {
public:
    virtual ~ICharacter() = default;
    virtual bool IsDead() const = 0;
};
