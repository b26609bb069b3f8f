/*
 * Keeps one process-wide table of layer names and collision masks, which the functions here reach
 * through a shared accessor. Define and SetCollision check layer numbers and throw before changing
 * anything, while the lookups answer an out-of-range layer with an empty name, false or an empty
 * mask. No lock guards the table.
 */
#include "platform/core/layers.h"

#include <array>
#include <stdexcept>

namespace phx::LayerTable {
namespace {

struct Table {
    std::array<std::string, 32> names;
    std::array<LayerMask, 32> masks;
    Table() { masks.fill(0xFFFFFFFFu); }
};

// Built at the first call, so it is ready even for code that runs during static initialisation.
Table& TheTable() {
    static Table t;
    return t;
}

bool InRange(int layer) { return layer >= 0 && layer < 32; }

void CheckLayer(int layer, const char* what) {
    if (!InRange(layer))
        throw std::invalid_argument(std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31");
}

}  // namespace

void Define(int layer, std::string name) {
    CheckLayer(layer, "LayerTable::Define");
    if (name.empty())
        throw std::invalid_argument("LayerTable::Define: layer " + std::to_string(layer) + " needs a name");
    Table& t = TheTable();
    const auto i = static_cast<std::size_t>(layer);
    if (!t.names[i].empty())
        throw std::invalid_argument("LayerTable::Define: layer " + std::to_string(layer) + " is named '" + t.names[i] +
                                    "' already");
    const int other = NameToLayer(name);
    if (other >= 0)
        throw std::invalid_argument("LayerTable::Define: the name '" + name + "' names layer " + std::to_string(other) +
                                    " already");
    t.names[i] = std::move(name);
}

int NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this check an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    const Table& t = TheTable();
    for (std::size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return static_cast<int>(i);
    return -1;
}

// The reference points into the table, so a later Define of that layer or a Reset changes the text
// behind it.
const std::string& LayerToName(int layer) {
    static const std::string none;
    return InRange(layer) ? TheTable().names[static_cast<std::size_t>(layer)] : none;
}

LayerMask MaskOf(std::initializer_list<std::string_view> names) {
    LayerMask mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        if (layer < 0) throw std::invalid_argument("LayerTable::MaskOf: no layer is named '" + std::string(n) + "'");
        // Names for layers 0 and 3 give 1 | 8 = 9; a repeated name sets the same bit again.
        mask |= 1u << layer;
    }
    return mask;
}

void SetCollision(int a, int b, bool collide) {
    CheckLayer(a, "LayerTable::SetCollision");
    CheckLayer(b, "LayerTable::SetCollision");
    auto& m = TheTable().masks;
    // Both rows change together to keep the table symmetric: for layers 2 and 5, bit 5 of mask 2
    // and bit 2 of mask 5.
    if (collide) {
        m[static_cast<std::size_t>(a)] |= 1u << b;
        m[static_cast<std::size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<std::size_t>(a)] &= ~(1u << b);
        m[static_cast<std::size_t>(b)] &= ~(1u << a);
    }
}

bool Collides(int a, int b) { return InRange(a) && InRange(b) && (CollisionMask(a) & (1u << b)) != 0; }

LayerMask CollisionMask(int a) { return InRange(a) ? TheTable().masks[static_cast<std::size_t>(a)] : 0u; }

void Reset() { TheTable() = Table{}; }

}  // namespace phx::LayerTable
