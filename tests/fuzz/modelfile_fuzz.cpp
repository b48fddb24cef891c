// Model-file and GLB headers over arbitrary bytes: every offset they accept lies inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "assets/WholeFileReaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* base = bytes.empty() ? nullptr : bytes.data();
    ql::ModelFileLayout layout = ql::readModelFileLayout(base, size);
    if (layout.ok) {
        if (layout.mainOffset > size || layout.secondOffset > size || layout.mainOffset + layout.mainLength != size) {
            std::abort();
        }
        volatile uint8_t sink = 0;
        for (uint64_t i = layout.mainOffset; i < size; i += 17) {
            sink = sink + base[i];
        }
    }
    ql::GlbLayout glb;
    if (ql::readGlbLayout(base, size, &glb)) {
        if (glb.jsonOffset + glb.jsonLength > size || glb.binaryOffset > size) {
            std::abort();
        }
    }
    return 0;
}
