#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "render/ImagePixels.h"

// Image files named with adjustments ("textures/hero.png#hue:120#saturation:0.5"): the name split into
// its file and its adjustments, the file decoded by its kind, and the adjustments applied to the pixels.

namespace ql {

class Stream;

// One adjustment of an image name: "name:amount". kind is the HsvAdjustKind of the name ("hue",
// "value", "saturation"), -1 for a name this loader does not know.
struct ImageAdjustment {
    String name;
    float amount = 0;
    int32_t kind = -1;
};

// An image name split at its separators: the file part, then the adjustments in text order.
struct ImageSpec {
    String head;
    std::vector<ImageAdjustment> adjustments;
};

// "name:amount" (amount 0 when it is missing or not a finite number; the whole piece is the name when it
// holds no ':').
ImageAdjustment parseImageAdjustment(const String& piece);
// The name split at kNameOptionSeparator: a name without it is all head; one that begins with it is an empty
// head with no adjustments; two separators in a row give an adjustment parsed from an empty piece.
ImageSpec splitImageSpec(const String& name);

// Image files larger than this are not read.
constexpr uint64_t kMaxImageFileBytes = 64ull << 20;

// The file named by everything before the first '#', decoded when its name ends in one of the decoded
// kinds (".png", ".jpg", ".jpeg"); ".pvr" files are left to the PVRTC loader. Empty pixels (and a debug
// line naming the file) for any other name, a file that cannot be opened, one above kMaxImageFileBytes
// and one that does not decode (the image sides are capped by decodeImage).
DecodedImage loadImageByName(const String& name, int desiredChannels = 4);

// Whether the stream's contents start with a PNG or a JPEG signature (the read position is not moved).
bool probeImage(Stream& stream);

// Applies the known adjustments in order to 8-bit pixels with at least three channels; the count applied
// (unknown kinds are skipped).
int applyImageAdjustments(DecodedImage& image, const std::vector<ImageAdjustment>& adjustments);

// loadImageByName of the name's head, then its adjustments.
DecodedImage loadAdjustedImage(const String& name, int* applied = nullptr);

} // namespace ql
