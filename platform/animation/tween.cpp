#include "platform/animation/tween.h"

// Each step walks every top-level tween in creation order: its delay, then its timeline moves by
// the frame's time, loop by loop. A single tween sets from + (to - from) * ease(t / duration)
// through its target. A sequence moves each of its tweens to its place on the timeline (in item
// order forward, reverse order backward, rewound in reverse order when a restart loop begins) and
// runs the callbacks it passes; a control call made from a callback (restart, pause, kill) ends
// that tween's step, which each record's epoch, bumped by every control call, shows.
//
// Records live in a slot table and are pooled (a freed record keeps its buffers); a killed one is
// retired at once (its handles go inert) and freed by a compaction at the start and end of each
// step, never while a callback of its may run. A target is copied into its record's inline storage.

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace phx {

namespace {

constexpr std::uint32_t kNoParent = ~0u;

TweenSystem* g_cached = nullptr;  // the current engine's system, cleared when it goes

const bool g_registered = [] {
    RegisterEngineSystem("tweens", 400, [](Engine& e) { return std::make_unique<TweenSystem>(e); });
    return true;
}();

// A loop-local or timeline time `t` is passed by a forward move from `a` to `b`; at the start of
// a forward play (`fresh`) the start point itself counts as passed.
bool Passes(float a, float b, float t, bool fresh) { return (fresh ? a <= t : a < t) && t <= b; }

// Callbacks are game code: a failure is logged and ends only that call.
void RunCallback(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::Error(std::string("Tween ") + what + " failed: " + e.what());
    } catch (...) {
        log::Error(std::string("Tween ") + what + " failed");
    }
}

}  // namespace

float EaseValue(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InBack: {
        constexpr float s = 1.70158f;
        return t * t * ((s + 1.0f) * t - s);
    }
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Records

namespace {

// A target held in place inside its record. Assigning a record (to clear its slot for reuse)
// drops the target rather than copying it: a target belongs to one tween.
class TargetBox {
public:
    TargetBox() = default;
    TargetBox(const TargetBox&) {}
    TargetBox& operator=(const TargetBox&) {
        Drop();
        return *this;
    }
    ~TargetBox() { Drop(); }

    void Set(const TweenTarget* t) {
        Drop();
        if (!t) return;
        t->CopyInto(bytes_);
        target_ = std::launder(reinterpret_cast<TweenTarget*>(bytes_));
    }
    void Drop() {
        if (target_) target_->~TweenTarget();
        target_ = nullptr;
    }
    TweenTarget* get() const { return target_; }
    TweenTarget* operator->() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

private:
    TweenTarget* target_ = nullptr;
    alignas(std::max_align_t) unsigned char bytes_[TweenTarget::kMaxBytes];
};

// An object's local scale.
class ScaleTarget final : public TweenTargetOf<ScaleTarget> {
public:
    explicit ScaleTarget(GameObject& object) : object_(object) {}
    bool Alive() const override { return static_cast<bool>(object_); }
    SlotId owner() const override { return object_.id(); }
    bool ownerIsComponent() const override { return false; }
    Vec3 Read() const override {
        GameObject* o = object_.get();
        return o ? o->localScale() : Vec3(1.0f);
    }
    void Write(Vec3 value) override {
        if (GameObject* o = object_.get()) o->SetLocalScale(value);
    }

private:
    ObjectRef object_;
};

}  // namespace

struct TweenSystem::Record {
    struct Item {
        float at = 0.0f;
        float span = 0.0f;
        TweenId tween;  // a nested tween, or
        std::function<void()> callback;  // a call
    };

    TweenId self;  // its id while it lives
    bool alive = false;
    Kind kind = Kind::Single;

    TargetBox target;  // a single tween's
    ObjectRef link;
    bool linked = false;

    Vec3 from{0.0f};
    Vec3 to{0.0f};
    float duration = 0.0f;  // one loop
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: endless
    bool realTime = false;
    bool autoKill = true;

    bool playing = true;
    bool complete = false;
    bool started = false;  // start value read (sequences: first played)
    bool fresh = true;  // a forward play of a loop has just begun
    float delayElapsed = 0.0f;
    float position = 0.0f;  // within the current loop
    int completedLoops = 0;
    std::uint64_t hold = 0;  // the step in which it does not advance
    std::uint64_t epoch = 0;  // bumped by every control call, so a running step sees them
    std::uint32_t parent = kNoParent;

    std::function<void()> onComplete;
    std::vector<Item> items;
    float lastAt = 0.0f;  // where the last appended item begins (Join)

    TweenId id() const { return self; }
    bool nested() const { return parent != kNoParent; }
    bool begun() const { return started || complete || delayElapsed > 0.0f; }
    float span() const { return delay + duration * static_cast<float>(loops < 1 ? 1 : loops); }

    void Reset() {
        alive = false;
        target.Drop();
        link = {};
        linked = false;
        onComplete = nullptr;
        items.clear();  // keeps its capacity for the next sequence in this slot
    }
};

// ---------------------------------------------------------------------------------------------
// The system

TweenSystem::TweenSystem(Engine& engine) : engine_(engine), records_("tweens") {}

TweenSystem::~TweenSystem() {
    if (g_cached == this) g_cached = nullptr;
}

TweenSystem* TweenSystem::Current() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    if (!g_cached || &g_cached->engine() != e) g_cached = e->system<TweenSystem>();
    return g_cached;
}

