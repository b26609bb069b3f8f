#pragma once
// Tweens: a value of an object or component (a scale, a widget's alpha, any TweenTarget) moved
// over time, and sequences of tweens, callbacks and intervals, advanced in frame step 5.
//
// Guarantees:
// - A tween advances on game time unless SetRealTime(true); one made, restarted or resumed before
//   step 5 of a frame does not advance in that step. It reads its start value when it begins
//   playing (after its delay) and keeps it for loops and restarts.
// - Loops: n plays or endless (-1); restart loops jump back, yoyo loops alternate. An endless tween
//   never completes; a loop of length 0 plays once per frame; one step plays kMaxCyclesPerUpdate
//   loops at most, the rest of its time dropped, so no loop length can freeze a frame.
// - After its last loop a tween completes: its callback runs, then with auto-kill (the default) it
//   is killed. Kill stops it where it is, without the callback; Restart rewinds and plays again.
// - A tween whose target or linked object (SetLink) is gone is killed silently at the next step,
//   paused and complete ones too, and ActiveCount no longer counts it.
// - A handle of a killed tween is inert, also after its slot has been reused. Callbacks may make,
//   kill, pause and restart tweens, their own included. Advancing allocates nothing.
//
// Assumes: a tween is made in the engine of what it moves; its handle, as every handle, is read
// through the current engine.

#include "platform/core/engine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace phx {

class GroupOpacity;

// What a single tween moves: one value of up to three numbers that belongs to an object or a
// component (an object's scale, a widget's alpha). A target is a small value (a handle or two)
// copied into the tween's record when the tween is made; services add kinds of their own by
// deriving from TweenTargetOf.
class TweenTarget {
public:
    static constexpr std::size_t kMaxBytes = 48;

    virtual ~TweenTarget() = default;
    // False once what it moves has been destroyed: the tween is then killed without a word.
    virtual bool Alive() const = 0;
    // The object or component that Tweens::Pause, Play, Restart and Kill by target match.
    virtual SlotId owner() const = 0;
    virtual bool ownerIsComponent() const = 0;
    virtual Vec3 Read() const = 0;  // the start value, read when the tween begins playing
    virtual void Write(Vec3 value) = 0;
    // Copies itself into `storage` (kMaxBytes, aligned for any scalar).
    virtual void CopyInto(void* storage) const = 0;
};

template <class Derived>
class TweenTargetOf : public TweenTarget {
public:
    void CopyInto(void* storage) const final {
        static_assert(sizeof(Derived) <= kMaxBytes, "a tween target is a handle or two, no more");
        static_assert(alignof(Derived) <= alignof(std::max_align_t));
        new (storage) Derived(static_cast<const Derived&>(*this));
    }
};

// Out-quad t(2 - t) is a single tween's default; in-back uses s = 1.70158. A sequence's own timeline
// is always linear.
enum class Ease { Linear, OutQuad, InOutQuad, InBack };

// The eased progress of t in 0..1.
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live tween
    bool operator==(const TweenId&) const = default;
    bool IsNull() const { return generation == 0; }
};

// The controls shared by single tweens and sequences. Setters chain; on an inert handle every call
// does nothing and every query answers "not there".
template <class Self>
class TweenControls {
public:
    TweenId id() const { return id_; }
    bool IsActive() const;  // made and not killed
    bool IsPlaying() const;  // active, not paused, not complete
    bool IsComplete() const;  // active and complete (auto-kill off)
    int CompletedLoops() const;

    Self& SetEase(Ease ease);  // single tweens only: a sequence's timeline stays linear
    Self& SetDelay(float seconds);  // before the first play and after each restart
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless; 0 counts as 1
    Self& SetAutoKill(bool autoKill);
    Self& SetRealTime(bool realTime = true);
    Self& SetLink(const GameObject& owner);  // killed silently when the owner is destroyed
    Self& OnComplete(std::function<void()> callback);

