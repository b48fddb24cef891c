// Image names with adjustments and the image files they name. The input is a name text, a line feed, then
// the bytes of the image file; the first byte picks the file's kind. The name is split (its pieces must
// match the separators of the text), then the file is written to a scratch folder and loaded by its name
// with the adjustments applied. Whatever the bytes, nothing reads or writes outside a buffer, and pixels
// come only with sides inside the decoder's limits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "assets/ImageNames.h"

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    char pattern[] = "/tmp/ql_imagenames_fuzz_XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) gFolder = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || gFolder.empty()) return 0;
    static const char* const kSuffixes[] = {".png", ".jpg", ".jpeg", ".pvr", ".txt"};
    const char* suffix = kSuffixes[data[0] % 5];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t newline = input.find('\n');
    std::string name = input.substr(0, newline);
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    const std::string file = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    const ql::ImageSpec named = ql::splitImageSpec(ql::String(name.c_str()));
    // A name beginning with the separator has no head and so no adjustments either.
    const size_t separators =
        name.empty() || name[0] == '#' ? 0 : static_cast<size_t>(std::count(name.begin(), name.end(), '#'));
    if (named.adjustments.size() != separators || named.head.length() > static_cast<int>(name.size())) __builtin_trap();

    const std::string path = gFolder + "/image" + suffix;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    // The file's own name with the input's adjustments.
    const std::string adjustments = name.substr(std::min(name.size(), name.find('#')));
    int applied = 0;
    const ql::DecodedImage image = ql::loadAdjustedImage(ql::String((path + adjustments).c_str()), &applied);
    if (image.pixels.length() != 0 &&
        (image.width == 0 || image.height == 0 || image.width > ql::kMaxImageSide || image.height > ql::kMaxImageSide ||
         image.pixels.length() < static_cast<uint64_t>(image.width) * image.height * 4)) {
        __builtin_trap();
    }
    // The adjustments go onto the file's own name, which has a head even where the input's name had
    // none: each of its separators can apply one.
    if (applied > static_cast<int>(std::count(adjustments.begin(), adjustments.end(), '#'))) __builtin_trap();
    return 0;
}
