#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/String.h"

// Whole record files read into a record: its JSON form or its compact byte form, each file read at once.
//
// A file that cannot be read, is larger than kMaxRecordFileBytes or does not decode completely is a
// failed read, reported with its path; the record is then put back as it was before the read, so that a
// broken file never leaves it half read.

namespace ql {

class FieldVisitor;
class IdResolver;
class SerializableRecord;

// Walks the target's fields with a reader or writer (a record's visitVersioned, an asset's accept).
using RecordWalk = std::function<void(FieldVisitor&)>;

// Record files larger than this are refused before they are read.
constexpr uint64_t kMaxRecordFileBytes = 64ull << 20;

struct RecordFileResult {
    bool ok = false;
    String error; // empty on success, else the path and the reason
};

// The target walked from the file at path: the compact byte form with `binary`, else the JSON form (a
// document that is not an object fails). The references read are resolved through the resolver
// (process-wide when null) once the whole file is read.
RecordFileResult loadReflectedDocument(const RecordWalk& walk, IdResolver* resolver, const std::string& path,
                                       bool binary);
RecordFileResult loadReflectedDocument(SerializableRecord& target, IdResolver* resolver, const std::string& path,
                                       bool binary);
// The compact byte form of the record from the file at path.
RecordFileResult loadBinaryRecord(SerializableRecord& target, const std::string& path, IdResolver* resolver = nullptr);

} // namespace ql
