#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"
#include "ui/ClipTexture.h"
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
// one the registry holds, in path order, waiting for those still loading.
//
// File format (multi-byte header fields big-endian, everything after the header little-endian):
//   "QL"                     magic
//   u32 version              1 to 100; 4 means "the next u32 is the version"
//   u32 n, n bytes           content hash (n at most 128; opaque)
//   body                     version 2: stored as is; version 3: one Zstandard frame; any other version:
//                            compressed content behind its 9-byte header (core/CompressedContentHeader.h),
//                            LZMA or LZHAM
// A file that does not start with the magic and a version of 1 to 100 is headerless: the whole file is
// compressed content. Decoded bodies are capped at kMaxBodyBytes.
// Body:
//   u16 shape count, u16 timeline count, u16 texture count, u16 text-field count,
//   u16 matrix count, u16 colour-transform count, 5 bytes unused,
//   u16 export count n, n x u16 export ids (timeline ids), n x string export names,
//   then tag records until tag 0: u8 tag, i32 body length, body.
// The counts are checked at tag 0: a file whose tags define other numbers of shapes, timelines, textures,
// text fields, matrices or colour transforms than it declares fails. (A texture file, see tag 26, is
// only the tag stream.)
// A string is a u8 length L and L bytes; L = 255 stands for no string.
// Tags read here (every other tag is skipped by its length; tags outside the known set are reported):
//   1, 16, 19, 24, 27, 28, 29, 34   texture: the next texture record (ui/ClipTexture.h gives the body)
//   2, 18         shape: u16 id, u16 item count, (18: u16 vertex count; 2: four per item), then item records
//                 until record 0 (u8 tag, i32 length, body). Record 4 is a filled rectangle: 4 x f32 (left,
//                 top, right, bottom), 4 x u8 RGBA. Records 17 and 22 are textured polygons: u8 texture
//                 index (below the texture count), u8 vertex count n (at least 2), n x (i32 x, i32 y) in
//                 twips, n x (u16 u, u16 v): pixels of the texture (17) or 0..65535 across it (22); the
//                 polygon is drawn as the axis-aligned box around its vertices, textured from the vertex
//                 nearest its top left to the one nearest its bottom right. Other records are skipped.
//                 At most kMaxShapeItems items and no more vertices than declared.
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
//   36            one matrix in fixed point: 6 x i32, a b c d in 1/65535, tx ty in twips
//   13            obsolete (reported): i32 m, then m bytes skipped
//   23            textures of halvable tags are halved when the load asks for half resolution
//   26            the texture tags of this file carry no pixels: the texture file (below) does
//   32            two strings: the primary and the alternate texture-file infix
//   30            choose the texture file: the path without ".qc", then an infix of tag 32, then
//                 kTextureFileSuffix; the alternate one when preferAlternateTextureFiles() is on and it
//                 exists, or when the primary one does not exist
// Texture files: with tag 26 the load reads a second file, the one tag 30 chose or else the path with
// ".qc" replaced by kTextureFileSuffix; it has the same header and a body of texture tags only (tag 0
// ends it), which give the pixels of the main file's texture records in order.
// Each tag's body length must cover its body: a tag is read inside its own bytes, and a file that breaks
// a length, a count or the nesting of its definitions fails as a whole (reported with the file's path).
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
class ClipFileReader;
class ClipExportPool;
class DisplayObject;
class MovieClip;

// The resource-payload kind of a loaded clip file: its entry's kind (ResourceLoaderKind::kClipFile), which
// no other payload answers with, so that a reader that asks for a texture never takes a clip file for one.
constexpr int kClipFilePayloadKind = 3;
// The suffix of clip files (lower case; compared ignoring case).
inline constexpr const char kClipFileSuffix[] = ".qc";
// The suffix of the built-in start-up clip file (and of a start-up clip file stored in its place): the same
// format, registered as a clip file kind too.
inline constexpr const char kStartupClipFileSuffix[] = ".clip";
// The suffix of the texture files that hold the pixels of a clip file with tag 26.
inline constexpr const char kTextureFileSuffix[] = ".qct";

