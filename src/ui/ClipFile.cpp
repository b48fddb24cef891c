/*
 * Reads clip files into definitions and builds display objects from them. decodeBody finds or
 * decompresses the tag stream, readBody takes the counts and exports, runs readTags and indexes
 * the definitions by id, and a second pass may fill the textures from a separate file.
 * Instantiating an export walks its timeline definition recursively under one shared budget. Free
 * functions look files up in the resource registry, lend and take back pooled clips, and hold
 * process-wide settings for copies, texture choice and the fallback export. Instances refer to
 * their file's definitions, so the file must outlive them.
 */
#include "ui/ClipFile.h"
#include "ui/ClipExportPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "core/Log.h"
#include "core/Color.h"
#include "core/CompressedStream.h"
#include "core/MappedBuffer.h"
#include "core/ZstdStream.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/TextUtils.h"
#include "data/StartupChecks.h"
#include "files/FileOperations.h"
#include "files/PathRedirectHook.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFileReader.h"
#include "ui/ClipFileTexts.h"
#include "ui/DrawContext.h"
#include "ui/ShapeKinds.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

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
    kTagMatrixFixed = 36,
    kTagMatrixBank = 42,
    kTagObsolete = 13,
    kTagHalving = 23,
    kTagTextureFile = 26,
    kTagChooseTextureFile = 30,
    kTagTextureInfixes = 32,
    kTagScaleGrid = 48,
    // The kRecord numbers count only inside the span of a shape or timeline tag, where readShape
    // and readTimeline test them. readTags does not know them.
    kRecordRectangle = 4,          // inside a shape
    kRecordPolygon = 17,           // inside a shape: texture coordinates in pixels
    kRecordPolygonNormalised = 22, // inside a shape: texture coordinates 0..65535
    kRecordFrame = 11,             // inside a timeline
    kRecordObsoleteInTimeline = 5, // inside a timeline: reported
    kRecordScaleGrid = 31,         // inside a timeline: x, y, width, height in twips
    kRecordTimelineOptions = 41,   // inside a timeline: the low 7 bits of its option byte
};

// These tags all go to readTextField, whose switch decides which extra fields follow. A tag added
// here needs its layout there too, otherwise it is read like tag 15, with no extra fields.
bool isTextFieldTag(int tag) {
    switch (tag) {
    case 7: case 15: case 20: case 21: case 25: case 33: case 43: case 44:
        return true;
    default:
        return false;
    }
}

// The path without its clip-file suffix (the last three characters).
String withoutSuffix(const String& path) {
    // "ui/menu.sc" gives "ui/menu", since the dot counts as one of the three. A shorter path comes
    // back whole.
    return path.length() >= 3 ? String(path.c_str(), path.length() - 3) : path;
}

// The flag lives inside the function, so it is initialised at first use whatever the start-up
// order, and being atomic it can be set and read without a lock.
std::atomic<bool>& preferAlternate() {
    static std::atomic<bool> prefer{false};
    return prefer;
}

// Registry paths are looked up without the resource scheme, so names pass through here first. Null
// becomes an empty string, which the lookups treat as no file.
std::string withoutScheme(const char* name) {
    if (name == nullptr) {
        return std::string();
    }
    if (std::strncmp(name, clip_texts::kResourceScheme, clip_texts::kResourceSchemeLength) == 0) {
        return std::string(name + clip_texts::kResourceSchemeLength);
    }
    return std::string(name);
}


// ---- decompressed copies ----

struct CopySettings {
    // Guards the three settings below. Each function that uses them takes the lock for itself and
    // copies out what it needs, so none of them may call another while holding it: the mutex is
    // not recursive.
    std::mutex mutex;
    String folder;
    bool all = false;
    std::set<std::string> names;
};

CopySettings& copySettings() {
    static CopySettings settings;
    return settings;
}

// The copy and its check record for a clip file's name.
bool clipCopyPaths(const String& name, ClipCopyPaths& paths) {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    // An empty folder switches copies off. The ".." test looks at the whole text, so a name such
    // as "a..b" gets no copy either.
    if (settings.folder.isEmpty() || name.isEmpty() || name.contains("..")) {
        return false; // names from outside never leave the copy folder
    }
    String folder = settings.folder;
    if (!folder.endsWith("/")) {
        folder = folder + "/";
    }
    // With the folder "cache", the name "/ui/menu.sc" gives the copy "cache/ui/menu.sc", and the
    // check record is "cache/ui/menu" plus its own suffix. The leading slash is dropped so that it
    // does not double the one just added to the folder.
    const String relative = name.startsWith("/") ? String(name.c_str() + 1) : name;
    paths.copy = folder + relative;
    paths.check = withoutSuffix(paths.copy) + kClipCopyCheckSuffix;
    return true;
}

// A file that cannot be opened and one larger than kMaxBodyBytes both give an empty vector, which
// readValidCopy takes as having no usable copy.
std::vector<uint8_t> readWholeFile(const String& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return bytes;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + got > ClipFile::kMaxBodyBytes) {
            bytes.clear();
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(f);
    return bytes;
}

// Whether the copy is valid for this hash, half-resolution flag and file size (its bytes in `copy`); a
// copy whose check fails loses its check record.
bool readValidCopy(const ClipCopyPaths& paths, const std::vector<uint8_t>& hash, bool halfResolution, size_t fileSize,
                   std::vector<uint8_t>& copy) {
    copy = readWholeFile(paths.copy);
    if (copy.empty()) {
        return false;
    }
    const std::vector<uint8_t> check = readWholeFile(paths.check);
    const size_t n = hash.size();
    // The check record holds the hash, one byte for half resolution and the source file's size in
    // four bytes, lowest first. For a 16-byte hash the flag is at 16 and the size at 17 to 20, so
    // 21 bytes are needed. The length test stands first because the later tests index into the
    // record, and an empty hash skips memcmp because its data pointer may be null.
    const bool valid = check.size() >= n + 5 && (check[n] != 0) == halfResolution &&
                       (n == 0 || std::memcmp(check.data(), hash.data(), n) == 0) &&
                       CompressedContentHeader::readLittleEndian32(check.data() + n + 1) == static_cast<uint32_t>(fileSize);
    if (!valid) {
        // Without its record the copy cannot pass again until finishCopy writes a new one, so
        // removing the record is enough to retire it.
        std::remove(paths.check.c_str());
        copy.clear();
    }
    return valid;
}

// A folder that cannot be made shows up as a failed fopen, so the error code is dropped. On null,
// readFile simply reads on without writing a copy.
std::FILE* openCopyForWriting(const ClipCopyPaths& paths) {
    const std::string copy(paths.copy.view());
    const size_t slash = copy.find_last_of('/');
    if (slash != std::string::npos) {
        std::error_code ignored;
        std::filesystem::create_directories(copy.substr(0, slash), ignored);
    }
    return std::fopen(paths.copy.c_str(), "wb");
}

// Closes the copy; keeps it with a new check record when the read succeeded and every write did.
void finishCopy(const ClipCopyPaths& paths, ClipFileMirror& mirror, bool read, const std::vector<uint8_t>& hash,
                bool halfResolution, size_t fileSize) {
    // Buffered bytes may reach the disk only at fclose, so its result counts like a failed write.
    // The pointer is cleared at once because the handle is dead from here on, whatever the result.
    const bool closed = std::fclose(mirror.copyFile) == 0;
    mirror.copyFile = nullptr;
    if (!read || mirror.copyWriteFailed || !closed) {
        debugLog(String::format(clip_texts::kCopyDropped, paths.copy.c_str()));
        std::remove(paths.copy.c_str());
        mirror.copyWriteFailed = false;
        return;
    }
    // Same layout as readValidCopy expects: a file size of 0x00012345 is stored as 45 23 01 00
    // after the hash and the flag byte.
    std::vector<uint8_t> record(hash);
    record.push_back(halfResolution ? 1 : 0);
    const auto size = static_cast<uint32_t>(fileSize);
    record.insert(record.end(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                 static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)});
    // The record is written last, after the copy has been closed without error, so a process that
    // stops halfway leaves no new record vouching for a partial copy. If the record cannot be
    // written, both files go.
    if (!writeFileAtomically(paths.check, record.data(), record.size())) {
        debugLog(String::format(clip_texts::kCopyDropped, paths.copy.c_str()));
        std::remove(paths.check.c_str());
        std::remove(paths.copy.c_str());
    }
}

} // namespace

// ---- definitions ----

