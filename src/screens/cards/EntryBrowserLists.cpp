// The entry browser's two list builders: the pages of the home's entries and the rows by mode.

#include <algorithm>

#include "app/PlayerRequests.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "home/EntryQueries.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryButtonLists.h"
#include "ui/CheckButton.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace ql {

namespace eb = entry_browser;

// The callback that rebuild runs once the old list is cleared. Source 2 gives the tabbed pages and
// source 1 the rows; with another value nothing is added and the list stays empty.
EntryBrowserPopup::ListBuilder EntryBrowserPopup::entryButtonLists() {
    return [](EntryBrowserPopup& popup, int listSource) {
        if (listSource == 2) {
            popup.buildEntryPages(true);
        } else if (listSource == 1) {
            popup.buildRowList();
        }
    };
}

// Sends the player list request once per popup, or again when forced. The constructor's own first
// request is tracked by prefetchStarted_, not by this flag.
void EntryBrowserPopup::requestListOnce(bool force) {
    if (requestedFlag_ && !force) {
        return;
    }
    requestedFlag_ = true;
    PlayerRequestState::instance().request(nullptr);
}

EntryBrowserCard& EntryBrowserPopup::addEntryButtonCard(std::unique_ptr<EntryButton> button, int pageIndex,
                                                        bool listens) {
    // The facts are read before the button is moved into addCard, because the pointer is null
    // after the move. Such cards carry no list entry, so their menu works without a player.
    const EntryCardFacts facts = entryCardFacts(button->entry());
    return addCard(std::move(button), facts, nullptr, pageIndex, listens);
}

// Creates and sorts all buttons first, then hands them out. With a tab bar in the clip they go to
// pages by category; without one they go straight into the scroll view, ordered by kind. Without a
// model no button is made, but the pages are still added, all empty.
void EntryBrowserPopup::buildEntryPages(bool withTabs) {
    const HomeModel* model = currentHomeModel();
    std::vector<std::unique_ptr<EntryButton>> made;
    if (model != nullptr) {
        const NotifySwitches switches = notifySwitches(*model);
        if (std::unique_ptr<std::vector<int32_t>> ids = activeProfileEntryIds()) {
            for (int32_t id : *ids) {
                const ProfileEntry* entry = findProfileEntryById(id);
                // An id in the profile's list may have no entry behind it; such ids are skipped.
                if (entry == nullptr) {
                    continue;
                }
                const EntryFacts facts = entryFacts(*entry);
                if (entryIsNotifiableLater(&facts, switches)) {
                    made.push_back(EntryButton::create(entryOwner_.get(), entry->row, entry, 0, flagA_, flagB_));
                }
            }
        }
    }
    // Stable: cards of the same sort order keep the model's order.
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
        return compareEntryCardsByKind(entryCardFacts(a->entry()), entryCardFacts(b->entry())) < 0;
    });
    MovieClip* clip = getClip();
    DisplayObject* tabBar = clip != nullptr ? clip->getChildByName(entryBrowserName(kBrowserTabBar)) : nullptr;
    if (tabBar != nullptr) {
        for (int i = 0; i < eb::kPageCount; ++i) {
            addPage(i == eb::kGroupPage);
            if (withTabs) {
                // addPage has just pushed this page's tab, so back() is the right one. It starts
                // hidden, and updateTabs shows it once the page is attached.
                CallbackCheckButton* tab = tabButtons_.back().get();
                tab->setText(localizedTextOr(entryPageTabLabel(i), entryPageTabLabel(i)));
                tab->setVisible(false);
            }
        }
        // This has to be settled over all cards before the first is placed, since it decides where
        // category 0 goes. If the category 0 cards have counts 2 and 5, anyOpen is false and both
        // go to kDonePage; add one with count 0 and all three go to page 0.
        bool anyOpen = false;
        for (const auto& card : made) {
            const EntryCardFacts facts = entryCardFacts(card->entry());
            anyOpen = anyOpen || (entryCardCategory(facts, home_.locked) == 0 && facts.count < 1);
        }
        for (auto& card : made) {
            const int32_t category = entryCardCategory(entryCardFacts(card->entry()), home_.locked);
            const int target = category != 0 ? category : (anyOpen ? 0 : eb::kDonePage);
            // The clamp keeps each card on an existing page. With an index out of range, addCard
            // would store -1 and put the button directly in the scroll view.
            addEntryButtonCard(std::move(card), std::clamp(target, 0, eb::kPageCount - 1), false);
        }
    } else {
        // One pass per sort order from 0 to 20. A card taken in an earlier pass leaves a null
        // pointer behind, so the null test must come before card->entry().
        for (int32_t key = 0; key <= 20; ++key) {
            for (auto& card : made) {
                if (card != nullptr && entryKindSortOrder(entryCardFacts(card->entry()).kind) == key) {
                    addEntryButtonCard(std::move(card), -1, false);
                }
            }
        }
        // What is left (sort orders past 20) is not shown, the last made first.
        while (!made.empty()) {
            made.pop_back();
        }
    }
    // The pages with content side by side, each laid out in its columns.
    const float viewHeight = scroll_->getClipRect().bottom - scroll_->getClipRect().top;
    float x = eb::kPagesStartX;
    for (EntryBrowserPage& holder : pages_) {
        // The attached flag is also what update and updateTabs go by. A page without cards is
        // hidden and takes no width, so the pages after it close the gap.
        holder.attached = holder.hasContent();
        holder.sprite->setVisible(holder.attached);
        if (!holder.attached) {
            continue;
        }
        std::vector<EntryButton*> onPage;
        for (int index : holder.cards) {
            // The cast holds because this builder fills pages through addEntryButtonCard, which
            // takes nothing but EntryButton. The page stores indices into cards_, not pointers.
            onPage.push_back(static_cast<EntryButton*>(cards_[static_cast<size_t>(index)]->button.get()));
        }
        const CardColumnsResult laid = layoutCardColumns(*holder.sprite, viewHeight, viewHeight, onPage);
        // The vertical offset grows with the screen: 7 at a height of 576, and 100 * 0.3 + 7 = 37
        // at 676.
        holder.sprite->setPosition(x, (usableScreenHeight() - 576.0f) * 0.3f + 7.0f);
        // The wider of the two widths is used, so the next page starts clear of whatever sticks
        // out of the columns.
        x += std::max(laid.width, holder.sprite->getWidth());
    }
    for (const auto& card : cards_) {
        auto* button = static_cast<EntryButton*>(card->button.get());
        Sprite* parent = button->getParent();
        if (parent == nullptr) {
            continue;
        }
        button->detachInfoButton(parent);
        button->detachListEntryButton(parent);
        // The badge goes to the index right after the button in the same parent, so it needs the
        // button's current child index.
        if (button->detachBadge(parent, parent->getChildIndex(button) + 1) != nullptr) {
            button->updateBadge(true, true);
        }
    }
    QuadRect rect = scroll_->getClipRect();
    scroll_->updateContentSize();
    rect.right += eb::kClipRightExtra;
    scroll_->setClipRect(rect);
    refreshTabBadges();
}

