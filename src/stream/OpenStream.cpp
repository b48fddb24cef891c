/*
 * Turns a path and a mode into a stream, choosing between a plain file and the installed stream
 * source. Write modes ask the source only for the real path and open that file directly; reads let
 * the source make the stream, which then goes through the signature check. The source pointer is
 * the only shared state, and is loaded once per open so that one call does not mix two sources.
 */
#include "stream/OpenStream.h"

#include <atomic>

#include "stream/FileStream.h"
#include "stream/MappedFileStream.h"
#include "stream/SignedStream.h"
#include "core/String.h"

namespace ql {

namespace {

std::atomic<IStreamSource*> gStreamSource{nullptr};

} // namespace

// Release pairs with the acquire in streamSource, so a thread that sees the pointer also sees the
// source fully built. The source must stay alive while an open may still use it.
void setStreamSource(IStreamSource* source) { gStreamSource.store(source, std::memory_order_release); }

IStreamSource* streamSource() { return gStreamSource.load(std::memory_order_acquire); }

Stream* openPlainFile(int kind, const char* realPath, unsigned mode, uint64_t length) {
    switch (kind) {
    case 0:
        return new MappedFileStream(realPath, mode, length);
    case 1:
        return new FileStream(realPath, mode);
    default:
        return nullptr;
    }
}

Stream* openRegularFile(const char* realPath, unsigned mode) {
    return new MappedFileStream(realPath, mode, MappedFileStream::KnownRegularFile{});
}

Stream* openRegularFileAt(int folder, const char* relative, SharedPath realPath, unsigned mode) {
    return new MappedFileStream(folder, relative, std::move(realPath), mode, MappedFileStream::KnownRegularFile{});
}

Stream* openRegularFileFrom(int fd, SharedPath realPath, unsigned mode) {
    return new MappedFileStream(MappedFileStream::OpenDescriptor{fd}, std::move(realPath), mode,
                                MappedFileStream::KnownRegularFile{});
}

int openStreamInto(StreamPtr& handle, const char* path, unsigned mode, uint64_t size) {
    // Dropped before anything else, so `path` must not point into the old stream.
    handle.reset();
    if (!path) {
        return 0;
    }
    IStreamSource* source = streamSource();
    if (mode & StreamMode::kWrite) {
        std::string realPath = source ? source->realPathOf(path) : std::string(path);
        handle.reset(openPlainFile(size == 0 ? 1 : 0, realPath.c_str(), mode, size));
        return 0;
    }
    if (source) {
        handle.reset(source->openVirtual(path, mode));
    } else {
        handle.reset(openPlainFile(0, path, mode, 0));
    }
    if (!Stream::isOpen(handle) || handle->isWritable()) {
        return 0;
    }
    // The result below says that a stream was opened, not that this check passed.
    if (!checkSignedStream(handle, (mode & StreamMode::kRequireSignature) != 0)) {
        signalSignatureFailure(path);
    }
    return 1;
}

StreamPtr openStream(const char* path, unsigned mode) {
    StreamPtr handle;
    openStreamInto(handle, path, mode, 0);
    // The stream itself is asked, since openStreamInto answers 0 for writable streams too.
    if (!Stream::isOpen(handle)) {
        handle.reset();
    }
    return handle;
}

StreamPtr openStream(const std::string& path, unsigned mode) { return openStream(path.c_str(), mode); }

StreamPtr openStream(const String& path, unsigned mode) { return openStream(path.c_str(), mode); }

} // namespace ql
