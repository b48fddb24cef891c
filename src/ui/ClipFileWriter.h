#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/String.h"
#include "ui/ColorTransform.h"
#include "ui/Matrix2x3.h"

// Builds a clip file in the format that ClipFile reads (ui/ClipFile.h): version 2 (body stored as is) or 3
// (one Zstandard frame), or any other version around a body the caller compressed (wrap; tests make LZMA
// and LZHAM bodies so), an empty content hash, textures, shapes of filled rectangles and textured
// polygons, timelines of one or more frames whose children are other definitions of the file, text fields
// with a default text, and the export table. With texturesInTextureFile the texture tags carry no pixels
// and writeTextureFile gives the texture file that holds them.
//
//   ClipFileWriter writer;
//   writer.addTextField(3, "Label");
//   writer.addTimeline(2, {{3, "label"}});
//   writer.addExport("button", 2);
//   std::vector<uint8_t> bytes = writer.write();
//
// Ids are the caller's choice; nothing is checked here, so tests can also write broken files.

namespace ql {

struct ClipFileChild {
    uint16_t id = 0;
    String name; // empty: no instance name
};

// A filled rectangle item of a shape.
struct ClipFileRect {
    float left, top, right, bottom;
    uint8_t r, g, b, a;
};

// One placement of a frame: the child slot and the indices of addMatrix / addColorTransform (0xFFFF:
// identity).
struct ClipFilePlacement {
    int16_t instance = 0;
    uint16_t matrix = 0xFFFF;
    uint16_t colour = 0xFFFF;
};

// A texture tag: the tag id (ui/ClipTexture.h), the pixel-format code, the size and level 0's pixels in
// the format's bytes, row-major from the top (the writer puts them in tile order for tags 27 to 29).
// Tag 19 also gets the smaller levels, each sampled from level 0. Format 15 takes `pixels` as the bytes of
// the embedded texture file.
struct ClipFileTexture {
    uint8_t tag = 1;
    uint8_t format = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels;
};

// A textured polygon of a shape: record 17 (texture coordinates in pixels) or 22 (0..65535); positions in
// design units (written in twips).
struct ClipFilePolygon {
    uint8_t texture = 0;
    uint8_t record = 22;
    std::vector<float> x, y;
    std::vector<uint16_t> u, v;
};

struct ClipFileFrame {
    std::vector<ClipFilePlacement> placements;
    String label;
};

class ClipFileWriter {
public:
    void addShape(uint16_t id, std::vector<ClipFileRect> rects = {});
    // A shape of textured polygons (tag 18 with its vertex count).
    void addTexturedShape(uint16_t id, std::vector<ClipFilePolygon> polygons);
    // The next texture index.
    uint16_t addTexture(ClipFileTexture texture);
    // Tag 23: the file's textures may be halved.
    void setHalvingAllowed(bool allowed) { halvingAllowed_ = allowed; }
    // Tag 26: the texture tags carry no pixels; writeTextureFile holds them.
    void setTexturesInTextureFile(bool separate) { texturesInTextureFile_ = separate; }
    // A timeline whose every frame shows every child, untransformed.
    void addTimeline(uint16_t id, std::vector<ClipFileChild> children, uint16_t frameCount = 1, uint8_t frameRate = 24);
    // A timeline with its own frames (instance flags: one byte per child or none).
    void addTimelineFrames(uint16_t id, std::vector<ClipFileChild> children, std::vector<ClipFileFrame> frames,
                           uint8_t frameRate = 24, std::vector<uint8_t> instanceFlags = {});
    // A record of the timeline `id` (added before), written before its frame records: a scaling grid (31),
    // an option byte (41) or any other record the caller encoded.
    void addTimelineRecord(uint16_t id, uint8_t record, std::vector<uint8_t> body);
    // Tag 42: a new matrix bank holding these entries; timelines added after it index this bank.
    void addMatrixBank(std::vector<Matrix2x3> matrices, std::vector<ColorTransform> colours);
    // Indices for placements, in the order added.
    uint16_t addMatrix(const Matrix2x3& m);
    uint16_t addColorTransform(const ColorTransform& c);
    // `box`: left, top, right, bottom in design units.
    void addTextField(uint16_t id, const String& defaultText, std::array<int16_t, 4> box = {0, 0, 100, 20});
    // A text-field tag (7, 15, 20, 21, 25, 33, 43 or 44) whose body the caller encoded.
    void addTextFieldRecord(uint8_t tag, std::vector<uint8_t> body);
    void addMaskMarker(uint16_t id, uint8_t code);
    void addExport(const String& name, uint16_t timelineId);
    // A scale grid for a timeline (tag 48 after the timelines): its shapes keep their parts outside the
    // rectangle at their authored size when the clip is scaled.
    void addScaleGrid(uint16_t timelineId, std::array<int16_t, 4> rect);

    // The whole file: version 2, or 3 (Zstandard) with compressed.
    std::vector<uint8_t> write(bool compressed = false) const;
    // The body alone (what a compressed file compresses).
    std::vector<uint8_t> writeBody() const;
    // The texture file: the texture tags with their pixels (version 2).
    std::vector<uint8_t> writeTextureFile() const;
    // A file of `version` (1 to 100 but 4) around a body the caller encoded.
    static std::vector<uint8_t> wrap(uint32_t version, const std::vector<uint8_t>& encodedBody);
    // write() into a file (atomically); false (reported) when it cannot be written.
    bool writeToFile(const String& path) const;

private:
    std::vector<uint8_t> textureTags(bool withPixels) const;
    struct Timeline {
        uint16_t id;
        std::vector<ClipFileChild> children;
        uint16_t frameCount;
        uint8_t frameRate;
        std::vector<ClipFileFrame> frames; // without explicitFrames: every child on every frame
        std::vector<uint8_t> instanceFlags;
        bool explicitFrames;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> records; // before the frames
    };
    struct ShapeEntry {
        uint16_t id;
        std::vector<ClipFileRect> rects;
    };
    struct TextFieldEntry {
        uint16_t id;
        String text;
        std::array<int16_t, 4> box;
        uint8_t tag = 7;
        std::vector<uint8_t> encoded; // written as it is when not empty
    };
    struct Marker {
        uint16_t id;
        uint8_t code;
    };
    struct Export {
        String name;
        uint16_t id;
    };
    struct TexturedShape {
        uint16_t id;
        std::vector<ClipFilePolygon> polygons;
    };
    std::vector<ShapeEntry> shapes_;
    std::vector<TexturedShape> texturedShapes_;
    std::vector<ClipFileTexture> textures_;
    bool halvingAllowed_ = false;
    bool texturesInTextureFile_ = false;
    std::vector<Matrix2x3> matrices_;
    std::vector<ColorTransform> colours_;
    struct MatrixBank {
        size_t timelinesBefore = 0;
        std::vector<Matrix2x3> matrices;
        std::vector<ColorTransform> colours;
    };
    std::vector<MatrixBank> banks_;
    std::vector<Timeline> timelines_;
    std::vector<TextFieldEntry> textFields_;
    std::vector<Marker> markers_;
    std::vector<Export> exports_;
    struct ScaleGrid {
        uint16_t id;
        std::array<int16_t, 4> rect;
    };
    std::vector<ScaleGrid> grids_;
};

} // namespace ql
