/*
 * A sprite that attaches itself to the button's clip and keeps the entry id and framed flag.
 */
#include "screens/home/MapPreview.h"

#include "ui/MovieClip.h"

namespace ql {

MapPreview::MapPreview(MovieClip& buttonClip, int32_t entryId, bool framed) : entryId_(entryId), framed_(framed) {
    buttonClip.addChild(this);
}

} // namespace ql
