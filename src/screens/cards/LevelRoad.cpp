/*
 * Rebuilds a horizontal row of cards and separators inside an owner's scroll view and takes the
 * same parts out again. buildLevelRoad starts with clearLevelRoad, walks the track's tiers with a
 * running x, and uses the finished x range to size the bars and place the caps. The separators and
 * caps come from a clip file that is composed in memory and registered when the first part is
 * asked for. All state lives in LevelRoadOwner: it owns the parts through unique pointers while
 * the view is handed plain ones, so parts must leave the view before they are deleted.
 */
#include "screens/cards/LevelRoad.h"

#include <vector>

#include "core/LocalizedText.h"
#include "data/rows/Table39Data.h"
#include "home/IndexedValueTable.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace lr = level_road;

namespace {

// The road's parts: the start and end caps and the four separators (a bar with the amount text and the
// level label).
void registerRoadParts() {
    // The static initialiser runs the registration once per process; later calls only pass the
    // check. Numbers 1 to 6 are the shapes and text fields that timelines 7 to 10 refer to, so
    // renumbering one means changing both places.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-30, -20, 30, 20, 70, 110, 60, 255}});
        w.addShape(2, {{-40, -6, 40, 6, 120, 120, 140, 255}});
        w.addShape(3, {{-40, -6, 40, 6, 150, 130, 70, 255}});
        w.addShape(4, {{-40, -8, 40, 8, 200, 150, 40, 255}});
        w.addTextField(5, String(), {-40, 8, 40, 30});
        w.addTextField(6, String(), {-40, -34, 40, -12});
        w.addTimeline(7, {{1, "cap"}});
        w.addTimeline(8, {{2, "bar"}, {5, lr::kSeparatorText}, {6, lr::kSeparatorLevel}});
        w.addTimeline(9, {{3, "bar"}, {5, lr::kSeparatorText}, {6, lr::kSeparatorLevel}});
        w.addTimeline(10, {{4, "bar"}, {5, lr::kSeparatorText}, {6, lr::kSeparatorLevel}});
        // Both caps export timeline 7, and the wide and plain separators below share timeline 8.
        // Changing either timeline therefore changes two exports.
        w.addExport(lr::kStartExport, 7);
        w.addExport(lr::kEndExport, 7);
        w.addExport(lr::kSeparatorWide, 8);
        w.addExport(lr::kSeparator, 8);
        w.addExport(lr::kSeparatorSubGroup, 9);
        w.addExport(lr::kSeparatorGroup, 10);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(lr::kClipFile),
                                std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(lr::kClipFile))));
        return true;
    }();
    (void)registered;
}

std::unique_ptr<MovieClip> roadPart(const char* exportName) {
    registerRoadParts();
    return instantiatePanelPart(String(lr::kClipFile), String(exportName));
}

// A tier's group and sub-group: its row's frame column (Int8) and Int9.
int32_t groupOf(const TierRow& tier) {
    // A tier without a row counts as group 0, so two such tiers in a row never open a new group.
    return tier.row != nullptr ? static_cast<const Table39Data*>(tier.row)->getInt8() : 0;
}
int32_t subGroupOf(const TierRow& tier) {
    return tier.row != nullptr ? static_cast<const Table39Data*>(tier.row)->getInt9() : 0;
}
int32_t amountOf(const TierRow& tier) {
    // With a row the amount is the sum of two columns, for example 100 and 50 show 150; the tier's
    // own threshold is used only when there is no row.
    const auto* row = static_cast<const Table39Data*>(tier.row);
    return row != nullptr ? row->int3 + row->int4 : tier.threshold;
}

// The marker's y in the view's parent space, less the view's y.
float markerY(const LevelRoadOwner& owner, int marker) {
    // Marker numbers start at 1, hence the minus one. A marker at y 320 with the view at y 200
    // gives 120; a missing marker counts as y 0.
    const DisplayObject* object = owner.clip != nullptr ? owner.clip->getChildByName(lr::kMarkers[marker - 1]) : nullptr;
    const float viewY = owner.view != nullptr ? owner.view->getY() : 0.0f;
    return (object != nullptr ? object->getY() : 0.0f) - viewY;
}

} // namespace

const char* levelRoadSeparatorExport(const TierRow* previous, const TierRow& tier, int mode) {
    const char* first = mode == lr::kWideMode ? lr::kSeparatorWide : lr::kSeparator;
    if (previous == nullptr) {
        return first;
    }
    // The group is compared before the sub-group, so a tier that changes both gets the group
    // separator. The mode matters only for the first tier and for tiers that change neither.
    if (groupOf(*previous) != groupOf(tier)) {
        return lr::kSeparatorGroup;
    }
    return subGroupOf(*previous) != subGroupOf(tier) ? lr::kSeparatorSubGroup : first;
}

void clearLevelRoad(LevelRoadOwner& owner) {
    // Only the road's own parts leave the view: whatever else the screen keeps there stays.
    if (owner.view != nullptr) {
        // The content sprite has only plain pointers to these parts, so they are removed here
        // before the owner's containers delete them below.
        Sprite& content = owner.view->content();
        for (const auto& card : owner.cards) {
            content.removeChild(card.get());
        }
        for (const auto& separator : owner.separators) {
            content.removeChild(separator.get());
        }
        content.removeChild(owner.startClip.get());
        content.removeChild(owner.endClip.get());
        owner.view->updateContentSize();
    }
    owner.cards.clear();
    owner.separators.clear();
    owner.startClip.reset();
    owner.endClip.reset();
    // This points into the cards just deleted, so it has to be dropped together with them.
    owner.currentCard = nullptr;
    owner.startX = 0.0f;
    owner.endX = 0.0f;
}

