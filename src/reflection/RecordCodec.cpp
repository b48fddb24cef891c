/*
 * Moves records between memory and two stored shapes, JSON trees and a compact byte stream, by
 * walking their fields with a reader or writer visitor. Self-describing records go through
 * visitVersioned, which transfers a version number ahead of the fields; described objects are
 * walked from their TypeDescriptor, without a version. Readers queue references while they walk,
 * so a read ends in a fixed order: walk, resolve the references, take the failure flag, reset the
 * reader. Id kind checks share one process-wide switch. The rest converts records between classes
 * or stored versions, and asset references to and from text.
 */
#include "reflection/RecordCodec.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

#include "core/ByteArray.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "reflection/AssetIdRef.h"
#include "reflection/CompactStreamReader.h"
#include "reflection/CompactStreamWriter.h"
#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/StreamRecordReader.h"
#include "reflection/RecordCodecTexts.h"
#include "reflection/TypeDescriptor.h"
#include "reflection/TypeRegistry.h"

namespace ql {

namespace texts = record_texts;

namespace {

// Relaxed access is enough because the flag stands alone: no other data is published through it,
// so a thread may merely notice a change a little late.
std::atomic<bool> gIdKindChecksDisabled{false};

// Initial capacities of the text conversions and of the copy stream.
constexpr int kTextCapacity = 2048;
constexpr int kCopyStreamCapacity = 512;
constexpr int kRecordObjectCapacity = 32;

// The JSON writer mode that writes every value: what a reader fills into a record that may hold other
// values than the defaults must include the defaults.
constexpr int32_t kWriteEveryValue = 2;

} // namespace

// --- kinds of ids ---

namespace {

// Integer division drops the row part: 1234567 / 100000 gives kind 12, and 99999 gives kind 0.
// This version is silent, so code that already reports a bad id can use it without a second
// message.
int64_t kindOfId(int64_t id) {
    return id < 0 || id > INT32_MAX ? -1 : id / kIdsPerKind;
}

} // namespace

// An id above INT32_MAX is reported and still yields -1, while a negative one yields -1 without a
// report.
int64_t idKind(int64_t id) {
    if (id > INT32_MAX) {
        reportError(String::format(texts::kIdOutOfRange, static_cast<long long>(id)).c_str(), false);
    }
    return kindOfId(id);
}

// Large row ids carry their kind in the upper word: 0x0000000C00000005 gives 12. Ids from 2^31 to
// 2^32 - 1 have a zero upper word and so give kind 0, without a report.
int64_t rowIdKind(int64_t id) {
    if (id < 0) {
        return -1;
    }
    if (id > INT32_MAX) {
        return static_cast<int64_t>(static_cast<uint64_t>(id) >> 32);
    }
    return id / kIdsPerKind;
}

bool idKindChecksDisabled() {
    return gIdKindChecksDisabled.load(std::memory_order_relaxed);
}

void setIdKindChecksDisabled(bool disabled) {
    gIdKindChecksDisabled.store(disabled, std::memory_order_relaxed);
}

// A negative or too large id has kind -1 and therefore fails against any real expected kind, since
// an expected -1 has already returned true. With expectedKind 12, id 1234567 passes and 1300000
// (kind 13) fails.
bool idHasKind(int64_t id, int32_t expectedKind) {
    if (expectedKind == -1 || id == 0 || idKindChecksDisabled()) {
        return true;
    }
    return kindOfId(id) == expectedKind;
}

bool rowIdHasKind(int64_t id, int32_t expectedKind) {
    if (expectedKind == -1 || id == 0 || idKindChecksDisabled()) {
        return true;
    }
    return rowIdKind(id) == expectedKind;
}

bool checkIdKind(int64_t id, int32_t expectedKind) {
    if (id < 0 || idHasKind(id, expectedKind)) {
        return true; // a negative id names no row of any kind: nothing to check
    }
    // Too large an id is told apart from a wrong kind so that the message names the real cause;
    // both reach this point because kindOfId gives -1 for the former.
    if (id > INT32_MAX) {
        reportError(String::format(texts::kIdOutOfRange, static_cast<long long>(id)).c_str(), false);
    } else {
        // Uses kindOfId and not idKind, which does reporting of its own.
        reportError(String::format(texts::kIdKindMismatch, static_cast<long long>(id),
                                   static_cast<long long>(kindOfId(id)), expectedKind)
                        .c_str(),
                    false);
    }
    return false;
}

bool checkRowIdKind(int64_t id, int32_t expectedKind) {
    if (rowIdHasKind(id, expectedKind)) {
        return true;
    }
    reportError(String::format(texts::kIdKindMismatch, static_cast<long long>(id),
                               static_cast<long long>(rowIdKind(id)), expectedKind)
                    .c_str(),
                false);
    return false;
}

// --- pending references ---

void PendingRefs::addRef(IdRef* ref) {
    refs_.add(ref);
}

void PendingRefs::addRefGroup(Array<IdRef>* refs) {
    groups_.add(refs);
}

// The two queues are parallel: entry i of one belongs to entry i of the other, so they must be
// added to, compacted and cleared together.
void PendingRefs::addIdArray(Array<int64_t>* ids, Array<void*>* targets) {
    idArrays_.add(ids);
    targetArrays_.add(targets);
}

// Forgets the queued pointers without touching what they point to. The open-array state goes too,
// so an array left open by a read that stopped midway cannot affect the next one.
void PendingRefs::clear() {
    emptyArray(refs_);
    emptyArray(groups_);
    emptyArray(idArrays_);
    emptyArray(targetArrays_);
    arrays_.clear();
    growing_ = 0;
}

// Every array is pushed, growing or not, so that leaveArray can undo exactly its own entry.
// Because growing_ is a count, a small array nested in a growing one still makes inGrowingArray
// true: its elements move along with the outer ones.
void PendingRefs::enterArray(int32_t count, int32_t current) {
    const bool grows = count > kUpfrontElementReserve && current < count;
    arrays_.push_back(grows);
    growing_ += grows ? 1 : 0;
}

void PendingRefs::leaveArray() {
    // An unmatched call is ignored, for instance one that follows clear() while the walk is still
    // unwinding; growing_ thus cannot drop below zero.
    if (arrays_.empty()) {
        return;
    }
    growing_ -= arrays_.back() ? 1 : 0;
    arrays_.pop_back();
}

// Compacts each queue in place: kept never exceeds i, so an entry is written to a slot already
// examined. If entries 0 and 2 of four resolve, entries 1 and 3 move to slots 0 and 1 and the
// count becomes 2. What stays is tried again on the next call.
void PendingRefs::resolve(IdResolver& resolver) {
    int32_t kept = 0;
    for (int32_t i = 0; i < refs_.count(); ++i) {
        IdRef* ref = refs_[i];
        if (!ref->resolve(resolver)) {
            refs_[kept++] = ref;
        }
    }
    refs_.resize(kept);

    kept = 0;
    for (int32_t i = 0; i < groups_.count(); ++i) {
        Array<IdRef>* group = groups_[i];
        bool resolved = true;
        for (IdRef& ref : *group) {
            if (!ref.resolve(resolver)) {
                resolved = false;
                // One failure keeps the whole group queued, so the elements after it can wait; the
                // next call starts again from the group's first element.
                break;
            }
        }
        if (!resolved) {
            groups_[kept++] = group;
        }
    }
    groups_.resize(kept);

    if (idArrays_.count() != targetArrays_.count()) {
        reportError(String::format(texts::kUnequalIdQueues, idArrays_.count(), targetArrays_.count()).c_str(), false);
    }
    // Pairing stops at the shorter queue, so neither index runs past its end; surplus entries are
    // dropped by the final resizes.
    const int32_t pairs = std::min(idArrays_.count(), targetArrays_.count());
    kept = 0;
    for (int32_t i = 0; i < pairs; ++i) {
        Array<int64_t>* ids = idArrays_[i];
        Array<void*>* targets = targetArrays_[i];
        if (ids->count() != targets->count()) {
            reportError(String::format(texts::kUnequalIdPair, ids->count(), targets->count()).c_str(), false);
            continue; // cannot be resolved: dropped
        }
        bool resolved = true;
        // Does not stop at the first unknown id, unlike the groups above: targets that are found
        // become usable now, and the unknown ones hold null until a later call finds them.
        for (int32_t j = 0; j < ids->count(); ++j) {
            const int64_t id = (*ids)[j];
            void* target = id != 0 ? resolver.lookup(id) : nullptr;
            (*targets)[j] = target;
            if (id != 0 && target == nullptr) {
                resolved = false;
            }
        }
        if (!resolved) {
            idArrays_[kept] = ids;
            targetArrays_[kept] = targets;
            ++kept;
        }
    }
    // Both queues shrink to the same length, which restores their pairing by index.
    idArrays_.resize(kept);
    targetArrays_.resize(kept);
}

const FieldHandler* standardRecordContainerHandler() {
    // Fetched once, on the first call; later calls return the same address, which lets callers
    // recognise the handler by comparing pointers.
    static const FieldHandler* const handler = recordContainerHandler().get();
    return handler;
}

void clearTargets(Array<void*>& targets, int32_t count) {
    targets.resize(count);
    // Entries that survive the resize are overwritten as well, so no target from an earlier read
    // remains.
    for (void*& target : targets) {
        target = nullptr;
    }
}

// --- byte-stream helpers ---

bool readVarIntArray(ByteStream& stream, Array<int32_t>& values) {
    // Borrowing the record reader keeps the length limits and failure rules the same as for an
    // array field inside a record.
    StreamRecordReader reader(&stream);
    reader.visitIntArray(values, nullptr);
    return !reader.hasFailed();
}

bool readByteBuffer(ByteStream& stream, ByteArray& buffer) {
    StreamRecordReader reader(&stream);
    reader.visitBytes(buffer, nullptr);
    return !reader.hasFailed();
}

uint32_t byteBufferHash(const ByteArray& buffer) {
    if (buffer.length() < 0) {
        return 0;
    }
    uint32_t hash = 1;
    for (int32_t i = 0; i < buffer.length(); ++i) {
        // The cast through signed char fixes the sign whatever the platform's plain char is. Bytes
        // 1, 2 give 1 * 31 + 1 = 32, then 32 * 31 + 2 = 994; a single byte 0xFF counts as -1 and
        // gives 30. Unsigned arithmetic makes overflow wrap.
        hash = hash * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(buffer.data()[i])));
    }
    return hash;
}

