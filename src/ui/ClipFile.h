#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"
#include "ui/ColorTransform.h"
#include "ui/DisplayObject.h"
#include "ui/Matrix2x3.h"

// Clip files: libraries of display definitions (shapes, timelines, text fields, mask markers) of which
// some timelines are exported under a name that screens instantiate.
//
// Loading. A clip file is a resource of the registry like any other file: its kind is registered with the
// resource factory for the suffix kClipFileSuffix (".qc") by registerClipFileKind(), which the program calls
// at start-up (tests call it too; calling it again is harmless). A batch or a direct load of a ".qc" path
// then reads the file on a loader thread and the registry holds the ClipFile as the entry's payload.
// findClipFile finds a loaded one by name (a leading "data://" is skipped); getAllClipFiles lists every
// one the registry holds, in path order.
//
// File format (multi-byte header fields big-endian, everything after the header little-endian):
//   "QL"                     magic
//   u32 version              1 to 100; 4 means "the next u32 is the version"
//   u32 n, n bytes           content hash (n at most 128; opaque)
//   body                     version 2: stored as is; version 3: one Zstandard frame
// Body:
//   u16 shape count, u16 timeline count, u16 texture count, u16 text-field count,
//   u16 matrix count, u16 colour-transform count, 5 bytes unused,
//   u16 export count n, n x u16 export ids (timeline ids), n x string export names,
//   then tag records until tag 0: u8 tag, i32 body length, body.
// A string is a u8 length L and L bytes; L = 255 stands for no string.
// Tags read here (every other tag is skipped by its length; tags outside the known set are reported):
//   2, 18         shape: u16 id, u16 item count, then item records until record 0 (u8 tag, i32 length,
//                 body). Record 4 is a filled rectangle: 4 x f32 (left, top, right, bottom), 4 x u8 RGBA;
//                 other records are skipped. At most kMaxShapeItems items.
//   10, 12, 35    timeline: u16 id, u8 frame rate, u16 frame count, i32 element count e and e placements
//                 (i16 instance index, u16 matrix index, u16 colour-transform index; 0xFFFF = identity),
//                 u16 child count c, c x u16 child ids, (12 and 35: c instance-flag bytes: bit 6 starts
//                 hidden, bits 0-5 blend code), c x string names, then frame records until record 0:
//                 record 11 is a frame (u16 placement count, string label); the frames take the
//                 placements in order and must use exactly e of them, one record per frame. Without frame
//                 records every frame shows every child in order, untransformed.
//   8             one matrix: 6 x f32 (a, b, c, d, tx, ty); matrices are indexed in file order
//   9             one colour transform: 7 x u8 (multipliers R, G, B, A, add terms R, G, B), indexed likewise
//   3, 14         old timeline form without the element table (reported, then read the same way)
//   7, 15, 20, 21, 25, 33, 43, 44   text field: u16 id, string name, i32 colour, 4 x u8 flags,
//                 2 x u8 options, 4 x i16 box, u8 flag, string default text (the rest is not read)
//   37            u16 mask-marker count; 38, 39, 40: the next marker gets the tag as its code and a u16 id
// Each tag's body length must cover its body: a tag is read inside its own bytes, and a file that breaks
// a length, a count or the nesting of its definitions fails as a whole (reported with the file's path).
// Headerless files and other body encodings (the LZMA-compressed form) are not read yet: they fail with
// a message naming the file.
//
// Writing one: ClipFileWriter (ui/ClipFileWriter.h) builds such a file in code (tests use it), and
// tools/make-clip-file.py builds one from a small JSON description without the client. A data set gets a
// clip file by putting the written ".qc" file in its folder and naming it where the tables name clip
// files (for example the tile graphics file, or a ClipFile column); the resource registry loads it when a
// batch or a direct load asks for its path.
//
// Threads: a ClipFile is read once on a loader thread, then only read on the main thread.

