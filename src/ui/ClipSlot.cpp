/*
 * Holds one clip in a sprite and puts it where a placeholder of a parent clip stands. Each way of
 * loading ends in setClip, which deletes the old clip, so a failed load leaves the slot empty. The
 * clip has to be in place before placement, because fit measures it. The slot takes the
 * placeholder's position while the clip inside takes the scale and the alignment offset.
 * placeAtPlaceholder leaves ownership with the caller; replacePlaceholder gives it to the parent.
 */
#include "ui/ClipSlot.h"

#include <algorithm>

#include "core/Log.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"

namespace ql {

namespace {

constexpr const char kNoParent[] = "ClipSlot: no parent clip for the placeholder";
constexpr const char kNoPlaceholder[] = "ClipSlot: no placeholder ";
constexpr const char kNoRowFile[] = "ClipSlot: no clip file in the row ";
constexpr const char kNoRowExport[] = "ClipSlot: no export in the row ";
constexpr const char kNotShown[] = "ClipSlot: the placeholder %s is not on its clip's display list";

float width(const QuadRect& r) {
    return r.right - r.left;
}
float height(const QuadRect& r) {
    return r.bottom - r.top;
}

} // namespace

// The suffix is set before setDataRow runs, because the load appends it to the export name.
ClipSlot::ClipSlot(const GameData* row, const String& nameSuffix) : nameSuffix_(nameSuffix) {
    setDataRow(row);
}

void ClipSlot::setDataRow(const GameData* row) {
    // Cleared first, so a null or incomplete row never leaves the previous row's clip showing.
    clearClip();
    dataRow_ = row;
    if (row == nullptr) {
        return;
    }
    if (row->getClipFileName().isEmpty()) {
        debugLog(String(kNoRowFile) + row->getNameText());
    } else if (row->getExportName().isEmpty()) {
        debugLog(String(kNoRowExport) + row->getNameText());
    } else {
        loadClip(row->getClipFileName(), row->getExportName());
    }
}

ClipSlot::~ClipSlot() {
    clearClip();
}

void ClipSlot::setClip(std::unique_ptr<MovieClip> clip) {
    clearClip();
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        clip_->playForwardRange(0, -1);
        // The display list gets a plain pointer; clip_ remains the owner.
        addChild(clip_.get());
    }
}

void ClipSlot::clearClip() {
    clip_.reset();
}

void ClipSlot::loadClip(const String& fileName, const String& exportName) {
    // A suffix changed later affects only the next load, not the clip already held.
    setClip(loadClipInitNamed(fileName, exportName + nameSuffix_));
}

void ClipSlot::fit(const DisplayObject& placeholder, int fitMode, int alignMode, bool undoPlaceholderScale) {
    if (clip_ == nullptr) {
        return;
    }
    // Moved to the slot's origin so that an earlier offset does not remain; with an alignment
    // other than 2 it stays there.
    clip_->setPosition(0.0f, 0.0f);
    // The placeholder's box in its parent's space (its own matrix applied).
    auto& ph = const_cast<DisplayObject&>(placeholder);
    const QuadRect box = ph.getBounds();
    if (alignMode == 2) {
        clip_->setY(height(box) / 2.0f);
    }
    const QuadRect own = clip_->getBounds();
    float pw = width(box);
    float phh = height(box);
    // Takes the placeholder's own scale out of its box: 200 wide at scale 2 counts as 100. A scale
    // of 0 is skipped to avoid dividing by it.
    if (undoPlaceholderScale) {
        if (placeholder.getScaleX() != 0.0f) pw /= placeholder.getScaleX();
        if (placeholder.getScaleY() != 0.0f) phh /= placeholder.getScaleY();
    }
    // The ratios are set as the scale itself, so they are exact for a clip measured at scale 1. A
    // box of 100 by 60 over a clip of 50 by 20 gives 2 and 3: mode 3 uses both, mode 4 takes 2,
    // mode 5 takes 3. A clip without width or height keeps ratio 1 on that axis.
    const float rx = width(own) > 0.0f ? pw / width(own) : 1.0f;
    const float ry = height(own) > 0.0f ? phh / height(own) : 1.0f;
    switch (fitMode) {
    case 2: clip_->setScale(placeholder.getScaleX(), placeholder.getScaleY()); break;
    case 3: clip_->setScale(rx, ry); break;
    case 4: clip_->setScale(std::min(rx, ry)); break;
    case 5: clip_->setScale(std::max(rx, ry)); break;
    // Other modes leave the clip's scale as it is.
    default: break;
    }
}

