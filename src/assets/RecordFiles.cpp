/*
 * Reads a whole file into a record, and puts the record back if the read fails. The current state
 * is first written to a byte stream in memory, then the same walk runs with a binary or a JSON
 * reader, and on failure once more with a reader over the saved bytes. The walk must therefore
 * visit the same fields in the same order each time.
 */
#include "assets/RecordFiles.h"

#include <algorithm>
#include <memory>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/CompactStreamReader.h"
#include "reflection/CompactStreamWriter.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/RecordCodec.h"
#include "stream/OpenStream.h"
#include "stream/Stream.h"

namespace ql {

namespace {

RecordFileResult recordFilesFailure(const std::string& path, const char* reason) {
    RecordFileResult result;
    result.error = String(("Record file " + path + ": " + reason).c_str());
    // The reported text is also the one returned; ok keeps its default, false.
    reportError(result.error.c_str(), true);
    return result;
}

} // namespace

RecordFileResult loadReflectedDocument(const RecordWalk& walk, IdResolver* resolver, const std::string& path,
                                       bool binary) {
    StreamPtr stream = openStream(path, 0);
    if (!Stream::isOpen(stream)) {
        return recordFilesFailure(path, "cannot be opened");
    }
    const MappedBuffer& contents = stream->contents();
    const uint64_t size = std::min<uint64_t>(stream->size(), contents.length());
    // Besides bounding the work, the limit of 64 MiB keeps the size within int32_t for the
    // ByteStream below.
    if (size > kMaxRecordFileBytes) {
        return recordFilesFailure(path, "is too large to read");
    }
    const char* bytes = reinterpret_cast<const char*>(contents.data());
    if (size > 0 && bytes == nullptr) {
        return recordFilesFailure(path, "cannot be read");
    }
    // The readers get the caller's pointer, which may be null; only resolveRefs needs a real
    // resolver.
    IdResolver& references = resolver != nullptr ? *resolver : getGlobalIdResolver();
    // What the target holds now, put back when the file does not decode.
    ByteStream before(0);
    {
        CompactStreamWriter writer(&before);
        walk(writer);
        writer.reset();
    }
    bool ok = false;
    const char* reason = "does not decode";
    if (binary) {
        ByteStream input(bytes, static_cast<int32_t>(size));
        CompactStreamReader reader(&input, resolver);
        walk(reader);
        reader.resolveRefs(references);
        ok = !reader.hasFailed() && !input.hasFailed();
        reader.reset();
    } else {
        // An empty file never reaches the parser and is reported as not being JSON. The document
        // owns the nodes, so it has to outlive the reader made from it.
        std::unique_ptr<JsonNode> document(size > 0 ? parseJsonBytes(bytes, static_cast<size_t>(size)) : nullptr);
        if (document == nullptr || !document->isObject()) {
            reason = document == nullptr ? "is not JSON" : "does not hold a JSON object";
        } else {
            JsonRecordReader reader(document.get(), resolver);
            walk(reader);
            reader.resolveRefs(references);
            ok = !reader.hasFailed();
            reader.reset();
        }
    }
    if (!ok) {
        // The saved bytes were just written, so the stream goes back to its start before they are
        // read. References are resolved again, since the failed read may have changed them.
        before.rewindForReading();
        CompactStreamReader restore(&before, resolver);
        walk(restore);
        restore.resolveRefs(references);
        restore.reset();
        return recordFilesFailure(path, reason);
    }
    return RecordFileResult{true, String()};
}

RecordFileResult loadReflectedDocument(SerializableRecord& target, IdResolver* resolver, const std::string& path,
                                       bool binary) {
    // Capturing by reference is enough, as the walk is used only until this call returns.
    return loadReflectedDocument([&target](FieldVisitor& visitor) { visitVersioned(visitor, target); }, resolver, path,
                                 binary);
}

RecordFileResult loadBinaryRecord(SerializableRecord& target, const std::string& path, IdResolver* resolver) {
    return loadReflectedDocument(target, resolver, path, true);
}

} // namespace ql
