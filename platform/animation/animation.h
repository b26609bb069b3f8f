#pragma once
// Animation controllers: a small state machine per animated object, driven by parameters, whose
// clips carry named moments that call operations of components on the object.
//
// Guarantees:
// - Parameters (float, int, bool, trigger) and states are addressed by ids from one fixed hash of
//   their names, Animator::StringToHash: 32-bit FNV-1a over the name's bytes (offset basis
//   2166136261, prime 16777619), read as a signed 32-bit integer. The same name gives the same id
//   in every run and on every machine.
// - A trigger stays set until a transition whose conditions name it fires; that transition
//   consumes it. Playing a state by name switches to it at once, at time 0.
// - The current state of layer 0 (its id, normalised time, clip length) can be read at any moment.
//   There is one layer.
// - In frame step 5 (service "animation", order 300) every enabled animator on an active object
//   first takes at most one transition (any-state transitions first, then the current state's, in
//   their order; the first whose conditions hold), then advances the current state's clip by the
//   frame's game time × speeds, calling each moment the clip passes, once per pass of the clip (a
//   moment at time m fires in the step that starts at or before m and ends after it, so a moment at
//   0 fires in the first step of the state).
// - Bad controller data (an unknown state, clip or parameter, a condition that does not fit its
//   parameter's type, a duplicate name, a clip without a positive length) is refused when the
//   controller is compiled, with an error that names the controller and the place (AnimatorError:
//   the place as a JSON pointer, so that a controller file's fault is a content error at its line).
// - A controller file is read once per process through the content loader and compiled as it is
//   read; every animator naming it shares the one graph.
//
// Assumes: transitions switch at once (no cross-fades); moments call operations registered with the
// component registry, resolved once when the animator is bound to its object (a receiver destroyed
// later is replaced by the next in line); a moment whose receiver is missing is logged once per
// animator and skipped.

#include "platform/core/engine.h"
#include "platform/content/registry.h"
#include "platform/core/service_list.h"

#include <cstdint>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace phx {

// ---------------------------------------------------------------------------------------------
// The description

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode {
    If,  // bool true, or trigger set
    IfNot,  // bool false
    Greater,  // float or int above the threshold
    Less,  // float or int below the threshold
    Equals,  // int equal to the threshold
    NotEqual,  // int not equal to the threshold
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

// A moment of a clip: at `time` seconds into the clip, call `operation` (with `argument` when it is
// not empty) on the first component of type `component` on the animator's object, or, when
// `component` is empty, on the first component of the object whose type has that operation.
struct AnimatorMoment {
    float time = 0.0f;
    std::string operation;
    std::string component;
    Value argument;
};

struct AnimatorClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimatorMoment> moments;
};

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1.0f;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the current state at or after which it may fire
    bool canTransitionToSelf = false;  // for any-state transitions
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
};

// Builds a description step by step:
//   AnimatorControllerBuilder("Door").Trigger("Open").Clip("Shut", 1, true).State("Shut", "Shut")...
class AnimatorControllerBuilder {
public:
    explicit AnimatorControllerBuilder(std::string name);

    AnimatorControllerBuilder& Float(std::string name, float value = 0.0f);
    AnimatorControllerBuilder& Int(std::string name, int value = 0);
    AnimatorControllerBuilder& Bool(std::string name, bool value = false);
    AnimatorControllerBuilder& Trigger(std::string name);
    AnimatorControllerBuilder& Clip(std::string name, float length, bool loop);
    // A moment of the clip added last.
    AnimatorControllerBuilder& Moment(float time, std::string operation, std::string component = {},
                                      Value argument = {});
    AnimatorControllerBuilder& State(std::string name, std::string clip, float speed = 1.0f);
    AnimatorControllerBuilder& DefaultState(std::string name);
    // A transition; "" as `from` is any state. Conditions and exit time apply to the one added last.
    AnimatorControllerBuilder& Transition(std::string from, std::string to, bool canTransitionToSelf = false);
    AnimatorControllerBuilder& When(std::string parameter, AnimatorConditionMode mode, float threshold = 0.0f);
    AnimatorControllerBuilder& ExitTime(float normalisedTime);