// --- asset references ---

String assetRefText(const AssetIdRef& ref) {
    if (ref.isNull()) {
        return String();
    }
    const String id = ref.idText();
    if (ref.name.empty()) {
        return id;
    }
    return String(ref.name.c_str()) + "|" + id;
}

namespace {

// The registered asset of the name, when its type is one the reference accepts.
void setFromName(AssetIdRef& ref, AssetPathResolver* resolver, const String& name) {
    // Each early return leaves the reference as it was, so an id that the caller has already set
    // from the text survives a failed lookup.
    if (resolver == nullptr || name.isEmpty()) {
        return;
    }
    const AssetIdRef found = resolver->refFromPath(name);
    if (found.isNull()) {
        return;
    }
    // The type is tested before anything is assigned, so an asset of a type that is not allowed
    // never lands in the reference, even in part.
    if (!ref.allowedTypes.empty() &&
        std::find(ref.allowedTypes.begin(), ref.allowedTypes.end(), resolver->assetType(found)) == ref.allowedTypes.end()) {
        return;
    }
    ref.id = found.id;
    ref.name = found.name;
}

} // namespace

void setAssetRefFromText(AssetIdRef& ref, const String& text) {
    ref.clear();
    AssetPathResolver* resolver = getAssetPathResolver();
    // The first bar splits the text, so "a|b|c" has the name "a" and the id text "b|c".
    const int bar = text.indexOf('|');
    if (bar < 0) {
        // Text that does not parse as an id falls through to the name lookup, so a plain asset
        // name needs no bar.
        if (text.isUuid() && ref.setIdFromText(text)) {
            // The name is the registry's for that id (none for the zero id or an unknown one).
            if (resolver != nullptr) {
                ref.name = resolver->assetName(ref);
            }
            return;
        }
        setFromName(ref, resolver, text);
        return;
    }
    const String name = String::fromBytes(text.c_str(), bar, -1).trim();
    const String idText = String::fromBytes(text.c_str() + bar + 1, text.length() - bar - 1, -1).trim();
    if (ref.setIdFromText(idText)) {
        ref.name = std::string(name.c_str(), static_cast<size_t>(name.length()));
        // Without a registry the stored pair is all there is: it is kept as written, so that a document
        // read and written again keeps its references. With one, a known id settles it; else the name
        // is looked up, and the unknown id stays when the name finds nothing.
        if (resolver == nullptr || !resolver->resolvedPath(ref).isEmpty()) {
            return;
        }
    }
    setFromName(ref, resolver, name);
}

