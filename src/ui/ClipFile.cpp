#include "ui/ClipFile.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "core/ZstdStream.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFileTexts.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// Largest body a compressed clip file may decode to.
constexpr uint64_t kMaxBodyBytes = 256u << 20;

// Tag ids of the format (ui/ClipFile.h).
enum Tag : int {
    kTagEnd = 0,
    kTagShape = 2,
    kTagShape2 = 18,
    kTagTimelineOld = 3,
    kTagTimelineOld2 = 14,
    kTagTimeline = 10,
    kTagTimelineBlend = 12,
    kTagTimelineBlend2 = 35,
    kTagMarkerCount = 37,
    kTagMarkerFirst = 38,
    kTagMarkerLast = 40,
    kTagMatrix = 8,
    kTagColour = 9,
    kRecordRectangle = 4, // inside a shape
    kRecordFrame = 11,    // inside a timeline
};

bool isTextFieldTag(int tag) {
    switch (tag) {
    case 7: case 15: case 20: case 21: case 25: case 33: case 43: case 44:
        return true;
    default:
        return false;
    }
}

// Tags of the format that this reader skips by their length.
bool isSkippedTag(int tag) {
    switch (tag) {
    case 1: case 16: case 19: case 24: case 27: case 28: case 29: case 34: // textures
    case 36: case 42:                                                     // banks
    case 13: case 23: case 26: case 30: case 32:                          // options
        return true;
    default:
        return false;
    }
}

std::string withoutScheme(const char* name) {
    if (name == nullptr) {
        return std::string();
    }
    if (std::strncmp(name, clip_texts::kResourceScheme, clip_texts::kResourceSchemeLength) == 0) {
        return std::string(name + clip_texts::kResourceSchemeLength);
    }
    return std::string(name);
}

} // namespace

// A bounded little-endian reader over one range of bytes: a read past the end gives 0 and sets `failed`.
struct ClipFile::Reader {
    const uint8_t* position;
    const uint8_t* end;
    bool failed = false;

    Reader(const uint8_t* data, size_t size) : position(data), end(data + size) {}

    size_t remaining() const { return static_cast<size_t>(end - position); }
    bool take(size_t n) {
        if (failed || n > remaining()) {
            failed = true;
            position = end;
            return false;
        }
        return true;
    }
    uint8_t u8() {
        if (!take(1)) {
            return 0;
        }
        return *position++;
    }
    uint16_t u16() {
        if (!take(2)) {
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(position[0] | (position[1] << 8));
        position += 2;
        return v;
    }
    int32_t i32() {
        if (!take(4)) {
            return 0;
        }
        const uint32_t v = static_cast<uint32_t>(position[0]) | (static_cast<uint32_t>(position[1]) << 8) |
                           (static_cast<uint32_t>(position[2]) << 16) | (static_cast<uint32_t>(position[3]) << 24);
        position += 4;
        return static_cast<int32_t>(v);
    }
    float f32() {
        const uint32_t bits = static_cast<uint32_t>(i32());
        float v = 0.0f;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    uint32_t u32BigEndian() {
        if (!take(4)) {
            return 0;
        }
        const uint32_t v = (static_cast<uint32_t>(position[0]) << 24) | (static_cast<uint32_t>(position[1]) << 16) |
                           (static_cast<uint32_t>(position[2]) << 8) | static_cast<uint32_t>(position[3]);
        position += 4;
        return v;
    }
    void skip(size_t n) {
        if (take(n)) {
            position += n;
        }
    }
    // A length-prefixed string; `present` is false for the length 255 (no string).
    String string(bool* present = nullptr) {
        const uint8_t length = u8();
        if (present != nullptr) {
            *present = !failed && length != 255;
        }
        if (failed || length == 255 || !take(length)) {
            return String();
        }
        String text(reinterpret_cast<const char*>(position), static_cast<int>(length));
        position += length;
        return text;
    }
};

// ---- definitions ----

std::unique_ptr<DisplayObject> ClipFileDefinition::instantiate(const ClipFile& file) const {
    Budget budget;
    return instantiateWithin(file, budget);
}

std::unique_ptr<DisplayObject> ShapeDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    return std::make_unique<Shape>(&items);
}

std::unique_ptr<DisplayObject> TextFieldDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    auto field = std::make_unique<TextField>();
    field->setMarkup(true);
    field->setText(defaultText);
    field->setBox({static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                   static_cast<float>(box[3])});
    field->setTextColour({static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                          static_cast<float>(colour >> 24) / 255.0f});
    return field;
}