std::unique_ptr<DisplayObject> ClipFileDefinition::instantiate(const ClipFile& file) const {
    // A fresh budget for each top-level call: depth and object count cover the whole tree below
    // this definition, not a single timeline.
    Budget budget;
    return instantiateWithin(file, budget);
}

std::unique_ptr<DisplayObject> ShapeDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    // Only a shape placed directly in a timeline with a scale grid sees a grid here, because
    // ClipDefinition sets it anew at each level. The grid shape is given a pointer to this
    // definition's items.
    if (budget.grid != nullptr) {
        return std::make_unique<ScaleGridShape>(&items, *budget.grid);
    }
    return Shape::createFromDefinition(*this);
}

std::unique_ptr<DisplayObject> TextFieldDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    return TextField::createFromDefinition(*this);
}

std::unique_ptr<DisplayObject> MaskMarkerDefinition::instantiateWithin(const ClipFile&, Budget& budget) const {
    ++budget.objects;
    return std::make_unique<MaskMarker>(code);
}

// Looks the children up once and keeps the result, so a missing child is reported at the first
// instance and not at each later one. The list runs parallel to childIds, with null where no
// definition was found. It must not be called before readBody has indexed the definitions, since
// the misses would be kept as well.
const std::vector<const ClipFileDefinition*>& ClipDefinition::resolveChildren(const ClipFile& file) const {
    if (!childrenResolved_) {
        resolvedChildren_.clear();
        resolvedChildren_.reserve(childIds.size());
        for (uint16_t childId : childIds) {
            resolvedChildren_.push_back(file.findDefinition(childId, exportName.isEmpty() ? nullptr : exportName.c_str()));
        }
        childrenResolved_ = true;
    }
    return resolvedChildren_;
}

std::unique_ptr<DisplayObject> ClipDefinition::instantiateWithin(const ClipFile& file, Budget& budget) const {
    // This also ends a timeline that contains itself, directly or through others: each round goes
    // one level deeper until the limit refuses it.
    if (budget.depth >= ClipFile::kMaxInstanceDepth) {
        reportError(String::format(clip_texts::kTooDeep, file.getPath().c_str(), ClipFile::kMaxInstanceDepth));
        return nullptr;
    }
    // The children are counted before they are made. With 90 objects so far and 12 children the
    // test uses 90 + 1 + 12 = 103, so a timeline that would pass the limit is refused before its
    // clip is allocated.
    if (budget.objects + 1 + static_cast<int>(childIds.size()) > ClipFile::kMaxInstanceObjects) {
        reportError(String::format(clip_texts::kTooMany, file.getPath().c_str(), ClipFile::kMaxInstanceObjects));
        return nullptr;
    }
    ++budget.objects;
    auto clip = std::make_unique<MovieClip>(file, *this);
    ++budget.depth;
    // The grid is replaced, not inherited: a nested timeline without one sets null for its own
    // shapes. The caller's grid is put back on each way out, so siblings that follow this timeline
    // still see it.
    const QuadRect* enclosingGrid = budget.grid;
    budget.grid = hasGrid ? &grid : nullptr;
    for (const ClipFileDefinition* child : resolveChildren(file)) {
        std::unique_ptr<DisplayObject> instance;
        if (child != nullptr) {
            instance = child->instantiateWithin(file, budget);
            // A null from a nested timeline ends the whole instance, while a null from another
            // kind of child only leaves that child empty.
            if (instance == nullptr && child->getKind() == ClipDefinitionKind::Timeline) {
                // Too deep or too many: the whole instance is refused (already reported).
                --budget.depth;
                budget.grid = enclosingGrid;
                return nullptr;
            }
        }
        // Called for a missing child as well, so the calls match childIds one for one. Placements
        // name their child by its position in that list, and a skipped entry would shift the ones
        // after it.
        clip->adoptInstance(std::move(instance));
    }
    --budget.depth;
    budget.grid = enclosingGrid;
    // Started only when the children are in place.
    clip->start();
    return clip;
}

// ---- the file ----

ClipFile::ClipFile(String path) : path_(std::move(path)) {}

ClipFile::~ClipFile() {
    // The kept clips go first: they point into the file's definitions.
    discardExportPool();
}

std::unique_ptr<MovieClip> ClipFile::acquireExport(const char* name, bool& created) {
    if (exportPool_ == nullptr) {
        exportPool_ = std::make_unique<ClipExportPool>(this);
    }
    // The pool gives a raw pointer that the caller owns, and the unique_ptr takes it over here. It
    // is null when the file lacks the export.
    return std::unique_ptr<MovieClip>(exportPool_->acquire(name, created));
}

std::unique_ptr<MovieClip> ClipFile::acquireExport(const String& name) {
    bool created = false;
    return acquireExport(name.c_str(), created);
}

void ClipFile::releaseExport(const char* name, std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    if (exportPool_ == nullptr) {
        exportPool_ = std::make_unique<ClipExportPool>(this);
    }
    // Ownership passes to the pool with release(), and the pool either keeps the clip or deletes
    // it. The clip must not be used after this call.
    exportPool_->release(name, clip.release());
}

void ClipFile::discardExportPool() {
    // Deletes the kept clips along with the pool. Clips currently lent out are untouched, and the
    // next acquire or release makes a new pool.
    exportPool_.reset();
}

// The text belongs to the file and stays valid while the file lives. An index out of range gives
// null.
const char* ClipFile::getExportName(int32_t i) const {
    if (i < 0 || i >= getExportCount()) {
        return nullptr;
    }
    return exportNames_[static_cast<size_t>(i)].c_str();
}

uint16_t ClipFile::getExportId(int32_t i) const {
    if (i < 0 || i >= getExportCount()) {
        // 0 stands for an index out of range. It does not prove the index bad, since the reader
        // accepts 0 as an id, so compare with getExportCount when that matters.
        return 0;
    }
    return exportIds_[static_cast<size_t>(i)];
}

// The name must not be null, because std::string cannot be built from null; both callers test for
// it first. The pointer leads into the map filled by readBody, so it stays good while the map is
// unchanged.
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

// The fallback export stands in only for a name the file does not list. A listed export whose
// definition is missing, is not a timeline or goes over the budget gives null, with the cause
// already reported.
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
        // The cast rests on the kind test above: a timeline definition builds a MovieClip or gives
        // null, and null stays null through the cast.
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
    // Without the placeholder's file in the registry the result is null with only the debug line
    // above. Asking createExportedClip anyway would go through findClipFile, which may load the
    // file or report an error.
    if (!ResourceRegistry::instance().hasFile(withoutScheme(fallbackFile.c_str()))) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> placeholder = createExportedClip(fallbackFile, fallbackExport);
    if (placeholder != nullptr) {
        // The placeholder shows which file and export were wanted, so the gap can be traced from
        // the screen itself.
        placeholder->setTextFieldText(clip_texts::missingExportTextField,
                                      String::format(clip_texts::exportFallbackTextFormat, path_.c_str(), name));
    }
    return placeholder;
}

// The requester only makes the message clearer and has no effect on the search. Each miss is
// reported, so callers that ask repeatedly should keep the result, as resolveChildren does.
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

// Each kind has its own list, and the file owns the definitions. They sit behind unique_ptr, so
// pointers to them stay valid while the lists grow.
void ClipFile::addDefinition(std::unique_ptr<ClipFileDefinition> definition) {
    definitions_[static_cast<int>(definition->getKind())].push_back(std::move(definition));
}

ClipDefinition* ClipFile::findTimelineForGrid(uint16_t id) {
    auto& list = definitions_[static_cast<int>(ClipDefinitionKind::Timeline)];
    // Searches from the newest back, so a grid tag applies to the latest timeline read with that
    // id. The id index cannot be used here because readBody fills it only after the tags.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->getId() == id) {
            return static_cast<ClipDefinition*>(it->get());
        }
    }
    return nullptr;
}

// Gives null for an index outside the declared textures. readShape relies on this to refuse a
// polygon that names one.
const ClipTexture* ClipFile::texture(int index) const {
    if (index < 0 || index >= static_cast<int>(textures_.size())) {
        return nullptr;
    }
    return textures_[static_cast<size_t>(index)].get();
}

// Without a chosen name the texture file sits next to the clip file: "ui/menu.sc" gives "ui/menu"
// plus the texture suffix. The answer is settled only after the main pass, since a tag may choose
// another name.
String ClipFile::textureFilePath() const {
    if (textureFileChosen_ && !textureFileName_.isEmpty()) {
        return textureFileName_;
    }
    return withoutSuffix(path_) + kTextureFileSuffix;
}