namespace ql {

class ClipFile;
class DisplayObject;
class MovieClip;

// The resource-payload kind of a loaded clip file (after those of data/ResourceEntry.h).
constexpr int kClipFilePayloadKind = 3;
// The suffix of clip files (lower case; compared ignoring case).
inline constexpr const char kClipFileSuffix[] = ".qc";

// The kinds of definitions, in the order findDefinition searches them.
enum class ClipDefinitionKind : uint8_t { Shape = 0, Timeline = 1, TextField = 2, MaskMarker = 3 };

// One definition of a clip file; instantiate builds the display object it describes (owned by the
// caller), or null when the file's definitions nest too deep or too wide (reported).
class ClipFileDefinition {
public:
    ClipFileDefinition(ClipDefinitionKind kind, uint16_t id) : kind_(kind), id_(id) {}
    virtual ~ClipFileDefinition() = default;
    ClipFileDefinition(const ClipFileDefinition&) = delete;
    ClipFileDefinition& operator=(const ClipFileDefinition&) = delete;

    ClipDefinitionKind getKind() const { return kind_; }
    uint16_t getId() const { return id_; }

    std::unique_ptr<DisplayObject> instantiate(const ClipFile& file) const;

    // Instantiation budget of one top-level instantiate (shared by the nested instances it builds).
    struct Budget {
        int depth = 0;
        int objects = 0;
    };
    virtual std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const = 0;

private:
    ClipDefinitionKind kind_;
    uint16_t id_;
};

class ShapeDefinition : public ClipFileDefinition {
public:
    explicit ShapeDefinition(uint16_t id) : ClipFileDefinition(ClipDefinitionKind::Shape, id) {}
    std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const override;

    std::vector<ShapeItem> items; // shared by every Shape made from it
};

// One child placed on one frame: the instance slot, and the matrix and colour transform of the file
// (0xFFFF: identity).
struct ClipPlacement {
    int16_t instance = 0;
    uint16_t matrix = 0xFFFF;
    uint16_t colour = 0xFFFF;
};

// A timeline: its frames and its children (ids of other definitions of the file, with instance names).
class ClipDefinition : public ClipFileDefinition {
public:
    explicit ClipDefinition(uint16_t id) : ClipFileDefinition(ClipDefinitionKind::Timeline, id) {}
    std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const override;

    uint8_t frameRate = 0;
    uint16_t frameCount = 0;
    // Frame f places placements[frameStarts[f] .. frameStarts[f + 1]); frameStarts has frameCount + 1
    // entries when the timeline has frame records, else it is empty (every child shown on every frame).
    std::vector<ClipPlacement> placements;
    std::vector<uint32_t> frameStarts;
    std::vector<String> frameLabels; // one per frame (empty: no label) when frameStarts is set
    std::vector<uint8_t> instanceFlags; // one per child (empty: all 0)
    std::vector<uint16_t> childIds;
    std::vector<String> childNames; // empty, or one per child (an empty text for an unnamed child)
    String exportName;              // set for exported timelines
};

class TextFieldDefinition : public ClipFileDefinition {
public:
    explicit TextFieldDefinition(uint16_t id) : ClipFileDefinition(ClipDefinitionKind::TextField, id) {}
    std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const override;

