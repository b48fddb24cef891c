#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "render/ImagePixels.h"

// Image files named with adjustments ("textures/hero.png#hue(all 120)#saturation(all 0.5)"): the name split
// into its file and its adjustments, the file decoded by its kind, and the adjustments applied to the pixels.

namespace ql {

class Stream;

// One adjustment of an image name: "<kind>(<name> <amount>)". The kind word gives the kind: the
// HsvAdjustKind of "hue", "value" and "saturation", kImageAdjustmentPlain for "plain" (no name or amount
// is read), -1 for a word this loader does not know. The name is the first word inside the brackets (it
// names the region the adjustment is meant for; the loader adjusts the whole picture), the amount the
// second word read as a float (0 when it is missing or not finite).
constexpr char kImageAdjustmentOpen = '(';
constexpr char kImageAdjustmentClose = ')';
constexpr const char* kImageAdjustmentPlainWord = "plain";
constexpr int32_t kImageAdjustmentPlain = 3;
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

// The kind word of a kind ("hue", "value", "saturation", "plain"), "" for another kind.
const char* imageAdjustmentKindWord(int32_t kind);
// The piece cleaned of blanks around it and read as above.
ImageAdjustment parseImageAdjustment(const String& piece);
// The name split at kNameOptionSeparator: the head before the first one, then one adjustment per piece
// after it (two separators in a row give an adjustment parsed from an empty piece). A name without the
// separator, or one that begins with it, gives an empty head and no adjustments.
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

// loadImageByName of the name's head, then its adjustments; a name without a head (no separator, or one
// at the start) is loaded as it is, without adjustments.
DecodedImage loadAdjustedImage(const String& name, int* applied = nullptr);

} // namespace ql