// The result may lie in three places: in the caller's data for a stored body, in form.copy for a
// valid copy, or in storage for a decoded one. All three must therefore live as long as body is
// read.
bool ClipFile::decodeBody(const uint8_t* data, size_t size, std::vector<uint8_t>& storage, const uint8_t*& body,
                          size_t& bodySize, BodyForm& form, String& failure) {
    ClipFileReader header(data, size);
    uint32_t version = 0;
    bool headerless = true;
    // The header is two magic bytes and a four-byte version, hence at least 6 bytes. A version
    // outside 1 to 100 means the first two bytes only happened to match, and the data is then
    // treated as having no header.
    if (size >= 6 && std::memcmp(data, clip_texts::kMagic, 2) == 0) {
        header.skip(2);
        version = header.readU32BigEndian();
        headerless = version < 1 || version > 100;
    }
    if (!headerless) {
        // With this version number the real version follows in the next four bytes.
        if (version == static_cast<uint32_t>(clip_texts::kVersionRedirect)) {
            version = header.readU32BigEndian();
        }
        const uint32_t hashLength = header.readU32BigEndian();
        if (header.failed()) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereHeader);
            return false;
        }
        if (hashLength > static_cast<uint32_t>(clip_texts::kMaxHashLength)) {
            failure = String::format(clip_texts::kHashTooLong, hashLength);
            return false;
        }
        // The length is tested against what is left before the bytes are taken, so assign never
        // runs past the end. When the hash is cut short, the skip below sets the reader's failed
        // state and the error is raised there.
        if (hashLength <= header.remaining()) {
            form.hash.assign(header.position(), header.position() + hashLength);
        }
        header.skip(hashLength);
        if (header.failed()) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereHeader);
            return false;
        }
    }
    // True for a body without a header and for versions other than the stored and zstd ones. Only
    // such bodies are looked up among the decompressed copies or written to them.
    form.compressedContent = headerless || (version != static_cast<uint32_t>(clip_texts::kVersionStored) &&
                                            version != static_cast<uint32_t>(clip_texts::kVersionZstd));
    // The hash has to be read before this point, because useCopy compares it with the one in the
    // check record.
    if (form.compressedContent && form.useCopy != nullptr) {
        // A valid decompressed copy stands for the body: nothing is decoded.
        if (form.useCopy(form)) {
            body = form.copy.data();
            bodySize = form.copy.size();
            return true;
        }
    }
    // Without a header the body starts at the very first byte, even though the header reader may
    // already have moved 6 bytes on.
    const uint8_t* rest = headerless ? data : header.position();
    const size_t restSize = headerless ? size : header.remaining();
    if (!headerless && version == static_cast<uint32_t>(clip_texts::kVersionStored)) {
        body = rest;
        bodySize = restSize;
        return true;
    }
    // The decoders read from a MappedBuffer, so the compressed bytes are copied into one. An empty
    // body skips the null test, because a buffer of size 0 need not have memory behind it.
    MappedBuffer source = MappedBuffer::createAnonymous(restSize);
    if (restSize != 0) {
        if (source.data() == nullptr) {
            failure = clip_texts::kBodyBroken;
            return false;
        }
        std::memcpy(source.data(), rest, restSize);
    }
    std::unique_ptr<DecompressingReader> stream;
    if (!headerless && version == static_cast<uint32_t>(clip_texts::kVersionZstd)) {
        stream = std::make_unique<ZstdStream>(source, ZstdStream::kDefaultMaxWindowLog, false);
    } else {
        // Too few bytes for a compressed-content header cannot be this format. The message depends
        // on whether the file had a header of its own or only a version number this code cannot
        // decode.
        if (restSize < CompressedContentHeader::kSize) {
            failure = headerless ? String(clip_texts::kHeaderless) : String::format(clip_texts::kUnsupportedBody, version);
            return false;
        }
        auto compressed = std::make_unique<CompressedStream>();
        if (!compressed->open(source, false, false)) {
            failure = headerless ? String(clip_texts::kHeaderless) : String::format(clip_texts::kUnsupportedBody, version);
            return false;
        }
        // A declared size over the limit is refused before anything is decoded. A smaller one
        // still reserves at most 16 times the compressed bytes plus 65536: 1000 bytes reserve no
        // more than 81536, whatever they declare.
        if (static_cast<uint64_t>(compressed->getUncompressedSize()) > kMaxBodyBytes) {
            failure = clip_texts::kBodyTooLarge;
            return false;
        }
        // The declared size is outside data: room grows with what actually decodes.
        storage.reserve(std::min(static_cast<size_t>(compressed->getUncompressedSize()), restSize * 16 + 65536));
        stream = std::move(compressed);
    }
    uint8_t chunk[16384];
    while (!stream->hasFailed()) {
        const uint64_t got = stream->readAvailable(chunk, sizeof chunk);
        // Tested before each insert, because the bytes that come out may differ from the declared
        // size, and the zstd branch checks no declared size at all.
        if (storage.size() + got > kMaxBodyBytes) {
            failure = clip_texts::kBodyTooLarge;
            return false;
        }
        storage.insert(storage.end(), chunk, chunk + got);
        // Fewer bytes than asked for means the stream has ended or failed. The two are told apart
        // after the loop.
        if (got < sizeof chunk) {
            break;
        }
    }
    if (stream->hasFailed()) {
        failure = clip_texts::kBodyBroken;
        return false;
    }
    // Taken only now, because storage moves its memory while it grows.
    body = storage.data();
    bodySize = storage.size();
    return true;
}

bool ClipFile::readBytes(const uint8_t* data, size_t size, const ClipLoadOptions& options, String& failure) {
    return readFile(data, size, options, false, path_, failure);
}

bool ClipFile::readTextureFile(const uint8_t* data, size_t size, const ClipLoadOptions& options, String& failure) {
    return readFile(data, size, options, true, textureFilePath(), failure);
}

// Shared by the main file and its texture file. The name decides whether copies are used and where
// they lie; the error messages inside the tags still use path_.
bool ClipFile::readFile(const uint8_t* data, size_t size, const ClipLoadOptions& options, bool texturePass,
                        const String& name, String& failure) {
    std::vector<uint8_t> storage;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    BodyForm form;
    ClipLoadOptions used = options;
    ClipCopyPaths paths;
    const bool copies = clipFileTakesPartInCopies(name) && clipCopyPaths(name, paths);
    if (copies) {
        // The lambda refers to locals of this function, so it must not be kept past the call to
        // decodeBody. It runs there only for a compressed body, after the hash is known.
        form.useCopy = [&](BodyForm& f) {
            if (!readValidCopy(paths, f.hash, options.halfResolution, size, f.copy)) {
                return false;
            }
            // Carried in the options down to the texture tags, which are told that their bytes
            // come from a copy.
            used.fromCopy = true;
            return true;
        };
    }
    if (!decodeBody(data, size, storage, body, bodySize, form, failure)) {
        return false;
    }
    ClipFileMirror mirror;
    // A new copy is made while the body is being read, and only for a compressed body that did not
    // come from a copy itself. If it cannot be opened, the reader gets no mirror and reading goes
    // on as usual.
    if (copies && form.compressedContent && !used.fromCopy) {
        mirror.copyFile = openCopyForWriting(paths);
    }
    ClipFileReader reader(body, bodySize, mirror.copyFile != nullptr ? &mirror : nullptr);
    const bool read = texturePass ? readTags(reader, used, true, failure) : readBody(reader, used, failure);
    if (mirror.copyFile != nullptr) {
        // Called after a failed read too: the file must be closed in either case, and a copy of a
        // body that did not parse is removed.
        finishCopy(paths, mirror, read, form.hash, options.halfResolution, size);
    }
    return read;
}

