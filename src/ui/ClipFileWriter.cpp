#include "ui/ClipFileWriter.h"

#include "core/Log.h"
#include "files/FileOperations.h"
#include "ui/ClipFileTexts.h"

namespace ql {

namespace {

struct Bytes {
    std::vector<uint8_t> out;

    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<uint8_t>((u >> shift) & 0xFF));
        }
    }
    void u32BigEndian(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
        }
    }
    // Texts longer than 254 bytes are cut (255 stands for no string).
    void string(const String& text) {
        const int length = text.length() > 254 ? 254 : text.length();
        u8(static_cast<uint8_t>(length));
        out.insert(out.end(), text.c_str(), text.c_str() + length);
    }
    void tag(uint8_t id, const Bytes& body) {
        u8(id);
        i32(static_cast<int32_t>(body.out.size()));
        out.insert(out.end(), body.out.begin(), body.out.end());
    }
};

} // namespace

void ClipFileWriter::addShape(uint16_t id) {
    shapes_.push_back(id);
}

void ClipFileWriter::addTimeline(uint16_t id, std::vector<ClipFileChild> children, uint16_t frameCount, uint8_t frameRate) {
    timelines_.push_back({id, std::move(children), frameCount, frameRate});
}

void ClipFileWriter::addTextField(uint16_t id, const String& defaultText) {
    textFields_.push_back({id, defaultText});
}

void ClipFileWriter::addMaskMarker(uint16_t id, uint8_t code) {
    markers_.push_back({id, code});
}

void ClipFileWriter::addExport(const String& name, uint16_t timelineId) {
    exports_.push_back({name, timelineId});
}

std::vector<uint8_t> ClipFileWriter::write() const {
    Bytes file;
    file.out.insert(file.out.end(), clip_texts::kMagic, clip_texts::kMagic + 2);
    file.u32BigEndian(static_cast<uint32_t>(clip_texts::kVersionStored));
    file.u32BigEndian(0); // no content hash

    file.u16(static_cast<uint16_t>(shapes_.size()));
    file.u16(static_cast<uint16_t>(timelines_.size()));
    file.u16(0); // textures
    file.u16(static_cast<uint16_t>(textFields_.size()));
    file.u16(0); // matrices
    file.u16(0); // colour transforms
    for (int i = 0; i < 5; ++i) {
        file.u8(0);
    }
    file.u16(static_cast<uint16_t>(exports_.size()));
    for (const Export& e : exports_) {
        file.u16(e.id);
    }
    for (const Export& e : exports_) {
        file.string(e.name);
    }

    for (uint16_t id : shapes_) {
        Bytes body;
        body.u16(id);
        body.u16(0); // no drawing commands
        body.u8(0);  // end of the shape
        body.i32(0);
        file.tag(2, body);
    }
    for (const TextFieldEntry& field : textFields_) {
        Bytes body;
        body.u16(field.id);
        body.u8(255);      // no name
        body.i32(-1);      // colour: white
        body.u8(0); body.u8(0); body.u8(0); body.u8(0); // flags
        body.u8(0); body.u8(0);                         // options
        body.u16(0); body.u16(0); body.u16(100); body.u16(20); // box
        body.u8(0);
        body.string(field.text);
        file.tag(7, body);
    }
    for (const Timeline& timeline : timelines_) {
        const uint16_t frames = timeline.frameCount == 0 ? 1 : timeline.frameCount;
        const size_t childCount = timeline.children.size();
        Bytes body;
        body.u16(timeline.id);
        body.u8(timeline.frameRate);
        body.u16(frames);
        // Every child shown on every frame with the identity matrix and colour transform.
        body.i32(static_cast<int32_t>(childCount * frames));
        for (uint16_t f = 0; f < frames; ++f) {
            for (size_t c = 0; c < childCount; ++c) {
                body.u16(static_cast<uint16_t>(c));
                body.u16(0xFFFF);
                body.u16(0xFFFF);
            }
        }
        body.u16(static_cast<uint16_t>(childCount));
        for (const ClipFileChild& child : timeline.children) {
            body.u16(child.id);
        }
        for (const ClipFileChild& child : timeline.children) {
            if (child.name.isEmpty()) {
                body.u8(255);
            } else {
                body.string(child.name);
            }
        }
        for (uint16_t f = 0; f < frames; ++f) {
            Bytes frame;
            frame.u16(static_cast<uint16_t>(childCount));
            frame.u8(255); // no label
            body.tag(11, frame);
        }
        body.u8(0); // end of the timeline
        body.i32(0);
        file.tag(10, body);
    }
    if (!markers_.empty()) {
        Bytes count;
        count.u16(static_cast<uint16_t>(markers_.size()));
        file.tag(37, count);
        for (const Marker& marker : markers_) {
            Bytes body;
            body.u16(marker.id);
            const uint8_t code = marker.code >= 38 && marker.code <= 40 ? marker.code : 38;
            file.tag(code, body);
        }
    }
    file.u8(0); // end of the tags
    file.i32(0);
    return std::move(file.out);
}

bool ClipFileWriter::writeToFile(const String& path) const {
    const std::vector<uint8_t> bytes = write();
    if (!writeFileAtomically(path, bytes.data(), bytes.size())) {
        reportError(String::format(clip_texts::kWriteFailed, path.c_str()));
        return false;
    }
    return true;
}

} // namespace ql
