/*
 * Builds the bytes of clip files in memory from definitions collected beforehand. The add methods
 * only fill lists, and the caller keeps ids and indices consistent between them; the write methods
 * are const, so one writer can give several files. writeBody() turns the lists into counts, export
 * table and tags, write() compresses that if asked, wrap() puts the header in front, and
 * writeToFile() stores the result. textureTags() serves both the body and the separate texture
 * file. Tags are ordered by kind, not by the order of add calls, except for matrix banks, which
 * keep their place among the timelines.
 */
#include "ui/ClipFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zstd.h>

#include "core/Log.h"
#include "files/FileOperations.h"
#include "ui/ClipFileTexts.h"

namespace ql {

namespace {

// A growing buffer whose methods fix the byte order by shifting, whatever the host uses. Each tag
// body is built in a Bytes of its own, because its length stands before it and has to be known
// first.
struct Bytes {
    std::vector<uint8_t> out;

    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void i32(int32_t v) {
        // Shifting the unsigned form gives the plain two's-complement bytes: -2 becomes FE FF FF
        // FF.
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<uint8_t>((u >> shift) & 0xFF));
        }
    }
    // Stores the bit pattern, the counterpart of ClipFileReader::readF32: 1.0 becomes 00 00 80 3F.
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        i32(static_cast<int32_t>(bits));
    }
    void u32BigEndian(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
        }
    }
    // Texts longer than 254 bytes are cut (255 stands for no string).
    void string(const String& text) {
        // A text of 300 bytes is written as 254 and its first 254 bytes. An empty text gives the
        // single byte 0, which is not the same as no string; callers that mean none write 255
        // themselves.
        const int length = text.length() > 254 ? 254 : text.length();
        u8(static_cast<uint8_t>(length));
        out.insert(out.end(), text.c_str(), text.c_str() + length);
    }
    // One byte of id and four of length, then the body. The length leaves out these five bytes, so
    // an empty body is written as the id and four zeros.
    void tag(uint8_t id, const Bytes& body) {
        u8(id);
        i32(static_cast<int32_t>(body.out.size()));
        out.insert(out.end(), body.out.begin(), body.out.end());
    }
};

// Level 0's bytes in tile order (bands of 32 rows, tiles of 32 columns; ui/ClipFileReader.h).
std::vector<uint8_t> tiled(const std::vector<uint8_t>& pixels, int width, int height, int bytesPerPixel) {
    std::vector<uint8_t> out;
    out.reserve(pixels.size());
    for (int band = 0; band < height; band += 32) {
        // Tiles at the right and bottom edges are smaller, not padded: a 40 x 40 image gives tiles
        // of 32 x 32, 8 x 32, 32 x 8 and 8 x 8, in that order.
        const int rows = std::min(32, height - band);
        for (int column = 0; column < width; column += 32) {
            const int columns = std::min(32, width - column);
            for (int r = 0; r < rows; ++r) {
                const size_t start = (static_cast<size_t>(band + r) * static_cast<size_t>(width) +
                                      static_cast<size_t>(column)) * static_cast<size_t>(bytesPerPixel);
                const size_t length = static_cast<size_t>(columns) * static_cast<size_t>(bytesPerPixel);
                // A tile row that `pixels` does not fully cover becomes zeros of the same length,
                // so the result has width * height * bytesPerPixel bytes and the later tiles stay
                // in place.
                if (start + length <= pixels.size()) {
                    out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(start),
                               pixels.begin() + static_cast<std::ptrdiff_t>(start + length));
                } else {
                    out.insert(out.end(), length, 0);
                }
            }
        }
    }
    return out;
}

// Bytes per pixel by format number; a format not listed counts as 4. The tile order, the mip
// offsets and the amount of pixel data all depend on it.
int pixelBytes(int format) {
    switch (format) {
    case 2: case 9: case 3: case 4: case 6: return 2;
    case 10: return 1;
    default: return 4;
    }
}

} // namespace