// The order is fixed: counts, export ids, export names, tags, placement check, id index, export
// names on timelines. The later steps use what the earlier ones filled, and the loader discards
// the file when this fails.
bool ClipFile::readBody(ClipFileReader& reader, const ClipLoadOptions& options, String& failure) {
    shapeCount_ = reader.u16();
    movieClipCount_ = reader.u16();
    textureCount_ = reader.u16();
    textFieldCount_ = reader.u16();
    matrixCount_ = reader.u16();
    colourCount_ = reader.u16();
    reader.skip(5);
    // The first bank covers the counts in the header. Each bank tag then adds one behind it and
    // raises the totals.
    banks_.assign(1, MatrixBank{0, matrixCount_, 0, colourCount_});
    const uint16_t exportCount = reader.u16();
    if (reader.failed()) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereCounts);
        return false;
    }
    if (static_cast<size_t>(exportCount) * 3 > reader.remaining()) { // each export: a 2-byte id and a name
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereExports);
        return false;
    }
    exportIds_.resize(exportCount);
    // The ids all come first and the names after them, so entry i of both arrays belongs to one
    // export.
    for (uint16_t i = 0; i < exportCount; ++i) {
        exportIds_[i] = reader.u16();
    }
    exportNames_.resize(exportCount);
    for (uint16_t i = 0; i < exportCount; ++i) {
        exportNames_[i] = reader.readString();
    }
    if (reader.failed()) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereExports);
        return false;
    }
    exportIndex_.reserve(exportCount);
    for (int32_t i = 0; i < static_cast<int32_t>(exportCount); ++i) {
        exportIndex_.emplace(std::string(exportNames_[static_cast<size_t>(i)].view()), i); // the first one stays
    }
    // Texture records exist from the start, one per declared texture; each needs a tag of at least ten
    // bytes, so a count the file cannot hold fails before anything is made.
    if (static_cast<size_t>(textureCount_) * 10 > reader.remaining()) {
        failure = String::format(clip_texts::kCountMismatch, 0, clip_texts::kWhatTextures, textureCount_);
        return false;
    }
    // The records are made before the tags because the polygons of a shape keep pointers to them.
    // Each is allocated on its own, so those pointers stay valid, also when a texture file fills
    // the pixels later.
    textures_.reserve(static_cast<size_t>(textureCount_));
    for (int i = 0; i < textureCount_; ++i) {
        textures_.push_back(std::make_unique<ClipTexture>());
    }

    // Placements are checked only after this, since a timeline may refer to matrices and colours
    // that come later in the file.
    if (!readTags(reader, options, false, failure)) {
        return false;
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
        if (it == definitionById_.end() || it->second->getKind() != ClipDefinitionKind::Timeline) {
            // The export stays without a definition; instantiating it reports again and gives null.
            reportError(String::format(clip_texts::kExportWithoutTimeline, exportNames_[i].c_str(),
                                       static_cast<unsigned>(exportIds_[i]), path_.c_str()));
        } else {
            // The index holds const pointers, but the definitions are owned by this file and were
            // created non-const, so writing through the cast is allowed.
            auto* timeline = const_cast<ClipDefinition*>(static_cast<const ClipDefinition*>(it->second));
            // The name lets resolveChildren say which export wanted a missing child. With several
            // exports on one timeline, the first in file order gives the name.
            if (timeline->exportName.isEmpty()) {
                timeline->exportName = exportNames_[i];
            }
        }
    }
    return true;
}

