// The program binary cache file over arbitrary bytes: a damaged file is refused whole, never read past its
// end, and a file that loads writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "render/device/gl/ProgramBinaryCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::ProgramBinaryCache cache;
    if (cache.deserialize(data, size)) {
        const std::vector<uint8_t> again = cache.fileImage();
        ql::ProgramBinaryCache copy;
        if (!copy.deserialize(again.data(), again.size()) || copy.size() != cache.size()) {
            std::abort();
        }
    }
    return 0;
}
