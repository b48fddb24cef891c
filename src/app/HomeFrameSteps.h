#pragma once

#include <cstdint>

// The home mode's small per-frame duties besides its logic: the one-time command of the sixth ready frame,
// the first-update actions, the device-version check and the idle refresh of the support count; on entering
// and leaving, the account service's notification switch and the frame-time samples of the game instance.
// Main thread only.

namespace ql {

class HomeMode;

class HomeFrameSteps {
public:
    // The ready update on which the one-time shuffle command is considered (the sixth).
    static constexpr int kCommandFrame = 5;
    static constexpr float kIdleSeconds = 10.0f;

    void enter();
    // First in each ready update of the home, before its logic runs: on the sixth, the one-time command.
    void readyFrameStep(HomeMode& home);
    // In each ready update after the screen and the popups: on the first only, the platform's game-player
    // service is asked to sign the local player in (when it has not yet).
    void firstUpdateStep();
    // Once per ready update of the home, after its logic and screen (time: the game clock, seconds).
    void update(HomeMode& home, float time, float dt);
    void leave();

    int readyFrames = 0;           // ready updates seen, counted up to 6
    bool firstUpdateDone = false;  // the one-time actions of the first update have run
    float lastIdleCall = 0.0f;     // game time of the last idle action
    bool versionCheckPending = false; // the device-version check runs in the next update
    int commandsAdded = 0;
    int idleCalls = 0;
};

// Asks every home entered from now on to check the device's system version once (off by default).
void requestDeviceVersionCheck(bool requested);
bool isDeviceVersionCheckRequested();

// The version text "a.b.c" of a packed value a * 10000 + b * 100 + c.
void formatPackedSystemVersion(int32_t value, char* out, int size);

} // namespace ql