bool ClipFile::readTags(ClipFileReader& reader, const ClipLoadOptions& options, bool texturePass, String& failure) {
    // Texture options: a main pass starts with them off; a texture pass starts from what the main pass set.
    bool halve = texturePass && options.halfResolution && halvingAllowed_;
    // In a texture pass the halving and file-choice tags are not present, so the starting values
    // come from the members the main pass left behind. The main pass must therefore have finished
    // on the same object.
    bool strictTextures = texturePass && halvingAllowed_ && !options.halfResolution;
    bool alternate = texturePass && textureFileChosen_ && !primaryTextureFileChosen_;
    bool pixelsHere = true;
    int texturesRead = 0;
    int markersFilled = 0;
    for (;;) {
        // Each tag has a one-byte id and a four-byte length. Both are read before the end test, so
        // the end tag needs its length as well: data that stops right after its id counts as
        // truncated.
        const int tag = reader.readU8();
        const int32_t length = reader.readI32();
        if (reader.failed()) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
            return false;
        }
        if (tag == kTagEnd) {
            break;
        }
        // The sign is tested first, because a negative length turns into a huge one in the cast to
        // size_t.
        if (length < 0 || static_cast<size_t>(length) > reader.remaining()) {
            failure = String::format(clip_texts::kBadTagLength, tag, length, static_cast<int>(reader.remaining()));
            return false;
        }
        // The tag is parsed through a reader limited to its own bytes. Running past them marks
        // only that reader as failed, and finish() at the bottom of the loop deals with what a
        // branch left unread.
        ClipFileReader body = reader.span(static_cast<size_t>(length));
        // Outside the end tag, a texture file may hold texture tags only.
        if (texturePass && !clip_texture::isTextureTag(tag)) {
            failure = String::format(clip_texts::kNotATextureTag, tag);
            return false;
        }

        if (clip_texture::isTextureTag(tag)) {
            // Texture tags carry no index here: the nth one fills the nth record, in the main file
            // and in the texture file alike. Both must therefore list the textures in the same
            // order.
            if (texturesRead >= static_cast<int>(textures_.size())) {
                failure = String::format(clip_texts::kTooManyTextures, static_cast<int>(textures_.size()));
                return false;
            }
            ClipTextureTagOptions tagOptions;
            tagOptions.tagId = tag;
            // The options are taken as they stand at this tag, so a halving or texture-file tag
            // affects only the textures after it.
            tagOptions.halveRequested = clip_texture::tagMayBeHalved(tag) && halve;
            tagOptions.strict = options.strict || (!tagOptions.halveRequested && strictTextures);
            tagOptions.pixelsHere = pixelsHere;
            tagOptions.checkTextures = options.checkTextures;
            tagOptions.alternate = alternate;
            tagOptions.fromCopy = options.fromCopy;
            if (!textures_[static_cast<size_t>(texturesRead)]->readTag(body, tagOptions, path_, path_, failure)) {
                return false;
            }
            ++texturesRead;
        } else if (tag == kTagShape || tag == kTagShape2) {
            if (!readShape(tag, body, failure)) {
                return false;
            }
        } else if (tag == kTagTimeline || tag == kTagTimelineBlend || tag == kTagTimelineBlend2 ||
                   tag == kTagTimelineOld || tag == kTagTimelineOld2) {
            if (!readTimeline(tag, body, failure)) {
                return false;
            }
        } else if (tag == kTagMatrixBank) {
            // Starts a new bank behind the current one. After a first bank of 3 matrices, a bank
            // of 2 starts at index 3 and the total becomes 5. If only 2 of the first 3 were
            // defined, the third is filled in so that the new bank still starts at 3.
            const int bankMatrices = body.u16();
            const int bankColours = body.u16();
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            if (banks_.empty()) {
                banks_.push_back(MatrixBank{0, matrixCount_, 0, colourCount_});
            }
            // The current bank is complete: entries it did not define stay identity and neutral.
            const MatrixBank& current = banks_.back();
            const size_t matrixEnd = current.firstMatrix + static_cast<size_t>(current.matrixCount);
            const size_t colourEnd = current.firstColour + static_cast<size_t>(current.colourCount);
            // More entries than the bank declared would push the next bank's start and shift its
            // indices, so the file is refused.
            if (matrices_.size() > matrixEnd || colours_.size() > colourEnd) {
                failure = String::format(clip_texts::kCountMismatch, static_cast<int>(matrices_.size()),
                                         clip_texts::kWhatMatrices, static_cast<int>(matrixEnd));
                return false;
            }
            matrices_.resize(matrixEnd, Matrix2x3{});
            colours_.resize(colourEnd, ColorTransform{});
            banks_.push_back(MatrixBank{matrixEnd, bankMatrices, colourEnd, bankColours});
            matrixCount_ += bankMatrices;
            colourCount_ += bankColours;
        } else if (tag == kTagMatrix || tag == kTagMatrixFixed) {
            Matrix2x3 m;
            if (tag == kTagMatrix) {
                m.a = body.readF32();
                m.b = body.readF32();
                m.c = body.readF32();
                m.d = body.readF32();
                m.tx = body.readF32();
                m.ty = body.readF32();
            } else {
                // Fixed-point factors: 65535 stands for 1.0 and -65535 for -1.0. The offsets are
                // read as twips instead.
                m.a = static_cast<float>(body.readI32()) / 65535.0f;
                m.b = static_cast<float>(body.readI32()) / 65535.0f;
                m.c = static_cast<float>(body.readI32()) / 65535.0f;
                m.d = static_cast<float>(body.readI32()) / 65535.0f;
                m.tx = body.readTwips();
                m.ty = body.readTwips();
            }
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            matrices_.push_back(m);
        } else if (tag == kTagColour) {
            ColorTransform c;
            c.multiplyRed = static_cast<uint8_t>(body.readU8());
            c.multiplyGreen = static_cast<uint8_t>(body.readU8());
            c.multiplyBlue = static_cast<uint8_t>(body.readU8());
            c.multiplyAlpha = static_cast<uint8_t>(body.readU8());
            c.addRed = static_cast<uint8_t>(body.readU8());
            c.addGreen = static_cast<uint8_t>(body.readU8());
            c.addBlue = static_cast<uint8_t>(body.readU8());
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            colours_.push_back(c);
        } else if (isTextFieldTag(tag)) {
            auto field = readTextField(tag, body);
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            addDefinition(std::move(field));
        } else if (tag == kTagMarkerCount) {
            // Starts a new group of mask markers: the filled count goes back to 0 and the markers
            // that follow may not exceed this number.
            tagEntryCount_ = body.u16();
            markersFilled = 0;
        } else if (tag >= kTagMarkerFirst && tag <= kTagMarkerLast) {
            const uint16_t id = body.u16();
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            if (markersFilled >= tagEntryCount_) {
                failure = String::format(clip_texts::kTooManyMarkers, tagEntryCount_);
                return false;
            }
            ++markersFilled;
            // The tag number itself is the marker's code, passed on to each MaskMarker made from
            // this definition.
            addDefinition(std::make_unique<MaskMarkerDefinition>(id, static_cast<uint8_t>(tag)));
        } else if (tag == kTagScaleGrid) {
            const uint16_t id = body.u16();
            int16_t edges[4];
            for (int16_t& edge : edges) {
                edge = static_cast<int16_t>(body.readI16());
            }
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            // The timeline must have been read already, so a grid tag placed before its timeline
            // fails the file.
            ClipDefinition* timeline = findTimelineForGrid(id);
            // The edges are left, top, right, bottom, and the box must have some width and height:
            // 10, 10, 5, 40 is refused because 5 is not greater than 10. The values are used
            // unscaled, unlike the scale-grid record inside a timeline, which is in twips.
            if (timeline == nullptr || edges[2] <= edges[0] || edges[3] <= edges[1]) {
                failure = String::format(clip_texts::kBadScaleGrid, static_cast<unsigned>(id));
                return false;
            }
            timeline->hasGrid = true;
            timeline->grid = {static_cast<float>(edges[0]), static_cast<float>(edges[1]), static_cast<float>(edges[2]),
                              static_cast<float>(edges[3])};
        } else if (tag == kTagObsolete) {
            reportError(String::format(clip_texts::kObsoleteTag, tag, path_.c_str()));
            // The tag is reported but does not fail the file, as long as its inner length is not
            // negative and fits into the tag.
            const int32_t skipped = body.readI32();
            if (body.failed() || skipped < 0 || static_cast<size_t>(skipped) > body.remaining()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
            body.skip(static_cast<size_t>(skipped));
        } else if (tag == kTagHalving) {
            // Allows halving for the texture tags that follow. The member outlives this pass, so
            // that a later texture pass starts with the same setting.
            halvingAllowed_ = true;
            halve = options.halfResolution;
            strictTextures = !options.halfResolution;
        } else if (tag == kTagTextureFile) {
            // From here on the texture tags are read as having no pixels in this file. The loader
            // sees the member afterwards and runs readTextureFile.
            texturesInTextureFile_ = true;
            pixelsHere = false;
        } else if (tag == kTagTextureInfixes) {
            // These must come before the tag that chooses a texture file, which builds its two
            // names from them.
            primaryInfix_ = body.readString();
            alternateInfix_ = body.readString();
            if (body.failed()) {
                failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
                return false;
            }
        } else if (tag == kTagChooseTextureFile) {
            halvingAllowed_ = true;
            textureFileChosen_ = true;
            halve = options.halfResolution;
            strictTextures = !options.halfResolution;
            const String stem = withoutSuffix(path_);
            const String primary = stem + primaryInfix_ + kTextureFileSuffix;
            const String second = stem + alternateInfix_ + kTextureFileSuffix;
            auto exists = [&](const String& p) { return options.fileExists != nullptr && options.fileExists(p); };
            // The alternate file is taken when it is preferred and present, or when the primary
            // one is not there. With no fileExists callback neither test can succeed, so the
            // primary name is used. In the second case the alternate is not checked for: if it is
            // missing too, loading the texture file fails later.
            if ((preferAlternateTextureFiles() && exists(second)) || (options.fileExists != nullptr && !exists(primary))) {
                textureFileName_ = second;
                alternate = true;
                alternateTextureFile_ = true;
            } else {
                textureFileName_ = primary;
                // Remembered for the texture pass, which treats its file as the alternate one when
                // a file was chosen and this is not set.
                primaryTextureFileChosen_ = true;
            }
        } else {
            // An unknown tag is reported and passed over, since its length says where the next one
            // starts.
            reportError(String::format(clip_texts::kUnknownTag, tag, path_.c_str()));
        }
        body.finish();
    }

    if (texturePass) {
        // A texture file must fill each record the main file declared. Too many tags were refused
        // in the loop, so this catches too few.
        if (texturesRead != static_cast<int>(textures_.size())) {
            failure = String::format(clip_texts::kTextureFileCount, texturesRead, static_cast<int>(textures_.size()));
            return false;
        }
        return true;
    }
    // The numbers read must be the numbers declared.
    struct Count {
        const char* what;
        int read;
        int declared;
    };
    // The last bank is not filled up, so missing entries at its end show as a mismatch, while gaps
    // in earlier banks were padded when the next bank began. The matrix and colour totals include
    // the sizes of the added banks.
    const Count counts[] = {
        {clip_texts::kWhatShapes, getDefinitionCount(ClipDefinitionKind::Shape), shapeCount_},
        {clip_texts::kWhatTimelines, getDefinitionCount(ClipDefinitionKind::Timeline), movieClipCount_},
        {clip_texts::kWhatTextFields, getDefinitionCount(ClipDefinitionKind::TextField), textFieldCount_},
        {clip_texts::kWhatTextures, texturesRead, textureCount_},
        {clip_texts::kWhatMatrices, static_cast<int>(matrices_.size()), matrixCount_},
        {clip_texts::kWhatColours, static_cast<int>(colours_.size()), colourCount_},
    };
    for (const Count& c : counts) {
        if (c.read != c.declared) {
            failure = String::format(clip_texts::kCountMismatch, c.read, c.what, c.declared);
            return false;
        }
    }
    return true;
}

// Reads in the fixed order of the format, so each value must be read even when it is not used;
// leaving one out would shift the rest. Truncation is not tested here: the caller checks
// body.failed() before it keeps the definition.
std::unique_ptr<TextFieldDefinition> ClipFile::readTextField(int tag, ClipFileReader& body) {
    auto field = std::make_unique<TextFieldDefinition>(body.u16());
    field->name = body.readPooledString(stringPool_);
    field->colour = static_cast<uint32_t>(body.readI32());
    uint8_t flags = 0;
    auto flagIf = [&flags](bool set, uint8_t bit) {
        if (set) flags = static_cast<uint8_t>(flags | bit);
    };
    flagIf(body.readBool(), TextFieldDefinition::kFlagBold);
    flagIf(body.readBool(), TextFieldDefinition::kFlagItalic);
    flagIf(body.readBool(), TextFieldDefinition::kFlagMultiline);
    body.readBool(); // read and not used
    field->alignment = static_cast<uint8_t>(body.readU8());
    field->fontSize = static_cast<uint8_t>(body.readU8());
    for (int16_t& edge : field->box) {
        edge = static_cast<int16_t>(body.readI16());
    }
    flagIf(body.readBool(), TextFieldDefinition::kFlagFontVariant);
    field->defaultText = body.readString();
    // Tag 7 has no byte for this flag; the other text field tags do.
    if (tag != 7) {
        flagIf(body.readBool(), TextFieldDefinition::kFlagFontByAlias);
    }
    // Tag 25 adds a second colour, 20 only the inset margin, 21 both. Tags 33, 43 and 44 add the
    // colour, the margin and a value, and the last two also an angle. Tags 7 and 15 end here.
    switch (tag) {
    case 25:
        field->secondColour = static_cast<uint32_t>(body.readI32());
        break;
    case 21:
        flags = static_cast<uint8_t>(flags | TextFieldDefinition::kFlagInsetMargin);
        field->secondColour = static_cast<uint32_t>(body.readI32());
        break;
    case 20:
        flags = static_cast<uint8_t>(flags | TextFieldDefinition::kFlagInsetMargin);
        break;
    case 33: case 43: case 44:
        field->secondColour = static_cast<uint32_t>(body.readI32());
        field->value = static_cast<uint16_t>(body.readI16());
        body.readI16(); // read and not used
        flags = static_cast<uint8_t>(flags | TextFieldDefinition::kFlagInsetMargin);
        if (tag != 33) {
            // Degrees are scaled so that 360 becomes 32767: 90 gives 90 * 32767 / 360 = 8191,
            // rounded down. Even the largest 16-bit input, 65535, gives a product of 2147385345,
            // which still fits a 32-bit int.
            field->angle = static_cast<uint16_t>(body.readI16()) * 32767 / 360;
        }
        // Tag 44's last byte (bit 0: the autoFit of the text field's own layout) is left to finish(): our
        // text fields fit by default and keep kFlagFixedSize for the files that turn it off.
        break;
    default:
        break;
    }
    field->flags = flags;
    return field;
}

