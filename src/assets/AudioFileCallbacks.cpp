/*
 * Lets the audio engine read sound files through the program's streams, using a heap-allocated
 * StreamPtr as the handle. Open creates it, read and seek borrow it, and close deletes it, after
 * which the handle must not be used.
 */
#include "assets/AudioFileCallbacks.h"

#include "stream/OpenStream.h"

namespace ql {

int audioFileOpen(const char* name, uint32_t* fileSize, void** handle) {
    // Neither output is touched here, so the caller gets kOk without a handle to close.
    if (!name) {
        return AudioResult::kOk;
    }
    auto* stream = new StreamPtr(openStream(name, 0));
    // Without a place to put the handle nobody could close the stream, so it is deleted at once.
    if (!Stream::isOpen(*stream) || !handle) {
        delete stream;
        return AudioResult::kFileNotFound;
    }
    if (fileSize) {
        uint64_t size = (*stream)->size();
        *fileSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }
    *handle = stream;
    return AudioResult::kOk;
}

int audioFileClose(void* handle) {
    if (!handle) {
        return AudioResult::kInvalidParam;
    }
    delete static_cast<StreamPtr*>(handle);
    return AudioResult::kOk;
}

int audioFileRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead) {
    if (!handle) {
        return AudioResult::kInvalidParam;
    }
    // Returns before reading, so the stream's position does not move.
    if (!bytesRead) {
        return AudioResult::kOk;
    }
    StreamPtr& stream = *static_cast<StreamPtr*>(handle);
    // A closed stream or null buffer counts as 0 bytes read. Asking for 2048 with 500 left reports
    // 500 and kFileEof, while asking for 0 gives kOk.
    uint64_t got = Stream::isOpen(stream) && buffer ? stream->read(buffer, sizeBytes) : 0;
    *bytesRead = static_cast<uint32_t>(got);
    return got < sizeBytes ? AudioResult::kFileEof : AudioResult::kOk;
}

int audioFileSeek(void* handle, uint32_t position) {
    if (!handle) {
        return AudioResult::kInvalidParam;
    }
    StreamPtr& stream = *static_cast<StreamPtr*>(handle);
    if (stream) {
        stream->seek(position);
    }
    return AudioResult::kOk;
}

AudioFileCallbacks gameAudioFileCallbacks() {
    AudioFileCallbacks callbacks;
    callbacks.open = audioFileOpen;
    callbacks.close = audioFileClose;
    callbacks.read = audioFileRead;
    callbacks.seek = audioFileSeek;
    return callbacks;
}

bool installAudioFileCallbacks(AudioFileHost& engine) {
    return engine.setFileCallbacks(gameAudioFileCallbacks(), kAudioFileBlockAlign);
}

} // namespace ql