void buildLevelRoad(LevelRoadOwner& owner) {
    clearLevelRoad(owner);
    // The hook runs before the track is looked up and before any card is made, so what it prepares
    // is ready for both.
    if (owner.prepareKeys) {
        owner.prepareKeys();
    }
    if (owner.clip != nullptr) {
        // The markers serve only as position references: they are hidden here, and markerY still
        // reads their y afterwards.
        for (const char* marker : lr::kMarkers) {
            if (DisplayObject* object = owner.clip->getChildByName(marker)) {
                object->setVisible(false);
            }
        }
    }
    if (owner.view == nullptr) {
        return;
    }
    ScrollView& view = *owner.view;
    const float start = owner.mode == lr::kWideMode ? lr::kWideStart : 0.0f;
    // The row starts at 60, or at 250 + 60 = 310 in wide mode.
    float x = start + lr::kFirstGap;
    if (owner.clip != nullptr) {
        if (DisplayObject* track = owner.clip->getChildByName(lr::kTrack)) {
            track->setVisible(true);
        }
    }
    // The start clip is only added here; its position depends on the first card and is set after
    // the loop.
    owner.startClip = roadPart(lr::kStartExport);
    if (owner.startClip != nullptr) {
        view.addContent(owner.startClip.get());
    }
    const TierTrack* track = owner.values != nullptr ? owner.values->findTrack(owner.kind, owner.id) : nullptr;
    const TierRow* previous = nullptr;
    float firstWidth = 0.0f;
    if (track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            if (tier == nullptr || !owner.createCard) {
                continue;
            }
            std::unique_ptr<DisplayObject> card = owner.createCard(*tier);
            // A tier without a card leaves x and the previous tier untouched, so it makes no gap
            // and the next separator compares against the last tier that did get a card.
            if (card == nullptr) {
                continue;
            }
            const float width = card->getWidth();
            // x moves half a width before placing and half after, so it stands at the card's
            // middle when placed. Two cards of width 100 from x 60 stand at 110 and 210 and end at
            // 260.
            x += width * 0.5f;
            if (owner.cards.empty()) {
                owner.startX = x;
                firstWidth = width;
            }
            card->setPosition(x, markerY(owner, 1));
            // The first tier that matches wins; later matches are not even asked.
            if (owner.currentCard == nullptr && owner.isCurrent && owner.isCurrent(*tier)) {
                owner.currentCard = card.get();
            }
            std::unique_ptr<MovieClip> separator = roadPart(levelRoadSeparatorExport(previous, *tier, owner.mode));
            if (separator != nullptr) {
                separator->setTextFieldText(lr::kSeparatorText, String::format("%d", amountOf(*tier)));
                separator->setPosition(x, markerY(owner, 2));
                // The first tier has nothing to differ from, so its level label stays hidden.
                const bool changed =
                    previous != nullptr && (groupOf(*previous) != groupOf(*tier) || subGroupOf(*previous) != subGroupOf(*tier));
                if (DisplayObject* level = separator->getChildByName(lr::kSeparatorLevel)) {
                    level->setVisible(changed);
                }
                if (changed && owner.values != nullptr) {
                    separator->setTextFieldText(
                        lr::kSeparatorLevel,
                        String::format("%d", owner.values->levelPlusTwo(lr::kLevelTrackKind, 0, tier->kind)));
                }
                view.addContent(separator.get());
                owner.separators.push_back(std::move(separator));
            }
            view.addContent(card.get());
            owner.cards.push_back(std::move(card));
            x += width * 0.5f;
            previous = tier;
        }
    }
    owner.endX = x;
    // Without a single card the bars, the end clip and the content rect are left alone, since
    // their sizes come from the cards.
    if (owner.cards.empty()) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(localizedTextOr(lr::kEmptyKey, lr::kEmptyText));
        }
        return;
    }
    if (owner.startClip != nullptr) {
        owner.startClip->setPosition(owner.startX - firstWidth * lr::kStartOverlap - start, markerY(owner, 3));
    }
    // The bar reaches from the start clip to the last card's right edge. With two cards of width
    // 100 in narrow mode the start clip is at 110 - 33 = 77 and the bar is 260 - 110 + 33 = 183
    // wide, which ends at 260. In wide mode the added start of 250 cancels out the same way.
    const float barWidth = x - owner.startX + firstWidth * lr::kStartOverlap + start;
    if (owner.clip != nullptr) {
        if (DisplayObject* bar = owner.clip->getChildByName(lr::kBar)) {
            bar->setWidth(barWidth);
        }
        if (DisplayObject* back = owner.clip->getChildByName(lr::kBarBack)) {
            back->setWidth(barWidth + lr::kBarExtra);
        }
    }
    owner.endClip = roadPart(lr::kEndExport);
    if (owner.endClip != nullptr) {
        owner.endClip->setPosition(0.0f, markerY(owner, 4));
        view.addContent(owner.endClip.get());
    }
    // The rect is reset before it is read, so the margins are added to the view's own rect and not
    // to one set by an earlier build. The end clip is already in the content by then.
    view.setContentRect(nullptr);
    QuadRect rect = view.getContentRect();
    rect.right += lr::kRightMargin;
    rect.bottom += lr::kBottomMargin;
    view.setContentRect(&rect);
}

} // namespace ql
