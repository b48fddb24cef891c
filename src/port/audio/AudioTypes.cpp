/*
 * Maps a result code to fixed English text through one switch; the texts are string literals, so
 * the pointer stays valid for the whole run and must not be freed.
 */
#include "port/audio/AudioTypes.h"

namespace ql {

const char* audioErrorString(int result) {
    switch (result) {
    case AudioResult::kOk: return "No errors.";
    case AudioResult::kChannelAlloc: return "Every channel is busy with a more important sound.";
    case AudioResult::kFileBad: return "The sound file is damaged or cut short.";
    case AudioResult::kFileEof: return "The end of the file was reached while reading.";
    case AudioResult::kFileNotFound: return "The sound file was not found.";
    case AudioResult::kFormat: return "The file is not a sound file the engine can decode.";
    case AudioResult::kInitialized: return "The audio system is initialised already.";
    case AudioResult::kInvalidHandle: return "The handle does not name a live object.";
    case AudioResult::kInvalidParam: return "An argument is out of range or missing.";
    case AudioResult::kMemory: return "Not enough memory, or the sound is too long.";
    case AudioResult::kNotReady: return "The audio system is not initialised or is suspended.";
    case AudioResult::kOutputInit: return "The sound output could not be started.";
    case AudioResult::kVersion: return "The caller was built for another audio engine version.";
    default: break;
    }
    // Reached by codes without a case above: those from 0 to kLastCode (81) get the engine text,
    // so 50 gives "Audio engine error.", while 82 and -1 fall outside that range and give "Unknown
    // audio error."
    return result > AudioResult::kLastCode || result < 0 ? "Unknown audio error." : "Audio engine error.";
}

} // namespace ql