    String defaultText;
    uint32_t colour = 0xFFFFFFFFu; // ARGB
    int16_t box[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

class MaskMarkerDefinition : public ClipFileDefinition {
public:
    MaskMarkerDefinition(uint16_t id, uint8_t code) : ClipFileDefinition(ClipDefinitionKind::MaskMarker, id), code(code) {}
    std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const override;

    uint8_t code;
};

// A loaded clip file.
class ClipFile : public ResourcePayload {
public:
    // Nested instances one instantiate may build, and how deep timelines may nest.
    static constexpr int kMaxInstanceObjects = 100000;
    static constexpr int kMaxInstanceDepth = 64;
    static constexpr int kMaxShapeItems = 512;

    explicit ClipFile(String path);
    ~ClipFile() override;

    int payloadKind() const override { return kClipFilePayloadKind; }

    // Reads the whole file from its bytes (format above). False, with `failure` naming the problem, when
    // the bytes are not a readable clip file; the object must then be discarded.
    bool readBytes(const uint8_t* data, size_t size, String& failure);
    // A new ClipFile read from bytes, or null (reported with the path) when they are not readable.
    static std::unique_ptr<ClipFile> fromBytes(const uint8_t* data, size_t size, const String& path);

    // The file's path (as the registry knows it, without the scheme).
    const String& getPath() const { return path_; }

    // Exports.
    int32_t getExportCount() const { return static_cast<int32_t>(exportNames_.size()); }
    // Export name i as a C text (i in 0 .. count - 1; null outside).
    const char* getExportName(int32_t i) const;
    uint16_t getExportId(int32_t i) const;
    // Whether an export has exactly this name; a null name is reported and gives false.
    bool hasExport(const char* name) const;
    bool hasExport(const String& name) const { return hasExport(name.c_str()); }
    // A new clip of the named export (the lowest-index export of that name); when the file has no such
    // export, the fallback placeholder once setClipExportFallback has named one, else none (reported).
    std::unique_ptr<MovieClip> instantiateExport(const char* name) const;
    std::unique_ptr<MovieClip> instantiateExport(const String& name) const { return instantiateExport(name.c_str()); }

    // The definition with this id (shapes, then timelines, text fields, mask markers); a miss is reported
    // with the id, the path and the requester's name when given, and gives null.
    const ClipFileDefinition* findDefinition(uint16_t id, const char* requester = nullptr) const;

    // The file's matrices and colour transforms (placements index them).
    const std::vector<Matrix2x3>& matrices() const { return matrices_; }
    const std::vector<ColorTransform>& colourTransforms() const { return colours_; }

    // All definitions of a kind, in file order.
    int getDefinitionCount(ClipDefinitionKind kind) const;
    const ClipFileDefinition* getDefinition(ClipDefinitionKind kind, int index) const;

private:
    struct Reader;
    bool readBody(Reader& reader, String& failure);
    bool readTimeline(int tag, Reader& body, String& failure);
    bool checkPlacements(String& failure) const;
    void addDefinition(std::unique_ptr<ClipFileDefinition> definition);
    const int32_t* findExportIndex(const char* name) const;

    String path_;
    std::vector<String> exportNames_;
    std::vector<uint16_t> exportIds_;
    std::unordered_map<std::string, int32_t> exportIndex_; // name -> lowest index
    std::vector<std::unique_ptr<ClipFileDefinition>> definitions_[4];
    std::unordered_map<uint16_t, const ClipFileDefinition*> definitionById_; // first in search order
    std::vector<Matrix2x3> matrices_;
    std::vector<ColorTransform> colours_;
};

// ---- the process-wide clip files ----

// Registers the clip-file kind with the resource factory (a later call changes nothing; after the factory
// was reset it registers the kind again).
void registerClipFileKind();

// The loaded clip file of that name (a leading 7-character resource scheme is skipped), or null: a file
// that is not loaded is reported (reportError) naming the file and the requester when given.
ClipFile* findClipFile(const String& fileName, const char* requester = nullptr);
ClipFile* findClipFile(const char* fileName, const char* requester = nullptr);

// findClipFile (requester = the export name), then ClipFile::instantiateExport; none when the file is not
// loaded (findClipFile has reported it).
std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const char* exportName);
std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const String& exportName);
std::unique_ptr<MovieClip> createExportedClip(const char* fileName, const char* exportName);
// The same (the name under which the display layer offers it).
std::unique_ptr<MovieClip> instantiateClipExport(const String& fileName, const char* exportName);

// Every clip file the resource registry holds, in path order.
std::vector<std::shared_ptr<ClipFile>> getAllClipFiles();

// The placeholder export shown in place of a missing export: empty at start; the game's start-up names
// one. While either text is empty, a missing export is reported and gives none.
void setClipExportFallback(const String& clipFile, const String& exportName);
const String& fallbackClipFile();
const String& fallbackExportName();

} // namespace ql
