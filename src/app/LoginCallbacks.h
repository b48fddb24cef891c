#pragma once

#include <cstddef>
#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"

// What an accepted log-in leaves for the native side of the game: the account id in text form, and two
// process-wide callbacks the native side may call at any time on the main thread: a log callback (the
// game formats its texts and value and keeps nothing) and a data callback that hands a byte block to the
// server as message 17339. Before the first log-in both callbacks are null and the text is empty.

namespace ql {

using NativeLogCallback = void (*)(const char* first, const char* second, int32_t value);
using NativeDataCallback = bool (*)(const uint8_t* bytes, size_t length);

inline constexpr int32_t kNativeDataMessageType = 17339;
// A data block longer than this is not sent (the server reads nothing longer).
inline constexpr size_t kMaxNativeDataBytes = 64 * 1024;

// The accepted log-in: the account id's text form ("high-low") stored, both callbacks installed.
void installLoginCallbacks(const LongId& account);
// Back to the state before any log-in (the game's end).
void clearLoginCallbacks();

const String& loggedInAccountText();
NativeLogCallback nativeLogCallback();
NativeDataCallback nativeDataCallback();

} // namespace ql
