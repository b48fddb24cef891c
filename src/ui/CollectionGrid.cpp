/*
 * Builds a small clip file in memory, then turns its parts into tab buttons and a scrollable grid
 * of card buttons. The constructor registers the file, measures the cell from the grid clip and
 * calls rebuild, which asks the item source for the selected category's items, sorts them and
 * places one button per item. Button presses come back through onButtonPressed: a tab press
 * changes the category and rebuilds the cards, a card press only moves the highlight. The clips
 * and the scroll view get raw pointers to buttons owned here, so buttons are detached before they
 * are destroyed.
 */
#include "ui/CollectionGrid.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"

namespace ql {

namespace {

// collection_tabs: five tab clips 40 apart, each showing a plain or a lit face at "normal" / "selected".
// collection_grid: the three references, one cell (40 x 50) apart. collection_card: a card face that
// lights up at "selected".
std::shared_ptr<ClipFile> makeCollectionFile() {
    ClipFileWriter w;
    w.addShape(1, {{-18, -10, 18, 10, 90, 90, 110, 255}});
    w.addShape(2, {{-18, -10, 18, 10, 240, 200, 80, 255}});
    w.addShape(3, {{-16, -22, 16, 22, 200, 190, 170, 255}});
    w.addShape(4, {{-16, -22, 16, 22, 250, 240, 150, 255}});
    w.addShape(5, {{-2, -2, 2, 2, 255, 0, 255, 255}});
    std::vector<ClipFileFrame> frames(2);
    // Both two-frame timelines share these frames: the first number is an index into the
    // timeline's child list, so "normal" places the "off" shape and "selected" the "on" shape.
    frames[0] = {{{0, 0xFFFF, 0xFFFF}}, CollectionGrid::kNormalLabel};
    frames[1] = {{{1, 0xFFFF, 0xFFFF}}, CollectionGrid::kSelectedLabel};
    w.addTimelineFrames(10, {{1, "off"}, {2, "on"}}, frames);
    w.addTimelineFrames(11, {{3, "off"}, {4, "on"}}, frames);
    std::vector<ClipFileChild> tabs;
    std::vector<ClipFilePlacement> tabPlaces;
    for (int i = 0; i < CollectionGrid::kTabs; ++i) {
        // The name has to follow kTabPattern, since rebuild finds the faces by it: tab_1 at x 20,
        // tab_2 at 60, up to tab_5 at 180.
        tabs.push_back({10, String::format(CollectionGrid::kTabPattern, i + 1)});
        tabPlaces.push_back({static_cast<int16_t>(i), w.addMatrix(Matrix2x3{1, 0, 0, 1, 20.0f + 40.0f * static_cast<float>(i), 10}), 0xFFFF});
    }
    w.addTimelineFrames(20, tabs, {{tabPlaces, String()}});
    // The distances between these three placements set the card spacing: 60 - 20 gives a cell
    // width of 40, and 75 - 25 a height of 50.
    const uint16_t r0 = w.addMatrix(Matrix2x3{1, 0, 0, 1, 20, 25});
    const uint16_t r1 = w.addMatrix(Matrix2x3{1, 0, 0, 1, 60, 25});
    const uint16_t r2 = w.addMatrix(Matrix2x3{1, 0, 0, 1, 20, 75});
    w.addTimelineFrames(21, {{5, CollectionGrid::kReferenceNames[0]}, {5, CollectionGrid::kReferenceNames[1]},
                             {5, CollectionGrid::kReferenceNames[2]}},
                        {{{{0, r0, 0xFFFF}, {1, r1, 0xFFFF}, {2, r2, 0xFFFF}}, String()}});
    w.addExport(CollectionGrid::kTabBarExport, 20);
    w.addExport(CollectionGrid::kGridExport, 21);
    w.addExport(CollectionGrid::kCardExport, 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(CollectionGrid::kClipFile)));
}

} // namespace

void registerCollectionGridParts() {
    // The static local builds the file on the first call only; later calls register the same
    // shared object.
    static const std::shared_ptr<ClipFile> file = makeCollectionFile();
    registerBuiltInClipFile(String(CollectionGrid::kClipFile), file);
}