// Builds up to two blocks, the fetched players on top and the cards of table 15 by category, with
// a jump button for the start of each. Relies on rebuild having emptied cards_ beforehand.
void EntryBrowserPopup::buildRowList() {
    topCards_.clear();
    jumpButtons_.clear();
    jumpTargets_.clear();
    // Mode 2 gets no categories, so it shows the player cards alone.
    const std::vector<int32_t> categories = mode_ != 2 ? collectModeCategories() : std::vector<int32_t>();
    const bool prefetching = shouldPrefetch();
    // Button and target are pushed together, because onButtonPressed finds the target by the
    // button's index. The target pointers survive later additions, as cards_ holds each card
    // through its own heap pointer.
    auto addJump = [this](const EntryBrowserCard* target) {
        auto jump = std::make_unique<GameButton>();
        jump->setName(String(eb::kJumpButtonName));
        jump->setListener(this);
        addChild(jump.get());
        jumpButtons_.push_back(std::move(jump));
        jumpTargets_.push_back(target);
    };
    if (prefetching) {
        // Null and empty differ here: an empty list still gives the blank first card, while a null
        // one, as freePrefetchedEntries leaves it, leads to a request.
        if (prefetched_ != nullptr) {
            if (entryListOpens()) {
                auto fresh = EntryButton::create(entryOwner_.get(), nullptr, nullptr, 1, flagA_, flagB_);
                EntryButton* added = fresh.get();
                addCard(std::move(fresh), EntryCardFacts{}, nullptr, -1, false);
                topCards_.push_back(added);
            }
            for (const auto& listed : *prefetched_) {
                // The card gets a deep copy, name included, because prefetched_ can be freed while
                // the card is still shown. The button is given the copy's address, which stays the
                // same when ownership moves to the card.
                auto copy = std::make_unique<ProfileSummary>();
                copy->id = listed->id;
                copy->name = listed->name != nullptr ? std::make_unique<String>(*listed->name) : nullptr;
                copy->value = listed->value;
                copy->secondId = listed->secondId;
                copy->row = listed->row;
                auto card = EntryButton::create(entryOwner_.get(), nullptr, nullptr, 1, flagA_, flagB_, copy.get());
                EntryButton* added = card.get();
                addCard(std::move(card), EntryCardFacts{}, std::move(copy), -1, false);
                topCards_.push_back(added);
            }
        } else {
            requestListOnce(false);
        }
        if (mode_ != 2 && (entryListOpens() || !topCards_.empty())) {
            // With no top cards the target is null, and pressing the button then just closes the
            // menu. Otherwise the first card in cards_ is the first top card, since these are
            // added before any row.
            addJump(topCards_.empty() ? nullptr : cards_.front().get());
        }
    }
    std::vector<EntryButton*> rowCards;
    const DataTable* table = DataTables::getTable(15);
    for (int32_t category : categories) {
        if (isSpecialKindValue(category)) {
            continue;
        }
        bool first = true;
        // The whole table is scanned for each category, so cards are grouped in category order and
        // keep table order inside a group. The first match of a group becomes its jump target.
        for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
            const auto* row = dynamic_cast<const Table15Data*>(table->rowAt(i));
            if (row == nullptr || isRowHidden(row) || row->getName() == String(eb::kExcludedRowName) ||
                row->getReferencedTable48Int() != category) {
                continue;
            }
            auto card = EntryButton::create(entryOwner_.get(), row, nullptr, 1, flagA_, flagB_);
            rowCards.push_back(card.get());
            EntryBrowserCard& added = addCard(std::move(card), EntryCardFacts{}, nullptr, -1, false);
            if (first) {
                first = false;
                addJump(&added);
            }
        }
    }
    placeJumpButtons();
    const float viewHeight = scroll_->getClipRect().bottom - scroll_->getClipRect().top;
    Sprite& content = scroll_->content();
    float lead = 0.0f;
    if (mode_ == 2) {
        layoutCardColumns(content, viewHeight, viewHeight, topCards_);
    } else if (prefetching) {
        const float startX = eb::kPagesStartX;
        const float startY = 0.0f;
        const CardColumnsResult top = layoutCardColumns(content, viewHeight, viewHeight, topCards_, &startX, &startY);
        const float rowsX = top.endX + 8.0f;
        // The rows carry on from the x and y where the player block ended, with a gap of 8.
        layoutCardColumns(content, viewHeight, viewHeight, rowCards, &rowsX, &top.endY);
        lead = top.width + 8.0f;
    } else {
        layoutCardColumns(content, viewHeight, viewHeight, rowCards);
    }
    // The row cards stay where they were when the player-list block changes width.
    const float shift = lead - leadWidth_;
    // If leadWidth_ was 200 and the new block is 300 wide, lead is 308 and the position moves by
    // 108 at once, without animation.
    if (shift != 0.0f) {
        scroll_->scrollTo(scroll_->getNegatedX() + shift, shift, 0.0f);
    }
    leadWidth_ = lead;
}