    const AnimatorController& description() const { return c_; }
    AnimatorController Build() const { return c_; }

private:
    AnimatorController c_;
};

// ---------------------------------------------------------------------------------------------
// The compiled form

// Why a description was refused, and where: `place` is a JSON pointer into the description as a
// controller file writes it ("/transitions/3/conditions/0/parameter"; "" for the whole).
class AnimatorError : public std::runtime_error {
public:
    AnimatorError(const std::string& message, std::string place)
        : std::runtime_error(message), place_(std::move(place)) {}
    const std::string& place() const { return place_; }

private:
    std::string place_;
};

class AnimatorGraph {
public:
    // Checks and compiles; throws std::runtime_error naming the controller and the place.
    static std::shared_ptr<const AnimatorGraph> Compile(const AnimatorController& description);

    struct Param {
        int id;
        std::string name;
        AnimatorParameterType type;
        float defaultFloat;
        int defaultInt;
        bool defaultBool;
    };
    struct Condition {
        int param;  // index into params
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from;  // state index, -1: any state
        int to;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
    };
    struct Moment {
        float time;
        std::string operation;
        std::string component;
        Value argument;
        std::size_t index;  // among all the graph's moments, for what an animator keeps per moment
    };
    struct State {
        int id;
        std::string name;
        std::string clip;
        float length;
        bool loop;
        float speed;
        std::vector<Moment> moments;  // by time
        std::vector<int> transitions;  // indices of transitions from this state, in order
        bool timed = false;  // one of its transitions (or an any-state one) waits for an exit time
    };

    const std::string& name() const { return name_; }
    const std::vector<Param>& params() const { return params_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<int>& anyStateTransitions() const { return any_; }
    int defaultState() const { return default_; }
    std::size_t momentCount() const { return momentCount_; }
    int FindParam(int id) const;  // index or -1
    int FindState(int id) const;  // index or -1
    // The conditions that read a parameter (index), for telling whether a new value changes any.
    const std::vector<Condition>& ConditionsOn(int param) const {
        return conditionsOn_[static_cast<std::size_t>(param)];
    }

private:
    std::string name_;
    std::vector<Param> params_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<int> any_;
    std::vector<std::vector<Condition>> conditionsOn_;
    int default_ = 0;
    std::size_t momentCount_ = 0;
};

// A controller file ({"asset": "AnimatorController", ...}, content/FORMAT.md): the description as
// read, compiled once when the file is read (a fault is a content error at its place) and shared by
// every animator that names the file.
struct AnimatorControllerAsset : AnimatorController {
    std::shared_ptr<const AnimatorGraph> graph;
};

// Controllers by name, for objects made in code. Empty until something registers one.
void RegisterAnimatorController(const AnimatorController& description);  // compiles; throws when bad
std::shared_ptr<const AnimatorGraph> FindAnimatorController(std::string_view name);

// Read from content by hand: a parameter's default and a transition's "from" depend on its other keys.
template <>
struct FieldKind<AnimatorParameter> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Record;
    static std::string Expected();
    static bool Read(const JsonValue& v, AnimatorParameter& out, ContentContext& ctx, const std::string& p);
};
template <>
struct FieldKind<AnimatorTransition> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::Record;
    static std::string Expected();
    static bool Read(const JsonValue& v, AnimatorTransition& out, ContentContext& ctx, const std::string& p);
};

// ---------------------------------------------------------------------------------------------
// The component