int CollectionGrid::columnsFor(int itemCount) {
    // An empty category also gets 5 columns, so the result is never 0 and rebuild can divide by
    // it. 11 and 12 items give 6 columns, 13 and 14 give 7.
    if (itemCount <= 10) {
        return 5;
    }
    if (itemCount <= 14) {
        return (itemCount + 1) / 2;
    }
    return kWideColumns;
}

CollectionGrid::CollectionGrid(ItemSource source, ItemOrder order, int category, int currentItem, float viewWidth,
                               float viewHeight)
    : source_(std::move(source)), order_(std::move(order)), selectedCategory_(category), currentItem_(currentItem) {
    // Must come before the parts are instantiated, as they are looked up in this file by name.
    registerCollectionGridParts();
    const String file(kClipFile);
    tabBar_ = instantiatePanelPart(file, String(kTabBarExport));
    gridClip_ = instantiatePanelPart(file, String(kGridExport));
    grid_ = std::make_unique<ScrollView>(viewWidth, viewHeight);
    grid_->setScrollerIntOption(12); // pinned to the top-left corner
    if (gridClip_ != nullptr) {
        const DisplayObject* refs[3] = {};
        for (int i = 0; i < 3; ++i) {
            refs[i] = gridClip_->getChildByName(kReferenceNames[i]);
        }
        // All three references are needed; without them the cell size and origin stay 0.
        if (refs[0] != nullptr && refs[1] != nullptr && refs[2] != nullptr) {
            cellWidth_ = refs[1]->getMatrix().tx - refs[0]->getMatrix().tx;
            cellHeight_ = refs[2]->getMatrix().ty - refs[0]->getMatrix().ty;
            originX_ = refs[0]->getMatrix().tx;
            originY_ = refs[0]->getMatrix().ty;
        } else {
            reportError(String::format("collection grid: missing references in %s", kGridExport));
        }
        for (const char* name : kReferenceNames) {
            gridClip_->setChildVisible(name, false);
        }
        grid_->addContent(gridClip_.get());
    }
    // Comes last because it needs the tab bar, the scroll view and the measured cell size.
    rebuild(true);
}

CollectionGrid::~CollectionGrid() {
    // The cards and the grid clip leave the scroll view, and the tabs leave their bar, while both
    // sides still exist.
    clearCards();
    if (grid_ != nullptr) {
        grid_->clearContent();
    }
    if (tabBar_ != nullptr) {
        for (const auto& tab : tabButtons_) {
            tabBar_->removeChild(tab.get());
        }
    }
    tabButtons_.clear();
}

void CollectionGrid::clearCards() {
    // cards_ and cardItems_ run in parallel, so they are emptied together.
    for (const auto& card : cards_) {
        grid_->removeContent(card.get());
    }
    cards_.clear();
    cardItems_.clear();
}

GameButton* CollectionGrid::tabButton(int tab) const {
    return tab >= 1 && tab <= static_cast<int>(tabButtons_.size()) ? tabButtons_[static_cast<size_t>(tab - 1)].get()
                                                                   : nullptr;
}

GameButton* CollectionGrid::card(int index) const {
    return index >= 0 && index < cardCount() ? cards_[static_cast<size_t>(index)].get() : nullptr;
}

int CollectionGrid::cardItem(int index) const {
    return index >= 0 && index < cardCount() ? cardItems_[static_cast<size_t>(index)] : -1;
}