std::unique_ptr<DisplayObject> MaskMarkerDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    return std::make_unique<MaskMarker>(code);
}

std::unique_ptr<DisplayObject> ClipDefinition::instantiateWithin(const ClipFile& file, Budget& budget) const {
    if (budget.depth >= ClipFile::kMaxInstanceDepth) {
        reportError(String::format(clip_texts::kTooDeep, file.getPath().c_str(), ClipFile::kMaxInstanceDepth));
        return nullptr;
    }
    if (budget.objects + 1 + static_cast<int>(childIds.size()) > ClipFile::kMaxInstanceObjects) {
        reportError(String::format(clip_texts::kTooMany, file.getPath().c_str(), ClipFile::kMaxInstanceObjects));
        return nullptr;
    }
    ++budget.objects;
    auto clip = std::make_unique<MovieClip>(file, *this);
    ++budget.depth;
    for (uint16_t childId : childIds) {
        const ClipFileDefinition* child = file.findDefinition(childId, exportName.isEmpty() ? nullptr : exportName.c_str());
        std::unique_ptr<DisplayObject> instance;
        if (child != nullptr) {
            instance = child->instantiateWithin(file, budget);
            if (instance == nullptr && child->getKind() == ClipDefinitionKind::Timeline) {
                // Too deep or too many: the whole instance is refused (already reported).
                --budget.depth;
                return nullptr;
            }
        }
        clip->adoptInstance(std::move(instance));
    }
    --budget.depth;
    clip->start();
    return clip;
}

// ---- the file ----

ClipFile::ClipFile(String path) : path_(std::move(path)) {}

ClipFile::~ClipFile() = default;

const char* ClipFile::getExportName(int32_t i) const {
    if (i < 0 || i >= getExportCount()) {
        return nullptr;
    }
    return exportNames_[static_cast<size_t>(i)].c_str();
}

uint16_t ClipFile::getExportId(int32_t i) const {
    if (i < 0 || i >= getExportCount()) {
        return 0;
    }
    return exportIds_[static_cast<size_t>(i)];
}

const int32_t* ClipFile::findExportIndex(const char* name) const {
    auto it = exportIndex_.find(std::string(name));
    return it == exportIndex_.end() ? nullptr : &it->second;
}

bool ClipFile::hasExport(const char* name) const {
    if (name == nullptr) {
        reportError(String(clip_texts::nullExportNameText) + path_);
        return false;
    }
    return findExportIndex(name) != nullptr;
}

std::unique_ptr<MovieClip> ClipFile::instantiateExport(const char* name) const {
    if (name == nullptr) {
        reportError(String(clip_texts::nullExportNameText) + path_);
        return nullptr;
    }
    if (const int32_t* index = findExportIndex(name)) {
        const ClipFileDefinition* definition = findDefinition(exportIds_[static_cast<size_t>(*index)], name);
        if (definition == nullptr) {
            return nullptr;
        }
        if (definition->getKind() != ClipDefinitionKind::Timeline) {
            reportError(String::format(clip_texts::kNotATimeline, name, path_.c_str()));
            return nullptr;
        }
        std::unique_ptr<DisplayObject> object = definition->instantiate(*this);
        return std::unique_ptr<MovieClip>(static_cast<MovieClip*>(object.release()));
    }
    const String& fallbackFile = fallbackClipFile();
    const String& fallbackExport = fallbackExportName();
    if (fallbackFile.isEmpty() || fallbackExport.isEmpty()) {
        reportError(String::format(clip_texts::exportNotFoundFormat, name, path_.c_str()));
        return nullptr;
    }
    // The placeholder itself missing from its file: applying the fallback again would never end.
    if (withoutScheme(fallbackFile.c_str()) == std::string(path_.view()) && fallbackExport == name) {
        reportError(String::format(clip_texts::kFallbackMissing, name, path_.c_str()));
        return nullptr;
    }
    debugLog(String::format(clip_texts::exportFallbackLogFormat, name, path_.c_str()));
    if (!ResourceRegistry::instance().hasFile(withoutScheme(fallbackFile.c_str()))) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> placeholder = createExportedClip(fallbackFile, fallbackExport);
    if (placeholder != nullptr) {
        placeholder->setTextFieldText(clip_texts::missingExportTextField,
                                      String::format(clip_texts::exportFallbackTextFormat, path_.c_str(), name));
    }
    return placeholder;
}

