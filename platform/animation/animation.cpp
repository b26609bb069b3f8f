// Animation controllers: description, compilation, the library, the Animator component and the
// service that advances it. See animation.h.

#include "platform/animation/animation.h"

// Data: AnimatorController is the plain description (filled by a builder or a loader); it is
// compiled into an immutable AnimatorGraph shared by every animator that uses it (ids, indices,
// moments sorted by time). An Animator holds its graph, its parameter values and its current state
// and time. Controller files (animation_file.cpp) hold their graph; a library maps names to graphs
// for controllers made in code.

#include "platform/content/json.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

namespace phx {

// ---------------------------------------------------------------------------------------------
// Builder

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) { c_.name = std::move(name); }

// Appends without checking: an empty or repeated name comes to light in AnimatorGraph::Compile.
AnimatorControllerBuilder& AnimatorControllerBuilder::Float(std::string name, float value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Float;
    p.defaultFloat = value;
    c_.parameters.push_back(std::move(p));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Int(std::string name, int value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Int;
    p.defaultInt = value;
    c_.parameters.push_back(std::move(p));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Bool(std::string name, bool value) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Bool;
    p.defaultBool = value;
    c_.parameters.push_back(std::move(p));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Trigger(std::string name) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = AnimatorParameterType::Trigger;
    c_.parameters.push_back(std::move(p));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Clip(std::string name, float length, bool loop) {
    AnimatorClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c_.clips.push_back(std::move(c));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::Moment(float time, std::string operation, std::string component,
                                                             Value argument) {
    // A moment belongs to the clip added last, so Clip must be called first.
    if (c_.clips.empty())
        throw std::logic_error("animator controller '" + c_.name + "': a moment needs a clip before it");
    c_.clips.back().moments.push_back(
        AnimatorMoment{time, std::move(operation), std::move(component), std::move(argument)});
    return *this;
}

// The clip is only named here, so a state may be added before its clip; Compile resolves the name.
AnimatorControllerBuilder& AnimatorControllerBuilder::State(std::string name, std::string clip, float speed) {
    c_.states.push_back(AnimatorState{std::move(name), std::move(clip), speed});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::DefaultState(std::string name) {
    c_.defaultState = std::move(name);
    return *this;
}

// The When and ExitTime calls that follow refer to this transition. An empty `from` means any
// state. The order of calls is kept and decides which of several ready transitions wins.
AnimatorControllerBuilder& AnimatorControllerBuilder::Transition(std::string from, std::string to, bool toSelf) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.canTransitionToSelf = toSelf;
    c_.transitions.push_back(std::move(t));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::When(std::string parameter, AnimatorConditionMode mode,
                                                           float threshold) {
    if (c_.transitions.empty())
        throw std::logic_error("animator controller '" + c_.name + "': a condition needs a transition before it");
    // Repeated calls add conditions that must hold together; an either-or takes a second
    // transition between the same states.
    c_.transitions.back().conditions.push_back(AnimatorCondition{std::move(parameter), mode, threshold});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::ExitTime(float normalisedTime) {
    if (c_.transitions.empty())
        throw std::logic_error("animator controller '" + c_.name + "': an exit time needs a transition before it");
    // Counted in clip lengths, not seconds: 0.75 on a clip of length 2 means time 1.5 in the
    // state.
    c_.transitions.back().hasExitTime = true;
    c_.transitions.back().exitTime = normalisedTime;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Compilation

namespace {

const char* ParamTypeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Int:
        return "int";
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

// A trigger can only be tested for being set, and equality is left to ints. Compile rejects other
// pairs, which lets Holds read the slot member that belongs to the mode without checking again.
bool ModeFits(AnimatorConditionMode m, AnimatorParameterType t) {
    switch (m) {
    case AnimatorConditionMode::If:
        return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
    case AnimatorConditionMode::IfNot:
        return t == AnimatorParameterType::Bool;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
        return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
        return t == AnimatorParameterType::Int;
    }
    return false;
}

}  // namespace

// Turns names into indices and gives each state its own copy of its clip's data. The sections run
// in this order because states look up clips, and transitions look up states and parameters. The
// first fault throws, so a caller gets a complete graph or none.
std::shared_ptr<const AnimatorGraph> AnimatorGraph::Compile(const AnimatorController& d) {
    auto g = std::make_shared<AnimatorGraph>();
    const std::string where = "animator controller '" + d.name + "'";
    // The place is a JSON pointer into the description as a controller file writes it.
    auto fail = [&](const std::string& place, const std::string& what) {
        // Does not return, and the code below relies on that: it uses an iterator or index after
        // the failure test without testing again.
        throw AnimatorError(where + ": " + what, place);
    };
    auto at = [](const char* list, std::size_t i) { return JsonPointer(std::string("/") + list, i); };
    g->name_ = d.name;

    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        const AnimatorParameter& p = d.parameters[i];
        if (p.name.empty()) fail(at("parameters", i), "parameter " + std::to_string(i) + " has no name");
        const int id = Animator::StringToHash(p.name);
        // Compared by hash, the id used at run time: two different names with one hash could not
        // be told apart by the setters, so they are refused like a true repeat.
        for (const Param& q : g->params_)
            if (q.id == id)
                fail(JsonPointer(at("parameters", i), "name"),
                     "parameter " + std::to_string(i) + " '" + p.name + "' repeats '" + q.name + "'");
        g->params_.push_back(Param{id, p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    }

    // Points into the description, so it must not outlive this call; what the graph needs is
    // copied into the states.
    std::map<std::string, const AnimatorClip*, std::less<>> clips;
    for (std::size_t i = 0; i < d.clips.size(); ++i) {
        const AnimatorClip& c = d.clips[i];
        const std::string here = "clip " + std::to_string(i) + " '" + c.name + "'";
        const std::string place = at("clips", i);
        if (c.name.empty()) fail(place, "clip " + std::to_string(i) + " has no name");
        if (!clips.emplace(c.name, &c).second) fail(JsonPointer(place, "name"), here + " is named twice");
        // The negated test also refuses NaN. Animator divides by the length, so zero must not get
        // through.
        if (!(c.length > 0.0f) || !std::isfinite(c.length))
            fail(JsonPointer(place, "length"), here + " needs a positive length");
        for (std::size_t k = 0; k < c.moments.size(); ++k) {
            const AnimatorMoment& m = c.moments[k];
            const std::string moment = JsonPointer(JsonPointer(place, "moments"), k);
            if (m.operation.empty()) fail(moment, here + ", moment " + std::to_string(k) + " names no operation");
            if (!(m.time >= 0.0f) || m.time > c.length)
                fail(JsonPointer(moment, "time"),
                     here + ", moment " + std::to_string(k) + " '" + m.operation + "' lies outside the clip (time " +
                         log::FormatFloat(m.time) + " of " + log::FormatFloat(c.length) + ")");
            if (!m.component.empty()) {
                const TypeInfo* type = Registry::Get().Find(m.component);
                // Types register at start-up; a type the registry knows must have the operation.
                if (type && !type->FindOperation(m.operation))
                    fail(JsonPointer(moment, "operation"),
                         here + ", moment " + std::to_string(k) + ": " + m.component + " has no operation '" +
                             m.operation + "'");
            }
        }
    }

    for (std::size_t i = 0; i < d.states.size(); ++i) {
        const AnimatorState& s = d.states[i];
        const std::string here = "state " + std::to_string(i) + " '" + s.name + "'";
        const std::string place = at("states", i);
        if (s.name.empty()) fail(place, "state " + std::to_string(i) + " has no name");
        const int id = Animator::StringToHash(s.name);
        for (const State& q : g->states_)
            if (q.id == id) fail(JsonPointer(place, "name"), here + " repeats '" + q.name + "'");
        auto c = clips.find(s.clip);
        if (c == clips.end())
            fail(JsonPointer(place, "clip"), here + " plays clip '" + s.clip + "', which does not exist");
        // Zero is valid and freezes the state's time: its moments do not fire, but conditions can
        // still lead out of it.
        if (!std::isfinite(s.speed) || s.speed < 0.0f)
            fail(JsonPointer(place, "speed"), here + " needs a speed of 0 or more");
        State st{id, s.name, s.clip, c->second->length, c->second->loop, s.speed, {}, {}};
        for (const AnimatorMoment& m : c->second->moments)
            st.moments.push_back(Moment{m.time, m.operation, m.component, m.argument, 0});
        // Stable, so moments with equal times fire in the order the description lists them.
        std::stable_sort(st.moments.begin(), st.moments.end(),
                         [](const Moment& a, const Moment& b) { return a.time < b.time; });
        // Numbered after sorting and across the whole graph, giving each moment one slot in an
        // animator's bound_ list. With 2 moments in the first state and 3 in the second, the
        // indices are 0 and 1, then 2 to 4.
        for (Moment& m : st.moments) m.index = g->momentCount_++;
        g->states_.push_back(std::move(st));
    }
    if (g->states_.empty()) fail("/states", "has no states");

    auto stateIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < g->states_.size(); ++i)
            if (g->states_[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // Without a named default the first state is used; index 0 exists because an empty list was
    // refused above.
    g->default_ = 0;
    if (!d.defaultState.empty()) {
        g->default_ = stateIndex(d.defaultState);
        if (g->default_ < 0) fail("/defaultState", "default state '" + d.defaultState + "' does not exist");
    }

    for (std::size_t i = 0; i < d.transitions.size(); ++i) {
        const AnimatorTransition& t = d.transitions[i];
        const std::string place = at("transitions", i);
        const std::string here =
            "transition " + std::to_string(i) + " (" + (t.from.empty() ? "any state" : t.from) + " -> " + t.to + ")";
        Transition tr{-1, -1, {}, t.hasExitTime, t.exitTime, t.canTransitionToSelf};
        if (!t.from.empty()) {
            tr.from = stateIndex(t.from);
            if (tr.from < 0) fail(JsonPointer(place, "from"), here + ": state '" + t.from + "' does not exist");
        }
        tr.to = stateIndex(t.to);
        if (tr.to < 0) fail(JsonPointer(place, "to"), here + ": state '" + t.to + "' does not exist");
        // With neither, nothing would hold the transition back: it would be ready at every
        // attempt.
        if (t.conditions.empty() && !t.hasExitTime) fail(place, here + " has neither conditions nor an exit time");
        if (t.hasExitTime && (!std::isfinite(t.exitTime) || t.exitTime < 0.0f))
            fail(JsonPointer(place, "exitTime"), here + " needs an exit time of 0 or more");
        for (std::size_t k = 0; k < t.conditions.size(); ++k) {
            const AnimatorCondition& c = t.conditions[k];
            const std::string condition = JsonPointer(JsonPointer(place, "conditions"), k);
            const int p = g->FindParam(Animator::StringToHash(c.parameter));
            if (p < 0)
                fail(JsonPointer(condition, "parameter"),
                     here + ", condition " + std::to_string(k) + ": parameter '" + c.parameter + "' does not exist");
            const AnimatorParameterType type = g->params_[static_cast<std::size_t>(p)].type;
            if (!ModeFits(c.mode, type))
                fail(JsonPointer(condition, "mode"),
                     here + ", condition " + std::to_string(k) + " does not fit the " + ParamTypeName(type) +
                         " parameter '" + c.parameter + "'");
            tr.conditions.push_back(Condition{p, c.mode, c.threshold});
        }
        // TryTransitions walks these lists front to back, so the order of the description becomes
        // the priority.
        const int index = static_cast<int>(g->transitions_.size());
        if (tr.from < 0)
            g->any_.push_back(index);
        else
            g->states_[static_cast<std::size_t>(tr.from)].transitions.push_back(index);
        g->transitions_.push_back(std::move(tr));
    }
    // Collects conditions by parameter over all transitions, whatever state they leave. Store uses
    // the list to see if a new value can matter; a condition of another state costs at most a
    // needless retry.
    g->conditionsOn_.resize(g->params_.size());
    for (const Transition& t : g->transitions_)
        for (const Condition& c : t.conditions) g->conditionsOn_[static_cast<std::size_t>(c.param)].push_back(c);
    // A timed state can become ready to leave just by time passing, without a parameter changing,
    // so TryTransitions must not mark it settled. An exit time on an any-state transition makes
    // all states timed.
    for (const Transition& t : g->transitions_) {
        if (!t.hasExitTime) continue;
        if (t.from < 0) {
            for (State& st : g->states_) st.timed = true;
        } else {
            g->states_[static_cast<std::size_t>(t.from)].timed = true;
        }
    }
    return g;
}

int AnimatorGraph::FindParam(int id) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].id == id) return static_cast<int>(i);
    return -1;
}

int AnimatorGraph::FindState(int id) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].id == id) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Library

namespace {

struct Library {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const AnimatorGraph>, std::less<>> byName;
};

Library& TheLibrary() {
    // Created on first use and never deleted, so it stays usable during static initialisation and
    // shutdown.
    static Library* lib = new Library();  // starts empty: the game registers its controllers
    return *lib;
}

}  // namespace

void RegisterAnimatorController(const AnimatorController& description) {
    // Compiled before the lock is taken: a bad description throws without touching the library,
    // and other threads do not wait for the compilation.
    auto graph = AnimatorGraph::Compile(description);
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> hold(lib.lock);
    // Registering a name again replaces the graph for later lookups; animators holding the old one
    // keep it alive through their shared pointer.
    lib.byName[description.name] = std::move(graph);
}

// Null for an unknown name. The pointer is copied under the lock, so a replacement meanwhile
// cannot free the graph under the caller.
std::shared_ptr<const AnimatorGraph> FindAnimatorController(std::string_view name) {
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> hold(lib.lock);
    auto it = lib.byName.find(name);
    return it == lib.byName.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Animator

int Animator::StringToHash(std::string_view name) {
    // FNV-1a in 32 bits. Unsigned arithmetic lets the product wrap, and the unsigned char keeps
    // bytes above 127 from being sign-extended. The final cast may give a negative id.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// A hash of 0 stands for no current state, so it matches no name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    return shortNameHash != 0 && shortNameHash == Animator::StringToHash(name);
}

// Starts over: parameters return to their defaults, earlier warnings may appear again, and the
// default state begins at time 0. Null leaves the animator without graph or state.
void Animator::SetController(std::shared_ptr<const AnimatorGraph> graph) {
    graph_ = std::move(graph);
    const std::size_t n = graph_ ? graph_->params().size() : 0;
    // values_ points at whichever storage is in use, the inline array or the vector, and must be
    // set again here because assign may move the vector's memory.
    if (n <= kInlineParameters) {
        std::vector<Slot>().swap(moreValues_);
        values_ = inlineValues_.data();
    } else {
        moreValues_.assign(n, Slot{});
        values_ = moreValues_.data();
    }
    warned_.clear();
    bound_.clear();
    bindPending_ = true;  // receivers are looked up once, at the first moment
    state_ = -1;
    time_ = 0.0f;
    if (!graph_) return;
    for (std::size_t i = 0; i < n; ++i) {
        const AnimatorGraph::Param& p = graph_->params()[i];
        Slot& s = values_[i];
        s = Slot{};
        switch (p.type) {
        case AnimatorParameterType::Float:
            s.f = p.defaultFloat;
            break;
        case AnimatorParameterType::Int:
            s.i = p.defaultInt;
            break;
        case AnimatorParameterType::Bool:
            s.b = p.defaultBool;
            break;
        case AnimatorParameterType::Trigger:
            s.b = false;
            break;
        }
    }
    Enter(graph_->defaultState(), 0.0f);
}

// One warning per key until SetController clears the list, so a faulty call repeated each frame
// does not fill the log.
void Animator::WarnOnce(int key, const std::string& text) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::Warning("Animator on '" + gameObject().name() + "': " + text);
}

// Common gate of the setters and getters: turns an id into an index, or warns and gives -1 for a
// missing controller, an unknown id or a wrong type. Callers then skip the write or return zero or
// false. orTrigger lets GetBool read a trigger too.
int Animator::Param(int id, AnimatorParameterType type, const char* what, bool orTrigger) const {
    if (!graph_) {
        WarnOnce(0, "has no controller");
        return -1;
    }
    const int p = graph_->FindParam(id);
    if (p < 0) {
        WarnOnce(id, std::string(what) + " of a parameter that does not exist (id " + std::to_string(id) + ")");
        return -1;
    }
    const AnimatorParameterType actual = graph_->params()[static_cast<std::size_t>(p)].type;
    if (actual != type && !(orTrigger && actual == AnimatorParameterType::Trigger)) {
        WarnOnce(id,
                 std::string(what) + " of " + ParamTypeName(actual) + " parameter '" +
                     graph_->params()[static_cast<std::size_t>(p)].name + "' as " + ParamTypeName(type));
        return -1;
    }
    return p;
}

void Animator::SetFloat(int id, float value) {
    const int p = Param(id, AnimatorParameterType::Float, "set");
    if (p < 0) return;
    // Begins with a cleared slot because Store compares whole slots byte by byte; leftover bytes
    // would make equal values look different.
    Slot v{};
    v.f = value;
    Store(p, v);
}

void Animator::SetInteger(int id, int value) {
    const int p = Param(id, AnimatorParameterType::Int, "set");
    if (p < 0) return;
    Slot v{};
    v.i = value;
    Store(p, v);
}

void Animator::SetBool(int id, bool value) {
    const int p = Param(id, AnimatorParameterType::Bool, "set");
    if (p < 0) return;
    Slot v{};
    v.b = value;
    Store(p, v);
}

// The trigger stays set over any number of frames, until a transition testing it is taken,
// ResetTrigger is called or the controller is set again.
void Animator::SetTrigger(int id) {
    const int p = Param(id, AnimatorParameterType::Trigger, "set");
    if (p < 0) return;
    Slot v{};
    v.b = true;
    Store(p, v);
}

void Animator::ResetTrigger(int id) {
    const int p = Param(id, AnimatorParameterType::Trigger, "reset");
    if (p < 0) return;
    Slot v{};
    v.b = false;
    Store(p, v);
}

float Animator::GetFloat(int id) const {
    const int p = Param(id, AnimatorParameterType::Float, "read");
    return p >= 0 ? values_[static_cast<std::size_t>(p)].f : 0.0f;
}

int Animator::GetInteger(int id) const {
    const int p = Param(id, AnimatorParameterType::Int, "read");
    return p >= 0 ? values_[static_cast<std::size_t>(p)].i : 0;
}

bool Animator::GetBool(int id) const {
    const int p = Param(id, AnimatorParameterType::Bool, "read", true);
    return p >= 0 && values_[static_cast<std::size_t>(p)].b;
}

// Jumps without regard to conditions, and restarts the state if it is already current. A
// normalizedTime of 0.5 in a clip of length 2 enters at time 1; the skipped part fires no moments,
// since Advance counts from the entry time.
void Animator::Play(int stateId, float normalizedTime) {
    if (!graph_) {
        WarnOnce(0, "has no controller");
        return;
    }
    const int s = graph_->FindState(stateId);
    if (s < 0) {
        WarnOnce(stateId, "cannot play a state that does not exist (id " + std::to_string(stateId) + ")");
        return;
    }
    Enter(s, normalizedTime * graph_->states()[static_cast<std::size_t>(s)].length);
}

void Animator::Enter(int state, float time) {
    state_ = state;
    // The new state's transitions are untried, so the next Advance must try them.
    settled_ = false;
    time_ = std::max(0.0f, time);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !graph_ || state_ < 0) return info;
    const AnimatorGraph::State& s = graph_->states()[static_cast<std::size_t>(state_)];
    info.shortNameHash = s.id;
    info.length = s.length;
    info.loop = s.loop;
    // Not wrapped for loops: the whole part counts finished passes. Time 3 in a clip of length 2
    // gives 1.5, half-way through the second pass.
    info.normalizedTime = time_ / s.length;
    return info;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return graph_ && state_ >= 0 ? graph_->states()[static_cast<std::size_t>(state_)].name : none;
}

bool Animator::Holds(const AnimatorGraph::Condition& c, AnimatorParameterType type, Slot v) {
    switch (c.mode) {
    case AnimatorConditionMode::If:
        return v.b;
    case AnimatorConditionMode::IfNot:
        return !v.b;
    case AnimatorConditionMode::Greater:
        return (type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f) > c.threshold;
    case AnimatorConditionMode::Less:
        return (type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f) < c.threshold;
    case AnimatorConditionMode::Equals:
        // Thresholds are floats; rounding instead of truncating makes 2.9999 mean 3.
        return v.i == static_cast<int>(std::lround(c.threshold));
    case AnimatorConditionMode::NotEqual:
        return v.i != static_cast<int>(std::lround(c.threshold));
    }
    return false;
}

bool Animator::Holds(const AnimatorGraph::Condition& c) const {
    return Holds(c, graph_->params()[static_cast<std::size_t>(c.param)].type,
                 values_[static_cast<std::size_t>(c.param)]);
}

// Writes the value, then wakes a settled animator only if some condition answers differently for
// the old and the new value. With a Greater 5 condition, going from 1 to 4 leaves it settled;
// going from 4 to 6 wakes it.
void Animator::Store(int param, Slot value) {
    const Slot before = values_[static_cast<std::size_t>(param)];
    values_[static_cast<std::size_t>(param)] = value;
    // The same bits hold the same conditions: most steps set a soldier's flags to what they were.
    if (!settled_ || std::memcmp(&before, &value, sizeof(Slot)) == 0) return;
    const Slot& now = value;
    const AnimatorParameterType type = graph_->params()[static_cast<std::size_t>(param)].type;
    for (const AnimatorGraph::Condition& c : graph_->ConditionsOn(param)) {
        if (Holds(c, type, before) != Holds(c, type, now)) {
            settled_ = false;
            return;
        }
    }
}

// Takes at most one transition and reports whether it did. Any-state transitions come before the
// state's own, and in each list the first ready one wins.
bool Animator::TryTransitions() {
    const AnimatorGraph& g = *graph_;
    const AnimatorGraph::State& current = g.states()[static_cast<std::size_t>(state_)];
    const float normalized = time_ / current.length;
    auto attempt = [&](int index) {
        const AnimatorGraph::Transition& t = g.transitions()[static_cast<std::size_t>(index)];
        // Otherwise an any-state transition whose condition stays true would keep re-entering its
        // target and hold it at the start. A state's own transition to itself ignores the flag.
        if (t.from < 0 && t.to == state_ && !t.canTransitionToSelf) return false;
        // A lower bound, not an instant: an exit time of 0.9 is also met at 1.2, in the second
        // pass of a loop.
        if (t.hasExitTime && normalized < t.exitTime) return false;
        for (const AnimatorGraph::Condition& c : t.conditions)
            if (!Holds(c)) return false;
        // A separate loop after the tests: clearing a trigger while testing would lose it when a
        // later condition fails.
        for (const AnimatorGraph::Condition& c : t.conditions)
            if (g.params()[static_cast<std::size_t>(c.param)].type == AnimatorParameterType::Trigger)
                values_[static_cast<std::size_t>(c.param)].b = false;  // consumed
        Enter(t.to, 0.0f);
        return true;
    };
    for (int i : g.anyStateTransitions())
        if (attempt(i)) return true;
    for (int i : current.transitions)
        if (attempt(i)) return true;
    // Nothing was ready. Unless the state is timed, that stays so until a parameter changes, so
    // Advance skips the attempts until Store or Enter clears the flag.
    settled_ = !current.timed;
    return false;
}

// First at most one transition, judged on the time reached so far, then the clock moves and the
// moments it crosses fire. Transitions are tried even when the step is zero.
void Animator::Advance(float deltaTime) {
    if (!graph_ || state_ < 0) return;
    if (!settled_) TryTransitions();
    const AnimatorGraph::State& s = graph_->states()[static_cast<std::size_t>(state_)];
    // Both speeds multiply, and a negative animator speed counts as 0, so time does not run
    // backwards. A deltaTime of 0.02 with speeds 1.5 and 2 gives a step of 0.06.
    const float step = deltaTime * s.speed * std::max(0.0f, speed);
    if (!(step > 0.0f)) return;
    const float from = time_;
    // Moved before the moments fire: a moment may call Play, and the time set there must not be
    // changed afterwards.
    time_ += step;
    FireMoments(s, from, time_);
}

// Fires moments from `from` up to but not including `to`, so two successive steps do not both
// deliver one on their border. A moment at time 0 fires on the first step after entry at 0.
void Animator::FireMoments(const AnimatorGraph::State& s, float from, float to) {
    if (s.moments.empty()) return;
    const int state = state_;
    if (!s.loop) {
        // Time keeps growing past the clip's end, so moments already behind `from` do not fire
        // again.
        for (const AnimatorGraph::Moment& m : s.moments) {
            if (m.time >= from && m.time < to) Fire(m);
            if (state_ != state || !graph_ || !isActiveAndEnabled()) return;  // a moment changed the animator
        }
        return;
    }
    // Looping: every pass of the clip crossed by [from, to) delivers its moments once.
    const double L = s.length;
    const double start = std::floor(from / L);
    const double end = std::floor(to / L);
    constexpr int kMaxPasses = 64;  // a frame far longer than the clip: later passes are dropped
    int passes = 0;
    // With length 1, a moment at 0.25 and a step from 0.9 to 2.3, k runs from 0 to 2 and gives
    // 0.25, 1.25 and 2.25; the last two are in range and fire.
    for (double k = start; k <= end && passes < kMaxPasses; k += 1.0, ++passes) {
        for (const AnimatorGraph::Moment& m : s.moments) {
            const double at = k * L + m.time;
            if (at >= from && at < to) Fire(m);
            if (state_ != state || !graph_ || !isActiveAndEnabled()) return;
        }
    }
}

// Takes the first component in order that is not being destroyed and whose registered type has the
// operation; a registered type named by the moment must match exactly. On failure `out` stays
// empty.
bool Animator::Resolve(const AnimatorGraph::Moment& m, BoundMoment& out) const {
    out = {};
    const TypeInfo* named = m.component.empty() ? nullptr : Registry::Get().Find(m.component);
    for (Component* c : gameObject().components()) {
        if (!c || c->destroyRequested()) continue;
        const TypeInfo* type = Registry::Get().Find(RegisteredName(*c));
        if (!type) continue;
        if (named && type != named) continue;
        const OperationInfo* op = type->FindOperation(m.operation);
        if (!op) continue;
        out.receiver = Ref<Component>(c);
        out.op = op;
        return true;
    }
    return false;
}

// Looks up the receivers in advance, by moment index. A moment without one keeps an empty entry
// that Fire tries again, so a component added later can still take it.
void Animator::BindMoments() {
    bindPending_ = false;
    bound_.assign(graph_ ? graph_->momentCount() : 0, BoundMoment{});
    if (!graph_) return;
    for (const AnimatorGraph::State& s : graph_->states())
        for (const AnimatorGraph::Moment& m : s.moments) Resolve(m, bound_[m.index]);
}

void Animator::Fire(const AnimatorGraph::Moment& m) {
    if (bindPending_) BindMoments();
    BoundMoment& b = bound_[m.index];
    Component* c = b.receiver.get();
    // The receiver found when the animator was bound, while it stays; otherwise the next in line.
    if (!c || c->destroyRequested()) {
        if (!Resolve(m, b)) {
            WarnOnce(StringToHash(m.component + "." + m.operation),
                     "no component here takes the moment '" +
                         (m.component.empty() ? m.operation : m.component + "." + m.operation) + "'");
            return;
        }
        c = b.receiver.get();
    }
    // A standard exception from the operation ends here as a log line, so one failing moment does
    // not stop the rest of the pass.
    try {
        if (std::holds_alternative<std::monostate>(m.argument)) {
            b.op->invoke(*c, {});
        } else {
            b.op->invoke(*c, std::span<const Value>(&m.argument, 1));
        }
    } catch (const std::exception& e) {
        log::Error("Animator on '" + gameObject().name() + "': moment '" + m.operation + "' failed: " + e.what());
    }
}

void Animator::OnCreate() {
    // Bound to its object now: every component of a built hierarchy exists.
    if (graph_) BindMoments();
    // A graph set before creation wins over the authored ones; after that, a controller file goes
    // before a library name.
    if (graph_) return;
    if (controllerFile && controllerFile->graph) {
        SetController(controllerFile->graph);
        return;
    }
    if (controller.empty()) return;
    auto g = FindAnimatorController(controller);
    if (!g) {
        log::Error("Animator on '" + gameObject().name() + "': no animation controller named '" + controller + "'");
        return;
    }
    SetController(std::move(g));
}

void Animator::OnEnable() {
    if (AnimationSystem* s = AnimationSystem::Of(engine())) s->Add(*this);
}

void Animator::OnDisable() {
    if (system_) system_->Remove(*this);
}

Animator::~Animator() {
    // Does nothing if Remove has already cleared system_; otherwise it keeps the service's list
    // from holding a dangling pointer.
    if (system_) system_->Remove(*this);
}

// ---------------------------------------------------------------------------------------------
// Service

AnimationSystem::~AnimationSystem() {
    // Clears the back pointers so that animators outliving the service do not call into it from
    // OnDisable or their destructor.
    for (Animator* a : animators_)
        if (a) a->system_ = nullptr;
    animators_.Clear();
}

AnimationSystem* AnimationSystem::Of(Engine& engine) { return engine.system<AnimationSystem>(); }

void AnimationSystem::Add(Animator& a) {
    // Already listed; a second entry would advance the animator twice a frame.
    if (a.system_) return;
    a.system_ = this;
    animators_.Add(a);
}

void AnimationSystem::Remove(Animator& a) {
    if (a.system_ != this) return;
    a.system_ = nullptr;
    animators_.Remove(a);  // during a pass, a hole that keeps the pass's order
}

int AnimationSystem::count() const { return static_cast<int>(animators_.count()); }

// Advances the animators in list order. The pass is bracketed because moments run component code
// that may switch animators on or off during the loop; removed ones read as null and are skipped.
void AnimationSystem::FrameMove(float deltaTime) {
    animators_.BeginPass();
    const std::size_t n = animators_.size();  // animators switched on by a moment start next frame
    for (std::size_t i = 0; i < n; ++i) {
        detail::PrefetchAhead(animators_.items(), i);
        Animator* a = animators_[i];
        if (a) a->Advance(deltaTime);
    }
    animators_.EndPass();
}

namespace {
// The initialiser runs for its side effect: it registers the factory that makes an AnimationSystem
// for the engine it is given.
const bool kRegistered = [] {
    RegisterEngineSystem("animation", 300, [](Engine& e) { return std::make_unique<AnimationSystem>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
