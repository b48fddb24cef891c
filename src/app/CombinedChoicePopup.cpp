/*
 * Stacks one clip per ladder row from top to bottom, and opens the entry popup of the current
 * index from its one button. The row builder decides the rows; buildRows then gives each its clip,
 * choice sprites and marker. It may run again, since it drops the old rows and clips first. The
 * rows hold plain pointers to clips that rowClips_ owns, so both lists are emptied together, rows
 * first.
 */
#include "app/CombinedChoicePopup.h"

#include "app/HomePopupActions.h"
#include "app/PopupButtons.h"
#include "home/HomeContext.h"
#include "render/BatchRenderer.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The view of a row's choices (and of its paired step's): a sprite under the row clip's choice holder with
// one entry per choice, the step's first.
class ChoiceView final : public CombinedListRow::Part {
public:
    // Either step may be null and then adds no entries; a step with 2 slots and a paired one with
    // 3 give 5 entries. Each sprite is allocated on its own, so the pointer given to the view
    // stays valid while the vector grows.
    ChoiceView(Sprite* holder, const CombinedListRow& row) {
        for (const RewardLadderTier* step : {row.getStep(), row.getPairedStep()}) {
            for (size_t i = 0; step != nullptr && i < step->slots.size(); ++i) {
                entries_.push_back(std::make_unique<Sprite>());
                view_.addChild(entries_.back().get());
            }
        }
        if (holder != nullptr) {
            holder->addChild(&view_);
        }
    }

private:
    // Declared before the view: the view goes first and lets its entries go.
    std::vector<std::unique_ptr<Sprite>> entries_;
    Sprite view_;
};

} // namespace

CombinedChoicePopup::CombinedChoicePopup(int32_t currentIndex, int32_t doneCount, int32_t tierCount)
    : HomeActionPopup(kKind), currentIndex_(currentIndex), doneCount_(doneCount), tierCount_(tierCount) {
    addIdButton(*this, kOpenCurrentButton);
}

void CombinedChoicePopup::buildRows(const RewardLadder& ladder) {
    rows_.clear();
    rowClips_.clear();
    rows_ = buildCombinedListRows(ladder, true);
    const String file(kRowClipFile);
    const bool clips = isClipFileRegistered(file);
    float y = 0.0f;
    for (CombinedListRow& row : rows_) {
        std::unique_ptr<MovieClip> clip =
            clips ? createExportedClip(file, row.usesValue14Clip() ? kRowValue14Export : kRowExport) : nullptr;
        if (clip != nullptr) {
            const QuadRect bounds = clip->getBounds();
            // A clip whose left bound is -12 moves right by 12, which puts its left edge at x 0.
            row.leftOffset = -bounds.left;
            MovieClip* holder = clip->findMovieClip(kChoiceHolderName);
            row.choiceView = std::make_unique<ChoiceView>(holder != nullptr ? holder : clip.get(), row);
            clip->setPosition(row.leftOffset, y);
            // After rows of height 100 and 80 the third row is placed at y 180.
            y += bounds.bottom - bounds.top;
            addChild(clip.get());
            row.clip = clip.get();
            rowClips_.push_back(std::move(clip));
        } else {
            row.choiceView = std::make_unique<ChoiceView>(nullptr, row);
        }
        if (clips && row.wantsMarker(ladder)) {
            if (std::unique_ptr<MovieClip> marker = createExportedClip(file, kMarkerExport); marker != nullptr) {
                row.marker = marker.get();
                if (row.clip != nullptr) {
                    row.clip->addChild(marker.get());
                }
                // The popup owns the marker even when the row has no clip to hang it on, so
                // row.marker stays valid.
                rowClips_.push_back(std::move(marker));
            }
        }
    }
}

void CombinedChoicePopup::onActionButton(Button*, int id) {
    if (id == kOpenCurrentButton) {
        openCombinedEntryPopup(currentIndex_, home_);
    }
}

} // namespace ql