const ClipFileDefinition* ClipFile::findDefinition(uint16_t id, const char* requester) const {
    auto it = definitionById_.find(id);
    if (it != definitionById_.end()) {
        return it->second;
    }
    if (requester != nullptr) {
        reportError(String::format(clip_texts::kNoDefinitionFor, static_cast<unsigned>(id), path_.c_str(), requester));
    } else {
        reportError(String::format(clip_texts::kNoDefinition, static_cast<unsigned>(id), path_.c_str()));
    }
    return nullptr;
}

int ClipFile::getDefinitionCount(ClipDefinitionKind kind) const {
    return static_cast<int>(definitions_[static_cast<int>(kind)].size());
}

const ClipFileDefinition* ClipFile::getDefinition(ClipDefinitionKind kind, int index) const {
    const auto& list = definitions_[static_cast<int>(kind)];
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return nullptr;
    }
    return list[static_cast<size_t>(index)].get();
}

void ClipFile::addDefinition(std::unique_ptr<ClipFileDefinition> definition) {
    definitions_[static_cast<int>(definition->getKind())].push_back(std::move(definition));
}

bool ClipFile::readBytes(const uint8_t* data, size_t size, String& failure) {
    Reader header(data, size);
    if (size < 2 || std::memcmp(data, clip_texts::kMagic, 2) != 0) {
        failure = clip_texts::kHeaderless;
        return false;
    }
    header.skip(2);
    uint32_t version = header.u32BigEndian();
    if (version == static_cast<uint32_t>(clip_texts::kVersionRedirect)) {
        version = header.u32BigEndian();
    }
    const uint32_t hashLength = header.u32BigEndian();
    if (header.failed) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereHeader);
        return false;
    }
    if (version < 1 || version > 100) {
        failure = clip_texts::kHeaderless;
        return false;
    }
    if (hashLength > static_cast<uint32_t>(clip_texts::kMaxHashLength)) {
        failure = String::format(clip_texts::kHashTooLong, hashLength);
        return false;
    }
    header.skip(hashLength);
    if (header.failed) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereHeader);
        return false;
    }
    if (version == static_cast<uint32_t>(clip_texts::kVersionStored)) {
        Reader body(header.position, header.remaining());
        return readBody(body, failure);
    }
    if (version == static_cast<uint32_t>(clip_texts::kVersionZstd)) {
        MappedBuffer source = MappedBuffer::createAnonymous(header.remaining());
        if (header.remaining() != 0) {
            std::memcpy(source.data(), header.position, header.remaining());
        }
        ZstdStream stream(source, ZstdStream::kDefaultMaxWindowLog, false);
        std::vector<uint8_t> decoded;
        uint8_t chunk[16384];
        while (!stream.hasFailed()) {
            const uint64_t got = stream.readAvailable(chunk, sizeof chunk);
            if (decoded.size() + got > kMaxBodyBytes) {
                failure = clip_texts::kZstdBroken;
                return false;
            }
            decoded.insert(decoded.end(), chunk, chunk + got);
            if (got < sizeof chunk) {
                break;
            }
        }
        if (stream.hasFailed()) {
            failure = clip_texts::kZstdBroken;
            return false;
        }
        Reader body(decoded.data(), decoded.size());
        return readBody(body, failure);
    }
    failure = String::format(clip_texts::kUnsupportedBody, version);
    return false;
}

