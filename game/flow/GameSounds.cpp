/*
 * Turns game events into sound effects and vibration. While the component is enabled, each
 * subscribed event reaches a small handler that picks a SoundMoment; events with a place also get
 * a volume from Nearness, the distance to the crowd. Nearly all handlers end in Play, which looks
 * the moment up in the table and passes its entry to the audio service. Without an audio service
 * or a table the handlers still run but stay silent.
 */
#include "game/flow/GameSounds.h"

#include "game/combat/Character.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/Feedback.h"
#include "game/ui/SoundTable.h"
#include "platform/audio/audio.h"
#include "platform/content/registry.h"
#include "platform/ui/ui.h"

#include <glm/geometric.hpp>

#include <algorithm>

PHX_REGISTER_COMPONENT(GameSounds, [](auto& t) {
    t.Field("table", &GameSounds::table);
    t.Operation("ApplySettings", &GameSounds::ApplySettings);
});

// Both lookups may come back empty, so every use of audio_ and crowd_ checks first. The crowd is
// searched for once, here.
void GameSounds::OnCreate() {
    audio_ = phx::AudioSystem::Of(engine());
    crowd_ = engine().FindFirst<FollowerBehaviour>();
}

void GameSounds::OnEnable() {
    GameAction::StartFollowingPath.Subscribe(this, &GameSounds::OnRunning);
    GameAction::OnCharacterSpawned.Subscribe(this, &GameSounds::Spawned);
    GameAction::OnCharacterKilled.Subscribe(this, &GameSounds::Killed);
    GameAction::OnLevelCompleted.Subscribe(this, &GameSounds::Won);
    GameAction::OnLevelFailed.Subscribe(this, &GameSounds::Lost);
    GameAction::OnDoorsDestroyed.Subscribe(this, &GameSounds::DoorsDown);
    Feedback::CharacterHit.Subscribe(this, &GameSounds::Hit);
    Feedback::GatePassed.Subscribe(this, &GameSounds::GatePassed);
    Feedback::ArrowShot.Subscribe(this, &GameSounds::ArrowShot);
    Feedback::CannonShot.Subscribe(this, &GameSounds::CannonShot);
    Feedback::CannonBlast.Subscribe(this, &GameSounds::CannonBlast);
    Feedback::FireWallIgnited.Subscribe(this, &GameSounds::FireWall);
    Feedback::ZoneArmed.Subscribe(this, &GameSounds::ZoneArmed);
    Feedback::CoinLanded.Subscribe(this, &GameSounds::CoinLanded);
    Feedback::SettingsChanged.Subscribe(this, &GameSounds::ApplySettings);
    phx::Button::Clicked.Subscribe(this, &GameSounds::ButtonClicked);
    // The switches go in before the music is asked for, so a player who turned music off does not
    // have it started while still enabled.
    ApplySettings();
    if (audio_ && table && table->music) audio_->PlayMusic(table->music.clip, table->musicVolume);
}

// Mirrors OnEnable entry for entry. A subscription added there needs its partner here, or the
// event keeps a disabled component as a listener.
void GameSounds::OnDisable() {
    GameAction::StartFollowingPath.Unsubscribe(this, &GameSounds::OnRunning);
    GameAction::OnCharacterSpawned.Unsubscribe(this, &GameSounds::Spawned);
    GameAction::OnCharacterKilled.Unsubscribe(this, &GameSounds::Killed);
    GameAction::OnLevelCompleted.Unsubscribe(this, &GameSounds::Won);
    GameAction::OnLevelFailed.Unsubscribe(this, &GameSounds::Lost);
    GameAction::OnDoorsDestroyed.Unsubscribe(this, &GameSounds::DoorsDown);
    Feedback::CharacterHit.Unsubscribe(this, &GameSounds::Hit);
    Feedback::GatePassed.Unsubscribe(this, &GameSounds::GatePassed);
    Feedback::ArrowShot.Unsubscribe(this, &GameSounds::ArrowShot);
    Feedback::CannonShot.Unsubscribe(this, &GameSounds::CannonShot);
    Feedback::CannonBlast.Unsubscribe(this, &GameSounds::CannonBlast);
    Feedback::FireWallIgnited.Unsubscribe(this, &GameSounds::FireWall);
    Feedback::ZoneArmed.Unsubscribe(this, &GameSounds::ZoneArmed);
    Feedback::CoinLanded.Unsubscribe(this, &GameSounds::CoinLanded);
    Feedback::SettingsChanged.Unsubscribe(this, &GameSounds::ApplySettings);
    phx::Button::Clicked.Unsubscribe(this, &GameSounds::ButtonClicked);
}

