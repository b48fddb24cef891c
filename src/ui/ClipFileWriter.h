#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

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

class ClipFileWriter {
public:
    void addShape(uint16_t id);
    void addTimeline(uint16_t id, std::vector<ClipFileChild> children, uint16_t frameCount = 1, uint8_t frameRate = 24);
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
    std::vector<uint16_t> shapes_;
    std::vector<Timeline> timelines_;
    std::vector<TextFieldEntry> textFields_;
    std::vector<Marker> markers_;
    std::vector<Export> exports_;
};

} // namespace ql
