/*
 * Shows items of one category at a time in a scrolling grid, with a row of tabs to switch
 * category. The clip is built in memory and registered; the constructor instantiates it, places
 * its parts and puts a scroll view in the placeholder. refresh(true) must run before tabs can be
 * pressed, since it creates their buttons and selects the starting category. After that a press
 * changes category_ and calls refresh(false), which updates the tab looks and rebuilds the items
 * from the source callbacks. category_ is the shared state that links the tabs to the items.
 */
#include "ui/CategoryGridView.h"

#include <cstdio>

#include "core/LocalizedText.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"

namespace ql {

namespace {

using namespace category_grid;

// The grid's clip: the header, five tabs (frames plain, selected, locked with the unlock number), three
// item slot templates (x spacing 70 between the first two, y spacing 80 between the first and third) and
// the view's placeholder; an item is a tile with a mark shown for the player's current item.
std::shared_ptr<ClipFile> makeCategoryGridFile() {
    // The first number in each call is an id, and child lists refer to parts by it: 1 to 9 are
    // shapes, 10 and 11 text fields, 20 a tab, 21 an item, 22 a slot, 23 the view area and 30 the
    // whole grid. A changed id must be changed in the lists that use it too.
    ClipFileWriter w;
    w.addShape(1, {{-300, -220, 300, 220, 40, 50, 70, 255}});
    w.addShape(2, {{-290, -210, 290, -180, 80, 90, 120, 255}});
    w.addShape(3, {{-50, -16, 50, 16, 120, 130, 150, 255}});
    w.addShape(4, {{-50, -16, 50, 16, 240, 200, 90, 255}});
    w.addShape(5, {{-50, -16, 50, 16, 70, 70, 70, 255}});
    w.addShape(6, {{-28, -28, 28, 28, 90, 140, 200, 255}});
    w.addShape(7, {{-30, -30, 30, 30, 250, 240, 120, 255}});
    w.addShape(8, {{0, 0, 560, 340, 30, 30, 40, 255}});
    w.addShape(9, {{-4, -4, 4, 4, 255, 255, 255, 255}});
    w.addTextField(10, String(), {-46, -12, 46, 12});
    w.addTextField(11, String(), {10, -12, 46, 12});
    // Each placement is an index into this child list, not an id. The first frame shows children 0
    // and 4, the plain face and the label; the third shows 2, 3 and 4, the locked face, unlock
    // text and label. Reordering the list changes what the frames show.
    w.addTimelineFrames(20, {{3, "plain_face"}, {4, "selected_face"}, {5, "locked_face"}, {11, kUnlockText}, {10, "label"}},
                        {ClipFileFrame{{ClipFilePlacement{0}, ClipFilePlacement{4}}, String(kPlainLabel)},
                         ClipFileFrame{{ClipFilePlacement{1}, ClipFilePlacement{4}}, String(kSelectedLabel)},
                         ClipFileFrame{{ClipFilePlacement{2}, ClipFilePlacement{3}, ClipFilePlacement{4}},
                                       String(kLockedLabel)}});
    w.addTimeline(21, {{7, kItemMark}, {6, "tile"}});
    w.addTimeline(22, {{9, "dot"}});
    w.addTimeline(23, {{8, "area"}});
    std::vector<ClipFileChild> children = {{1, "bg"}, {2, kHeader}};
    for (int tab = 1; tab <= kTabCount; ++tab) {
        char name[16];
        std::snprintf(name, sizeof name, kTabNameFormat, tab);
        children.push_back({20, String(name)});
    }
    for (const char* name : kTemplates) {
        children.push_back({22, String(name)});
    }
    children.push_back({23, kView});
    w.addTimeline(30, children);
    w.addExport(kExport, 30);
    w.addExport(kItemExport, 21);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

// The clip file's layout of the templates (placed by hand: the writer puts every child at the origin).
constexpr float kCategoryTemplateX[3] = {-260.0f, -190.0f, -260.0f};
constexpr float kCategoryTemplateY[3] = {-150.0f, -150.0f, -70.0f};
constexpr float kCategoryTabX0 = -230.0f;
// Five tabs land at x = -230, -115, 0, 115 and 230. Their faces are 100 wide, which leaves gaps of
// 15.
constexpr float kCategoryTabSpacing = 115.0f;

} // namespace

// The file is built on the first call and shared from then on; later calls register the same
// object again.
void registerCategoryGridParts() {
    static const std::shared_ptr<ClipFile> file = makeCategoryGridFile();
    registerBuiltInClipFile(String(kClipFile), file);
}

// The parts are registered before the clip is instantiated, because the instance is looked up by
// that file name. Without a clip the rest is skipped, and refresh() returns at once as well.
CategoryGridView::CategoryGridView(CategoryGridSource source) : source_(std::move(source)) {
    registerCategoryGridParts();
    setExportName(String(kExport));
    ScalableWidget::setClip(instantiatePanelPart(String(kClipFile), String(kExport)));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (DisplayObject* slot = clip->getChildByName(kTemplates[i])) {
            slot->setPosition(kCategoryTemplateX[i], kCategoryTemplateY[i]);
            // The templates are never shown; refresh() reads their positions to work out the
            // grid's spacing.
            slot->setVisible(false);
        }
    }
    for (int tab = 1; tab <= kTabCount; ++tab) {
        char name[16];
        std::snprintf(name, sizeof name, kTabNameFormat, tab);
        if (DisplayObject* child = clip->getChildByName(name)) {
            child->setPosition(kCategoryTabX0 + kCategoryTabSpacing * static_cast<float>(tab - 1), -195.0f);
        }
    }
    if (DisplayObject* area = clip->getChildByName(kView)) {
        // The 560 by 340 area starts at its own origin, so this spans x from -280 to 280 and y
        // from -170 to 170. It is placed before the scroll view replaces it.
        area->setPosition(-280.0f, -170.0f);
    }
    view_ = replaceChildWithScrollView(kView);
}

CategoryGridView::~CategoryGridView() { clearItems(); }

GameButton* CategoryGridView::tabButton(int tab) const { return tab >= 0 && tab < kTabCount ? tabs_[tab] : nullptr; }

String CategoryGridView::tabLook(int tab) const {
    // The tab's own clip, also when the button wears a frame clip around it.
    const GameButton* button = tabButton(tab);
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    return clip != nullptr ? clip->getFrameLabel(clip->getCurrentFrame()) : String();
}

// `tab` counts from zero: with 3 unlocked categories, tabs 0 to 2 are open if they have rows. A
// missing hasRows callback counts as having rows, while a missing unlockedCategories callback
// counts as none unlocked and locks every tab.
bool CategoryGridView::isTabLocked(int tab) const {
    const int category = kFirstCategory + tab;
    const bool hasRows = source_.hasRows ? source_.hasRows(category) : true;
    const int unlocked = source_.unlockedCategories ? source_.unlockedCategories() : 0;
    return !hasRows || tab >= unlocked;
}

bool CategoryGridView::headersShown() const {
    const DisplayObject* header = getClip() != nullptr ? getClip()->getChildByName(kHeader) : nullptr;
    return header != nullptr && header->isVisible();
}

// The index is not checked here, unlike in tabButton(), so callers must keep it below kTabCount.
void CategoryGridView::showTab(int tab) {
    GameButton* button = tabs_[tab];
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr; // its looks, inside a frame too
    if (clip == nullptr) {
        return;
    }
    const int category = kFirstCategory + tab;
    if (isTabLocked(tab)) {
        clip->gotoAndStopAtLabel(kLockedLabel);
        const int number = source_.unlockNumber ? source_.unlockNumber(category) : 0;
        if (TextField* text = clip->findTextField(kUnlockText)) {
            if (text->getFont() == nullptr) {
                text->setFont(FontManager::firstFont());
            }
            // A number of zero or less, or a missing callback, leaves the text empty.
            text->setText(number > 0 ? String::format("%d", number) : String());
        }
    } else {
        clip->gotoAndStopAtLabel(category == category_ ? kSelectedLabel : kPlainLabel);
    }
}

// The view refers to the widgets that itemWidgets_ owns, so it lets go of them first; items_ holds
// raw pointers to the same widgets and is emptied before they are destroyed.
void CategoryGridView::clearItems() {
    if (view_ != nullptr) {
        view_->clearContent();
    }
    items_.clear();
    itemWidgets_.clear();
}

// With `rebuild`, the starting category is selected again, missing tab buttons are created and the
// labels are set anew. Without it, category_ and the buttons stay as they are, and only the looks
// and items are renewed.
void CategoryGridView::refresh(bool rebuild) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (rebuild) {
        category_ = kRebuildCategory;
        for (int tab = 0; tab < kTabCount; ++tab) {
            if (tabs_[tab] == nullptr) {
                char name[16];
                // Clip names count tabs from one, the array from zero: tab 0 takes the name made
                // with 1.
                std::snprintf(name, sizeof name, kTabNameFormat, tab + 1);
                tabs_[tab] = createGameButton(name, 1);
                if (tabs_[tab] != nullptr) {
                    tabs_[tab]->setNoStateAnimation(true); // the frames show the tab's state
                }
            }
            if (tabs_[tab] != nullptr) {
                tabs_[tab]->setLabel(localized(String::format(kTabLabelKeyFormat, kFirstCategory + tab)));
            }
        }
    }
    // Runs after category_ is settled, because showTab() compares against it to choose the
    // selected look.
    for (int tab = 0; tab < kTabCount; ++tab) {
        showTab(tab);
    }
    const int unlocked = source_.unlockedCategories ? source_.unlockedCategories() : 0;
    DisplayObject* header = clip->getChildByName(kHeader);
    // Old items go before the early return below, so a grid with fewer than two unlocked
    // categories ends up empty as well as without a header.
    clearItems();
    if (unlocked < 2) {
        if (header != nullptr) {
            header->setVisible(false);
        }
        return;
    }
    if (header != nullptr) {
        header->setVisible(true);
    }
    const std::vector<int> ids = source_.items ? source_.items(category_) : std::vector<int>{};
    const DisplayObject* first = clip->getChildByName(kTemplates[0]);
    const DisplayObject* second = clip->getChildByName(kTemplates[1]);
    const DisplayObject* third = clip->getChildByName(kTemplates[2]);
    CategoryGridMetrics metrics;
    if (first != nullptr && second != nullptr && third != nullptr) {
        // The templates at (-260, -150), (-190, -150) and (-260, -70) give a column spacing of 70
        // and a row spacing of 80. If one of them is missing, the metrics keep their defaults.
        metrics.firstX = first->getX();
        metrics.firstY = first->getY();
        metrics.columnSpacing = second->getX() - first->getX();
        metrics.rowSpacing = third->getY() - first->getY();
    }
    metrics.viewWidth = view_ != nullptr ? view_->getClipRect().right : 0.0f;
    // The loop below reads one place for each id, so the layout must return at least as many
    // places as the count it is given.
    const std::vector<std::pair<float, float>> places = layoutCategoryGrid(static_cast<int>(ids.size()), metrics);
    const int current = source_.currentItem ? source_.currentItem() : 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto widget = std::make_unique<ScalableWidget>();
        widget->setExportName(String(kItemExport));
        widget->setClip(instantiatePanelPart(String(kClipFile), String(kItemExport)));
        widget->setPosition(places[i].first, places[i].second);
        // The raw pointer stays valid when the unique_ptr is moved into itemWidgets_, since the
        // widget itself does not move.
        Item item{widget.get(), ids[i], category_, ids[i] == current};
        if (MovieClip* itemClip = widget->getClip()) {
            if (DisplayObject* mark = itemClip->getChildByName(kItemMark)) {
                mark->setVisible(item.marked);
            }
        }
        if (view_ != nullptr) {
            view_->addContent(widget.get());
        }
        items_.push_back(item);
        itemWidgets_.push_back(std::move(widget));
    }
    if (view_ != nullptr) {
        // Measured once, after the last item has been added.
        view_->updateContentSize();
    }
}

void CategoryGridView::onButtonPressed(Button& button) {
    for (int tab = 0; tab < kTabCount; ++tab) {
        if (&button == tabs_[tab]) {
            // Pressing a locked tab or the one already selected does nothing. The refresh without
            // rebuild keeps the tab buttons, including the one whose press is being handled.
            if (!isTabLocked(tab) && kFirstCategory + tab != category_) {
                category_ = kFirstCategory + tab;
                refresh(false);
            }
            return;
        }
    }
}

} // namespace ql
