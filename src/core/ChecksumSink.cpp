#include "core/ChecksumSink.h"

#include <atomic>

#include "core/DataReference.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Stored log texts of the checksum sink and the data-reference seam.
constexpr const char* kOutOfRangeText = ""; // an out-of-range fixed-width value is reported without a text
constexpr const char* kSinkBadGlobalIdFormat = "ChecksumSink: %d has no table; written as no row";
constexpr const char* kNoResolverWriteText = "ChecksumSink: no data reference resolver installed; a data row is written as no row";

std::atomic<const IDataReferenceResolver*> gDataReferenceResolver{nullptr};

} // namespace

void setDataReferenceResolver(const IDataReferenceResolver* resolver) {
    gDataReferenceResolver.store(resolver, std::memory_order_release);
}

const IDataReferenceResolver* getDataReferenceResolver() {
    return gDataReferenceResolver.load(std::memory_order_acquire);
}

void ChecksumSink::reset() {
    running_ = 0;
    saved_ = 0;
    enabled_ = true;
}

void ChecksumSink::setChecksumEnabled(bool on) {
    if (enabled_ && !on) {
        saved_ = running_;
    } else if (!enabled_ && on) {
        running_ = saved_;
    }
    enabled_ = on;
}

void ChecksumSink::reportOutOfRange(int32_t /*value*/, int /*bits*/) {
    reportError(kOutOfRangeText, true);
}

void ChecksumSink::writeGlobalId(int32_t id) {
    if (id == 0) {
        writeVarInt(0);
        return;
    }
    if (id / kGlobalIdTableFactor == 0) {
        // An id without a table (1 to 999,999, or -1 to -999,999) would put a stray row varint after the
        // table 0, which the reader takes for "no row": every field after it would be read out of step.
        reportError(String::format(kSinkBadGlobalIdFormat, id).c_str(), true);
        writeVarInt(0);
        return;
    }
    writeVarInt(id / kGlobalIdTableFactor);
    writeVarInt(id % kGlobalIdTableFactor);
}

void ChecksumSink::writeDataReference(const GameData* row) {
    if (row == nullptr) {
        writeVarInt(0);
        return;
    }
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    if (resolver == nullptr) {
        reportError(kNoResolverWriteText, true);
        writeVarInt(0);
        return;
    }
    writeGlobalId(resolver->getGlobalIdOfRow(*row));
}

void ChecksumSink::writeIntPair(const LongId& id) {
    writeVarInt(id.high);
    writeVarInt(id.low);
}

} // namespace ql
