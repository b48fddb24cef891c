/*
 * Makes a clip from an export of the main clip file and, given a parent, puts it where a numbered
 * placeholder child stands.
 */
#include "ui/RewardClips.h"

#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

std::unique_ptr<MovieClip> createClipFromExport(MovieClip* parent, int32_t placeholder, const String& exportName,
                                                int32_t frame) {
    std::unique_ptr<MovieClip> clip = createExportedClip(String(kRewardClipFile), exportName);
    if (clip == nullptr) {
        return nullptr;
    }
    if (parent != nullptr) {
        const String name = String::format(kRewardPlaceholderFormat, placeholder);
        // Just a direct child counts as the slot, since its position and index have to be the
        // parent's own.
        if (DisplayObject* slot = parent->getChildByName(name.c_str()); slot != nullptr && slot->getParent() == parent) {
            clip->setPosition(slot->getX(), slot->getY());
            slot->setVisible(false);
            parent->addChildAt(clip.get(), parent->getChildIndex(slot));
        }
    }
    // With 5 frames, 0 to 4 are accepted; -1 or 5 leaves the sub-clip as it was made.
    if (MovieClip* frames = clip->findMovieClip(kRewardFrameClipName);
        frames != nullptr && frame >= 0 && frame < frames->getFrameCount()) {
        frames->gotoAndStop(frame);
    }
    return clip;
}

} // namespace ql
