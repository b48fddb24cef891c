/*
 * Writes and reads 8-bit RGBA PNG files on top of zlib and offers image checks for tests. writePng
 * puts a zero filter byte before each row, deflates the lot into a single IDAT chunk and frames
 * the chunks with chunk. readPng goes the other way: it walks the chunks, joins the IDAT data,
 * inflates it and undoes the row filters. compareWithReference uses both, while expectPixel looks
 * at an image in memory.
 */
#include "PngImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ql::test {

namespace {

// PNG numbers are big-endian whatever the host: 640 (0x280) becomes 00 00 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length counts the data alone, but the CRC covers type and data, so start is taken after the
// length is written. type must have at least four characters. An empty IEND still gets a length of
// 0 and a CRC over its four letters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

// Each byte is widened before the shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c; ties go to
// a, then b. For 10, 20, 15 the estimate is 15, so c wins. The estimate can run from -255 to 510,
// hence int.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace

bool writePng(const std::string& path, const RgbaImage& image) {
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    // packedLength goes in as the room available and comes back as the bytes used, so the buffer
    // is cut to it afterwards.
    uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedLength);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32(header, image.width);
    put32(header, image.height);
    // 8 bits a channel, colour type 6 (RGBA), then zero for compression, filter method and
    // interlace. With width and height that makes the 13 bytes of an IHDR.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that it runs even after a short write; it can also report a failure
    // of buffered data.
    return std::fclose(file) == 0 && ok;
}

// The image is left alone until the data has been inflated to the full size. An unknown filter
// type is found later, when rows may already have been written to it.
bool readPng(const std::string& path, RgbaImage* image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (64u << 20)) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    size_t pos = 8;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> packed;
    while (pos + 12 <= bytes.size()) {
        const uint32_t length = get32(&bytes[pos]);
        // 12 bytes are a chunk's length, type and CRC. The loop condition has made sure that many
        // remain, so the subtraction can't wrap.
        if (length > bytes.size() - pos - 12) return false;
        const char* type = reinterpret_cast<const char*>(&bytes[pos + 4]);
        const uint8_t* data = &bytes[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // The length test comes first because data[12], the interlace byte, is read after it.
            if (length < 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
            width = get32(data);
            height = get32(data + 4);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // An image's data may be split over several IDAT chunks that form one zlib stream, so
            // they are joined before inflating.
            packed.insert(packed.end(), data, data + length);
        }
        pos += 12 + length;
    }
    // Zero also catches a file without an IHDR. The upper limit bounds the next allocation to
    // about 64 MiB.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw((row + 1) * height);
    uLongf rawLength = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawLength, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawLength != raw.size()) {
        return false;
    }
    image->width = width;
    image->height = height;
    image->pixels.assign(row * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t filter = raw[y * (row + 1)];
        const uint8_t* in = &raw[y * (row + 1) + 1];
        uint8_t* out = &image->pixels[y * row];
        const uint8_t* up = y > 0 ? &image->pixels[(y - 1) * row] : nullptr;
        for (size_t x = 0; x < row; ++x) {
            // The neighbours come from the decoded output, not from the filtered input, so rows
            // must go top down and bytes left to right. Left means four bytes back, the same
            // channel; outside the image counts as 0.
            const int a = x >= 4 ? out[x - 4] : 0;
            const int b = up != nullptr ? up[x] : 0;
            const int c = x >= 4 && up != nullptr ? up[x - 4] : 0;
            int v = in[x];
            switch (filter) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: v += paeth(a, b, c); break;
            default: return false;
            }
            // Filters add modulo 256: 200 + 100 = 300 is stored as 44.
            out[x] = static_cast<uint8_t>(v);
        }
    }
    return true;
}

// The assertions here end this function, not the calling test. A missing reference is written and
// doesn't fail the test.
void compareWithReference(const std::string& folder, const std::string& name, const RgbaImage& image) {
    // Below the checkout wherever the program is started (ctest or by hand).
    const std::string path = test::sourcePath(folder + "/" + name + ".png");
    RgbaImage reference;
    if (!readPng(path, &reference)) {
        ASSERT_TRUE(writePng(path, image)) << "cannot write " << path;
        std::printf("reference %s written: review it by eye\n", path.c_str());
        return;
    }
    ASSERT_EQ(reference.width, image.width);
    ASSERT_EQ(reference.height, image.height);
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<int>(image.pixels[i]) - static_cast<int>(reference.pixels[i])));
    }
    if (worst > 2) {
        writePng(path.substr(0, path.size() - 4) + ".actual.png", image);
        ADD_FAILURE() << name << ": differs from its reference by " << worst;
    }
}

// The bounds are asserted first because the index below would otherwise leave the vector.
void expectPixel(const RgbaImage& image, uint32_t x, uint32_t y, std::array<int, 4> want) {
    ASSERT_LT(x, image.width);
    ASSERT_LT(y, image.height);
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(p[c], want[static_cast<size_t>(c)], 2) << "pixel (" << x << ", " << y << ") channel " << c;
    }
}

} // namespace ql::test