// Without a save or an audio service nothing is changed, and the audio keeps the switches it had.
void GameSounds::ApplySettings() {
    const UserPreferences* prefs = UserPreferences::instance();
    if (!audio_ || !prefs) return;
    audio_->SetMusicEnabled(prefs->playerData.music);
    audio_->SetSoundEnabled(prefs->playerData.sound);
    audio_->SetVibrationEnabled(prefs->playerData.vibration);
}

// A moment missing from the table is silently skipped. The test is written as a negation so that a
// volume of zero, below zero or NaN all play nothing, and then nothing vibrates either. count only
// affects the pitch, through PitchFor; volumeScale does not weaken the vibration, which has its
// full strength whenever the sound is audible.
void GameSounds::Play(SoundMoment moment, float volumeScale, int count) {
    const SoundEffect* e = table ? table->Find(moment) : nullptr;
    if (!audio_ || !e || !(volumeScale > 0.0f)) return;
    audio_->PlayEffect(e->sound.clip, e->PitchFor(count), e->volume * volumeScale, e->loud);
    if (e->vibrate > 0.0f) audio_->Vibrate(e->vibrate, e->vibrateStrength);
}

// Linear fade between the two distances: at 12 or less the result is 1, at 28.5 it is (45 - 28.5)
// / 33 = 0.5, and from 45 on it is 0. With no crowd to measure from, everything counts as near.
float GameSounds::Nearness(phx::Vec3 at) const {
    const FollowerBehaviour* crowd = crowd_.get();
    if (!crowd) return 1.0f;
    const float d = glm::length(at - crowd->gameObject().position());
    return std::clamp((kFar - d) / (kFar - kNear), 0.0f, 1.0f);
}

// Only Blue soldiers pop, and only after StartFollowingPath has set running_; nothing here sets it
// back. The crowd's current size becomes the count that sets the pitch.
void GameSounds::Spawned(Character& c) {
    if (!running_ || c.GetTeam() != Team::Blue) return;
    const FollowerBehaviour* crowd = crowd_.get();
    Play(SoundMoment::Spawn, 1.0f, crowd ? crowd->WarriorsAmount() : 0);
}

void GameSounds::Killed(Character& c) { Play(SoundMoment::Death, Nearness(c.gameObject().position())); }
void GameSounds::Hit(Character& c) { Play(SoundMoment::Hit, Nearness(c.gameObject().position())); }

// The label is not needed: whether the gate grows the crowd alone picks the sound.
void GameSounds::GatePassed(const std::string&, bool grows) {
    Play(grows ? SoundMoment::GateRising : SoundMoment::GateFalling);
}

void GameSounds::ArrowShot(phx::Vec3 at) { Play(SoundMoment::Arrow, Nearness(at)); }
void GameSounds::CannonShot(phx::Vec3 at) { Play(SoundMoment::CannonShot, Nearness(at)); }

// Does not go through Play, which would vibrate for any audible blast. The test against 1 is met
// only where Nearness clamps to full, within kNear or when there is no crowd; a blast at 28.5 is
// heard at half volume and not felt. The entry's plain pitch is used, as there is no count.
void GameSounds::CannonBlast(phx::Vec3 at) {
    const float near = Nearness(at);
    const SoundEffect* e = table ? table->Find(SoundMoment::CannonBlast) : nullptr;
    if (!audio_ || !e || !(near > 0.0f)) return;
    audio_->PlayEffect(e->sound.clip, e->pitch, e->volume * near, e->loud);
    // Only a blast by the crowd is felt.
    if (e->vibrate > 0.0f && near >= 1.0f) audio_->Vibrate(e->vibrate, e->vibrateStrength);
}

void GameSounds::FireWall(phx::Vec3 at) { Play(SoundMoment::FireWall, Nearness(at)); }
void GameSounds::ZoneArmed(phx::Vec3 at) { Play(SoundMoment::ZoneArming, Nearness(at)); }
void GameSounds::ButtonClicked(phx::Button&) { Play(SoundMoment::ButtonTap); }
// Each coin a little higher than the one before, as a counter ticking up.
void GameSounds::CoinLanded(int index) { Play(SoundMoment::Coin, 1.0f, index); }
// Results have no place in the level, so they play at the entry's own volume.
void GameSounds::Won() { Play(SoundMoment::Win); }
void GameSounds::Lost() { Play(SoundMoment::Loss); }
void GameSounds::DoorsDown() { Play(SoundMoment::DoorsFalling); }