// --- versioned records ---

SerializableRecord::~SerializableRecord() = default;

// The base ignores the stored version: a class whose field walk copes with older data by itself
// need not override this.
void SerializableRecord::describeVersion(FieldVisitor& visitor, int32_t) {
    describe(visitor);
}

void SerializableRecord::onConvertedFrom(const SerializableRecord&) {}

void visitVersioned(FieldVisitor& visitor, SerializableRecord& record) {
    const int32_t version = record.getRecordVersion();
    // The version must come before the fields because it decides which walk reads them. With a
    // record version of 3, a stored 1 goes to describeVersion(1), while a stored 3 or 4 goes to
    // describe; data newer than the class is thus walked with the current layout.
    const int32_t stored = visitor.visitInt(version, texts::kVersionKey, 0);
    if (stored < version) {
        record.describeVersion(visitor, stored);
    } else {
        record.describe(visitor);
    }
}

void encodeRecordCompact(SerializableRecord& record, ChecksumSink& stream) {
    CompactStreamWriter writer(&stream);
    visitVersioned(writer, record);
    writer.reset();
}

bool decodeRecordCompact(SerializableRecord& record, ByteStream& stream, IdResolver* resolver) {
    CompactStreamReader reader(&stream, resolver);
    visitVersioned(reader, record);
    // Waits for the end of the walk, when the queued references are complete. A null resolver
    // falls back to the process-wide one here.
    reader.resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
    // Taken after resolving, so that a failure noted there counts, and before reset(), so that the
    // result does not depend on the state reset() leaves.
    const bool ok = !reader.hasFailed();
    reader.reset();
    return ok;
}