// Kept apart from the shapes of addShape because they are written as another tag (18, not 2), yet
// both lists go into the one shape count of the body.
void ClipFileWriter::addTexturedShape(uint16_t id, std::vector<ClipFilePolygon> polygons) {
    texturedShapes_.push_back({id, std::move(polygons)});
}

// The result is the texture's position in the list, counted from 0. Polygon records store their
// texture in a single byte.
uint16_t ClipFileWriter::addTexture(ClipFileTexture texture) {
    textures_.push_back(std::move(texture));
    return static_cast<uint16_t>(textures_.size() - 1);
}

// One tag per texture, in the order they were added. Without pixels a body is just format, width
// and height, 5 bytes; writeBody() asks for that form when the pixels go to the texture file.
std::vector<uint8_t> ClipFileWriter::textureTags(bool withPixels) const {
    Bytes out;
    for (const ClipFileTexture& t : textures_) {
        Bytes body;
        body.u8(t.format);
        body.u16(t.width);
        body.u16(t.height);
        if (withPixels && t.format == 15) {
            // An embedded texture file: its byte count, then the file.
            body.i32(static_cast<int32_t>(t.pixels.size()));
            body.out.insert(body.out.end(), t.pixels.begin(), t.pixels.end());
        } else if (withPixels) {
            const int bpp = pixelBytes(t.format);
            const bool isTiled = t.tag >= 27 && t.tag <= 29;
            // Tags 27 to 29 hold the pixels in tile order; for other tags they are written row by
            // row as given.
            const std::vector<uint8_t> level0 = isTiled ? tiled(t.pixels, t.width, t.height, bpp) : t.pixels;
            body.out.insert(body.out.end(), level0.begin(), level0.end());
            if (t.tag == 19) {
                // Tag 19 carries the smaller levels too, each side halved and held at 1: 8 x 2 is
                // followed by 4 x 1, 2 x 1 and 1 x 1. Sides are stored in 16 bits and 65535 >> 15
                // is 1, so level 15 is enough to get there.
                for (int level = 1; level < 16; ++level) {
                    const int w = std::max(1, t.width >> level);
                    const int h = std::max(1, t.height >> level);
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            // Each level picks single pixels of level 0 without averaging: at
                            // level 2, pixel (1, 1) comes from (4, 4).
                            const size_t from = (static_cast<size_t>(y << level) * t.width + static_cast<size_t>(x << level)) *
                                                static_cast<size_t>(bpp);
                            for (int b = 0; b < bpp; ++b) {
                                body.u8(from + static_cast<size_t>(b) < t.pixels.size() ? t.pixels[from + static_cast<size_t>(b)] : 0);
                            }
                        }
                    }
                    if (w == 1 && h == 1) {
                        break;
                    }
                }
            }
        }
        out.tag(t.tag, body);
    }
    // A member of a local object is not moved on return by itself; without std::move the whole
    // buffer would be copied.
    return std::move(out.out);
}

// A stored file whose tags follow the header directly, without the counts and export table of a
// normal body. Pixels are always included here, whatever texturesInTextureFile_ says.
std::vector<uint8_t> ClipFileWriter::writeTextureFile() const {
    Bytes file;
    file.out.insert(file.out.end(), clip_texts::kMagic, clip_texts::kMagic + 2);
    file.u32BigEndian(static_cast<uint32_t>(clip_texts::kVersionStored));
    file.u32BigEndian(0);
    const std::vector<uint8_t> tags = textureTags(true);
    file.out.insert(file.out.end(), tags.begin(), tags.end());
    file.u8(0);
    file.i32(0);
    return std::move(file.out);
}