bool ClipFile::readShape(int tag, ClipFileReader& body, String& failure) {
    const uint16_t id = body.u16();
    const int itemCount = body.u16();
    // The older shape tag stores no vertex total, so four per item are allowed: 3 items may use 12
    // vertices in any split.
    const int vertexCount = tag == kTagShape2 ? body.u16() : 4 * itemCount;
    if (body.failed()) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
        return false;
    }
    auto shape = std::make_unique<ShapeDefinition>(id);
    int verticesUsed = 0;
    // Item records until record 0 (a shape without records has no items).
    while (body.remaining() > 0) {
        const int record = body.readU8();
        const int32_t recordLength = body.readI32();
        // A record header cut short ends the list like record 0 does, without an error. The items
        // read so far stay.
        if (body.failed() || record == 0) {
            break;
        }
        if (recordLength < 0 || static_cast<size_t>(recordLength) > body.remaining()) {
            failure = String::format(clip_texts::kBadTagLength, record, recordLength, static_cast<int>(body.remaining()));
            return false;
        }
        ClipFileReader item = body.span(static_cast<size_t>(recordLength));
        // Other record kinds are passed over without a message and do not count as items.
        if (record != kRecordRectangle && record != kRecordPolygon && record != kRecordPolygonNormalised) {
            item.finish();
            continue;
        }
        if (static_cast<int>(shape->items.size()) >= kMaxShapeItems) {
            failure = String::format(clip_texts::kTooManyItems, static_cast<unsigned>(id), kMaxShapeItems);
            return false;
        }
        ShapeItem it;
        if (record == kRecordRectangle) {
            it.rect.left = item.readF32();
            it.rect.top = item.readF32();
            it.rect.right = item.readF32();
            it.rect.bottom = item.readF32();
            for (float& channel : it.rgba) {
                // 255 becomes 1.0 and 51 becomes 0.2.
                channel = static_cast<float>(item.readU8()) / 255.0f;
            }
        } else {
            const int textureIndex = item.readU8();
            const int n = item.readU8();
            const ClipTexture* texture = this->texture(textureIndex);
            // Vertices are counted over the whole shape and compared with its total. Each takes 12
            // bytes, 8 for the position and 4 for the texture coordinates, so 10 vertices need 120
            // bytes. Checking this before the loops keeps them inside the data, and a one-byte n
            // can never exceed the arrays of 255.
            verticesUsed += n;
            if (item.failed() || texture == nullptr || n < 2 || verticesUsed > vertexCount ||
                static_cast<size_t>(n) * 12 > item.remaining()) {
                failure = String::format(clip_texts::kBadPolygon, static_cast<unsigned>(id), textureIndex, n);
                return false;
            }
            float x[255];
            float y[255];
            uint32_t u[255];
            uint32_t v[255];
            // The positions of the whole polygon come first and the texture coordinates after
            // them, hence two loops.
            for (int i = 0; i < n; ++i) {
                x[i] = item.readTwips();
                y[i] = item.readTwips();
            }
            for (int i = 0; i < n; ++i) {
                u[i] = static_cast<uint16_t>(item.readI16());
                v[i] = static_cast<uint16_t>(item.readI16());
                // Pixel 128 of a texture 256 wide becomes 128 * 65535 / 256 = 32767. The product
                // of two 16-bit values is at most 4294836225 and fits an unsigned 32-bit number.
                // The other polygon record is stored in this 0 to 65535 range already.
                if (record == kRecordPolygon) {
                    // Pixels of the texture as the file defines it (a halved texture keeps its coordinates),
                    // normalised by that size (0 for a texture without one).
                    u[i] = texture->fileWidth > 0 ? u[i] * 65535u / static_cast<uint32_t>(texture->fileWidth) : 0;
                    v[i] = texture->fileHeight > 0 ? v[i] * 65535u / static_cast<uint32_t>(texture->fileHeight) : 0;
                }
            }
            // The polygon is reduced to its bounding box and two corners: the vertex with the
            // smallest x + y and the one with the largest. For (0,0), (10,0), (10,5), (0,5) the
            // sums are 0, 10, 15, 5, so vertices 0 and 2 are taken. On equal sums the earlier
            // vertex stays.
            int first = 0;
            int last = 0;
            it.rect = {x[0], y[0], x[0], y[0]};
            for (int i = 1; i < n; ++i) {
                it.rect.left = std::min(it.rect.left, x[i]);
                it.rect.top = std::min(it.rect.top, y[i]);
                it.rect.right = std::max(it.rect.right, x[i]);
                it.rect.bottom = std::max(it.rect.bottom, y[i]);
                if (x[i] + y[i] < x[first] + y[first]) {
                    first = i;
                }
                if (x[i] + y[i] > x[last] + y[last]) {
                    last = i;
                }
            }
            // The texture box comes from the same two vertices, so its corners belong to the top
            // left and bottom right of the drawn box even when the file starts the polygon at
            // another vertex.
            it.uv = {normalizedShortAt(u, first, false), normalizedShortAt(v, first, false),
                     normalizedShortAt(u, last, false), normalizedShortAt(v, last, false)};
            it.clipTexture = texture;
            it.material = DrawContext::kStraightImageMaterial;
        }
        // Rectangle edges are raw floats from the file, so NaN and infinity are possible and are
        // refused before they can reach bounds or drawing.
        if (item.failed() || !std::isfinite(it.rect.left) || !std::isfinite(it.rect.top) ||
            !std::isfinite(it.rect.right) || !std::isfinite(it.rect.bottom)) {
            failure = String::format(clip_texts::kBadItem, static_cast<unsigned>(id));
            return false;
        }
        item.finish();
        shape->items.push_back(std::move(it));
    }
    // A declared count of 0 sets no limit of its own; only kMaxShapeItems applies then. Fewer
    // items than declared are accepted.
    if (static_cast<int>(shape->items.size()) > itemCount && itemCount != 0) {
        failure = String::format(clip_texts::kTooManyItems, static_cast<unsigned>(id), itemCount);
        return false;
    }
    addDefinition(std::move(shape));
    return true;
}