bool ClipFile::readBody(Reader& reader, String& failure) {
    // Counts of the header: only the export table is used; the definitions come from the tags.
    for (int i = 0; i < 6; ++i) {
        reader.u16();
    }
    reader.skip(5);
    const uint16_t exportCount = reader.u16();
    if (reader.failed) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereCounts);
        return false;
    }
    if (static_cast<size_t>(exportCount) * 3 > reader.remaining()) { // each export: a 2-byte id and a name
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereExports);
        return false;
    }
    exportIds_.resize(exportCount);
    for (uint16_t i = 0; i < exportCount; ++i) {
        exportIds_[i] = reader.u16();
    }
    exportNames_.resize(exportCount);
    for (uint16_t i = 0; i < exportCount; ++i) {
        exportNames_[i] = reader.string();
    }
    if (reader.failed) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereExports);
        return false;
    }
    exportIndex_.reserve(exportCount);
    for (int32_t i = 0; i < static_cast<int32_t>(exportCount); ++i) {
        exportIndex_.emplace(std::string(exportNames_[static_cast<size_t>(i)].view()), i); // the first one stays
    }

    int markersAnnounced = 0;
    int markersFilled = 0;
    for (;;) {
        const int tag = reader.u8();
        const int32_t length = reader.i32();
        if (reader.failed) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
            return false;
        }
        if (tag == kTagEnd) {
            break;
        }
        if (length < 0 || static_cast<size_t>(length) > reader.remaining()) {
            failure = String::format(clip_texts::kBadTagLength, tag, length, static_cast<int>(reader.remaining()));
            return false;
        }
        Reader body(reader.position, static_cast<size_t>(length));
        reader.skip(static_cast<size_t>(length));

        if (tag == kTagShape || tag == kTagShape2) {
            const uint16_t id = body.u16();
            if (body.failed) {
                continue;
            }
            auto shape = std::make_unique<ShapeDefinition>(id);
            body.u16(); // declared item count (the records decide)
            // Item records until record 0 (a shape without records has no items).
            while (!body.failed && body.remaining() > 0) {
                const int record = body.u8();
                const int32_t recordLength = body.i32();
                if (body.failed || record == 0) {
                    break;
                }
                if (recordLength < 0 || static_cast<size_t>(recordLength) > body.remaining()) {
                    failure = String::format(clip_texts::kBadTagLength, record, recordLength,
                                             static_cast<int>(body.remaining()));
                    return false;
                }
                Reader item(body.position, static_cast<size_t>(recordLength));
                body.skip(static_cast<size_t>(recordLength));
                if (record != kRecordRectangle) {
                    continue;
                }
                if (static_cast<int>(shape->items.size()) >= kMaxShapeItems) {
                    failure = String::format(clip_texts::kTooManyItems, static_cast<unsigned>(id), kMaxShapeItems);
                    return false;
                }
                ShapeItem it;
                it.rect.left = item.f32();
                it.rect.top = item.f32();
                it.rect.right = item.f32();
                it.rect.bottom = item.f32();
                for (float& channel : it.rgba) {
                    channel = static_cast<float>(item.u8()) / 255.0f;
                }
                if (item.failed || !std::isfinite(it.rect.left) || !std::isfinite(it.rect.top) ||
                    !std::isfinite(it.rect.right) || !std::isfinite(it.rect.bottom)) {
                    failure = String::format(clip_texts::kBadItem, static_cast<unsigned>(id));
                    return false;
                }
                shape->items.push_back(it);
            }
            addDefinition(std::move(shape));
        } else if (tag == kTagTimeline || tag == kTagTimelineBlend || tag == kTagTimelineBlend2 ||
                   tag == kTagTimelineOld || tag == kTagTimelineOld2) {
            if (!readTimeline(tag, body, failure)) {
                return false;
            }
        } else if (tag == kTagMatrix) {
            Matrix2x3 m;
            m.a = body.f32();
            m.b = body.f32();
            m.c = body.f32();
            m.d = body.f32();
            m.tx = body.f32();
            m.ty = body.f32();
            if (body.failed) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            matrices_.push_back(m);
        } else if (tag == kTagColour) {
            ColorTransform c;
            c.multiplyRed = body.u8();
            c.multiplyGreen = body.u8();
            c.multiplyBlue = body.u8();
            c.multiplyAlpha = body.u8();
            c.addRed = body.u8();
            c.addGreen = body.u8();
            c.addBlue = body.u8();
            if (body.failed) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            colours_.push_back(c);
        } else if (isTextFieldTag(tag)) {
            auto field = std::make_unique<TextFieldDefinition>(body.u16());
            body.string();     // name
            field->colour = static_cast<uint32_t>(body.i32());
            body.skip(4 + 2);  // flags, options
            for (int16_t& edge : field->box) {
                edge = static_cast<int16_t>(body.u16());
            }
            body.u8();         // flag
            field->defaultText = body.string();
            if (body.failed) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            addDefinition(std::move(field));
        } else if (tag == kTagMarkerCount) {
            markersAnnounced = body.u16();
            markersFilled = 0;
        } else if (tag >= kTagMarkerFirst && tag <= kTagMarkerLast) {
            const uint16_t id = body.u16();
            if (body.failed) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            if (markersFilled >= markersAnnounced) {
                failure = String::format(clip_texts::kTooManyMarkers, markersAnnounced);
                return false;
            }
            ++markersFilled;
            addDefinition(std::make_unique<MaskMarkerDefinition>(id, static_cast<uint8_t>(tag)));
        } else if (!isSkippedTag(tag)) {
            reportError(String::format(clip_texts::kUnknownTag, tag, path_.c_str()));
        }
    }

    if (!checkPlacements(failure)) {
        return false;
    }
    // Ids in search order: shapes, timelines, text fields, mask markers; the first one of an id wins.
    for (const auto& list : definitions_) {
        for (const auto& definition : list) {
            definitionById_.emplace(definition->getId(), definition.get());
        }
    }
    // Exported timelines learn their export name (the first export naming them).
    for (size_t i = 0; i < exportIds_.size(); ++i) {
        auto it = definitionById_.find(exportIds_[i]);
        if (it != definitionById_.end() && it->second->getKind() == ClipDefinitionKind::Timeline) {
            auto* timeline = const_cast<ClipDefinition*>(static_cast<const ClipDefinition*>(it->second));
            if (timeline->exportName.isEmpty()) {
                timeline->exportName = exportNames_[i];
            }
        }
    }
    return true;
}