// The header is 10 bytes: two characters of kMagic without its terminator, the version, and a
// second word of 0, both words big-endian. The body must already be in the encoding that `version`
// names.
std::vector<uint8_t> ClipFileWriter::wrap(uint32_t version, const std::vector<uint8_t>& encodedBody) {
    Bytes file;
    file.out.insert(file.out.end(), clip_texts::kMagic, clip_texts::kMagic + 2);
    file.u32BigEndian(version);
    file.u32BigEndian(0);
    file.out.insert(file.out.end(), encodedBody.begin(), encodedBody.end());
    return std::move(file.out);
}

std::vector<uint8_t> ClipFileWriter::write(bool compressed) const {
    const std::vector<uint8_t> body = writeBody();
    if (!compressed) {
        return wrap(static_cast<uint32_t>(clip_texts::kVersionStored), body);
    }
    // ZSTD_compressBound gives the worst-case size, so the output fits; the resize below cuts the
    // buffer to what was used.
    std::vector<uint8_t> encoded(ZSTD_compressBound(body.size()));
    const size_t size = ZSTD_compress(encoded.data(), encoded.size(), body.data(), body.size(), 3);
    // An empty result is the sign of a zstd error. It cannot be confused with a file, which has at
    // least its header.
    if (ZSTD_isError(size) != 0) {
        return {};
    }
    encoded.resize(size);
    return wrap(static_cast<uint32_t>(clip_texts::kVersionZstd), encoded);
}

void ClipFileWriter::addShape(uint16_t id, std::vector<ClipFileRect> rects) {
    shapes_.push_back({id, std::move(rects)});
}

void ClipFileWriter::addTimeline(uint16_t id, std::vector<ClipFileChild> children, uint16_t frameCount, uint8_t frameRate) {
    // explicitFrames is false here, so writeBody() makes up the frames from frameCount and the
    // children.
    timelines_.push_back({id, std::move(children), frameCount, frameRate, {}, {}, false, {}});
}

void ClipFileWriter::addTimelineFrames(uint16_t id, std::vector<ClipFileChild> children, std::vector<ClipFileFrame> frames,
                                       uint8_t frameRate, std::vector<uint8_t> instanceFlags) {
    // Taken before std::move empties `frames`.
    const auto count = static_cast<uint16_t>(frames.size());
    timelines_.push_back(
        {id, std::move(children), count, frameRate, std::move(frames), std::move(instanceFlags), true, {}});
}

// Goes to the first timeline with this id, so the timeline has to be added before its records;
// when none matches, nothing is kept. The body is written as given.
void ClipFileWriter::addTimelineRecord(uint16_t id, uint8_t record, std::vector<uint8_t> body) {
    for (Timeline& timeline : timelines_) {
        if (timeline.id == id) {
            timeline.records.emplace_back(record, std::move(body));
            return;
        }
    }
}

// The result is the index a placement uses for this matrix. 0xFFFF is taken: in placements it
// stands for the identity.
uint16_t ClipFileWriter::addMatrix(const Matrix2x3& m) {
    matrices_.push_back(m);
    return static_cast<uint16_t>(matrices_.size() - 1);
}

uint16_t ClipFileWriter::addColorTransform(const ColorTransform& c) {
    colours_.push_back(c);
    return static_cast<uint16_t>(colours_.size() - 1);
}

void ClipFileWriter::addTextField(uint16_t id, const String& defaultText, std::array<int16_t, 4> box) {
    // Tag 7 with an empty encoded body selects the layout that writeBody() builds from id, text
    // and box.
    textFields_.push_back({id, defaultText, box, 7, {}});
}

// For a body that is already encoded, id included. It must not be empty, since emptiness is what
// selects the built-in layout.
void ClipFileWriter::addTextFieldRecord(uint8_t tag, std::vector<uint8_t> body) {
    textFields_.push_back({0, String(), {0, 0, 0, 0}, tag, std::move(body)});
}

void ClipFileWriter::addMaskMarker(uint16_t id, uint8_t code) {
    markers_.push_back({id, code});
}

void ClipFileWriter::addExport(const String& name, uint16_t timelineId) {
    exports_.push_back({name, timelineId});
}