struct AnimatorStateInfo {
    int shortNameHash = 0;  // the state's id (StringToHash of its name); 0 without a state
    float normalizedTime = 0.0f;  // time / length; grows past 1 in a clip that does not loop
    float length = 0.0f;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class Animator : public Component {
    // First, in the cache line after the component's own: what a frame's advance and a parameter
    // set read and write (a crowd's animators are walked every frame, and set every step).
    union Slot {
        float f;
        int i;
        bool b;
    };
    std::shared_ptr<const AnimatorGraph> graph_;
    // The parameters' values, inline for the usual few so that setting one touches no other memory.
    static constexpr std::size_t kInlineParameters = 6;
    std::array<Slot, kInlineParameters> inlineValues_{};
    Slot* values_ = inlineValues_.data();
    int state_ = -1;
    float time_ = 0.0f;  // seconds into the current state, counting every pass of a looping clip

public:
    float speed = 1.0f;  // scales every state's speed

private:
    // No transition can fire until a condition flips or the state changes: none is tried.
    bool settled_ = false;

public:
    // The controller file ("controller": "animation/door" in content), else one of the library by
    // name; resolved on creation.
    std::shared_ptr<const AnimatorControllerAsset> controllerFile;
    std::string controller;

    static int StringToHash(std::string_view name);

    // The controller to run (resets parameters to their defaults and enters the default state).
    void SetController(std::shared_ptr<const AnimatorGraph> graph);
    const AnimatorGraph* graph() const { return graph_.get(); }

    void SetFloat(int id, float value);
    void SetInteger(int id, int value);
    void SetBool(int id, bool value);
    void SetTrigger(int id);
    void ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const;  // bools and triggers
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetTriggerNamed(std::string name) { SetTrigger(StringToHash(name)); }
    void ResetTriggerNamed(std::string name) { ResetTrigger(StringToHash(name)); }

    // Switches to the state at once, at normalised time `normalizedTime`. Unknown: logged, no change.
    void Play(int stateId, float normalizedTime = 0.0f);
    void PlayNamed(std::string stateName) { Play(StringToHash(stateName)); }
    void Play(std::string_view stateName) { Play(StringToHash(stateName)); }

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    const std::string& currentStateName() const;

    // One step of frame step 5: a transition, then the clip advances and its moments fire.
    void Advance(float deltaTime);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

private:
    friend class AnimationSystem;
    int Param(int id, AnimatorParameterType type, const char* what,
              bool orTrigger = false) const;  // index or -1 (logged)
    bool Holds(const AnimatorGraph::Condition& c) const;
    static bool Holds(const AnimatorGraph::Condition& c, AnimatorParameterType type, Slot v);
    void Store(int param, Slot value);  // sets a parameter; unsettles if a condition on it flips
    bool TryTransitions();
    void Enter(int state, float time);
    void FireMoments(const AnimatorGraph::State& s, float from, float to);
    // A moment's receiver: the first live component of the object that takes the operation.
    struct BoundMoment {
        Ref<Component> receiver;
        const OperationInfo* op = nullptr;
    };
    bool Resolve(const AnimatorGraph::Moment& m, BoundMoment& out) const;
    void BindMoments();
    void Fire(const AnimatorGraph::Moment& m);
    void WarnOnce(int key, const std::string& text) const;

    std::vector<Slot> moreValues_;  // a controller with more parameters than the inline ones
    mutable std::vector<int> warned_;
    // Receivers by moment index, resolved once when the animator is bound to its object (its
    // creation, or the first moment after a new controller); looked up again only when one is gone.
    std::vector<BoundMoment> bound_;
    bool bindPending_ = true;
    class AnimationSystem* system_ = nullptr;
    int listIndex_ = -1;
};

// The engine service that advances the animators in frame step 5.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    ~AnimationSystem() override;
    static AnimationSystem* Of(Engine& engine);

    void FrameMove(float deltaTime) override;
    void Validate() const override { animators_.Validate("animators"); }
    void Add(Animator& animator);
    void Remove(Animator& animator);
    int count() const;

private:
    Engine& engine_;
    ServiceList<Animator, &Animator::listIndex_> animators_;
};

}  // namespace phx
