#pragma once

#include <cstdint>
#include <string>

#include "stream/Stream.h"

namespace ql {

class String;

// Where streams opened by virtual path come from. The files library installs the virtual file system
// here when it is first used; until then (and after setStreamSource(nullptr)) paths are plain file paths.
class IStreamSource {
public:
    virtual ~IStreamSource() = default;
    // A new stream for reading (owned by the caller), or null when nothing has the path.
    virtual Stream* openVirtual(const char* path, unsigned mode) = 0;
    // The real file path behind a virtual path (the path itself when nothing maps it).
    virtual std::string realPathOf(const char* path) = 0;
};

// Installs the source (not owned; null restores plain files). Safe to call from any thread.
void setStreamSource(IStreamSource* source);
IStreamSource* streamSource();

// A new stream over a real file path (owned by the caller): kind 0 a MappedFileStream, kind 1 a
// FileStream, any other kind null. A file that cannot be opened still gives a stream, which is then not open.
Stream* openPlainFile(int kind, const char* realPath, unsigned mode, uint64_t length);
// openPlainFile(0, realPath, mode, 0) for a path the caller knows holds a regular file (a folder index saw
// one there); the file is still checked and mapped at open (MappedFileStream::KnownRegularFile).
Stream* openRegularFile(const char* realPath, unsigned mode);
// openRegularFile for reading, the file opened as `relative` inside the open folder `folder` (which the
// caller keeps open): the kernel walks only the path below that folder. `realPath` names the same file; the
// stream keeps it rather than a copy.
Stream* openRegularFileAt(int folder, const char* relative, SharedPath realPath, unsigned mode);
// openRegularFile for reading over `fd`, a descriptor of the file open for reading, which the stream takes
// over; `realPath` as above.
Stream* openRegularFileFrom(int fd, SharedPath realPath, unsigned mode);

// Opens a stream by virtual path into `handle` (emptied first):
// - with StreamMode::kWrite, the plain file at the real path of `path` (a FileStream when `size` is 0,
//   else a MappedFileStream of exactly `size` bytes); the result is then 0;
// - otherwise through the stream source; the result is 1 when a readable stream was opened. A signature
//   block in front of the contents is checked (required with StreamMode::kRequireSignature) and hidden;
//   a failed check calls the signature failure handler and leaves the stream as it was (SignedStream.h).
// The handle may hold a closed stream when the result is 0.
int openStreamInto(StreamPtr& handle, const char* path, unsigned mode, uint64_t size);

// The stream of a virtual path, or an empty handle when it is not open.
StreamPtr openStream(const char* path, unsigned mode = 0);
StreamPtr openStream(const std::string& path, unsigned mode = 0);
StreamPtr openStream(const String& path, unsigned mode = 0);

} // namespace ql