JsonObject* recordToJson(SerializableRecord& record) {
    auto* object = new JsonObject(kRecordObjectCapacity);
    JsonRecordWriter writer(object);
    visitVersioned(writer, record);
    writer.reset();
    return object;
}

bool readRecordFromJson(SerializableRecord& record, JsonNode* root, IdResolver* resolver) {
    // Built ahead of the root test on purpose: the reader is what reports an unusable root.
    JsonRecordReader reader(root, resolver);
    if (root == nullptr || (!root->isObject() && !root->isArray())) {
        return false; // reported by the reader
    }
    visitVersioned(reader, record);
    reader.resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
    const bool ok = !reader.hasFailed();
    reader.reset();
    return ok;
}

bool convertThroughJson(SerializableRecord& from, SerializableRecord& to) {
    JsonObjectRef object;
    {
        JsonRecordWriter writer(object.get());
        writer.setMode(kWriteEveryValue);
        // Calls describe directly instead of visitVersioned: the version numbers of two different
        // classes are unrelated, so none may reach the target.
        from.describe(writer);
        writer.reset();
    }
    JsonRecordReader reader(object.get());
    // Pairs with the write-every-value mode above. A field missing from the tree is one that the
    // source class lacks, so the target keeps its own; a source value of 0 is present in the tree
    // and replaces, say, a 5 held by the target.
    reader.setKeepAbsentValues(true);
    to.describe(reader);
    reader.resolveRefs(getGlobalIdResolver());
    const bool ok = !reader.hasFailed();
    reader.reset();
    // Runs even when the read failed, so an override cannot assume that the shared fields arrived
    // complete.
    to.onConvertedFrom(from);
    return ok;
}

