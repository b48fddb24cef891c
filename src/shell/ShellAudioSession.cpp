/*
 * Maps activation and deactivation onto one output device, and turns the loss of that device into
 * an interruption of the mixer.
 */
#include "shell/ShellAudioSession.h"

#include <string>

#include "core/Log.h"
#include "port/window/AudioDeviceSink.h"

namespace ql {

IAudioSession::Activation ShellAudioSession::activate() {
    Activation result;
    // A device that is still there only needs to be set active; reopening is kept for a lost one,
    // and its failure goes back to the caller as text.
    if (!device_.isLost()) {
        device_.setActive(true);
        result.ok = true;
        return result;
    }
    std::string error;
    result.ok = device_.reopen(error);
    if (!result.ok) {
        result.hasError = true;
        result.errorDescription = error;
    } else {
        debugLog(("audio: output device opened again (" + device_.driverName() + ")").c_str());
    }
    return result;
}

bool ShellAudioSession::deactivate() {
    device_.setActive(false);
    return true;
}

bool ShellAudioSession::follow(AudioMixerSuspension& suspension) {
    // A suspended mixer writes nothing: its device is looked at again when it plays.
    if (suspension.isSuspended() || !device_.isLost()) {
        // The suspended test also keeps one loss from being reported again on every frame while
        // the mixer is stopped.
        return false;
    }
    warningLog("audio: the output device went away; sound stops until one opens");
    suspension.onInterruptionBegan(false);
    suspension.onInterruptionEnded();
    return true;
}

} // namespace ql