// Spreads the jump buttons along the tab bar when the clip has one, otherwise down the left edge.
void EntryBrowserPopup::placeJumpButtons() {
    const auto n = static_cast<float>(jumpButtons_.size());
    if (jumpButtons_.empty()) {
        return;
    }
    const float width = usableScreenWidth();
    const float height = usableScreenHeight();
    MovieClip* clip = getClip();
    auto* bar = clip != nullptr ? clip->findMovieClip(entryBrowserName(kBrowserTabBar)) : nullptr;
    if (bar != nullptr) {
        for (int i = 1; i <= eb::kPageCount; ++i) {
            // The jump buttons take the place of the bar's tabs. The hidden tab_1 still supplies
            // the height for them.
            bar->setChildVisible(String::format("tab_%d", i).c_str(), false);
        }
        const DisplayObject* marker = bar->getChildByName("tab_1");
        const float y = bar->getY() + (marker != nullptr ? marker->getY() : 0.0f);
        for (size_t i = 0; i < jumpButtons_.size(); ++i) {
            // At width 1024, three buttons get steps of 0, 437 and 874, which puts them at x -437,
            // 0 and 437. A single button avoids the division by zero and sits at the left end.
            const float step = n > 1.0f ? static_cast<float>(i) * (width - 150.0f) / (n - 1.0f) : 0.0f;
            jumpButtons_[i]->setScale(0.5f, 0.5f);
            jumpButtons_[i]->setPosition(-width * 0.5f + 75.0f + step, y);
        }
        return;
    }
    float x0 = 45.0f;
    float y0 = height * 0.5f;
    stageToLocal(45.0f, height * 0.5f, x0, y0);
    const float area = std::max(scroll_->getClipRect().bottom - scroll_->getClipRect().top - 20.0f, 0.0f);
    const float tail = area - 15.0f;
    // Runs from 0 at 16:9 or wider to 1 at 4:3 or narrower; a 3:2 screen gives 0.625.
    const float aspect = std::clamp((16.0f / 9.0f - width / height) / (16.0f / 9.0f - 4.0f / 3.0f), 0.0f, 1.0f);
    // For a height of 576 at 16:9 and an area of 200, tail is 185 and span is 576 - 300 - 185 =
    // 91. Two buttons then sit at y0 + 47 and y0 + 138, evenly about y0 + tail / 2.
    const float span = height - (1.0f + aspect) * 1.5f * area - tail;
    for (size_t i = 0; i < jumpButtons_.size(); ++i) {
        const float step = n > 1.0f ? static_cast<float>(i) * span / (n - 1.0f) : 0.0f;
        jumpButtons_[i]->setScale(0.5f, 0.5f);
        jumpButtons_[i]->setPosition(x0, y0 + tail * 0.5f - span * 0.5f + step);
    }
}

} // namespace ql