JsonObject* SerializableRecord::toJsonObject() {
    return recordToJson(*this);
}

String SerializableRecord::toJsonText() {
    const std::unique_ptr<JsonObject> object(recordToJson(*this));
    // Both the tree and the text arrive as heap objects owned here; the text is copied into the
    // result before the pointers free them.
    const std::unique_ptr<String> text(JsonNode::toJsonString(object.get(), kTextCapacity));
    return *text;
}

String SerializableRecord::toPrettyJsonText() {
    const std::unique_ptr<JsonObject> object(recordToJson(*this));
    const std::unique_ptr<String> text(JsonNode::toPrettyText(object.get(), kTextCapacity));
    return *text;
}

void SerializableRecord::writeJson(JsonNode& node) {
    JsonRecordWriter writer(&node);
    visitVersioned(writer, *this);
    writer.reset();
}

bool SerializableRecord::readJson(JsonNode& node, IdResolver* resolver) {
    return readRecordFromJson(*this, &node, resolver);
}

void SerializableRecord::encode(ChecksumSink& stream) {
    encodeRecordCompact(*this, stream);
}

bool SerializableRecord::decode(ByteStream& stream, IdResolver* resolver) {
    return decodeRecordCompact(*this, stream, resolver);
}

bool SerializableRecord::copyFrom(SerializableRecord& other) {
    // Copying onto itself is a success with no work, and spares the record from being decoded over
    // its own fields.
    if (&other == this) {
        return true;
    }
    ByteStream stream(kCopyStreamCapacity);
    other.encode(stream);
    // Encoding leaves the stream positioned for writing; decoding needs it back at the start.
    stream.rewindForReading();
    return decode(stream);
}

// Sends the same walk as encode into a bare sink, so the checksum covers the version as well as
// the fields and needs no buffer for the bytes.
uint32_t SerializableRecord::checksum() {
    ChecksumSink sink;
    encodeRecordCompact(*this, sink);
    return sink.getChecksum();
}

// --- described objects ---

ObjectCodec::~ObjectCodec() = default;

namespace {

JsonObject* describedObjectToJson(void* object, const TypeDescriptor* type) {
    auto* json = new JsonObject(kRecordObjectCapacity);
    JsonRecordWriter writer(json);
    // No version is written for a described object; data stored under several versions goes
    // through readVersionedObject, whose caller supplies the stored number.
    FieldWalker(type).walk(object, writer);
    writer.reset();
    return json;
}

bool readDescribedJson(void* object, const TypeDescriptor* type, JsonNode& json, IdResolver* resolver) {
    JsonRecordReader reader(&json, resolver);
    if (!json.isObject() && !json.isArray()) {
        return false; // reported by the reader
    }
    FieldWalker(type).walk(object, reader);
    reader.resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
    const bool ok = !reader.hasFailed();
    reader.reset();
    return ok;
}

bool readDescribedCompact(void* object, const TypeDescriptor* type, ByteStream& stream, IdResolver* resolver) {
    CompactStreamReader reader(&stream, resolver);
    // Must mirror writeFields in writeDescribedCompact: the two have to agree on the type, or the
    // bytes are assigned to the wrong fields.
    reader.readFields(object, type);
    reader.resolveRefs(resolver != nullptr ? *resolver : getGlobalIdResolver());
    const bool ok = !reader.hasFailed();
    reader.reset();
    return ok;
}

void writeDescribedCompact(void* object, const TypeDescriptor* type, ChecksumSink& stream) {
    CompactStreamWriter writer(&stream);
    writer.writeFields(object, type);
    writer.reset();
}

} // namespace