std::uint64_t TweenSystem::HoldStamp() const {
    if (inStep_) return stepSerial_;  // not again in the step that is running
    switch (engine_.phase()) {
    case FramePhase::Fixed:
    case FramePhase::Update:
    case FramePhase::Routines:
        return stepSerial_ + 1;
    case FramePhase::Move:  // another service of step 5, before or after this one
        return steppedFrame_ == engine_.clock().frameCount ? 0 : stepSerial_ + 1;
    default:
        return 0;
    }
}

TweenId TweenSystem::Make(Kind kind, const TweenTarget* target, Vec3 to, float duration) {
    const SlotId slot = records_.Acquire();
    std::unique_ptr<Record>& held = records_[slot.index];
    if (!held) held = std::make_unique<Record>();  // pooled: a freed record keeps its buffers
    Record& r = *held;
    r = Record{};
    r.self = {slot.index, slot.generation};
    r.alive = true;
    r.kind = kind;
    r.target.Set(target);
    r.to = to;
    r.duration = std::max(0.0f, duration);
    r.ease = kind == Kind::Sequence ? Ease::Linear : Ease::OutQuad;
    r.hold = HoldStamp();
    order_.push_back(r.id());
    return r.id();
}

TweenSystem::Record* TweenSystem::Find(TweenId id) const {
    if (!records_.Live({id.index, id.generation})) return nullptr;
    Record* r = records_[id.index].get();
    return r->alive ? r : nullptr;
}

void TweenSystem::Pause(Record& r) {
    if (r.nested() || !r.playing || r.complete) return;
    r.playing = false;
    ++r.epoch;
}

void TweenSystem::Play(Record& r) {
    if (r.nested() || r.playing || r.complete) return;
    r.playing = true;
    r.hold = HoldStamp();
    ++r.epoch;
}

void TweenSystem::Restart(Record& r) {
    if (r.nested()) return;
    r.playing = true;
    r.complete = false;
    r.delayElapsed = 0.0f;
    r.position = 0.0f;
    r.completedLoops = 0;
    r.fresh = true;
    r.hold = HoldStamp();
    ++r.epoch;
    Rewind(r);
}

void TweenSystem::Kill(Record& r) {
    if (!r.alive) return;
    r.alive = false;
    records_.Retire(r.self.index);  // its handles are inert at once; the slot is freed by Compact
    ++r.epoch;
    dirty_ = true;
    for (const Record::Item& it : r.items)
        if (Record* c = Find(it.tween)) Kill(*c);
}

int TweenSystem::ForTarget(SlotId target, bool component, TargetOp op) {
    int count = 0;
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record* r = Find(order_[i]);
        if (!r || r->nested()) continue;
        const bool match = r->target && r->target->ownerIsComponent() == component && r->target->owner() == target;
        if (!match) continue;
        ++count;
        switch (op) {
        case TargetOp::Pause:
            Pause(*r);
            break;
        case TargetOp::Play:
            Play(*r);
            break;
        case TargetOp::Restart:
            Restart(*r);
            break;
        case TargetOp::Kill:
            Kill(*r);
            break;
        }
    }
    return count;
}

int TweenSystem::KillAll() {
    int count = 0;
    for (const TweenId& id : order_)
        if (Record* r = Find(id); r && !r->nested()) {
            Kill(*r);
            ++count;
        }
    return count;
}

int TweenSystem::ActiveCount() const {
    int count = 0;
    for (const TweenId& id : order_)
        if (Record* r = Find(id); r && !r->nested() && TargetsAlive(*r)) ++count;
    return count;
}