    Self& Pause();
    Self& Play();
    Self& Restart();
    void Kill();  // values stay; no completion

protected:
    TweenId id_;
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) { id_ = id; }
};

// Append places a tween (its delay and finite loops included; endless loops count as one) or an
// interval after everything appended so far; Join places a tween at the start of the last appended
// item; AppendCallback places a call at the current end. A callback runs when the timeline reaches
// its time moving forward (also time 0 at the start of every forward play); a yoyo loop's backward
// half runs none. Items are added before the sequence first plays (later ones are refused with a
// warning). A sequence owns its tweens: they are steered through it, their own controls ignored.
// A sequence of callbacks into an object should be linked to that object.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) { id_ = id; }
    operator Tween() const { return Tween(id_); }

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    float Duration() const;  // one loop, without the delay
};

// The game's door to the current engine's tween system.
class Tweens {
public:
    // Tweens an object's local scale to `to` over `duration` seconds.
    static Tween Scale(GameObject& object, Vec3 to, float duration);
    static Tween Scale(GameObject& object, float uniform, float duration) {
        return Scale(object, Vec3(uniform), duration);
    }
    // Tweens a group-opacity widget's alpha to `to` over `duration` seconds (made by the widgets).
    static Tween Fade(GroupOpacity& group, float to, float duration);
    // Tweens any target to `to` over `duration` seconds, in `engine` (the engine of what it moves).
    static Tween To(Engine& engine, const TweenTarget& target, Vec3 to, float duration);
    static Sequence NewSequence();

    // By target: every tween of exactly that target (a scale tween's object, a fade's widget: its
    // TweenTarget's owner) that is not inside a sequence. The number acted on.
    static int Pause(const GameObject& target);
    static int Pause(const Component& target);
    static int Play(const GameObject& target);
    static int Play(const Component& target);
    static int Restart(const GameObject& target);
    static int Restart(const Component& target);
    static int Kill(const GameObject& target);
    static int Kill(const Component& target);
    static int KillAll();

    // Live top-level tweens and sequences whose targets are all there (tweens inside sequences are
    // not counted).
    static int ActiveCount();
};

// The engine service (frame step 5, order 400). Game code reaches it through Tweens.
class TweenSystem : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    // The current engine's tween system, or null.
    static TweenSystem* Current();
    Engine& engine() const { return engine_; }

    void FrameMove(float deltaTime) override;

    struct Record;
    enum class Kind : std::uint8_t { Single, Sequence };

    // Used by the handles and Tweens. A single tween has a target; a sequence none.
    TweenId Make(Kind kind, const TweenTarget* target, Vec3 to, float duration);
    Record* Find(TweenId id) const;  // live records only
    void Pause(Record& r);
    void Play(Record& r);
    void Restart(Record& r);
    void Kill(Record& r);
    enum class TargetOp { Pause, Play, Restart, Kill };
    int ForTarget(SlotId target, bool component, TargetOp op);
    int KillAll();
    int ActiveCount() const;
    bool Append(Record& sequence, TweenId tween, bool join);
    bool AppendInterval(Record& sequence, float seconds);
    bool AppendCallback(Record& sequence, std::function<void()> callback);

private:
    std::uint64_t HoldStamp() const;
    void Compact();
    void Step(Record& r, float gameDelta, float realDelta);
    void Advance(Record& r, float dt);
    bool ApplySpan(Record& r, float from, float to, bool fresh, bool backward);
    void ApplySingle(Record& r, float timelineTime);
    void MoveChild(Record& child, float localTime);
    void Rewind(Record& r);
    void Startup(Record& r);
    bool TargetsAlive(const Record& r) const;
    void Complete(Record& r);

    Engine& engine_;
    SlotTable<std::unique_ptr<Record>> records_;
    std::vector<TweenId> order_;  // creation order; ids of killed records are compacted away
    std::uint64_t stepSerial_ = 0;
    std::uint64_t steppedFrame_ = ~0ull;
    bool inStep_ = false;
    bool dirty_ = false;
};

}  // namespace phx