void ClipFileWriter::addScaleGrid(uint16_t timelineId, std::array<int16_t, 4> rect) {
    grids_.push_back({timelineId, rect});
}

// Remembers how many timelines exist now: a bank added after two timelines is written just before
// the third, so the order of calls matters here.
void ClipFileWriter::addMatrixBank(std::vector<Matrix2x3> matrices, std::vector<ColorTransform> colours) {
    banks_.push_back({timelines_.size(), std::move(matrices), std::move(colours)});
}

// Writes the uncompressed body: counts, exports, flag tags, textures, textured shapes, matrices,
// colours, plain shapes, text fields, timelines with their banks, scale grids, markers and the end
// tag. The counts at the front come from the same lists as the tags, so a new kind of entry has to
// be added in both places.
std::vector<uint8_t> ClipFileWriter::writeBody() const {
    Bytes file;
    file.u16(static_cast<uint16_t>(shapes_.size() + texturedShapes_.size()));
    file.u16(static_cast<uint16_t>(timelines_.size()));
    file.u16(static_cast<uint16_t>(textures_.size()));
    file.u16(static_cast<uint16_t>(textFields_.size()));
    // Matrices and colours of banks are not included in these two counts; each bank announces its
    // own in tag 42.
    file.u16(static_cast<uint16_t>(matrices_.size()));
    file.u16(static_cast<uint16_t>(colours_.size()));
    for (int i = 0; i < 5; ++i) {
        file.u8(0);
    }
    file.u16(static_cast<uint16_t>(exports_.size()));
    // First all ids, then all names, so the two loops must run in the same order for name i to
    // belong to id i.
    for (const Export& e : exports_) {
        file.u16(e.id);
    }
    for (const Export& e : exports_) {
        file.string(e.name);
    }

    // This tag and tag 26 have no body; their presence alone carries the information.
    if (halvingAllowed_) {
        file.tag(23, Bytes());
    }
    if (texturesInTextureFile_) {
        file.tag(26, Bytes());
    }
    // The same flag writes tag 26 and leaves out the pixels, which writeTextureFile() then
    // supplies.
    const std::vector<uint8_t> textureBytes = textureTags(!texturesInTextureFile_);
    file.out.insert(file.out.end(), textureBytes.begin(), textureBytes.end());
    for (const TexturedShape& shape : texturedShapes_) {
        Bytes body;
        // The total over all polygons stands before the first of them, so it is added up in
        // advance.
        size_t vertices = 0;
        for (const ClipFilePolygon& p : shape.polygons) {
            vertices += p.x.size();
        }
        body.u16(shape.id);
        body.u16(static_cast<uint16_t>(shape.polygons.size()));
        body.u16(static_cast<uint16_t>(vertices));
        for (const ClipFilePolygon& p : shape.polygons) {
            Bytes item;
            item.u8(p.texture);
            // x decides the number of vertices, held in one byte, so a polygon can have at most
            // 255. Missing y, u or v values are written as 0.
            item.u8(static_cast<uint8_t>(p.x.size()));
            for (size_t i = 0; i < p.x.size(); ++i) {
                // Positions are stored in twentieths, which readTwips() divides out again: 2.25
                // becomes 45. Rounding keeps a product just under a whole number from losing one.
                item.i32(static_cast<int32_t>(std::lround(p.x[i] * 20.0f)));
                item.i32(static_cast<int32_t>(std::lround((i < p.y.size() ? p.y[i] : 0.0f) * 20.0f)));
            }
            // Texture coordinates follow after all the positions, not vertex by vertex. A
            // triangle's item is 2 + 24 + 12 = 38 bytes.
            for (size_t i = 0; i < p.x.size(); ++i) {
                item.u16(i < p.u.size() ? p.u[i] : 0);
                item.u16(i < p.v.size() ? p.v[i] : 0);
            }
            body.tag(p.record, item);
        }
        body.u8(0);
        body.i32(0);
        file.tag(18, body);
    }
    for (const Matrix2x3& m : matrices_) {
        Bytes body;
        // The same layout as in writeBank below; the two must stay alike because both are written
        // as tag 8. The same holds for tag 9.
        body.f32(m.a); body.f32(m.b); body.f32(m.c); body.f32(m.d); body.f32(m.tx); body.f32(m.ty);
        file.tag(8, body);
    }
    for (const ColorTransform& c : colours_) {
        Bytes body;
        body.u8(c.multiplyRed); body.u8(c.multiplyGreen); body.u8(c.multiplyBlue); body.u8(c.multiplyAlpha);
        body.u8(c.addRed); body.u8(c.addGreen); body.u8(c.addBlue);
        file.tag(9, body);
    }
    for (const ShapeEntry& shape : shapes_) {
        Bytes body;
        body.u16(shape.id);
        body.u16(static_cast<uint16_t>(shape.rects.size()));
        for (const ClipFileRect& r : shape.rects) {
            Bytes item;
            item.f32(r.left); item.f32(r.top); item.f32(r.right); item.f32(r.bottom);
            item.u8(r.r); item.u8(r.g); item.u8(r.b); item.u8(r.a);
            body.tag(4, item);
        }
        body.u8(0);  // end of the shape
        body.i32(0);
        file.tag(2, body);
    }
    for (const TextFieldEntry& field : textFields_) {
        Bytes body;
        if (!field.encoded.empty()) {
            body.out = field.encoded;
            file.tag(field.tag, body);
            continue;
        }
        body.u16(field.id);
        body.u8(255);      // no name
        body.i32(-1);      // colour: white
        body.u8(0); body.u8(0); body.u8(0); body.u8(0); // flags
        body.u8(0); body.u8(0);                         // options
        for (int16_t edge : field.box) {
            body.u16(static_cast<uint16_t>(edge));
        }
        body.u8(0);
        body.string(field.text);
        file.tag(7, body);
    }
    // The head with both counts comes first, then the entries as ordinary tags 8 and 9.
    auto writeBank = [&file](const MatrixBank& bank) {
        Bytes head;
        head.u16(static_cast<uint16_t>(bank.matrices.size()));
        head.u16(static_cast<uint16_t>(bank.colours.size()));
        file.tag(42, head);
        for (const Matrix2x3& m : bank.matrices) {
            Bytes body;
            body.f32(m.a); body.f32(m.b); body.f32(m.c); body.f32(m.d); body.f32(m.tx); body.f32(m.ty);
            file.tag(8, body);
        }
        for (const ColorTransform& c : bank.colours) {
            Bytes body;
            body.u8(c.multiplyRed); body.u8(c.multiplyGreen); body.u8(c.multiplyBlue); body.u8(c.multiplyAlpha);
            body.u8(c.addRed); body.u8(c.addGreen); body.u8(c.addBlue);
            file.tag(9, body);
        }
    };
    size_t timelineIndex = 0;
    for (const Timeline& timeline : timelines_) {
        // Banks with the same position are written in the order they were added, ahead of this
        // timeline.
        for (const MatrixBank& bank : banks_) {
            if (bank.timelinesBefore == timelineIndex) {
                writeBank(bank);
            }
        }
        ++timelineIndex;
        const size_t childCount = timeline.children.size();
        // A copy, so that made-up frames can be filled in while the timeline itself stays const.
        std::vector<ClipFileFrame> frames = timeline.frames;
        if (!timeline.explicitFrames) {
            // Every child shown on every frame with the identity matrix and colour transform.
            const uint16_t count = timeline.frameCount == 0 ? 1 : timeline.frameCount;
            ClipFileFrame all;
            for (size_t c = 0; c < childCount; ++c) {
                all.placements.push_back({static_cast<int16_t>(c), 0xFFFF, 0xFFFF});
            }
            frames.assign(count, all);
        }
        const bool withFlags = !timeline.instanceFlags.empty();
        // Placements of all frames form one flat list, and this is its length. With three children
        // on two made-up frames it is 6, or 36 bytes at three 16-bit values each.
        size_t elements = 0;
        for (const ClipFileFrame& f : frames) {
            elements += f.placements.size();
        }
        Bytes body;
        body.u16(timeline.id);
        body.u8(timeline.frameRate);
        body.u16(static_cast<uint16_t>(frames.size()));
        body.i32(static_cast<int32_t>(elements));
        for (const ClipFileFrame& f : frames) {
            for (const ClipFilePlacement& p : f.placements) {
                body.u16(static_cast<uint16_t>(p.instance));
                body.u16(p.matrix);
                body.u16(p.colour);
            }
        }
        body.u16(static_cast<uint16_t>(childCount));
        for (const ClipFileChild& child : timeline.children) {
            body.u16(child.id);
        }
        if (withFlags) {
            for (size_t c = 0; c < childCount; ++c) {
                // With flags present, each child gets exactly one byte; a list that is too short
                // is filled up with 0.
                body.u8(c < timeline.instanceFlags.size() ? timeline.instanceFlags[c] : 0);
            }
        }
        for (const ClipFileChild& child : timeline.children) {
            if (child.name.isEmpty()) {
                body.u8(255);
            } else {
                body.string(child.name);
            }
        }
        for (const auto& [record, encoded] : timeline.records) {
            Bytes item;
            item.out = encoded;
            body.tag(record, item);
        }
        for (const ClipFileFrame& f : frames) {
            Bytes frame;
            // This count is what divides the flat placement list above into frames, so both loops
            // must run over the same frames in the same order.
            frame.u16(static_cast<uint16_t>(f.placements.size()));
            if (f.label.isEmpty()) {
                frame.u8(255); // no label
            } else {
                frame.string(f.label);
            }
            body.tag(11, frame);
        }
        body.u8(0); // end of the timeline
        body.i32(0);
        // Tag 12 differs from 10 by the flag bytes between child ids and names, so the tag must
        // follow the same condition that wrote them.
        file.tag(withFlags ? 12 : 10, body);
    }
    // Banks added after the last timeline, or all banks when there are no timelines; the loop
    // above never reaches their position.
    for (const MatrixBank& bank : banks_) {
        if (bank.timelinesBefore >= timelines_.size()) {
            writeBank(bank);
        }
    }
    // After the timelines, since a grid has to name a timeline that was read before it.
    for (const ScaleGrid& grid : grids_) {
        Bytes body;
        body.u16(grid.id);
        for (int16_t edge : grid.rect) {
            body.u16(static_cast<uint16_t>(edge));
        }
        file.tag(48, body);
    }
    // The number of markers is announced in tag 37 before the first of them; without markers the
    // tag is left out too.
    if (!markers_.empty()) {
        Bytes count;
        count.u16(static_cast<uint16_t>(markers_.size()));
        file.tag(37, count);
        for (const Marker& marker : markers_) {
            Bytes body;
            body.u16(marker.id);
            // The code is itself the tag number, so values outside 38 to 40 become 38: 39 stays,
            // 41 is written as 38.
            const uint8_t code = marker.code >= 38 && marker.code <= 40 ? marker.code : 38;
            file.tag(code, body);
        }
    }
    // The end mark has the form of a normal tag, id 0 with length 0, as do the ends of shapes and
    // timelines.
    file.u8(0); // end of the tags
    file.i32(0);
    return std::move(file.out);
}

// The whole file is built in memory before the path is touched. A failed write is reported with
// the path and gives false.
bool ClipFileWriter::writeToFile(const String& path) const {
    const std::vector<uint8_t> bytes = write();
    if (!writeFileAtomically(path, bytes.data(), bytes.size())) {
        reportError(String::format(clip_texts::kWriteFailed, path.c_str()));
        return false;
    }
    return true;
}

} // namespace ql
