#pragma once
// One process-wide instance of a component type T (T derives from Singleton<T>), found in the
// loaded scenes or created on first use. An instance the access creates lives on its own object,
// named "(singleton) " + the type name, kept across scene loads; an instance placed in a scene is
// used as it is and dies with its scene. Once any instance of T has been destroyed (at quit, or
// with its scene) T is in the quitting state for the rest of the process: `instance()` answers
// null, with a warning, and never creates again.
//
// `existing()` is the lookup for callers that must not bring an instance to life (a listener leaving
// at teardown): the instance if there is one now, else null, creating nothing and logging nothing.
// A type may declare `static constexpr bool kSceneInstanceEndsType = false;` so that an instance
// placed in a scene dies with it without ending T: the next access finds or creates another. The
// instance the access creates still ends T when it goes.
//
// Each T has its own lock around the lookup and creation, so first accesses from several threads
// find or create exactly one instance; the quitting test comes before the lock. The lock is
// recursive, so a T whose creation step uses `instance()` itself does not deadlock.
//
// Assumes: called outside Engine::Build, so that adding the component runs its creation step
// before `instance()` returns.

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <atomic>
#include <mutex>
#include <string>
#include <typeindex>

template <class T>
class Singleton : public phx::Component {
public:
    static T* instance() {
        if (applicationIsQuitting) {
            phx::log::Warning("[Singleton] Instance '" + TypeNameOfT() +
                              "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) {
            phx::Engine* engine = phx::Engine::Current();
            if (!engine) {
                phx::log::Warning("[Singleton] No engine is running: no instance of " + TypeNameOfT());
                return nullptr;
            }
            _instance = engine->FindFirst<T>();
            if (engine->Count<T>() > 1) {
                phx::log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopening the scene might fix it.");
            } else if (!_instance) {
                phx::GameObject& holder = engine->CreateObject("(singleton) " + TypeNameOfT());
                _instance = &holder.AddComponent<T>();
                _instance->createdByAccess_ = true;
                engine->DontDestroyOnLoad(holder);
                phx::log::Info("[Singleton] An instance of " + TypeNameOfT() + " is needed in the scene, so '" +
                               holder.name() + "' was created and is kept across scene loads.");
            } else {
                phx::log::Info("[Singleton] Using instance already created: " + _instance->gameObject().name());
            }
        }
        return _instance.get();
    }

    // The instance there is now, found earlier or placed in the loaded scenes, or null.
    static T* existing() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* t = _instance.get()) return t;
        phx::Engine* engine = phx::Engine::Current();
        return engine ? engine->FindFirst<T>() : nullptr;
    }

    // For programs that run several engines one after another in one process (the tests): forgets
    // the quitting state and the instance. The game never calls it.
    static void ResetForNextEngine() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        applicationIsQuitting = false;
        _instance = nullptr;
    }

    // Destruction of any instance of T puts T in the quitting state. Types that need their own
    // destruction step override OnSingletonDestroy.
    void OnDestroy() final {
        if (createdByAccess_ || SceneInstanceEndsType()) applicationIsQuitting = true;
        OnSingletonDestroy();
    }

protected:
    virtual void OnSingletonDestroy() {}

private:
    static constexpr bool SceneInstanceEndsType() {
        if constexpr (requires { T::kSceneInstanceEndsType; })
            return T::kSceneInstanceEndsType;
        else
            return true;
    }

    static std::string TypeNameOfT() {
        if (const phx::TypeInfo* info = phx::Registry::Get().Find(std::type_index(typeid(T)))) return info->name;
        return typeid(T).name();
    }

    bool createdByAccess_ = false;
    static inline phx::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline std::atomic<bool> applicationIsQuitting{false};
};
