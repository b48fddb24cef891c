#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "ui/ColorTransform.h"
#include "ui/Matrix2x3.h"

// Builds a clip file in the format that ClipFile reads (ui/ClipFile.h): version 2 (body stored as is),
// an empty content hash, shapes without drawing, timelines of one or more frames whose children are other
// definitions of the file, text fields with a default text, and the export table.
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

struct ClipFileFrame {
    std::vector<ClipFilePlacement> placements;
    String label;
};

class ClipFileWriter {
public:
    void addShape(uint16_t id, std::vector<ClipFileRect> rects = {});
    // A timeline whose every frame shows every child, untransformed.
    void addTimeline(uint16_t id, std::vector<ClipFileChild> children, uint16_t frameCount = 1, uint8_t frameRate = 24);
    // A timeline with its own frames (instance flags: one byte per child or none).
    void addTimelineFrames(uint16_t id, std::vector<ClipFileChild> children, std::vector<ClipFileFrame> frames,
                           uint8_t frameRate = 24, std::vector<uint8_t> instanceFlags = {});
    // Indices for placements, in the order added.
    uint16_t addMatrix(const Matrix2x3& m);
    uint16_t addColorTransform(const ColorTransform& c);
    void addTextField(uint16_t id, const String& defaultText);
    void addMaskMarker(uint16_t id, uint8_t code);
    void addExport(const String& name, uint16_t timelineId);

    // The whole file.
    std::vector<uint8_t> write() const;
    // write() into a file (atomically); false (reported) when it cannot be written.
    bool writeToFile(const String& path) const;

private:
    struct Timeline {
        uint16_t id;
        std::vector<ClipFileChild> children;
        uint16_t frameCount;
        uint8_t frameRate;
        std::vector<ClipFileFrame> frames; // without explicitFrames: every child on every frame
        std::vector<uint8_t> instanceFlags;
        bool explicitFrames;
    };
    struct ShapeEntry {
        uint16_t id;
        std::vector<ClipFileRect> rects;
    };
    struct TextFieldEntry {
        uint16_t id;
        String text;
    };
    struct Marker {
        uint16_t id;
        uint8_t code;
    };
    struct Export {
        String name;
        uint16_t id;
    };
    std::vector<ShapeEntry> shapes_;
    std::vector<Matrix2x3> matrices_;
    std::vector<ColorTransform> colours_;
    std::vector<Timeline> timelines_;
    std::vector<TextFieldEntry> textFields_;
    std::vector<Marker> markers_;
    std::vector<Export> exports_;
};

} // namespace ql