// How one clip file is loaded.
struct ClipLoadOptions {
    bool strict = false;         // a texture that cannot be made fails the load
    bool halfResolution = false; // halve the halvable textures of files that allow it (tag 23)
    bool checkTextures = false;  // texture redefinitions and the texture file's count must agree
    bool fromCopy = false;       // the bytes are a decompressed copy
    // Whether a texture file exists (tag 30); none: only the primary file is considered.
    std::function<bool(const String& path)> fileExists;
};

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
        const QuadRect* grid = nullptr; // the scale grid of the timeline being built, for its shapes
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
    // The scale grid (tag 48, or the timeline's own record 31 in twips): the timeline's shapes are built as
    // ScaleGridShapes around it.
    bool hasGrid = false;
    QuadRect grid{0, 0, 0, 0};
    uint8_t options = 0; // the option byte; record 41 sets its low 7 bits

    // The child definitions, looked up in `file` on the first instantiate and kept (a missing id is
    // reported once and stays null). Clips are built on the main thread only.
    const std::vector<const ClipFileDefinition*>& resolveChildren(const ClipFile& file) const;

private:
    mutable std::vector<const ClipFileDefinition*> resolvedChildren_;
    mutable bool childrenResolved_ = false;
};

class TextFieldDefinition : public ClipFileDefinition {
public:
    explicit TextFieldDefinition(uint16_t id) : ClipFileDefinition(ClipDefinitionKind::TextField, id) {}
    std::unique_ptr<DisplayObject> instantiateWithin(const ClipFile& file, Budget& budget) const override;

    String defaultText;
    const String* name = nullptr;   // the font name, pooled by the clip file (null: none)
    uint32_t colour = 0xFFFFFFFFu; // ARGB
    uint32_t secondColour = 0;      // the outline or effect colour of tags 21, 25, 33, 43 and 44
    int16_t box[4] = {0, 0, 0, 0};  // left, top, right, bottom
    // Layout flags (kFlag*), the alignment byte (TextField::setAlignFlags) and the autoFit default.
    static constexpr uint8_t kFlagFontByAlias = 0x01;
    static constexpr uint8_t kFlagFontVariant = 0x02;
    static constexpr uint8_t kFlagBold = 0x04;
    static constexpr uint8_t kFlagItalic = 0x08;
    static constexpr uint8_t kFlagMultiline = 0x10;
    static constexpr uint8_t kFlagInsetMargin = 0x20;
    static constexpr uint8_t kFlagFixedSize = 0x40; // autoFit off
    uint8_t flags = 0;
    uint8_t alignment = 0; // the first option byte
    uint8_t fontSize = 0;  // the second option byte
    uint16_t value = 0;    // the u16 of tags 33, 43 and 44
    int32_t angle = 0;     // tags 43 and 44: degrees x 32767 / 360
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
    // Largest body a compressed clip file may decode to.
    static constexpr uint64_t kMaxBodyBytes = 256u << 20;

    explicit ClipFile(String path);
    ~ClipFile() override;

    int payloadKind() const override { return kClipFilePayloadKind; }

    // Reads the whole file from its bytes (format above). False, with `failure` naming the problem, when
    // the bytes are not a readable clip file; the object must then be discarded. With tag 26 the pixels
    // come from the texture file: the caller reads it with readTextureFile (the resource load does).
    bool readBytes(const uint8_t* data, size_t size, String& failure) { return readBytes(data, size, ClipLoadOptions(), failure); }
    bool readBytes(const uint8_t* data, size_t size, const ClipLoadOptions& options, String& failure);
    // The second pass over the texture file's bytes (texturesInTextureFile()); false as readBytes.
    bool readTextureFile(const uint8_t* data, size_t size, const ClipLoadOptions& options, String& failure);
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

    // Reuse of the clips made from this file (ui/ClipExportPool.h). The requesting entry point: a clip the
    // file kept for that export (created false) or a new instance (created true; null when the file lacks
    // the export). Handing back: the clip is detached and kept for the next request of its export. Both
    // make the file's pool on first use. Main thread only.
    std::unique_ptr<MovieClip> acquireExport(const char* name, bool& created);
    std::unique_ptr<MovieClip> acquireExport(const String& name);
    void releaseExport(const char* name, std::unique_ptr<MovieClip> clip);
    void releaseExport(const String& name, std::unique_ptr<MovieClip> clip) { releaseExport(name.c_str(), std::move(clip)); }
    // The file's pool (null until first used), and discarding it with every clip it keeps.
    ClipExportPool* exportPool() const { return exportPool_.get(); }
    void discardExportPool();

    // The definition with this id (shapes, then timelines, text fields, mask markers); a miss is reported
    // with the id, the path and the requester's name when given, and gives null.
    const ClipFileDefinition* findDefinition(uint16_t id, const char* requester = nullptr) const;