String ObjectCodec::toJsonString(void* object) const {
    const std::unique_ptr<JsonObject> json(describedObjectToJson(object, type_));
    const std::unique_ptr<String> text(JsonNode::toJsonString(json.get(), kTextCapacity));
    return *text;
}

String ObjectCodec::toPrettyJsonString(void* object) const {
    const std::unique_ptr<JsonObject> json(describedObjectToJson(object, type_));
    const std::unique_ptr<String> text(JsonNode::toPrettyText(json.get(), kTextCapacity));
    return *text;
}

void ObjectCodec::toJson(void* object, JsonObject& target) const {
    JsonRecordWriter writer(&target);
    FieldWalker(type_).walk(object, writer);
    writer.reset();
}

bool ObjectCodec::readJson(void* object, JsonNode& json, IdResolver* resolver) const {
    return readDescribedJson(object, type_, json, resolver);
}

void ObjectCodec::writePlain(void* object, ChecksumSink& stream) const {
    writeDescribedCompact(object, type_, stream);
}

bool ObjectCodec::readPlain(void* object, ByteStream& stream, IdResolver* resolver) const {
    return readDescribedCompact(object, type_, stream, resolver);
}

bool readObjectPlain(void* object, const TypeDescriptor* type, ByteStream& stream) {
    return readDescribedCompact(object, type, stream, nullptr);
}

void writeObjectPlain(void* object, const TypeDescriptor* type, ChecksumSink& stream) {
    writeDescribedCompact(object, type, stream);
}

bool readObjectJson(void* object, const TypeDescriptor* type, JsonNode& json) {
    return readDescribedJson(object, type, json, nullptr);
}

bool copyDescribedObject(void* source, void* target, const TypeDescriptor* type) {
    JsonObjectRef json;
    {
        JsonRecordWriter writer(json.get());
        // Default values are written too, so they also replace whatever the target held before the
        // copy.
        writer.setMode(kWriteEveryValue);
        FieldWalker(type).walk(source, writer);
        writer.reset();
    }
    return readDescribedJson(target, type, *json.get(), nullptr);
}

// --- versioned described objects ---

namespace {

// Two descriptors may list different fields and still describe the same value type, which the tags
// show. A descriptor missing on either side, or one without ops, counts as different.
bool sameValueType(const TypeDescriptor* a, const TypeDescriptor* b) {
    return a != nullptr && b != nullptr && a->ops != nullptr && b->ops != nullptr &&
           a->ops->valueTag() == b->ops->valueTag();
}

} // namespace