bool ClipFile::readTimeline(int tag, ClipFileReader& body, String& failure) {
    auto timeline = std::make_unique<ClipDefinition>(body.u16());
    // The two old tags are reported but still read. They carry no placement list, so any frame
    // records they have must use 0 placements to pass the check further down.
    if (tag == kTagTimelineOld || tag == kTagTimelineOld2) {
        reportError(String::format(clip_texts::kOldTimelineTag, static_cast<unsigned>(timeline->getId()), path_.c_str(),
                                   tag));
    }
    timeline->frameRate = static_cast<uint8_t>(body.readU8());
    timeline->frameCount = body.u16();
    if (timeline->frameCount > INT16_MAX) {
        failure = String::format(clip_texts::kTooManyFrames, static_cast<unsigned>(timeline->getId()),
                                 static_cast<unsigned>(timeline->frameCount));
        return false;
    }
    if (tag != kTagTimelineOld && tag != kTagTimelineOld2) {
        const int32_t elements = body.readI32();
        // Each placement takes 6 bytes, so the count is checked against the remaining data before
        // the list is sized. The multiplication is done in 64 bits so that a large count cannot
        // wrap around and pass.
        if (elements < 0 || static_cast<uint64_t>(elements) * 6 > body.remaining()) {
            failure = String::format(clip_texts::kTooManyElements, static_cast<unsigned>(timeline->getId()), elements);
            return false;
        }
        timeline->placements.resize(static_cast<size_t>(elements));
        // Placements index the bank current now; stored as indices into the file's whole arrays (an index
        // outside its bank becomes one outside them, which the placement check refuses).
        const MatrixBank bank = banks_.empty() ? MatrixBank{} : banks_.back();
        // For a bank that starts at 100 with 20 entries, index 5 becomes 105, while 25 is outside
        // and becomes 0xFFFE. 0xFFFF means no matrix or colour and is kept. A bank starting at 0
        // needs no change. The cap at 0xFFFE stops a large sum from being cut to 16 bits or
        // turning into the "none" mark.
        auto inBank = [](uint16_t index, size_t first, int count) -> uint16_t {
            if (index == 0xFFFF || first == 0) {
                return index;
            }
            const size_t whole = static_cast<int>(index) < count ? first + index : 0xFFFE;
            return static_cast<uint16_t>(std::min<size_t>(whole, 0xFFFE));
        };
        for (ClipPlacement& p : timeline->placements) {
            p.instance = static_cast<int16_t>(body.readI16());
            p.matrix = inBank(body.u16(), bank.firstMatrix, bank.matrixCount);
            p.colour = inBank(body.u16(), bank.firstColour, bank.colourCount);
        }
    }
    const uint16_t childCount = body.u16();
    if (static_cast<size_t>(childCount) * 3 > body.remaining()) { // id and name at least
        // Marks the reader as failed instead of returning, so the truncation message comes from
        // the shared check below and the lists are never sized from a bad count.
        body.fail();
    } else {
        timeline->childIds.resize(childCount);
        for (uint16_t i = 0; i < childCount; ++i) {
            timeline->childIds[i] = body.u16();
        }
        // Only these two tags have a flag byte per child, stored between the ids and the names.
        // For other tags instanceFlags stays empty, so test its size before indexing it.
        if (tag == kTagTimelineBlend || tag == kTagTimelineBlend2) {
            timeline->instanceFlags.resize(childCount);
            for (uint16_t i = 0; i < childCount; ++i) {
                timeline->instanceFlags[i] = static_cast<uint8_t>(body.readU8());
            }
        }
        bool anyName = false;
        timeline->childNames.resize(childCount);
        for (uint16_t i = 0; i < childCount; ++i) {
            bool present = false;
            timeline->childNames[i] = body.readString(&present);
            anyName = anyName || present;
        }
        // childNames is either empty or exactly as long as childIds, never partly filled.
        if (!anyName) {
            timeline->childNames.clear();
        }
    }
    if (body.failed()) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
        return false;
    }
    // Frame records.
    std::vector<uint32_t> starts;
    std::vector<String> labels;
    uint64_t used = 0;
    while (body.remaining() > 0) {
        const int record = body.readU8();
        const int32_t length = body.readI32();
        if (body.failed() || record == 0) {
            break;
        }
        if (length < 0 || static_cast<size_t>(length) > body.remaining()) {
            failure = String::format(clip_texts::kBadTagLength, record, length, static_cast<int>(body.remaining()));
            return false;
        }
        ClipFileReader frame = body.span(static_cast<size_t>(length));
        if (record != kRecordFrame) {
            if (!readTimelineRecord(record, frame, *timeline, failure)) {
                return false;
            }
            frame.finish();
            continue;
        }
        // Refused at the first record too many, so the lists cannot grow past the declared frame
        // count.
        if (starts.size() >= timeline->frameCount) {
            failure = String::format(clip_texts::kBadFrames, static_cast<unsigned>(timeline->getId()));
            return false;
        }
        // The start is stored before the frame's own count is added. Frames with 2, 0 and 3
        // placements start at 0, 2 and 2, and used ends at 5.
        starts.push_back(static_cast<uint32_t>(used));
        used += frame.u16();
        labels.push_back(frame.readString());
        if (frame.failed()) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
            return false;
        }
        frame.finish();
    }
    if (!starts.empty()) {
        // One record per frame, and together they use every placement exactly.
        if (starts.size() != timeline->frameCount || used != timeline->placements.size()) {
            failure = String::format(clip_texts::kBadFrames, static_cast<unsigned>(timeline->getId()));
            return false;
        }
        // One extra entry closes the last frame: in the example above the list is 0, 2, 2, 5.
        // Frame i then covers the placements from frameStarts[i] up to frameStarts[i + 1], with no
        // special case at the end.
        starts.push_back(static_cast<uint32_t>(used));
        timeline->frameStarts = std::move(starts);
        timeline->frameLabels = std::move(labels);
    } else {
        // Without frame records nothing says which frame a placement belongs to, so they are
        // dropped. frameCount keeps its value while frameStarts and frameLabels stay empty, so
        // code that indexes them must check for that.
        timeline->placements.clear();
    }
    addDefinition(std::move(timeline));
    return true;
}

// Handles the records that are not frames. Only a truncated or empty scale grid fails the file;
// obsolete and unknown records are reported and passed over.
bool ClipFile::readTimelineRecord(int record, ClipFileReader& item, ClipDefinition& timeline, String& failure) {
    const unsigned id = timeline.getId();
    if (record == kRecordScaleGrid) {
        int32_t twips[4];
        for (int32_t& v : twips) {
            v = item.readI32();
        }
        if (item.failed()) {
            failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
            return false;
        }
        // Stored as x, y, width, height in twips, 20 to a unit: x 200 and width 400 give left 10
        // and right 30. The sums are made in 64 bits because two large 32-bit values could
        // overflow.
        const QuadRect grid{static_cast<float>(twips[0]) / 20.0f, static_cast<float>(twips[1]) / 20.0f,
                            static_cast<float>(static_cast<int64_t>(twips[0]) + twips[2]) / 20.0f,
                            static_cast<float>(static_cast<int64_t>(twips[1]) + twips[3]) / 20.0f};
        if (!(grid.right > grid.left) || !(grid.bottom > grid.top)) {
            failure = String::format(clip_texts::kBadScaleGrid, id);
            return false;
        }
        // A second grid is reported and then replaces the first.
        if (timeline.hasGrid) {
            reportError(String::format(clip_texts::kSecondScaleGrid, id, path_.c_str()));
        }
        timeline.hasGrid = true;
        timeline.grid = grid;
    } else if (record == kRecordTimelineOptions) {
        const int value = item.readU8();
        // Bit 7 of the options is not part of this record, so its current value is kept.
        timeline.options = static_cast<uint8_t>((timeline.options & 0x80) | (value & 0x7F));
    } else if (record == kRecordObsoleteInTimeline) {
        reportError(String::format(clip_texts::kObsoleteTimelineRecord, record, id, path_.c_str()));
    } else {
        reportError(String::format(clip_texts::kUnknownTimelineRecord, record, id, path_.c_str()));
    }
    return true;
}

// Checks each placement once, after loading, so that drawing can index children, matrices and
// colours directly. 0xFFFF passes as "none" for matrix and colour, but the instance must name a
// child: a negative one is refused. The ids behind the children are not checked here;
// resolveChildren reports the missing ones.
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

// Runs the main pass only. When the textures live in a separate file, the caller has to pass that
// file's bytes to readTextureFile.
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

class ClipFileResourceEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kClipFile; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override {
        // An installed redirect hook may send the load to another file; the entry keeps its own name. The
        // reader has one mode, so the hook's redirected flag changes nothing further.
        bool redirected = false;
        const String filePath = redirectedPath(String(path().c_str()), redirected);
        MappedBuffer bytes;
        if (!readResourceFile(std::string(filePath.view()), bytes, failure)) {
            return nullptr;
        }
        // The file is named after the path actually read, so its texture file is looked for next
        // to the redirected file.
        auto file = std::make_shared<ClipFile>(filePath);
        ClipLoadOptions options;
        // Existence is tested by reading the candidate through the same route as a real load, so
        // whatever that route can open counts as present. The failure text is dropped because a
        // missing candidate is a normal answer.
        options.fileExists = [](const String& candidate) {
            MappedBuffer probe;
            String ignored;
            return readResourceFile(std::string(candidate.view()), probe, ignored);
        };
        if (!file->readBytes(bytes.data(), static_cast<size_t>(bytes.length()), options, failure)) {
            return nullptr;
        }
        // The texture pass must come second: it needs the texture records, the chosen name and the
        // halving state from the main pass. If it fails, the whole load fails.
        if (file->texturesInTextureFile()) {
            const String texturePath = file->textureFilePath();
            MappedBuffer textureBytes;
            String textureFailure;
            if (!readResourceFile(std::string(texturePath.view()), textureBytes, textureFailure) ||
                !file->readTextureFile(textureBytes.data(), static_cast<size_t>(textureBytes.length()), options,
                                       textureFailure)) {
                failure = String::format(clip_texts::kTextureFileFailed, texturePath.c_str(), textureFailure.c_str());
                return nullptr;
            }
        }
        return file;
    }
};