void ClipSlot::placeAtPlaceholder(MovieClip* parent, const String& placeholderName, int fitMode, int alignMode) {
    if (parent == nullptr) {
        debugLog(kNoParent);
        return;
    }
    DisplayObject* placeholder = parent->getChildByName(placeholderName.c_str());
    if (placeholder == nullptr) {
        debugLog(String(kNoPlaceholder) + placeholderName);
        return;
    }
    const int index = parent->getChildIndex(placeholder);
    // The parent can know a child by name that is not on its display list; without an index there
    // is no place to insert the slot.
    if (index == -1) {
        reportError(String::format(kNotShown, placeholderName.c_str()));
        return;
    }
    setPositionRounded(placeholder->getX(), placeholder->getY());
    fit(*placeholder, fitMode, alignMode, false);
    // The slot takes the placeholder's index, and the placeholder itself stays in the parent. The
    // caller still owns the slot and must keep it alive while it is shown.
    parent->addChildAt(this, index);
}

ClipSlot* ClipSlot::replacePlaceholder(std::unique_ptr<ClipSlot> self, MovieClip* parent, const String& placeholderName,
                                       int fitMode, int alignMode) {
    // Static because it consumes the slot: on each early return self goes out of scope and the
    // slot is deleted.
    if (self == nullptr) {
        return nullptr;
    }
    if (parent == nullptr) {
        debugLog(kNoParent);
        return nullptr;
    }
    DisplayObject* placeholder = parent->getChildByName(placeholderName.c_str());
    if (placeholder == nullptr) {
        debugLog(String(kNoPlaceholder) + placeholderName);
        return nullptr;
    }
    self->setPositionRounded(placeholder->getX(), placeholder->getY());
    if (self->clip_ == nullptr) {
        // Nothing to show: the placeholder goes, the slot with it.
        parent->replaceChild(placeholder, nullptr);
        return nullptr;
    }
    // Measured before the swap, since the placeholder is deleted when this function ends.
    self->fit(*placeholder, fitMode, alignMode, true);
    // Kept because self is null after the move.
    ClipSlot* raw = self.get();
    std::unique_ptr<DisplayObject> old = parent->replaceChild(placeholder, std::move(self));
    return raw; // `old` (the placeholder) is deleted here
}

DataClipSlot::DataClipSlot(const String& clipFile, const String& clipExport) {
    // Goes straight to loadClip, so getDataRow stays null even for a slot made by forRow.
    if (!clipFile.isEmpty() && !clipExport.isEmpty()) {
        loadClip(clipFile, clipExport);
    }
}

std::unique_ptr<DataClipSlot> DataClipSlot::forRow(const GameData* row) {
    // A null row still yields a slot, just an empty one, so callers need no null check.
    return row != nullptr ? std::make_unique<DataClipSlot>(row->getClipFileName(), row->getClipExportName())
                          : std::make_unique<DataClipSlot>(String(), String());
}

std::unique_ptr<MovieClip> pickClipExport(const String& preferredFile, const String& fallbackFile,
                                          const String& exportName, const String& alternativeExport) {
    if (!preferredFile.isEmpty()) {
        if (const ClipFile* file = findClipFile(preferredFile)) {
            // The export is looked up before loading, so a missing one leads to the alternative
            // instead of a failed load. The alternative is tried in the preferred file only.
            if (file->hasExport(exportName)) {
                return loadClipInitNamed(preferredFile, exportName);
            }
            if (!alternativeExport.isEmpty() && file->hasExport(alternativeExport)) {
                return loadClipInitNamed(preferredFile, alternativeExport);
            }
        }
    }
    return loadClipInitNamed(fallbackFile, exportName);
}

DataClipSlot* attachDataClip(MovieClip* cardClip, std::unique_ptr<DataClipSlot>& slot, const String& preferredFile,
                             const String& fallbackFile, const String& exportName, const String& alternativeExport) {
    // A filled slot also returns null, so a caller that needs the existing one must use its own
    // pointer.
    if (cardClip == nullptr || slot != nullptr) {
        return nullptr;
    }
    MovieClip* outer = cardClip->findMovieClip(data_clip::kOuterChild);
    DisplayObject* placeholder = outer != nullptr ? outer->getChildByName(data_clip::kPlaceholder) : nullptr;
    if (placeholder == nullptr) {
        return nullptr;
    }
    slot = std::make_unique<DataClipSlot>(String(), String());
    // Set before placing, because fit does nothing without a clip. When no clip could be made the
    // slot still exists, and later calls stop at the check above.
    slot->setClip(pickClipExport(preferredFile, fallbackFile, exportName, alternativeExport));
    slot->placeAtPlaceholder(outer, String(data_clip::kPlaceholder), data_clip::kFitMode, data_clip::kAlignMode);
    if (MovieClip* clip = slot->getClip()) {
        clip->resumeForward();
    }
    placeholder->setVisible(false);
    return slot.get();
}

} // namespace ql