bool ClipFile::readTimeline(int tag, Reader& body, String& failure) {
    auto timeline = std::make_unique<ClipDefinition>(body.u16());
    if (tag == kTagTimelineOld || tag == kTagTimelineOld2) {
        reportError(String::format(clip_texts::kOldTimelineTag, static_cast<unsigned>(timeline->getId()), path_.c_str(),
                                   tag));
    }
    timeline->frameRate = body.u8();
    timeline->frameCount = body.u16();
    if (tag != kTagTimelineOld && tag != kTagTimelineOld2) {
        const int32_t elements = body.i32();
        if (elements < 0 || static_cast<uint64_t>(elements) * 6 > body.remaining()) {
            failure = String::format(clip_texts::kTooManyElements, static_cast<unsigned>(timeline->getId()), elements);
            return false;
        }
        timeline->placements.resize(static_cast<size_t>(elements));
        for (ClipPlacement& p : timeline->placements) {
            p.instance = static_cast<int16_t>(body.u16());
            p.matrix = body.u16();
            p.colour = body.u16();
        }
    }
    const uint16_t childCount = body.u16();
    if (static_cast<size_t>(childCount) * 3 > body.remaining()) { // id and name at least
        body.failed = true;
    } else {
        timeline->childIds.resize(childCount);
        for (uint16_t i = 0; i < childCount; ++i) {
            timeline->childIds[i] = body.u16();
        }
        if (tag == kTagTimelineBlend || tag == kTagTimelineBlend2) {
            timeline->instanceFlags.resize(childCount);
            for (uint16_t i = 0; i < childCount; ++i) {
                timeline->instanceFlags[i] = body.u8();
            }
        }
        bool anyName = false;
        timeline->childNames.resize(childCount);
        for (uint16_t i = 0; i < childCount; ++i) {
            bool present = false;
            timeline->childNames[i] = body.string(&present);
            anyName = anyName || present;
        }
        if (!anyName) {
            timeline->childNames.clear();
        }
    }
    if (body.failed) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
        return false;
    }
    // Frame records.
    std::vector<uint32_t> starts;
    std::vector<String> labels;
    uint64_t used = 0;
    while (body.remaining() > 0) {
        const int record = body.u8();
        const int32_t length = body.i32();
        if (body.failed || record == 0) {
            break;
        }
        if (length < 0 || static_cast<size_t>(length) > body.remaining()) {
            failure = String::format(clip_texts::kBadTagLength, record, length, static_cast<int>(body.remaining()));
            return false;
        }
        Reader frame(body.position, static_cast<size_t>(length));
        body.skip(static_cast<size_t>(length));
        if (record != kRecordFrame) {
            continue;
        }
        if (starts.size() >= timeline->frameCount) {
            failure = String::format(clip_texts::kBadFrames, static_cast<unsigned>(timeline->getId()));
            return false;
        }
        starts.push_back(static_cast<uint32_t>(used));
        used += frame.u16();
        labels.push_back(frame.string());
        if (frame.failed) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
            return false;
        }
    }
    if (!starts.empty()) {
        // One record per frame, and together they use every placement exactly.
        if (starts.size() != timeline->frameCount || used != timeline->placements.size()) {
            failure = String::format(clip_texts::kBadFrames, static_cast<unsigned>(timeline->getId()));
            return false;
        }
        starts.push_back(static_cast<uint32_t>(used));
        timeline->frameStarts = std::move(starts);
        timeline->frameLabels = std::move(labels);
    } else {
        timeline->placements.clear();
    }
    addDefinition(std::move(timeline));
    return true;
}

