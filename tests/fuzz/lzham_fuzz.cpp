// Feeds the input, as LZHAM content behind the 9-byte header ("QLLZ", dictionary size log2, declared size),
// to the reader in reads of sizes taken from the input, and to the whole-buffer decoder. The declared size
// is folded below kCap so that the work per input stays small. Checked: reads stay within the buffers
// (sanitizers), the decoder always stops, and both paths agree: both succeed with the same bytes or both
// fail.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/CompressedContentHeader.h"
#include "core/CompressedStream.h"
#include "core/LzhamDecoder.h"

namespace {

using namespace ql;

constexpr uint32_t kCap = 1u << 20;
constexpr size_t kReadSizes[] = {1, 7, 4096, 65536, 65537, 200000};

using ql::fuzz::check;

MappedBuffer copyOf(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return MappedBuffer();
    }
    std::shared_ptr<uint8_t> copy(new uint8_t[bytes.size()], std::default_delete<uint8_t[]>());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return MappedBuffer(nullptr, std::move(copy), bytes.size(), true, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < CompressedContentHeader::kSize || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> file(data, data + size);
    std::memcpy(file.data(), CompressedContentHeader::kLzhamMagic, 4);
    const uint32_t declared = CompressedContentHeader::readLittleEndian32(file.data() + 5) % (kCap + 1);
    for (int i = 0; i < 4; ++i) {
        file[5 + static_cast<size_t>(i)] = static_cast<uint8_t>(declared >> (8 * i));
    }
    const int log2 = file[4];
    const uint8_t* stream = file.data() + CompressedContentHeader::kSize;
    const size_t streamSize = file.size() - CompressedContentHeader::kSize;

    std::vector<uint8_t> whole(declared);
    const LzhamDecoder::Status status = LzhamDecoder::decodeBuffer(stream, streamSize, log2, whole.data(), declared);
    const bool wholeOk = status == LzhamDecoder::Status::Ok;

    CompressedStream reader;
    const bool opened = reader.open(copyOf(file), false, false);
    check(opened == LzhamDecoder::isSupportedDictionaryLog2(log2));
    if (!opened) {
        check(!wholeOk);
        return 0;
    }
    check(reader.getUncompressedSize() == static_cast<int64_t>(declared));
    std::vector<uint8_t> read(declared);
    size_t at = 0;
    for (size_t step = 0; at < declared; ++step) {
        const size_t n = std::min(kReadSizes[(data[size - 1] + step) % 6], static_cast<size_t>(declared) - at);
        reader.readBytes(static_cast<int>(n), reinterpret_cast<char*>(read.data() + at));
        at += n;
    }
    const bool readOk = !reader.hasFailed();
    if (declared > 0) {
        check(readOk == wholeOk);
    }
    if (readOk && wholeOk) {
        check(read == whole);
    }
    return 0;
}
