#include "game/crowd/SpotFinder.h"

#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PHX_REGISTER_COMPONENT(SpotFinder, [](auto& t) { t.Field("betweenSpace", &SpotFinder::betweenSpace); });

// Ring k holds floor(2 pi k) slots (as the spacing's floats round it), so the first K rings hold about
// pi K^2 + K: the ring of slot i is within a ring or two of sqrt(i / pi), and the table of cumulative
// counts settles which in a step or two. A slot's place on its ring is its index modulo the ring's
// count, as the rings were always laid out.

namespace {
bool Degenerate(float space) { return !std::isfinite(space) || space == 0.0f; }
}  // namespace

int SpotFinder::Places(float space, float circumference) {
    // A non-finite or overflowing spacing gives no places rather than an undefined conversion.
    const float q = circumference / space;
    return std::isfinite(q) && q > 0.0f ? static_cast<int>(std::floor(q)) : 0;
}

// The spacing cancels out, leaving the floor of 2 pi times the shell: 6 places on shell 1, 12 on
// shell 2, 18 on shell 3.
int SpotFinder::ShellPlaces(int shell) const {
    return Places(betweenSpace, Circumference(betweenSpace * static_cast<float>(shell)));
}

void SpotFinder::EnsureShells(std::int64_t index) const {
    // The spacing's bits, not its value: -0 and 0 differ in nothing here, but a NaN never equals itself.
    if (through_.empty() || std::memcmp(&tableSpace_, &betweenSpace, sizeof(float)) != 0) {
        through_.assign(1, 0);
        tableSpace_ = betweenSpace;
        tableEnds_ = false;
        places_.clear();
        placesShell_ = 1;
    }
    while (!tableEnds_ && (through_.size() < 2 || through_.back() < index)) {
        const int shell = static_cast<int>(through_.size());
        const int places = ShellPlaces(shell);
        // Ring 1 always counts, as the walk it replaces started there; a later empty ring ends the table.
        if (places <= 0 && shell > 1) {
            tableEnds_ = true;
            break;
        }
        if (through_.size() == through_.capacity()) through_.reserve(std::max<std::size_t>(64, through_.size() * 2));
        through_.push_back(through_.back() + std::max(places, 0));
    }
}

int SpotFinder::ShellFrom(int guess, int index) const {
    // The first ring whose cumulative count reaches the index, or the table's last ring.
    const int last = static_cast<int>(through_.size()) - 1;
    int shell = std::clamp(guess, 1, last);
    while (shell < last && Through(shell) < index) ++shell;
    while (shell > 1 && Through(shell - 1) >= index) --shell;
    return shell;
}

int SpotFinder::FindPlaceShell(int index) const {
    EnsureShells(index);
    const int guess = static_cast<int>(std::sqrt(static_cast<double>(std::max(index, 0)) / 3.14159265358979));
    return ShellFrom(guess, index);
}

phx::Vec3 SpotFinder::GetPositionOnShell(int shell, int index) const {
    const int places = ShellPlaces(shell);
    if (places <= 0) return phx::Vec3(0.0f);
    const float radius = betweenSpace * static_cast<float>(shell);
    // The running index is used as it is, not its rank within the ring. A ring holds as many
    // consecutive indices as it has places, so the remainders never collide: on shell 2, indices 7
    // to 18 cover 0 to 11, and index 7 sits at 210 degrees.
    const float angle = (kTwoPi / static_cast<float>(places)) * static_cast<float>(index % places);
    return phx::Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
}

void SpotFinder::EnsurePlaces(int index) const {
    EnsureShells(index);
    if (static_cast<std::size_t>(index) < places_.size()) return;
    if (places_.capacity() <= static_cast<std::size_t>(index))
        places_.reserve(std::max<std::size_t>(64, std::max(places_.size() * 2, static_cast<std::size_t>(index) + 1)));
    if (places_.empty()) places_.emplace_back(0.0f);  // slot 0 is the anchor itself, never read from here
    for (int i = static_cast<int>(places_.size()); i <= index; ++i) {
        placesShell_ = ShellFrom(placesShell_, i);
        places_.push_back(GetPositionOnShell(placesShell_, i));
    }
}

phx::Vec3 SpotFinder::GetSpot(int index) const {
    if (Degenerate(betweenSpace) || index <= 0) return gameObject().position();
    return gameObject().TransformPoint(GetPositionOnShell(FindPlaceShell(index), index));
}

void SpotFinder::GetSpots(std::span<phx::Vec3> out) const {
    Cursor cursor(*this);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = cursor.Spot(static_cast<int>(i));
}

SpotFinder::Cursor::Cursor(const SpotFinder& finder)
    : finder_(finder),
      toWorld_(finder.gameObject().localToWorld()),
      anchor_(finder.gameObject().position()),
      degenerate_(Degenerate(finder.betweenSpace)) {}

phx::Vec3 SpotFinder::Cursor::Spot(int index) {
    if (degenerate_ || index <= 0) return anchor_;
    finder_.EnsurePlaces(index);
    return phx::Vec3(toWorld_ * phx::Vec4(finder_.places_[static_cast<std::size_t>(index)], 1.0f));
}