bool readVersionedObject(const std::vector<TypeVersion>& versions, FieldVisitor& visitor, int32_t storedVersion,
                         void* object) {
    if (versions.empty() || object == nullptr) {
        return false;
    }
    // Relies on the ascending order of the entries: the last one is taken as the type of the
    // caller's object.
    const TypeVersion& current = versions.back();
    if (storedVersion == current.version) {
        FieldWalker(current.type).walk(object, visitor);
        return true;
    }
    size_t index = 0;
    // Finds the first entry not older than the stored version. With entries 1, 3 and 5, a stored 3
    // stops at entry 3, a stored 2 also stops there but as an in-between version, and a stored 6
    // runs off the end.
    while (index < versions.size() && versions[index].version < storedVersion) {
        ++index;
    }
    if (index >= versions.size()) {
        return false; // newer than every version we know
    }
    const TypeVersion& entry = versions[index];
    // An exact match uses the entry's own descriptor. An in-between version uses the alternative
    // one, and fails below when the entry has none.
    const TypeDescriptor* type = entry.version == storedVersion ? entry.type : entry.alternativeType;
    if (type == nullptr || type->ops == nullptr) {
        return false;
    }
    if (type != entry.type && !sameValueType(type, entry.type)) {
        // The object read is converted or assigned as one of the entry's type: it must be one.
        reportError(String::format(texts::kAlternativeTypeMismatch, type->name, storedVersion));
        return false;
    }
    // Read into an object of the stored version, then convert forward one version at a time.
    void* older = type->ops->create();
    FieldWalker(type).walk(older, visitor);
    // olderType names the descriptor whose ops created older. The object is a raw pointer, so the
    // two must change together and each way out must destroy it.
    const TypeDescriptor* olderType = type;
    // With entries 1, 3 and 5 and a stored 1, the first pass converts 1 to 3 through a temporary
    // and the second converts 3 into the caller's object.
    for (size_t i = index; i + 1 < versions.size(); ++i) {
        if (versions[i].convertToNext == nullptr) {
            olderType->ops->destroy(older);
            return false;
        }
        // The last step writes straight into the caller's object, which needs no further temporary
        // and stays untouched if an earlier step fails.
        if (i + 2 == versions.size()) {
            versions[i].convertToNext(older, object);
            olderType->ops->destroy(older);
            return true;
        }
        const TypeDescriptor* nextType = versions[i + 1].type;
        if (nextType == nullptr || nextType->ops == nullptr) {
            olderType->ops->destroy(older);
            return false;
        }
        void* next = nextType->ops->create();
        // The source must outlive this call, so it is destroyed after the conversion and not
        // before.
        versions[i].convertToNext(older, next);
        olderType->ops->destroy(older);
        older = next;
        olderType = nextType;
    }
    // The entry found was the current one under an alternative descriptor: the object read is current.
    if (current.type != nullptr && current.type->ops != nullptr) {
        // Reached when the loop had nothing to convert: with entries 1, 3 and 5, a stored 4 is
        // read through entry 5's alternative descriptor. The check of value types above is what
        // makes this assignment valid.
        current.type->ops->assign(object, older);
    }
    olderType->ops->destroy(older);
    return true;
}

// --- shared polymorphic objects ---

void visitPolymorphicShared(FieldVisitor& visitor, SharedDescribedObject& holder) {
    // An empty name stands for a holder without an object or type. When an empty name is read into
    // such a holder the names match, nothing is created and no fields are walked.
    const String held(holder.type != nullptr && holder.object != nullptr ? holder.type->name : "");
    const String name = visitor.visitString(held, texts::kTypeNameKey, String());
    // With an equal name the held object is kept and its fields are read in place, so other owners
    // of the shared object see the new values.
    if (!(name == held)) {
        const TypeDescriptor* type = name.isEmpty() ? nullptr : TypeRegistry::getInstance().findTypeByName(name.c_str());
        if (type == nullptr || type->ops == nullptr) {
            debugLog(String::format(texts::kNoTypeForName, name.c_str())); // an empty name too
            return;
        }
        // The deleter captures its own share of the ops, which a shared_ptr<void> needs to destroy
        // the value; they stay alive as long as the object does, even if the holder's type
        // changes.
        std::shared_ptr<const TypeOps> ops = type->ops;
        holder.object = std::shared_ptr<void>(ops->create(), [ops](void* value) { ops->destroy(value); });
        holder.type = type;
        TypeRegistry::getInstance().registerType(type); // with its parent and field types
    }
    if (holder.object != nullptr && holder.type != nullptr) {
        FieldWalker(holder.type).walk(holder.object.get(), visitor);
    }
}

// --- small JSON records ---

void sortInt64s(Array<int64_t>& values) {
    std::sort(values.begin(), values.end());
}

JsonObject* buildIntListJson(const Array<int32_t>& values) {
    auto* object = new JsonObject(1);
    object->addIntArray(texts::kIntListKey, values);
    // An empty list gets an explicit empty array, so the key is present whatever the number of
    // values.
    if (values.isEmpty()) {
        object->add(texts::kIntListKey, new JsonArray(1));
    }
    return object;
}

} // namespace ql
