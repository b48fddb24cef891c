// PVR image headers and the PVRTC decoder over arbitrary bytes: the header is checked against the file
// and the decoder never reads or writes outside the level.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "assets/Pvrtc.h"
#include "assets/WholeFileReaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::PvrImageHeader header;
    if (ql::readPvrImageHeader(data, size, &header) && uint64_t{header.width} * header.height <= (1u << 16)) {
        // The decoder gets exactly the bytes the header vouches for.
        const size_t levelBytes = static_cast<size_t>(ql::pvrtcDataSize(header.twoBitsPerPixel, header.width, header.height));
        std::vector<uint8_t> level(data + header.dataOffset, data + header.dataOffset + levelBytes);
        std::vector<uint8_t> pixels(static_cast<size_t>(header.width) * header.height * 4);
        ql::decodePvrtcChecked(level.data(), level.size(), header.twoBitsPerPixel, header.width, header.height,
                               pixels.data(), pixels.size());
    }
    // Raw words decoded at a size chosen by the first bytes, when they are enough.
    if (size >= 2) {
        const uint32_t width = 1u << (data[0] % 7);
        const uint32_t height = 1u << (data[1] % 7);
        const bool twoBit = (data[0] & 0x80) != 0;
        std::vector<uint8_t> words(data + 2, data + size);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        ql::decodePvrtcChecked(words.data(), words.size(), twoBit, width, height, pixels.data(), pixels.size());
    }
    return 0;
}