    // The file's matrices and colour transforms (placements index them).
    const std::vector<Matrix2x3>& matrices() const { return matrices_; }
    const std::vector<ColorTransform>& colourTransforms() const { return colours_; }
    // Matrix banks read (bank 0 and one per tag 42).
    size_t matrixBankCount() const { return banks_.size(); }

    // All definitions of a kind, in file order.
    int getDefinitionCount(ClipDefinitionKind kind) const;
    const ClipFileDefinition* getDefinition(ClipDefinitionKind kind, int index) const;

    // The counts the file declares (tag 37's marker count for tagEntryCount).
    int shapeCount() const { return shapeCount_; }
    int movieClipCount() const { return movieClipCount_; }
    int textureCount() const { return textureCount_; }
    int textFieldCount() const { return textFieldCount_; }
    int tagEntryCount() const { return tagEntryCount_; }

    // Texture records, one per texture index.
    const ClipTexture* texture(int index) const;
    // Texture files: whether tag 26 moved the pixels to a texture file, and which one the load reads.
    bool texturesInTextureFile() const { return texturesInTextureFile_; }
    String textureFilePath() const;
    const String& textureFileName() const { return textureFileName_; }
    bool textureFileChosen() const { return textureFileChosen_; }
    bool primaryTextureFileChosen() const { return primaryTextureFileChosen_; }
    // Set by tags 23 and 30: the file's textures may be halved (a load that failed may be retried).
    bool halvingAllowed() const { return halvingAllowed_; }

private:
    bool readBody(ClipFileReader& reader, const ClipLoadOptions& options, String& failure);
    bool readTags(ClipFileReader& reader, const ClipLoadOptions& options, bool texturePass, String& failure);
    std::unique_ptr<TextFieldDefinition> readTextField(int tag, ClipFileReader& body);
    bool readShape(int tag, ClipFileReader& body, String& failure);
    bool readTimeline(int tag, ClipFileReader& body, String& failure);
    // A timeline record other than a frame: its scaling grid, option byte, or a reported unknown record.
    bool readTimelineRecord(int record, ClipFileReader& item, ClipDefinition& timeline, String& failure);
    bool checkPlacements(String& failure) const;
    void addDefinition(std::unique_ptr<ClipFileDefinition> definition);
    // The timeline of that id read so far (the last one), or null.
    ClipDefinition* findTimelineForGrid(uint16_t id);
    const int32_t* findExportIndex(const char* name) const;
    // What the header said: the hash, whether the body is compressed content (the form that may keep a
    // decompressed copy), and the copy that stands for the body when one is valid.
    struct BodyForm {
        std::vector<uint8_t> hash;
        bool compressedContent = false;
        std::function<bool(BodyForm&)> useCopy;
        std::vector<uint8_t> copy;
    };
    // The body bytes of a file (decoded when compressed) into `storage` or in place; false with failure.
    static bool decodeBody(const uint8_t* data, size_t size, std::vector<uint8_t>& storage, const uint8_t*& body,
                           size_t& bodySize, BodyForm& form, String& failure);
    bool readFile(const uint8_t* data, size_t size, const ClipLoadOptions& options, bool texturePass, const String& name,
                  String& failure);

    String path_;
    std::vector<String> exportNames_;
    std::vector<uint16_t> exportIds_;
    std::unordered_map<std::string, int32_t> exportIndex_; // name -> lowest index
    std::vector<std::unique_ptr<ClipFileDefinition>> definitions_[4];
    std::unordered_map<uint16_t, const ClipFileDefinition*> definitionById_; // first in search order
    std::vector<Matrix2x3> matrices_;
    std::vector<ColorTransform> colours_;
    // Matrix banks: bank 0 sized by the header, each tag 42 appends one and makes it current. Their
    // entries sit one after another in matrices_ / colours_; a timeline's placements index the bank that
    // was current when it was read.
    struct MatrixBank {
        size_t firstMatrix = 0;
        int matrixCount = 0;
        size_t firstColour = 0;
        int colourCount = 0;
    };
    std::vector<MatrixBank> banks_;
    std::vector<std::unique_ptr<ClipTexture>> textures_;
    std::vector<std::unique_ptr<String>> stringPool_;
    int shapeCount_ = 0;
    int movieClipCount_ = 0;
    int textureCount_ = 0;
    int textFieldCount_ = 0;
    int matrixCount_ = 0;
    int colourCount_ = 0;
    int tagEntryCount_ = 0;
    bool texturesInTextureFile_ = false;
    bool halvingAllowed_ = false;
    bool textureFileChosen_ = false;
    bool primaryTextureFileChosen_ = false;
    bool alternateTextureFile_ = false;
    String primaryInfix_;
    String alternateInfix_;
    String textureFileName_;
    std::unique_ptr<ClipExportPool> exportPool_;
};

