#pragma once
// Data asset: the list of upgrade ids the authoring tools offer for Upgrade::id.

#include <string>
#include <vector>

struct UpgradesTypes {
    std::vector<std::string> upgradesTypes;
};