bool TweenSystem::Append(Record& seq, TweenId tween, bool join) {
    Record* t = Find(tween);
    if (seq.kind != Kind::Sequence || seq.begun()) {
        log::Warning("Tween sequence: items are added before it first plays; this one was ignored");
        return false;
    }
    if (!t || t == &seq || t->kind == Kind::Sequence || t->nested() || t->begun()) {
        log::Warning("Tween sequence: only a live single tween that has not begun can be added; ignored");
        return false;
    }
    const float at = join ? seq.lastAt : seq.duration;
    seq.items.push_back({at, t->span(), tween, {}});
    seq.lastAt = at;
    seq.duration = std::max(seq.duration, at + t->span());
    t->parent = seq.self.index;
    return true;
}

bool TweenSystem::AppendInterval(Record& seq, float seconds) {
    if (seq.kind != Kind::Sequence || seq.begun()) {
        log::Warning("Tween sequence: items are added before it first plays; this one was ignored");
        return false;
    }
    seq.lastAt = seq.duration;
    seq.duration += std::max(0.0f, seconds);
    return true;
}

bool TweenSystem::AppendCallback(Record& seq, std::function<void()> callback) {
    if (seq.kind != Kind::Sequence || seq.begun()) {
        log::Warning("Tween sequence: items are added before it first plays; this one was ignored");
        return false;
    }
    if (!callback) return false;
    seq.items.push_back({seq.duration, 0.0f, {}, std::move(callback)});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Advancing

void TweenSystem::FrameMove(float deltaTime) {
    inStep_ = true;
    ++stepSerial_;
    steppedFrame_ = engine_.clock().frameCount;
    if (dirty_) Compact();
    const float real = engine_.clock().realDeltaTime;
    const std::size_t n = order_.size();  // tweens made during the step wait for the next frame
    for (std::size_t i = 0; i < n; ++i)
        if (Record* r = Find(order_[i])) Step(*r, deltaTime, real);
    if (dirty_) Compact();
    inStep_ = false;
}

void TweenSystem::Compact() {
    auto dead = [&](const TweenId& id) {
        Record& r = *records_[id.index];
        if (r.alive) return false;
        r.Reset();
        records_.Release({id.index, id.generation});
        return true;
    };
    order_.erase(std::remove_if(order_.begin(), order_.end(), dead), order_.end());
    dirty_ = false;
}

bool TweenSystem::TargetsAlive(const Record& r) const {
    if (r.linked && !r.link) return false;
    switch (r.kind) {
    case Kind::Single:
        return r.target && r.target->Alive();
    case Kind::Sequence:
        for (const Record::Item& it : r.items)
            if (const Record* c = Find(it.tween); c && !TargetsAlive(*c)) return false;
        return true;
    }
    return true;
}

void TweenSystem::Step(Record& r, float gameDelta, float realDelta) {
    if (r.nested()) return;
    // Its object is gone: stop without a word, paused or complete ones too, or they would stay forever.
    if (!TargetsAlive(r)) {
        Kill(r);
        return;
    }
    if (!r.playing || r.complete) return;
    float dt = r.realTime ? realDelta : gameDelta;
    if (r.hold == stepSerial_) dt = 0.0f;
    if (r.delayElapsed < r.delay) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay) return;
        dt = r.delayElapsed - r.delay;
        r.delayElapsed = r.delay;
    }
    if (!r.started) Startup(r);
    Advance(r, dt);
}

void TweenSystem::Startup(Record& r) {
    r.started = true;
    if (r.target && r.target->Alive()) r.from = r.target->Read();
}

void TweenSystem::Advance(Record& r, float dt) {
    // A few loops per step at most: the time a loop far shorter than the frame would take beyond
    // that is dropped, so no loop length can freeze a frame.
    for (int cycles = 0;; ++cycles) {
        if (cycles == kMaxCyclesPerUpdate) return;
        const float d = r.duration;
        const float before = r.position;
        const bool fresh = r.fresh;
        const bool backward = r.loopType == LoopType::Yoyo && r.completedLoops % 2 == 1;
        auto timeline = [&](float p) { return backward ? d - p : p; };
        if (dt < d - before) {
            const float after = before + dt;
            if (!ApplySpan(r, timeline(before), timeline(after), fresh, backward)) return;
            r.position = after;
            r.fresh = false;
            return;
        }
        dt -= d - before;
        if (!ApplySpan(r, timeline(before), timeline(d), fresh, backward)) return;
        r.position = d;
        r.fresh = false;
        ++r.completedLoops;
        if (r.loops >= 0 && r.completedLoops >= r.loops) {
            Complete(r);
            return;
        }
        r.position = 0.0f;
        r.fresh = true;
        if (r.loopType == LoopType::Restart) Rewind(r);
        if (d <= 0.0f) return;  // a loop of length 0 plays once per frame
    }
}

