#include "main/AdjustedImageRun.h"

#include <cstdio>

#include "assets/ImageNames.h"
#include "core/String.h"

namespace ql {

int runAdjustedImage(const std::string& contentDir) {
    const std::string name = contentDir + "/textures/hero.png#hue(all 120)#saturation(all 0.5)";
    const ImageSpec named = splitImageSpec(String(name.c_str()));
    int applied = 0;
    const DecodedImage image = loadAdjustedImage(String(name.c_str()), &applied);
    if (image.pixels.length() == 0) {
        std::printf("adjusted image %s: not loaded\n", name.c_str());
        return 1;
    }
    const uint64_t centre = (static_cast<uint64_t>(image.height / 2) * image.width + image.width / 2) * 4;
    const uint8_t* p = image.pixels.data() + centre;
    std::printf("adjusted image hero.png: %ux%u, %d of %zu adjustment(s) applied (%s %.1f, %s %.1f), centre rgba %u %u %u %u\n",
                image.width, image.height, applied, named.adjustments.size(), imageAdjustmentKindWord(named.adjustments[0].kind),
                named.adjustments[0].amount, imageAdjustmentKindWord(named.adjustments[1].kind), named.adjustments[1].amount, p[0], p[1],
                p[2], p[3]);
    return applied == static_cast<int>(named.adjustments.size()) ? 0 : 1;
}

} // namespace ql
