#include "game/progress/Upgrade.h"

void Upgrade::CapitalizeTitle() {
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
