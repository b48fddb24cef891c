#pragma once

#include <cstdint>

#include "port/audio/AudioEngine.h"

// The file callbacks through which the audio engine reads sound files from streams: each open file is a
// heap-allocated StreamPtr that the engine holds as its handle.

namespace ql {

constexpr int kAudioFileBlockAlign = 2048;

// A null name: kOk without opening. Otherwise the stream of `name` (mode 0): when open, its size (cut to
// 32 bits) and the handle, kOk; else kFileNotFound.
int audioFileOpen(const char* name, uint32_t* fileSize, void** handle);
// Deletes the handle's stream; kInvalidParam for a null handle.
int audioFileClose(void* handle);
// Reads up to sizeBytes; kFileEof when fewer were read. Null handle: kInvalidParam; null out: kOk, no read.
int audioFileRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead);
// Seeks to the position; kInvalidParam for a null handle.
int audioFileSeek(void* handle, uint32_t position);

// The four callbacks above.
AudioFileCallbacks gameAudioFileCallbacks();

// Installs the four callbacks into the engine with a block alignment of kAudioFileBlockAlign.
bool installAudioFileCallbacks(AudioFileHost& engine);

} // namespace ql