std::shared_ptr<ResourceEntry> makeClipFileEntry(const ResourcePathRecord& record) {
    return std::make_shared<ClipFileResourceEntry>(record.path, record.flags);
}

// The two fallback texts are function-local statics, ready at first use. They are returned by
// reference so that the setter can assign to them, and no lock guards them.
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
    for (const char* suffix : {kClipFileSuffix, kStartupClipFileSuffix}) {
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, &makeClipFileEntry);
    }
}

namespace {

// The clip file of a path that the registry holds or, while on-demand loading is switched on and the
// file is there, loads now (ensureResourceRegistered); null when neither. A load made here that gives no
// clip file is removed again, so no failed entry is left for a later screen to take as loaded.
ClipFile* clipFileProvidedFor(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    // True only when this very call brought the file in. An entry that was already there is left
    // alone below, even if it holds no clip file.
    const bool requested = !registry.hasFile(path) && ensureResourceRegistered(String(path.c_str()));
    ResourcePayload* payload = registry.getPayloadObjectQuiet(path);
    // The cast is valid only after this kind test, since the registry also holds other kinds of
    // payload.
    if (payload != nullptr && payload->payloadKind() == kClipFilePayloadKind) {
        return static_cast<ClipFile*>(payload);
    }
    if (requested) {
        registry.remove(path);
    }
    return nullptr;
}

} // namespace

// Tries the alternative name first, then the name itself, and reports an error when neither gives
// a clip file. The pointer is not owned and is good only while the registry keeps the file;
// loadedClipFileHandle gives a handle that holds on to it.
ClipFile* findClipFile(const char* fileName, const char* requester) {
    const std::string path = withoutScheme(fileName);
    // With the alternative-file switch on, a clip file's alternative (its name with the last three
    // characters replaced) is taken in its place when it can be had.
    const size_t replaced = std::strlen(clip_texts::kReplacedEnding);
    // The length test keeps the subtraction below from wrapping around for a path shorter than the
    // ending.
    if (alternativeFilesEnabled() && path.size() >= replaced) {
        const std::string alternative = path.substr(0, path.size() - replaced) + clip_texts::kAlternativeEnding;
        if (ClipFile* file = clipFileProvidedFor(alternative)) {
            return file;
        }
    }
    if (ClipFile* file = path.empty() ? nullptr : clipFileProvidedFor(path)) {
        return file;
    }
    if (requester != nullptr) {
        reportError(String::format(clip_texts::kNotLoadedFor, path.c_str(), requester));
    } else {
        reportError(String::format(clip_texts::kNotLoaded, path.c_str()));
    }
    return nullptr;
}

// Asks only what the registry holds now: it neither loads on demand nor tries the alternative
// name, and it reports nothing.
bool isClipFileRegistered(const String& fileName) {
    const std::string path = withoutScheme(fileName.c_str());
    ResourcePayload* payload = path.empty() ? nullptr : ResourceRegistry::instance().getPayloadObjectQuiet(path);
    return payload != nullptr && payload->payloadKind() == kClipFilePayloadKind;
}

ClipFile* findClipFile(const String& fileName, const char* requester) {
    return findClipFile(fileName.c_str(), requester);
}

// Makes a new instance each time and leaves the pool alone. Use acquireClipExport to take a kept
// clip when there is one.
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

std::unique_ptr<MovieClip> acquireClipExport(const String& fileName, const char* exportName, bool& created) {
    // Set before the lookup, so the flag has a defined value when the file is not found and null
    // is returned.
    created = true;
    ClipFile* file = findClipFile(fileName, exportName);
    if (file == nullptr) {
        return nullptr;
    }
    return file->acquireExport(exportName, created);
}

std::unique_ptr<MovieClip> instantiateClipExport(const String& fileName, const char* exportName) {
    bool created = false;
    return acquireClipExport(fileName, exportName, created);
}

void releaseClipExport(const String& fileName, const char* exportName, std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    // The parent must let go of the clip first, because on the early return below the clip is
    // deleted at once.
    clip->removeFromParent();
    ClipFile* file = findClipFile(fileName, exportName);
    if (file == nullptr || file != &clip->getClipFile()) {
        return; // deleted: only the file that made a clip keeps it
    }
    file->releaseExport(exportName, std::move(clip));
}

void releaseClipToFile(std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    // The names are read before the clip is moved into the call, since they cannot be asked for
    // afterwards.
    const MovieClip::ClipReference reference = clip->getClipReference();
    releaseClipExport(reference.fileName, reference.exportName.c_str(), std::move(clip));
}

void releaseClipByExportName(const String& fileName, std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return;
    }
    // Copied out before the move. The file comes from the caller here, and a clip made by another
    // file is deleted in releaseClipExport.
    const String exportName = clip->getExportName();
    releaseClipExport(fileName, exportName.c_str(), std::move(clip));
}

// The shared handles keep the listed files alive for the caller, even if the registry drops them
// meanwhile.
std::vector<std::shared_ptr<ClipFile>> getAllClipFiles() {
    std::vector<std::shared_ptr<ClipFile>> files;
    for (std::shared_ptr<ResourcePayload>& payload :
         ResourceRegistry::instance().getPayloadsOfKind(ResourceLoaderKind::kClipFile)) {
        if (payload->payloadKind() == kClipFilePayloadKind) {
            files.push_back(std::static_pointer_cast<ClipFile>(std::move(payload)));
        }
    }
    return files;
}

std::shared_ptr<ClipFile> loadedClipFileHandle(const String& fileName) {
    const std::string path = withoutScheme(fileName.c_str());
    if (path.empty()) {
        return nullptr;
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    // Held while the raw entry pointer is in use, so the entry cannot be removed in between. The
    // payload's shared handle then keeps the file alive after the lock is let go.
    auto held = registry.lock();
    ResourceEntry* entry = registry.loadedEntry(path);
    std::shared_ptr<ResourcePayload> payload = entry != nullptr ? entry->payload() : nullptr;
    if (payload == nullptr || payload->payloadKind() != kClipFilePayloadKind) {
        return nullptr;
    }
    return std::static_pointer_cast<ClipFile>(std::move(payload));
}

int releaseRegistryBuffers() {
    // Listed before the registry is held here: the listing waits for files still loading, and a load
    // finishes under the registry's lock.
    const std::vector<std::shared_ptr<ClipFile>> files = getAllClipFiles();
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    // Counts files whose pool was dropped, not clips. A file that never lent or took back a clip
    // has no pool and does not count.
    int released = 0;
    for (const std::shared_ptr<ClipFile>& file : files) {
        if (file->exportPool() != nullptr) {
            file->discardExportPool();
            ++released;
        }
    }
    return released;
}

// Affects files read from now on. Copies already written to the old folder stay there.
void setClipCopyFolder(const String& folder) {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.folder = folder;
}

String clipCopyFolder() {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    // Returned by value: the text is copied while the lock is held, so a later change of the
    // folder cannot touch what the caller has.
    return settings.folder;
}

void setCopyAllClipFiles(bool all) {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.all = all;
}

void setCopiedClipFiles(const std::vector<String>& names) {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    // The new list replaces the old one, so an empty list leaves only the copy-all switch in
    // effect.
    settings.names.clear();
    for (const String& name : names) {
        settings.names.insert(std::string(name.view()));
    }
}

bool clipFileTakesPartInCopies(const String& name) {
    CopySettings& settings = copySettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    // Names are compared exactly as given. A texture file is asked about under its own path, so
    // listing its clip file does not include it.
    return settings.all || settings.names.count(std::string(name.view())) != 0;
}

void setPreferAlternateTextureFiles(bool prefer) {
    preferAlternate().store(prefer);
}

bool preferAlternateTextureFiles() {
    return preferAlternate().load();
}

// Either text left empty turns the fallback off, and a missing export is then reported as an
// error.
void setClipExportFallback(const String& clipFile, const String& exportName) {
    fallbackFileText() = clipFile;
    fallbackExportText() = exportName;
}

// Refers to the live setting, not a copy: the text changes with the next setClipExportFallback.
const String& fallbackClipFile() {
    return fallbackFileText();
}

const String& fallbackExportName() {
    return fallbackExportText();
}

} // namespace ql