bool ClipFile::checkPlacements(String& failure) const {
    for (const auto& definition : definitions_[static_cast<int>(ClipDefinitionKind::Timeline)]) {
        const auto& timeline = static_cast<const ClipDefinition&>(*definition);
        for (const ClipPlacement& p : timeline.placements) {
            const bool instanceOk = p.instance >= 0 && static_cast<size_t>(p.instance) < timeline.childIds.size();
            const bool matrixOk = p.matrix == 0xFFFF || p.matrix < matrices_.size();
            const bool colourOk = p.colour == 0xFFFF || p.colour < colours_.size();
            if (!instanceOk || !matrixOk || !colourOk) {
                failure = String::format(clip_texts::kBadPlacement, static_cast<unsigned>(timeline.getId()),
                                         static_cast<int>(p.instance), static_cast<unsigned>(p.matrix),
                                         static_cast<unsigned>(p.colour));
                return false;
            }
        }
    }
    return true;
}

std::unique_ptr<ClipFile> ClipFile::fromBytes(const uint8_t* data, size_t size, const String& path) {
    auto file = std::make_unique<ClipFile>(path);
    String failure;
    if (!file->readBytes(data, size, failure)) {
        reportError(String::format(clip_texts::kReadFailed, path.c_str(), failure.c_str()));
        return nullptr;
    }
    return file;
}

// ---- the process-wide clip files ----

