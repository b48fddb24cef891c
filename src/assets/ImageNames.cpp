/*
 * Turns an image name with adjustments into adjusted pixels. splitImageSpec separates the file
 * part from the adjustment pieces, loadImageByName reads and decodes the file, and
 * applyImageAdjustments changes the pixels in place; loadAdjustedImage runs the three in that
 * order. Load failures give an image without pixels and a debug line, not an exception. probeImage
 * stands apart and looks at leading bytes instead of the name.
 */
#include "assets/ImageNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/AssetPaths.h"
#include "core/Log.h"
#include "stream/OpenStream.h"
#include "stream/Stream.h"

namespace ql {

namespace {

// The adjustment names, by HsvAdjustKind.
constexpr const char* kImageNamesAdjustmentNames[] = {"hue", "value", "saturation"};
// The decoded kinds, and the kind another loader reads.
constexpr const char* kImageNamesDecodedSuffixes[] = {".png", ".jpg", ".jpeg"};
constexpr const char* kImageNamesPvrSuffix = ".pvr";
// Amounts outside this range are clamped (a hue shift wraps anyway; scales beyond it saturate).
constexpr float kImageNamesMaxAmount = 100000.0f;

// Compares from the suffix's first character onward, lowering ASCII capitals in the text only, so
// the suffix itself must be given in lower case: "Hero.PNG" matches ".png".
bool imageNamesEndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[text.size() - n + i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != suffix[i]) return false;
    }
    return true;
}

} // namespace

ImageAdjustment parseImageAdjustment(const String& piece) {
    ImageAdjustment adjustment;
    const std::string text(piece.view());
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole piece as the name.
    adjustment.name = String(text.substr(0, colon).c_str());
    if (colon != std::string::npos) {
        const std::string number = text.substr(colon + 1);
        char* end = nullptr;
        const float value = std::strtof(number.c_str(), &end);
        // The number must fill the rest of the piece: "hue:120" gives 120, while "hue:12x" stops
        // at the x and keeps amount 0. The first test catches text where strtof read no number at
        // all, such as "hue:".
        if (end != number.c_str() && *end == 0 && std::isfinite(value)) {
            // An amount of 250000 becomes 100000, and -250000 becomes -100000.
            adjustment.amount = std::fmax(-kImageNamesMaxAmount, std::fmin(kImageNamesMaxAmount, value));
        }
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        // The position in the name table is the kind, so the table's order must stay that of
        // HsvAdjustKind. The match is case-sensitive: "Hue" keeps kind -1 and is skipped later.
        if (adjustment.name.view() == kImageNamesAdjustmentNames[kind]) adjustment.kind = kind;
    }
    return adjustment;
}

ImageSpec splitImageSpec(const String& name) {
    // The same split as a resource name's options; each option is one adjustment.
    NameOptions split = splitNameOptions(name);
    ImageSpec named;
    // Adjustments are read only after a separator past the first character: a name that begins with one is an
    // empty head and nothing else.
    if (!name.view().empty() && name.view().front() == kNameOptionSeparator) return named;
    named.head = std::move(split.base);
    named.adjustments.reserve(split.options.size());
    for (const String& option : split.options) {
        named.adjustments.push_back(parseImageAdjustment(option));
    }
    return named;
}

DecodedImage loadImageByName(const String& name, int desiredChannels) {
    std::string path(name.view());
    const size_t hash = path.find('#');
    // Lets a full name with adjustments be passed directly: "hero.png#hue:120" opens "hero.png".
    // The cut must come before the suffix test, which looks at the end of the path.
    if (hash != std::string::npos) path.resize(hash);
    bool decoded = false;
    for (const char* suffix : kImageNamesDecodedSuffixes) decoded = decoded || imageNamesEndsWith(path, suffix);
    if (!decoded) {
        debugLog(("Image " + path +
                  (imageNamesEndsWith(path, kImageNamesPvrSuffix) ? " is a PVRTC file, not decoded here"
                                                                  : " is of no image kind this loader decodes"))
                     .c_str());
        return {};
    }
    StreamPtr stream = openStream(path, 0);
    if (!Stream::isOpen(stream)) {
        debugLog(("Image " + path + " cannot be opened").c_str());
        return {};
    }
    const MappedBuffer& contents = stream->contents();
    // Taking the smaller of the stream's size and the mapped length keeps the decoder within the
    // mapped bytes.
    const uint64_t size = std::min<uint64_t>(stream->size(), contents.length());
    if (size == 0 || size > kMaxImageFileBytes || contents.data() == nullptr) {
        debugLog(("Image " + path + (size == 0 ? " is empty" : " is too large to read")).c_str());
        return {};
    }
    DecodedImage image = decodeImage(contents.data(), size, desiredChannels);
    if (image.pixels.length() == 0) {
        debugLog(("Image " + path + " does not decode: " + lastImageDecodeFailure()).c_str());
    }
    return image;
}

bool probeImage(Stream& stream) {
    if (!stream.isOpen()) return false;
    const MappedBuffer& contents = stream.contents();
    const uint64_t size = std::min<uint64_t>(stream.size(), contents.length());
    const uint8_t* bytes = contents.data();
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool png = bytes != nullptr && size >= sizeof(kPng) && std::memcmp(bytes, kPng, sizeof(kPng)) == 0;
    // Each size test stands before the byte reads it guards, so a stream of one or two bytes
    // answers false without reading past its end.
    const bool jpeg = bytes != nullptr && size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    return png || jpeg;
}

int applyImageAdjustments(DecodedImage& image, const std::vector<ImageAdjustment>& adjustments) {
    // Widening before the multiplication keeps large sides from overflowing 32 bits: 70000 by
    // 70000 is 4900000000 pixels.
    const uint64_t pixelCount = static_cast<uint64_t>(image.width) * image.height;
    // Rejects a buffer shorter than its stated dimensions, since the adjustment is handed only the
    // pointer and the dimensions. An image that failed to load has no pixels and also ends here
    // with 0.
    if (image.channels < 3 || pixelCount == 0 || image.pixels.length() < pixelCount * image.channels ||
        image.pixels.data() == nullptr) {
        return 0;
    }
    // Every pixel takes the whole adjustment: a mask of full weight.
    const std::string mask(static_cast<size_t>(pixelCount), static_cast<char>(0xFF));
    int applied = 0;
    for (const ImageAdjustment& adjustment : adjustments) {
        if (adjustment.kind < 0) continue;
        // Each adjustment works on the result of the one before, so their order in the name
        // matters. One that returns false is not counted, and the loop goes on.
        if (adjustHsvUnderMask(image.pixels.data(), image.width, image.height, image.channels,
                               reinterpret_cast<const uint8_t*>(mask.data()), mask.size(), adjustment.kind,
                               adjustment.amount)) {
            ++applied;
        }
    }
    return applied;
}

DecodedImage loadAdjustedImage(const String& name, int* applied) {
    const ImageSpec named = splitImageSpec(name);
    // Four channels are requested, which covers the three that the adjustments need.
    DecodedImage image = loadImageByName(named.head, 4);
    const int count = applyImageAdjustments(image, named.adjustments);
    if (applied != nullptr) *applied = count;
    return image;
}

} // namespace ql