// Moves the record's values from timeline time a to b. False when a callback made a control call
// on this record (its step ends there).
bool TweenSystem::ApplySpan(Record& r, float a, float b, bool fresh, bool backward) {
    if (r.kind != Kind::Sequence) {
        ApplySingle(r, b);
        return true;
    }
    const std::uint64_t epoch = r.epoch;
    if (backward) {
        for (std::size_t k = r.items.size(); k-- > 0;) {
            const Record::Item& it = r.items[k];
            if (it.callback) continue;
            if (a > it.at && b < it.at + it.span)
                if (Record* c = Find(it.tween)) MoveChild(*c, b - it.at);
        }
        return true;
    }
    for (std::size_t k = 0; k < r.items.size(); ++k) {
        const Record::Item& it = r.items[k];  // items never change once the sequence plays
        if (it.callback) {
            if (!Passes(a, b, it.at, fresh)) continue;
            r.position = it.at;
            r.fresh = false;
            RunCallback(it.callback, "sequence callback");
            if (!r.alive || r.epoch != epoch) return false;
            continue;
        }
        const float end = it.at + it.span;
        if (b < it.at || (fresh ? a > end : a >= end)) continue;
        Record* c = Find(it.tween);
        if (!c) continue;
        MoveChild(*c, b - it.at);
        if (c->onComplete && Passes(a, b, end, fresh)) {
            RunCallback(c->onComplete, "completion callback");
            if (!r.alive || r.epoch != epoch) return false;
        }
    }
    return true;
}

void TweenSystem::ApplySingle(Record& r, float t) {
    const float u = r.duration > 0.0f ? std::clamp(t / r.duration, 0.0f, 1.0f) : 1.0f;
    const Vec3 v = r.from + (r.to - r.from) * EaseValue(r.ease, u);
    if (r.target && r.target->Alive()) r.target->Write(v);
}

// Puts a nested tween where its sequence's timeline says: `local` seconds after its place.
void TweenSystem::MoveChild(Record& c, float local) {
    if (!TargetsAlive(c)) return;
    const float x = local - c.delay;
    if (x < 0.0f) {
        if (c.started) ApplySingle(c, 0.0f);
        c.position = 0.0f;
        c.completedLoops = 0;
        return;
    }
    if (!c.started) Startup(c);
    const int loops = c.loops < 1 ? 1 : c.loops;
    const float d = c.duration;
    if (d <= 0.0f) {
        ApplySingle(c, 0.0f);
        return;
    }
    int k = static_cast<int>(std::floor(x / d));
    float pos = x - static_cast<float>(k) * d;
    if (k >= loops) {
        k = loops - 1;
        pos = d;
    }
    const bool backward = c.loopType == LoopType::Yoyo && k % 2 == 1;
    ApplySingle(c, backward ? d - pos : pos);
    c.position = pos;
    c.completedLoops = k;
}

// Back to the start values: nested tweens in reverse order, so the earliest wins on a shared target.
void TweenSystem::Rewind(Record& r) {
    if (r.kind != Kind::Sequence) {
        if (r.started && TargetsAlive(r)) ApplySingle(r, 0.0f);
        return;
    }
    for (std::size_t k = r.items.size(); k-- > 0;) {
        const Record::Item& it = r.items[k];
        if (it.callback) continue;
        if (Record* c = Find(it.tween); c && c->started) MoveChild(*c, 0.0f);
    }
}

void TweenSystem::Complete(Record& r) {
    r.complete = true;
    const std::uint64_t epoch = ++r.epoch;
    if (r.onComplete) RunCallback(r.onComplete, "completion callback");
    if (r.alive && r.epoch == epoch && r.autoKill) Kill(r);
}

// ---------------------------------------------------------------------------------------------
// Handles

namespace {

TweenSystem::Record* Resolve(TweenId id) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->Find(id) : nullptr;
}

}  // namespace

template <class Self>
bool TweenControls<Self>::IsActive() const {
    return Resolve(id_) != nullptr;
}

template <class Self>
bool TweenControls<Self>::IsPlaying() const {
    const TweenSystem::Record* r = Resolve(id_);
    return r && r->playing && !r->complete;
}

template <class Self>
bool TweenControls<Self>::IsComplete() const {
    const TweenSystem::Record* r = Resolve(id_);
    return r && r->complete;
}