namespace {

// The clip files that loads produced, by path; entries whose file is gone are dropped when listed.
struct LoadedClipFiles {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<ClipFile>> byPath;
};

LoadedClipFiles& loadedClipFiles() {
    static LoadedClipFiles files;
    return files;
}

class ClipFileResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override {
        MappedBuffer bytes;
        if (!readResourceFile(path(), bytes, failure)) {
            return nullptr;
        }
        auto file = std::make_shared<ClipFile>(String(path().c_str()));
        if (!file->readBytes(bytes.data(), static_cast<size_t>(bytes.length()), failure)) {
            return nullptr;
        }
        LoadedClipFiles& loaded = loadedClipFiles();
        std::lock_guard<std::mutex> lock(loaded.mutex);
        loaded.byPath[path()] = file;
        return file;
    }
};

std::shared_ptr<ResourceEntry> makeClipFileEntry(const ResourcePathRecord& record) {
    return std::make_shared<ClipFileResourceEntry>(record.path, record.flags);
}

String& fallbackFileText() {
    static String text;
    return text;
}

String& fallbackExportText() {
    static String text;
    return text;
}

} // namespace

void registerClipFileKind() {
    // Replacing the kind keeps this quiet when it is registered already (and brings it back after the
    // factory was reset to its built-in kinds).
    ResourceFactory& factory = ResourceFactory::instance();
    factory.unregisterKind(kClipFileSuffix);
    factory.registerKind(kClipFileSuffix, &makeClipFileEntry);
}

ClipFile* findClipFile(const char* fileName, const char* requester) {
    const std::string path = withoutScheme(fileName);
    ResourcePayload* payload = path.empty() ? nullptr : ResourceRegistry::instance().getPayloadObjectQuiet(path);
    if (payload != nullptr && payload->payloadKind() == kClipFilePayloadKind) {
        return static_cast<ClipFile*>(payload);
    }
    if (requester != nullptr) {
        reportError(String::format(clip_texts::kNotLoadedFor, path.c_str(), requester));
    } else {
        reportError(String::format(clip_texts::kNotLoaded, path.c_str()));
    }
    return nullptr;
}

ClipFile* findClipFile(const String& fileName, const char* requester) {
    return findClipFile(fileName.c_str(), requester);
}

std::unique_ptr<MovieClip> createExportedClip(const char* fileName, const char* exportName) {
    ClipFile* file = findClipFile(fileName, exportName);
    if (file == nullptr) {
        return nullptr;
    }
    return file->instantiateExport(exportName);
}

std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const char* exportName) {
    return createExportedClip(fileName.c_str(), exportName);
}

std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const String& exportName) {
    return createExportedClip(fileName.c_str(), exportName.c_str());
}

std::unique_ptr<MovieClip> instantiateClipExport(const String& fileName, const char* exportName) {
    return createExportedClip(fileName.c_str(), exportName);
}

std::vector<std::shared_ptr<ClipFile>> getAllClipFiles() {
    std::vector<std::pair<std::string, std::shared_ptr<ClipFile>>> candidates;
    {
        LoadedClipFiles& loaded = loadedClipFiles();
        std::lock_guard<std::mutex> lock(loaded.mutex);
        for (auto it = loaded.byPath.begin(); it != loaded.byPath.end();) {
            std::shared_ptr<ClipFile> file = it->second.lock();
            if (file == nullptr) {
                it = loaded.byPath.erase(it);
                continue;
            }
            candidates.emplace_back(it->first, std::move(file));
            ++it;
        }
    }
    // Only what the registry still holds under that path.
    std::vector<std::shared_ptr<ClipFile>> files;
    ResourceRegistry& registry = ResourceRegistry::instance();
    for (auto& [path, file] : candidates) {
        auto held = registry.lock();
        if (registry.loadedEntry(path) != nullptr && registry.getPayloadObjectQuiet(path) == file.get()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

void setClipExportFallback(const String& clipFile, const String& exportName) {
    fallbackFileText() = clipFile;
    fallbackExportText() = exportName;
}

const String& fallbackClipFile() {
    return fallbackFileText();
}

const String& fallbackExportName() {
    return fallbackExportText();
}

} // namespace ql