// ---- the process-wide clip files ----

// Registers the clip-file kind with the resource factory (a later call changes nothing; after the factory
// was reset it registers the kind again).
void registerClipFileKind();

// The loaded clip file of that name (a leading 7-character resource scheme is skipped), or null: a file
// that is not loaded is reported (reportError) naming the file and the requester when given.
ClipFile* findClipFile(const String& fileName, const char* requester = nullptr);
ClipFile* findClipFile(const char* fileName, const char* requester = nullptr);
// Whether a clip file of that name is loaded (nothing reported).
bool isClipFileRegistered(const String& fileName);

// findClipFile (requester = the export name), then ClipFile::instantiateExport; none when the file is not
// loaded (findClipFile has reported it).
std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const char* exportName);
std::unique_ptr<MovieClip> createExportedClip(const String& fileName, const String& exportName);
std::unique_ptr<MovieClip> createExportedClip(const char* fileName, const char* exportName);
// The file-level request: findClipFile, then the file's ClipFile::acquireExport (a kept clip or a new
// one); none when the file is not loaded. instantiateClipExport, the way screens make a clip from a file
// and export name, takes its clips this way.
std::unique_ptr<MovieClip> acquireClipExport(const String& fileName, const char* exportName, bool& created);
std::unique_ptr<MovieClip> instantiateClipExport(const String& fileName, const char* exportName);
// The file-level hand-back: the clip goes to the pool of the named file (deleted when the file is not
// loaded). releaseClipToFile hands a clip back to the file and export it was made from.
void releaseClipExport(const String& fileName, const char* exportName, std::unique_ptr<MovieClip> clip);
void releaseClipToFile(std::unique_ptr<MovieClip> clip);
// The clip goes to the pool of the named file under its own export name (releaseClipExport).
void releaseClipByExportName(const String& fileName, std::unique_ptr<MovieClip> clip);

// Every clip file the resource registry holds, in path order.
std::vector<std::shared_ptr<ClipFile>> getAllClipFiles();
// The clip file of that name when it is loaded, without waiting for a load still running and without a
// report (a leading "data://" is skipped); empty otherwise.
std::shared_ptr<ClipFile> loadedClipFileHandle(const String& fileName);
// Under the resource registry's lock, every loaded clip file lets go of the clips it keeps for reuse
// (ClipFile::discardExportPool); a screen asking for one afterwards gets a new clip. How many files had a
// pool.
int releaseRegistryBuffers();

// Decompressed copies. A clip file whose body is compressed content (LZMA or LZHAM, or headerless) may keep
// its decoded body as a copy in the copy folder (a real folder; empty, as at start: no copies), under its
// name, with a check record beside it (the name's ".qc" replaced by kClipCopyCheckSuffix): the file's
// content hash, the half-resolution flag of the load that wrote it (one byte) and the file's size
// (u32, little-endian). A later load with the same hash, flag and size reads the copy instead of decoding;
// a copy whose check fails loses its record and is written anew. The copy is the body byte for byte as
// read (every value the reader takes is mirrored into it), so its textures are halved again when read
// with half resolution, exactly as from the file.
// A file takes part when every file does (setCopyAllClipFiles) or its name is in the list; names that
// would leave the folder ("..") never do. A copy that cannot be written is dropped, never the load.
inline constexpr const char kClipCopyCheckSuffix[] = ".qcc";
struct ClipCopyPaths {
    String copy;
    String check;
};
void setClipCopyFolder(const String& folder);
String clipCopyFolder();
void setCopyAllClipFiles(bool all);
void setCopiedClipFiles(const std::vector<String>& names);
bool clipFileTakesPartInCopies(const String& name);

// When on, tag 30 takes the alternate texture file where it exists (off at start).
void setPreferAlternateTextureFiles(bool prefer);
bool preferAlternateTextureFiles();

// The placeholder export shown in place of a missing export: empty at start; the game's start-up names
// one. While either text is empty, a missing export is reported and gives none.
void setClipExportFallback(const String& clipFile, const String& exportName);
const String& fallbackClipFile();
const String& fallbackExportName();

} // namespace ql