template <class Self>
int TweenControls<Self>::CompletedLoops() const {
    const TweenSystem::Record* r = Resolve(id_);
    return r ? r->completedLoops : 0;
}

template <class Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
    if (auto* r = Resolve(id_); r && r->kind != TweenSystem::Kind::Sequence) r->ease = ease;
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
    if (auto* r = Resolve(id_); r && !r->nested()) r->delay = std::max(0.0f, seconds);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::SetLoops(int loops, LoopType type) {
    if (auto* r = Resolve(id_); r && !r->nested()) {
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill) {
    if (auto* r = Resolve(id_)) r->autoKill = autoKill;
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::SetRealTime(bool realTime) {
    if (auto* r = Resolve(id_)) r->realTime = realTime;
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::SetLink(const GameObject& owner) {
    if (auto* r = Resolve(id_)) {
        r->link = ObjectRef(owner);
        r->linked = true;
    }
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> callback) {
    if (auto* r = Resolve(id_)) r->onComplete = std::move(callback);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::Pause() {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->Pause(*r);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::Play() {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->Play(*r);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenControls<Self>::Restart() {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->Restart(*r);
    return static_cast<Self&>(*this);
}

template <class Self>
void TweenControls<Self>::Kill() {
    if (auto* r = Resolve(id_); r && !r->nested()) TweenSystem::Current()->Kill(*r);
}

template class TweenControls<Tween>;
template class TweenControls<Sequence>;

Sequence& Sequence::Append(const Tween& tween) {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->Append(*r, tween.id(), false);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->Append(*r, tween.id(), true);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->AppendInterval(*r, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* r = Resolve(id_)) TweenSystem::Current()->AppendCallback(*r, std::move(callback));
    return *this;
}

float Sequence::Duration() const {
    const TweenSystem::Record* r = Resolve(id_);
    return r ? r->duration : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Tweens

namespace {

TweenSystem* SystemOrWarn(Engine* engine) {
    TweenSystem* s = engine ? engine->system<TweenSystem>() : nullptr;
    if (!s) log::Error("Tweens: no engine with a tween system is running; the tween was not made");
    return s;
}

}  // namespace

// A tween runs in the engine of what it moves.
Tween Tweens::Scale(GameObject& object, Vec3 to, float duration) {
    return To(object.engine(), ScaleTarget(object), to, duration);
}

Tween Tweens::To(Engine& engine, const TweenTarget& target, Vec3 to, float duration) {
    TweenSystem* s = SystemOrWarn(&engine);
    return s ? Tween(s->Make(TweenSystem::Kind::Single, &target, to, duration)) : Tween();
}

Sequence Tweens::NewSequence() {
    TweenSystem* s = SystemOrWarn(Engine::Current());
    return s ? Sequence(s->Make(TweenSystem::Kind::Sequence, nullptr, Vec3(0.0f), 0.0f)) : Sequence();
}

namespace {

int ByTarget(Engine& engine, SlotId target, bool component, TweenSystem::TargetOp op) {
    TweenSystem* s = engine.system<TweenSystem>();
    return s ? s->ForTarget(target, component, op) : 0;
}

}  // namespace

int Tweens::Pause(const GameObject& t) { return ByTarget(t.engine(), t.slot(), false, TweenSystem::TargetOp::Pause); }
int Tweens::Pause(const Component& t) { return ByTarget(t.engine(), t.slot(), true, TweenSystem::TargetOp::Pause); }
int Tweens::Play(const GameObject& t) { return ByTarget(t.engine(), t.slot(), false, TweenSystem::TargetOp::Play); }
int Tweens::Play(const Component& t) { return ByTarget(t.engine(), t.slot(), true, TweenSystem::TargetOp::Play); }
int Tweens::Restart(const GameObject& t) {
    return ByTarget(t.engine(), t.slot(), false, TweenSystem::TargetOp::Restart);
}
int Tweens::Restart(const Component& t) { return ByTarget(t.engine(), t.slot(), true, TweenSystem::TargetOp::Restart); }
int Tweens::Kill(const GameObject& t) { return ByTarget(t.engine(), t.slot(), false, TweenSystem::TargetOp::Kill); }
int Tweens::Kill(const Component& t) { return ByTarget(t.engine(), t.slot(), true, TweenSystem::TargetOp::Kill); }

int Tweens::KillAll() {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->KillAll() : 0;
}

int Tweens::ActiveCount() {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->ActiveCount() : 0;
}

}  // namespace phx