void CollectionGrid::rebuild(bool createTabs) {
    clearCards();
    // Tabs are made once: the loop takes the faces out of the bar, so a second pass would not find
    // them there.
    if (createTabs && tabBar_ != nullptr && tabButtons_.empty()) {
        for (int tab = 1; tab <= kTabs; ++tab) {
            const String name = String::format(kTabPattern, tab);
            std::unique_ptr<DisplayObject> face = tabBar_->removeChildInstance(tabBar_->getChildByName(name.c_str()));
            if (face == nullptr) {
                reportError(String::format("collection grid: no tab %s", name.c_str()));
                continue;
            }
            // The placement moves from the face to the button; left on both, it would be applied
            // twice.
            const Matrix2x3 place = face->getMatrix();
            face->setMatrix(Matrix2x3::identity());
            auto button = std::make_unique<GameButton>();
            button->setName(name);
            button->setup(std::move(face), false);
            button->setMatrix(place);
            button->setListener(this);
            const String key = String::format(kTabKeyPattern, tab);
            const String* label = localize(key);
            // A key without a text is shown as it is.
            button->setLabel(label != nullptr ? *label : key);
            tabBar_->addChild(button.get());
            tabButtons_.push_back(std::move(button));
        }
    }
    // A category outside the tabs' range lights no tab, though the source is still asked for it.
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        if (MovieClip* face = tabButtons_[i]->getOwnerClip()) {
            face->gotoAndStopAtLabel(static_cast<int>(i) + 1 == selectedCategory_ ? kSelectedLabel : kNormalLabel);
        }
    }

    std::vector<int> items = source_ ? source_(selectedCategory_) : std::vector<int>();
    // Without an order the source's own order stays. An order given must be a strict weak
    // ordering, as std::stable_sort requires.
    if (order_) {
        std::stable_sort(items.begin(), items.end(), order_);
    }
    const int n = static_cast<int>(items.size());
    const int columns = columnsFor(n);
    const int fullRows = n / columns;
    const int remainder = n % columns;
    // Half the width of the unused columns. With 13 items there are 7 columns, so every row moves
    // right by (8 - 7) * 40 / 2 = 20.
    const float centre = static_cast<float>(kWideColumns - columns) * cellWidth_ * 0.5f;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        float x = originX_ + centre + static_cast<float>(column) * cellWidth_;
        // Only an incomplete last row has the index fullRows. With 13 items it holds 6 cards in 7
        // columns and moves another 20, so its first card is at x 20 + 20 + 20 = 60 and the first
        // row's at 40.
        if (row == fullRows && remainder != 0) {
            x += static_cast<float>(columns - remainder) * cellWidth_ * 0.5f;
        }
        const float y = originY_ + static_cast<float>(row) * cellHeight_;
        std::unique_ptr<MovieClip> face = instantiatePanelPart(String(kClipFile), String(kCardExport));
        if (face == nullptr) {
            break;
        }
        face->gotoAndStopAtLabel(items[static_cast<size_t>(i)] == currentItem_ ? kSelectedLabel : kNormalLabel);
        auto button = std::make_unique<GameButton>();
        button->setup(std::move(face), false);
        button->setListener(this);
        button->setPosition(x, y);
        grid_->addContent(button.get());
        cards_.push_back(std::move(button));
        cardItems_.push_back(items[static_cast<size_t>(i)]);
    }
    const int rows = fullRows + (remainder != 0 ? 1 : 0);
    // The width is the same for any item count, 8 * 40 + 2 * 20 = 360, while the height grows with
    // the rows: 13 items make 2 rows, 2 * 50 + 25 = 125.
    grid_->updateContentSize(static_cast<float>(kWideColumns) * cellWidth_ + 2.0f * originX_,
                             static_cast<float>(rows) * cellHeight_ + originY_);
}

void CollectionGrid::onButtonPressed(Button& button) {
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        if (tabButtons_[i].get() == &button) {
            selectedCategory_ = static_cast<int>(i) + 1;
            // Passing false keeps the tab buttons, one of which is the button being handled here;
            // only the cards are replaced.
            rebuild(false);
            return;
        }
    }
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (cards_[i].get() == &button) {
            // Remembered across rebuilds, so the card is lit again when its category is shown the
            // next time.
            currentItem_ = cardItems_[i];
            for (size_t j = 0; j < cards_.size(); ++j) {
                if (MovieClip* face = cards_[j]->getOwnerClip()) {
                    face->gotoAndStopAtLabel(j == i ? kSelectedLabel : kNormalLabel);
                }
            }
            return;
        }
    }
}

} // namespace ql
