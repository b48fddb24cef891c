/*
 * Hangs a collection of interface widgets on one root sprite, plays a fixed script of touches and
 * button presses on them, and reports the outcome as one line of text. The constructor builds the
 * widgets, step() plays the part of the script that belongs to a frame number, countPixels()
 * examines a rendered picture, and summary() turns the recorded results into clauses. They all
 * meet in State, which the widgets' callbacks write into through captured references. Call step()
 * once per frame with rising numbers, since many blocks finish what an earlier frame began. The
 * popup part runs only with a popup manager and at least 8 frames.
 */
#include "main/StageWidgetShelf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screens/BattleLog.h"
#include "ui/BattleModePanel.h"
#include "ui/LabelBox.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/ColorTransform.h"
#include "ui/ConfirmPopup.h"
#include "ui/CountPopup.h"
#include "app/ModelEntryPopups.h"
#include "home/HomeEntry.h"
#include "port/web/WebView.h"
#include "ui/CounterBar.h"
#include "ui/EventProgressWidget.h"
#include "ui/GroupCard.h"
#include "ui/InputField.h"
#include "ui/LimitPopup.h"
#include "ui/ListWidget.h"
#include "ui/ModePopup.h"
#include "ui/NoticeLines.h"
#include "ui/OfferCard.h"
#include "ui/OwnedWidgets.h"
#include "ui/OffscreenImage.h"
#include "ui/PageSwiper.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/RequestPanel.h"
#include "ui/RowInfoSection.h"
#include "ui/ScreenClipOps.h"
#include "ui/ScreenWidgets.h"
#include "ui/SectionListPopup.h"
#include "ui/SelectionTabsPopup.h"
#include "ui/SourcePanel.h"
#include "ui/Stage.h"
#include "ui/StoryPopup.h"
#include "ui/TabbedPanel.h"
#include "ui/TextEntryPopup.h"
#include "ui/TextField.h"
#include "ui/TooltipBubble.h"
#include "ui/TouchDispatcher.h"
#include "ui/TransientPopup.h"
#include "ui/TwoPagePopup.h"
#include "ui/WebViewPanel.h"

namespace {

// Start, previous and current position are all the same, which describes a finger that has not
// moved. The drag in step() overwrites previousX and startX afterwards; a plain tap uses the event
// as it is.
ql::TouchEvent shelfTouch(int id, float x, float y) {
    ql::TouchEvent e;
    e.touchId = id;
    e.x = e.previousX = e.startX = x;
    e.y = e.previousY = e.startY = y;
    return e;
}

// Both offer cards share these entries, amounts, prices and limits; only the kind and the
// highlight differ between them.
ql::OfferRecord shelfOffer(int kind, bool highlight) {
    ql::OfferRecord offer;
    offer.kind = kind;
    offer.ownerId = 2;
    offer.entries = {{ql::String(ql::OfferCard::kClipFile), ql::String("offer_picture"), 1, 6, 1},
                     {ql::String(ql::OfferCard::kClipFile), ql::String("offer_picture"), 2, 3, 0}};
    offer.amounts = {3, 5};
    offer.prices = {1250, 90};
    offer.limits = {2, 0};
    offer.highlight = highlight;
    return offer;
}

// What an entry item tells the list that holds it: the shelf counts it.
class ShelfEntryOwner final : public ql::ModelEntryOwner {
public:
    // The callbacks only count and leave the entry untouched, so the summary can tell how often
    // the item reported it as seen.
    void markEntrySeen(const ql::HomeEntry&) override { ++seen; }
    void onEntryNotified(const ql::HomeEntry&) override { ++notified; }
    int seen = 0;
    int notified = 0;
};

} // namespace

// The data object of the shelf's source panel: its text, and its button closes the panel.
struct ShelfSource : ql::SourceListener {
    int presses = 0;
    // The key is ignored: whatever text the panel asks for, it gets this sentence.
    ql::String lookupText(const ql::String&) const override { return ql::String("Three rewards are waiting in the shelf."); }
    // Only counts the press. The panel itself is taken down by step() right after the tap.
    void onButton(ql::Button&) override { ++presses; }
};

// The shelf's carousel: three coloured pages that wrap around, counting its page changes.
struct ShelfCarousel : ql::PageSwiper {
    static constexpr int kPages = 3;
    static constexpr float kPageWidth = 120.0f, kPageHeight = 40.0f;
    ql::Shape pages[kPages];
    int changes = 0;
    ShelfCarousel() : PageSwiper(0.0f, 0.0f, kPageWidth, kPageHeight) {
        setPageCount(kPages);
        setWrapAround(true);
        for (int i = 0; i < kPages; ++i) {
            ql::ShapeItem face;
            // The face is 4 points narrower than its page, so a strip stays free between
            // neighbours. Pages start at x = 0, 120 and 240.
            face.rect = {0, 0, kPageWidth - 4.0f, kPageHeight};
            // Red rises and blue falls with the index: (0.2, 0.5, 0.8), then (0.5, 0.5, 0.5), then
            // (0.8, 0.5, 0.2), so the three pages can be told apart.
            face.rgba = {0.2f + 0.3f * static_cast<float>(i), 0.5f, 0.8f - 0.3f * static_cast<float>(i), 1.0f};
            pages[i].setItems({face});
            pages[i].setPosition(kPageWidth * static_cast<float>(i), 0.0f);
            content().addChild(&pages[i]);
        }
    }

protected:
    void onPageChanged(int, int) override { ++changes; }
};

// The kind of the items the shelf's counter bar counts.
constexpr int kShelfFlyingKind = 2;

// The list screen of the shelf's battle log: notes what the entries' buttons open.
struct ShelfBattleLogScreen : ql::IBattleLogScreen {
    // Copies the name instead of keeping the participant, so the summary does not depend on the
    // record living on.
    void openParticipant(const ql::BattleRecord&, const ql::BattleLogParticipant& p) override { participant = p.name.c_str(); }
    void openRound(const ql::BattleRecord&, int index) override { round = index; }
    void openReplay(const ql::BattleRecord&) override { ++replays; }
    std::string participant;
    // -1 means no round was opened; real indices start at 0.
    int round = -1;
    int replays = 0;
};

// Two sample battles: three rounds of a team battle (won, lost, won) with a replay, and a ranked battle
// in which the player came fifth.
std::vector<ql::BattleRecord> shelfBattleRecords() {
    // Builds one participant with a single character. `low` becomes the low half of the id, and
    // "You" has 1 in both battles, the id step() passes as the player's when it fills the list.
    auto member = [](int team, int low, int rank, const char* name) {
        ql::BattleLogParticipant p;
        p.team = team;
        p.id = ql::LongId(0, low);
        p.rank = rank;
        p.name = ql::String(name);
        p.characterCount = 1;
        p.characters = {101, 0, 0};
        return p;
    };
    ql::BattleRecord team;
    // One round per result, alike in everything else, so the entry gets three round lines and the
    // script can press the second.
    for (int result : {1, 0, 1}) {
        ql::BattleRound round;
        round.layout = 1;
        round.result = result;
        round.value = 140;
        round.trophyChange = 8;
        round.replayAvailable = true;
        team.rounds.push_back(round);
    }
    team.participants = {member(0, 1, 0, "You"), member(0, 2, 0, "Ada"), member(1, 3, 0, "Bo"), member(1, 4, 0, "Cy")};
    ql::BattleRecord ranked;
    ql::BattleRound round;
    round.layout = 2;
    round.resultFlag = true;
    round.trophyChange = -2;
    ranked.rounds.push_back(round);
    // The listed ranks are 5, 1 and 2: the participants stand in no rank order, with the player
    // first.
    ranked.participants = {member(0, 1, 5, "You"), member(1, 5, 1, "Dee"), member(2, 6, 2, "Eve")};
    return {team, ranked};
}

// The model of the shelf's two-page popup: a one-frame transition on page 0, done at once on page 1.
struct ShelfPagesModel : ql::TwoPageModel {
    struct OneFrame : ql::TwoPageTransition {
        // Reports the end on the first call, so the transition lasts a single advance.
        bool advance(float) override { return true; }
        void finish() override {}
    };
    int made = 0;
    int asked = 0; // how often page 1 asked whether the model is done
    void update(float) override {}
    std::unique_ptr<ql::TwoPageTransition> makeTransition(ql::MovieClip&) override {
        ++made;
        return std::make_unique<OneFrame>();
    }
    bool finished() const override {
        // finished() is const in the interface, so the count goes through a cast. That is well
        // defined because the model is a non-const member of State.
        ++const_cast<ShelfPagesModel*>(this)->asked;
        return true;
    }
};

// The player the shelf's group card asks: its own state 6, and the entry's join state 2 (it may ask).
struct ShelfGroupPlayer : ql::IGroupCardPlayer {
    int joinState(const ql::GroupEntry&) const override { return 2; }
    int ownState() const override { return 6; }
    bool recordAsksNumber() const override { return false; }
};

// The listener of the shelf's tabbed panel: the tabs whose buttons were pressed.
struct ShelfTabs : ql::ITabbedPanelListener {
    // Indices in the order of the presses; the summary prints how many there were.
    std::vector<int> pressed;
    void onTabButton(int index, bool) override { pressed.push_back(index); }
    void onExtraButton() override {}
};

// The shelf's web view (it loads nothing here) as the web view panel moves it, counting its shows and hides.
struct ShelfWebView : ql::IWebViewHandle {
    // The handle owns the view and passes calls on to it, so the counts below are the number of
    // times the panel really asked for a change.
    ql::WebView view{false, false};
    int shows = 0;
    int hides = 0;
    void show(float x, float y, float width, float height) override {
        view.show(x, y, width, height, 1.0f);
        ++shows;
    }
    void hide() override {
        view.hide();
        ++hides;
    }
    bool canGoBack() const override { return view.canGoBack(); }
};

// Everything the shelf owns and everything it has noted for the summary. It sits on the heap
// behind state_, so the references the callbacks capture keep pointing at the same object. Counts
// and frames that start at -1 mean "has not happened", and summary() uses that to leave clauses
// out. Raw popup pointers are not owned here: showPopup() takes the popup, and the script sets its
// pointer to null once it has closed it.
struct StageWidgetShelf::State {
    ql::Sprite* root = nullptr;
    std::unique_ptr<ql::OfferCard> card;
    std::unique_ptr<ql::OfferCard> copyCard; // on a face made again from the registry
    ql::ClipRegistry registry;
    std::unique_ptr<ql::EventProgressWidget> event;
    // Sum of the dt values given to step(); the event widget reads it as its present time.
    double clock = 0.0;
    // The event widget's answer for the key kOpenValue.
    int openValue = 1;
    std::unique_ptr<ql::ListWidget> list;
    std::unique_ptr<ql::MovieClip> holder; // the toggle, badge and data parts
    std::unique_ptr<ql::MovieClip> toggle;
    std::unique_ptr<ql::ClipController> controller;
    std::unique_ptr<ql::TextBinding> binding;
    std::unique_ptr<ql::OffscreenImage> image;
    // -1 until countPixels() has looked at a picture, so 0 means "looked and found none".
    long long imagePixels = -1;
    ql::ScalableWidget* wrapped = nullptr;
    // The value the controller's callback returns; while it is negative, before the first step(),
    // the callback answers 0.
    int toggleFrame = -1;
    bool badge = false;
    // Popups.
    ql::RequestPanel* request = nullptr;
    int requestMessages = 0;
    // The message types in order of arrival, separated by commas, each with the number it carried
    // in brackets.
    std::string requestTypes;
    int requestState = 0;
    ql::SelectionTabsPopup* selection = nullptr;
    // An unseen home entry of type 79 in its list item; the popup kind its open button opened.
    std::unique_ptr<ql::HomeEntry> entryRecord;
    std::unique_ptr<ql::ModelEntryItem> entryItem;
    ShelfEntryOwner entryOwner;
    int entryPopupKind = -1;
    std::vector<ql::SelectionRequest> commands;
    int selectionEntries = 0;
    ql::OverlayWidget* overlay = nullptr;
    bool overlayShown = false;
    bool overlayRemoved = false;
    int watchedWithCard = -1;     // objects the popup manager watched while the copy card was followed
    int watchedAfterCard = -1;    // and after the card went away
    int overlaysAfterCard = -1;
    bool tooltipShown = false;
    long long facePixels = -1;
    std::string listOrder;
    bool pageMade = false;
    int cardTaps = 0;
    // Declared before the source panel that points at it, so it is destroyed after the panel.
    ShelfSource source;
    std::unique_ptr<ql::BattleModePanel> modePanel;
    std::unique_ptr<ql::LabelBox> labelBox;
    float labelGrowth = 0.0f;
    int modeRows = 0;
    std::string modeTitle;
    std::unique_ptr<ql::SourcePanel> sourcePanel;
    bool sourceCovered = false;
    // A carousel swiped by a touch on the stage, and a one-line entry typed past its width.
    std::unique_ptr<ShelfCarousel> carousel;
    bool carouselSettled = false;
    ql::Sprite entryHolder;
    ql::TextField entryField;
    std::unique_ptr<ql::ScrollingInputField> entry;
    float entryScrolled = -1.0f;   // how far the entry's view scrolled to keep its caret in sight
    float entryCaretInset = -1.0f; // the caret's distance from the window's right edge
    // The count popup of the last frame: its body, and the commands its button queued.
    std::string countBody;
    std::vector<std::pair<int, int>> countCommands;
    bool countClosed = false;
    // The confirm popup of frame 10 (its description, its button labels, its answer) and the titled one.
    std::string confirmText;
    std::string confirmAnswer;
    std::string titledTitle;
    int titledActions = 0;
    // The two-page popup of frame 80 and whether it had closed by frame 86.
    ShelfPagesModel pages;
    bool pagesShown = false;
    bool pagesClosed = false;
    // The command popup of frame 8: its close button queues its target's command.
    std::vector<std::pair<int, int>> commandCommands;
    bool commandClosed = false;
    // The limit popup of frame 9: 2 of 5 held, its main button shows the limit notice.
    std::string limitNotice;
    bool limitClosed = false;
    bool titledClosed = false;
    // Notice lines over the carousel: one per swipe event, the last highlighted.
    ql::NoticeLines notices;
    float noticeSeconds = -1.0f; // the lifetime a new line got
    // From frame 14: the battle log list of the sample records, below the carousel; a round line's and a
    // participant slot's presses.
    ShelfBattleLogScreen battleLogScreen;
    ql::Sprite battleLogContent;
    // The entries are owned here, while the sprite above them in the tree is battleLogContent; the
    // destructor clears the entries first.
    std::vector<std::unique_ptr<ql::BattleLogEntry>> battleLog;
    std::string battleLogResults;
    // A counter bar counting three items that fly from the first card to its text.
    ql::PopupManager* flyingPopups = nullptr;
    ql::TextField counterText;
    std::unique_ptr<ql::CounterBar> counter;
    int counterFlying = -1;
    bool counterDone = false;
    // Frame 10: a static popup, still open a frame later; frame 11: a mode popup naming a value, the
    // map-edit popup sending its map, a section list confirmed.
    ql::StaticPopup* staticPopup = nullptr;
    bool staticStillOpen = false;
    std::string modeMessage;
    std::vector<int> mapEditMessages;
    bool mapEditSent = false;
    // A group card of a type-1 group of 4 members out of 10, with a badge row.
    ShelfGroupPlayer groupPlayer;
    ql::GroupEntry groupEntry;
    // Points into groupList, which owns the card.
    ql::GroupCard* groupCard = nullptr;
    std::unique_ptr<ql::OwnedListWidget> groupList; // owns the card
    // Frame 12: the confirm-command and close-command popups; 13: the tabbed panel; 14 on: a story of
    // three pages, touched at frame 16 (too early) and 46.
    std::vector<std::pair<int, int>> commandPairs;
    int homeRefreshes = 0;
    ShelfTabs tabs;
    int tabShown = -1;
    ql::StoryPopup* story = nullptr;
    int storyEarlyPage = -1;
    int storyPage = -1;
    // A web view panel: busy on frames 2 and 3, so its view hides and comes back 0.2 s later.
    ShelfWebView webView;
    ql::Sprite webFurther;
    std::unique_ptr<ql::WebViewPanel> webPanel;
    // An announcement over the screen and, at frame 3, a countdown bubble left of the group card.
    std::unique_ptr<ql::MovieClip> announcement;
    int announcementSounds = 0;
    std::string countdownText;
    bool countdownLeftOfCard = false;
    // A row info section and a marker row under the group card.
    std::unique_ptr<ql::RowInfoSection> rowInfo;
    std::unique_ptr<ql::CentredMarkerRow> markerRow;
    // Frame 15: a text-entry popup sent an empty text, then a report.
    std::vector<std::string> entryNotices;
    std::vector<std::string> entrySent;
    int sectionCount = 0;
    int sectionApplied = 0;
    bool sectionClosed = false;
};

StageWidgetShelf::StageWidgetShelf(ql::Sprite& root) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // step() hangs the source panel and the battle log here later, so the root has to outlive the
    // script.
    s.root = &root;
    // The registrations come before the first card or clip is built by file and export name.
    ql::registerOfferCardParts();
    ql::registerScreenClipParts();
    // Two offer cards: an item of another player and a bundle whose face is made again by name.
    ql::OfferItem item;
    item.kind = 3;
    item.quantity = 4;
    s.card = ql::OfferCard::create(nullptr, nullptr, item, shelfOffer(1, true), 0, 1);
    s.card->setPosition(kCardX, kCardY);
    // Captures State and not the shelf object, whose address plays no part.
    s.card->setOnClick([&s] { ++s.cardTaps; });
    root.addChild(s.card.get());
    // The first card's face is what fills the registry, so this has to run before the second card
    // asks the registry for a face of the same export name.
    if (ql::MovieClip* face = s.card->getOwnerClip()) {
        ql::registerClipByName(s.registry, *face);
    }
    ql::OfferItem bundle;
    bundle.bonus = true;
    s.copyCard = ql::OfferCard::create(nullptr, s.registry.create(ql::String(ql::OfferCard::kExport)), bundle,
                                       shelfOffer(3, false), 1, 1);
    s.copyCard->setPosition(kCardX + 130.0f, kCardY);
    root.addChild(s.copyCard.get());
    // The web view panel, over the top-left corner.
    s.webPanel = std::make_unique<ql::WebViewPanel>(&s.webView, &s.webFurther, nullptr, nullptr);
    // The box the view is shown in: x from 40 to 340 and y from 60 to 260.
    s.webPanel->controller().x = 40.0f;
    s.webPanel->controller().y = 60.0f;
    s.webPanel->controller().width = 300.0f;
    s.webPanel->controller().height = 200.0f;
    root.addChild(s.webPanel.get());
    // A data row's section and a marker row, below the card.
    s.rowInfo = std::make_unique<ql::RowInfoSection>(ql::String("Arena of Ash"),
                                                     std::vector<ql::String>{ql::String("Ash wastes"), ql::String("Night sky")}, root);
    if (s.rowInfo->clip() != nullptr) {
        s.rowInfo->clip()->setPosition(kCardX + 330.0f, kCardY - 40.0f);
        s.rowInfo->clip()->setScale(0.5f);
    }
    s.markerRow = std::make_unique<ql::CentredMarkerRow>(ql::String("Bravo"), ql::String("12"));
    s.markerRow->setPosition(kCardX + 250.0f, kCardY + 40.0f);
    root.addChild(s.markerRow.get());
    // The announcement of the popup parts' file.
    ql::registerPopupParts();
    // Sounds are counted instead of played; the callback ignores which one was asked for.
    s.announcement = ql::showAnnouncement(ql::String(ql::Popup::kPopupClipFile), [&s](const ql::String&) { ++s.announcementSounds; });
    if (s.announcement != nullptr) {
        root.addChild(s.announcement.get());
    }
    // A group card beside them.
    s.groupEntry.type = 1;
    s.groupEntry.memberCount = 4;
    s.groupEntry.memberLimit = 10;
    s.groupEntry.badgeRowId = 3;
    s.groupEntry.badgeKind = 18;
    s.groupEntry.badgeText = ql::String("Weekly");
    s.groupList = std::make_unique<ql::OwnedListWidget>();
    // addOwned() takes the card and hands back a pointer of a more general type. The cast down
    // holds because the object passed in on this very line is a GroupCard.
    s.groupCard = static_cast<ql::GroupCard*>(s.groupList->addOwned(std::make_unique<ql::GroupCard>(nullptr, &s.groupPlayer)));
    // The card is given the address of the entry in State, filled in above; the entry is set
    // before refresh() so that the refresh has something to show.
    s.groupCard->setEntry(&s.groupEntry);
    s.groupCard->refresh();
    s.groupList->setPosition(kCardX + 330.0f, kCardY - 200.0f);
    root.addChild(s.groupList.get());
    // The event's progress beside them: three entries, the player's own second.
    ql::EventData data;
    // Matches the clock, which also starts at 0, so the event has just arrived when the first
    // frame runs.
    data.arrivedAt = 0.0;
    data.timeValue = 5400;
    data.goal = 50;
    data.goals = {50, 120};
    data.rewardKey = ql::String("Chest");
    data.entries = {{-2, -1, false, 3, 0}, {0, 20, true, 1, 1}, {-3, 9, false, 4, 0}};
    s.event = std::make_unique<ql::EventProgressWidget>(
        data, 1, [&s](int key) { return key == ql::EventProgressWidget::kOpenValue ? s.openValue : 1 << 30; },
        [&s] { return s.clock; });
    s.event->setPosition(kCardX + 200.0f, kCardY - 80.0f);
    root.addChild(s.event.get());
    // A list of three rows sorted by value, with its first page.
    s.list = std::make_unique<ql::ListWidget>();
    // The values are chosen so that the orders differ: rising values give bravo,charlie,alpha,
    // falling ones alpha,charlie,bravo, names alpha,bravo,charlie, and the order of adding
    // bravo,alpha,charlie. The summary thus shows which order the list ended up in.
    const std::pair<int, const char*> rows[] = {{2, "bravo"}, {9, "alpha"}, {5, "charlie"}};
    for (const auto& [value, name] : rows) {
        s.list->addRow(ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile),
                                                ql::String(ql::screen_parts::kMarkExport)),
                       value, ql::String(name));
    }
    ql::sortListItems(*s.list, 0);
    // Read back after sorting, from the list itself, so listOrder is what the widget holds and not
    // what was asked for.
    for (int i = 0; i < s.list->rowCount(); ++i) {
        if (i > 0) {
            s.listOrder += ',';
        }
        s.listOrder += s.list->row(i).name.c_str();
    }
    // The controller makes an empty sprite whatever page it is asked for; what matters here is
    // only whether showPage() reports a page.
    const ql::PageController pages([](int) { return std::make_unique<ql::Sprite>(); }, 0);
    s.pageMade = s.list->showPage(pages, 0);
    s.list->setPosition(kCardX - 110.0f, kCardY - 70.0f);
    root.addChild(s.list.get());
    // The clip parts: a toggle driven by a controller, a text binding on its label, a badge, a part record,
    // the data placeholder and a wrapped slot; an off-screen image of a mark.
    s.holder = ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile), ql::String(ql::screen_parts::kHolderExport));
    s.toggle = ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile), ql::String(ql::screen_parts::kToggleExport));
    // The parts below need both clips. If either could not be made, controller and binding stay
    // null, and step() tests for that.
    if (s.holder != nullptr && s.toggle != nullptr) {
        s.holder->setPosition(kCardX - 160.0f, kCardY + 40.0f);
        root.addChild(s.holder.get());
        s.badge = ql::attachBadgeClip(*s.holder, true) != nullptr;
        ql::placeDataClip(0, *s.holder);
        ql::ClipPartRecord record{s.toggle.get(), s.holder.get()};
        ql::setPartVisible(record, true);
        s.toggle->setPosition(kCardX - 160.0f, kCardY - 10.0f);
        root.addChild(s.toggle.get());
        // The controller asks for its frame through the callback each time, so step() has to set
        // toggleFrame before it calls update().
        s.controller = ql::createClipController([&s] { return s.toggleFrame < 0 ? 0 : s.toggleFrame; }, s.toggle.get(),
                                                false, 0);
        // Shows the event's running time cut to whole units. The event widget was created above
        // and is looked up again at every update.
        s.binding = ql::createTextBinding(s.toggle.get(), ql::String(ql::screen_parts::kToggleOffField), 1,
                                          [&s] { return static_cast<long long>(s.event->runningTime()); }, 1, 0, true);
    }
    if (std::unique_ptr<ql::MovieClip> triple = ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile),
                                                                         ql::String(ql::screen_parts::kTripleExport))) {
        // Taken before the move, since `triple` is empty afterwards while the slot still has to be
        // found inside the clip.
        ql::MovieClip* shown = triple.get();
        s.image = ql::createOffscreenImage(std::move(triple));
        s.wrapped = ql::wrapNamedInstance(*shown, ql::String(ql::screen_parts::kTripleSlots[0]), true);
        // The image stands left of the cards, four times its size and tinted, drawn from its texture.
        s.image->setPosition(kImageX, kImageY);
        s.image->setScale(kImageScale);
        ql::ColorTransform tint;
        // White drawn through this tint becomes about (255, 128, 200). countPixels() looks for
        // that colour, so a change here needs the same change in its ranges.
        tint.multiplyGreen = 128;
        tint.multiplyBlue = 200;
        s.image->setColorTransform(tint);
        root.addChild(s.image.get());
    }
    // The battle mode panel of a duel of four, the local player second.
    s.modePanel = std::make_unique<ql::BattleModePanel>();
    ql::BattleModeInfo mode;
    mode.kind = 8;
    mode.name = ql::String("Duel");
    mode.descriptions[0] = ql::String("Last one standing wins.");
    mode.localTeam = 1;
    const char* names[4] = {"Mira", "You", "Oskar", "Lene"};
    for (int i = 0; i < 4; ++i) {
        ql::ModePlayer player;
        player.name = ql::String(names[i]);
        // Teams alternate: Mira and Oskar are in team 0, You and Lene in team 1, which agrees with
        // localTeam. The values run 100, 200, 300, 400.
        player.team = i % 2;
        player.local = i == 1;
        player.value = 100 * (i + 1);
        mode.players.push_back(player);
    }
    s.modeRows = s.modePanel->build(mode);
    if (ql::MovieClip* clip = s.modePanel->getClip()) {
        // The title is looked up in the panel's first group after build() has filled it; if the
        // group is not found, the summary prints an empty title.
        if (ql::MovieClip* list = clip->findMovieClip(ql::BattleModePanel::kGroups[0])) {
            s.modeTitle = s.modePanel->setTitle(list->findMovieClip("row_2"), {1, 8, 4, true, 3}, false, true).c_str();
        }
    }
    s.modePanel->setPosition(kCardX + 200.0f, kCardY - 330.0f);
    root.addChild(s.modePanel.get());
    // A label box given a text too wide for it: the text wraps and the box grows, below the screen's edge
    // (the shelf's pixel counts stay those of the widgets above).
    s.labelBox = std::make_unique<ql::LabelBox>();
    if (ql::TextField* label = s.labelBox->label()) {
        // Measured before the text is set, because setText() changes the box height. The growth is
        // the difference: from 20 to 60, for example, would be noted as 40.
        const float before = label->getBoxHeight();
        s.labelBox->setText(ql::String("A label box holding more text than fits on one line"), true);
        s.labelGrowth = label->getBoxHeight() - before;
    }
    s.labelBox->setPosition(kCardX, 4000.0f);
    root.addChild(s.labelBox.get());
    s.counterText.setBox({0.0f, 0.0f, 90.0f, 20.0f});
    s.counterText.resolveFont(ql::String("shelf"), false, false, 14);
    s.counterText.setPosition(kCarouselX + 130.0f, kCarouselY + 10.0f);
    root.addChild(&s.counterText);
    // Starts at the middle of the carousel's width, 60 points in, and 8 points above its top edge.
    s.notices.setPosition(kCarouselX + ShelfCarousel::kPageWidth * 0.5f, kCarouselY - 8.0f);
    root.addChild(&s.notices);
    s.carousel = std::make_unique<ShelfCarousel>();
    s.carousel->setPosition(kCarouselX, kCarouselY);
    root.addChild(s.carousel.get());
    s.entryField.setBox({0.0f, 0.0f, 140.0f, 24.0f});
    s.entryField.resolveFont(ql::String("shelf"), false, false, 14);
    s.entryHolder.setPosition(kCarouselX, kCarouselY + 50.0f);
    s.entryHolder.addChild(&s.entryField);
    root.addChild(&s.entryHolder);
    // Wraps the field only after it has its box, its font and its place in the holder.
    s.entry = std::make_unique<ql::ScrollingInputField>(&s.entryField);
    // These hooks are global while the second one captures State, so the destructor has to clear
    // them. It answers yes for the shelf's two cards, which are the targets the script later shows
    // overlays on.
    ql::setOverlayHooks({[] { return 0u; },
                         [&s](ql::DisplayObject* target) { return target == s.card.get() || target == s.copyCard.get(); },
                         nullptr});
}

// Takes apart what others still point to before State is freed. The global hooks go first, because
// they capture State. Then the source panel and the widgets leave their parents, the flying items
// are dropped, and the battle log and the text entry are dismantled from the inside out.
StageWidgetShelf::~StageWidgetShelf() {
    State& s = *state_;
    ql::setOverlayHooks({});
    if (s.sourcePanel != nullptr) {
        s.sourcePanel->removeFromParent();
    }
    for (ql::DisplayObject* shown : std::initializer_list<ql::DisplayObject*>{
             s.card.get(), s.copyCard.get(), s.event.get(), s.modePanel.get(), s.list.get(), s.holder.get(), s.toggle.get(),
             s.image.get(), s.carousel.get(), &s.notices, &s.counterText}) {
        // Some of these can be null: holder, toggle and image if their clips could not be made,
        // and the copy card once frame 10 has destroyed it.
        if (shown != nullptr) {
            shown->removeFromParent();
        }
    }
    // Set at frame 4, so it is null when the popup script never came that far. The flying items
    // are aimed at counterText, a member of State, and must not outlive it.
    if (s.flyingPopups != nullptr) {
        s.flyingPopups->removeFlyingItems(kShelfFlyingKind); // they fly to the shelf's text
    }
    s.battleLog.clear();
    s.battleLogContent.removeFromParent();
    // The entry was built around entryField, so it goes before the holder lets go of that field.
    s.entry.reset();
    s.entryHolder.removeFromParent();
    s.entryHolder.removeAllChildren();
}

// Plays one frame. The first part runs in every frame and works without popups: clock, controller,
// binding, image, carousel and text entry. The rest is a list of blocks, each tied to a frame
// number. The blocks are not sorted by frame; those sharing a number run in the order they are
// written. A block whose number the run never reaches leaves its fields at their defaults, and its
// clause is missing from the summary or shows them.
void StageWidgetShelf::step(ql::Stage& stage, ql::PopupManager* popups, int frame, int frames, float dt) {
    State& s = *state_;
    // Moved on before the event updates, so the widget's clock callback already gives this frame's
    // time.
    s.clock += dt;
    s.event->update(dt);
    if (s.controller != nullptr) {
        // Alternates 0, 1, 0, 1 and is written before update(), which reads it through the
        // callback.
        s.toggleFrame = frame % 2;
        s.controller->update();
        ql::setToggleClip(*s.toggle, frame % 2 == 0);
    }
    if (s.binding != nullptr) {
        // Comes after the event's update, so the label shows the running time of this frame and
        // not of the last.
        s.binding->update();
    }
    if (s.image != nullptr) {
        s.image->update(dt);
    }
    // The carousel: a touch drags it 70 points left over two frames and lets go; it settles on the next page.
    // The entry: the keyboard comes up and a text longer than the field is typed.
    const float touchY = kCarouselY + ShelfCarousel::kPageHeight * 0.5f;
    // 10 points inside the carousel's right edge, so the finger has room to go 70 points left:
    // from 110 to 75 to 40, measured from the carousel's left side.
    const float touchX = kCarouselX + ShelfCarousel::kPageWidth - 10.0f;
    s.notices.update(dt);
    if (frame == 1) {
        if (s.notices.addLine(ql::String("Swipe the carousel"), false, 0.0f) != nullptr) {
            // The newest line is the last one, hence lineCount() - 1. It is asked for its lifetime
            // at once, before the line can run out.
            s.noticeSeconds = s.notices.lineLifetime(s.notices.lineCount() - 1);
        }
        stage.touchBegan(shelfTouch(13, touchX, touchY));
        // The field is made active before the text goes in, as it would be with a keyboard up. The
        // text is deliberately longer than the 140-point field, to make it scroll.
        s.entry->setActive(true);
        s.entry->view().insertText("Meet at the north gate after the second round");
    }
    if (frame == 2 || frame == 3) {
        // Frame 2 gives touchX - 35 and frame 3 gives touchX - 70. The helper sets all positions
        // equal, so the previous one is put back 35 to the right and the start to where the finger
        // went down.
        ql::TouchEvent move = shelfTouch(13, touchX - 35.0f * static_cast<float>(frame - 1), touchY);
        move.previousX = move.x + 35.0f;
        move.startX = touchX;
        stage.touchMoved(move);
    }
    if (frame == 4) {
        // Lets go exactly where frame 3 left the finger, with no movement of its own, under the
        // same touch id 13 as the rest of the drag.
        ql::TouchEvent end = shelfTouch(13, touchX - 70.0f, touchY);
        end.startX = touchX;
        stage.touchEnded(end);
        // Added after the touch has ended, so it names the page current after the release; pages
        // count from 0 and the text from 1.
        s.notices.addLine(ql::String::format("Page %d", s.carousel->getCurrentPage() + 1), true, 1.0f);
    }
    // Measured on the last frame, to give the view time to scroll, and before the entry is made
    // inactive. This stands above the early return, so it also happens without popups.
    if (frame == frames - 1 && frame > 1) {
        // Without a caret rectangle both fields keep -1, and the summary leaves the entry out.
        if (ql::QuadRect bar; s.entryField.caretRect(bar)) {
            ql::ScrollView& view = s.entry->scrollView();
            s.entryScrolled = view.getNegatedX();
            // The caret's place in the text minus the scrolled distance is its place in the
            // window. With a window of 140, a caret at 300 and a scroll of 165 it stands at 135,
            // that is 5 from the right edge.
            s.entryCaretInset = s.entry->viewWidth() - (bar.left - view.getNegatedX());
        }
        s.entry->setActive(false);
    }
    // Worked out again every frame, so the summary reports the state of the last one. Up to frame
    // 4 the finger is still at work and it stays false.
    s.carouselSettled = frame > 4 && !s.carousel->isMoving();
    // The script below needs frames 1 to 7 to complete its basic steps; blocks with higher numbers
    // wait for longer runs.
    if (popups == nullptr || frames < 8) {
        return;
    }
    if (frame == 1) {
        // A pending request of 4821: its action button pressed by a touch on the stage.
        const int64_t value = 4821;
        auto made = ql::createRequestPanel(&value, this, [&s](int, int type, const int64_t* carried) {
            ++s.requestMessages;
            char entry[48];
            // The comma goes in only from the second message on. A type 3 carrying 4821 followed
            // by a type 4 without a number would read "3 (4821),4".
            std::snprintf(entry, sizeof entry, "%s%d", s.requestTypes.empty() ? "" : ",", type);
            s.requestTypes.append(entry);
            if (carried != nullptr) {
                std::snprintf(entry, sizeof entry, " (%lld)", static_cast<long long>(*carried));
                s.requestTypes.append(entry);
            }
            return true;
        });
        made->setAnimatesOpen(false);
        // The raw pointer is taken before the move, because `made` is empty afterwards. If
        // showPopup() refuses the panel, the pointer is dropped so that later frames do not use
        // it. The other popups below follow the same pattern.
        s.request = made.get();
        if (!popups->showPopup(std::move(made))) {
            s.request = nullptr;
        }
    }
    if (frame == 2 && s.request != nullptr && s.request->actionButton() != nullptr) {
        // The request's action button, then a tap on the first offer card through the stage.
        s.request->onButtonPressed(*s.request->actionButton());
        // Read before close(), while the panel still holds the state the press left it in.
        s.requestState = s.request->requestState();
        s.request->close();
        s.request = nullptr;
        // Down and up at one point make a tap. It goes through the stage, so it reaches the card
        // only if the stage finds the card there; cardTaps shows whether it did.
        stage.touchBegan(shelfTouch(11, kCardX, kCardY + 10.0f));
        stage.touchEnded(shelfTouch(11, kCardX, kCardY + 10.0f));
    }
    if (frame == 3) {
        // The selection popup for subject 7: the third tab, applied.
        ql::SelectionSource source;
        // Each tab has its own range of numbers: tab 2 offers 0, 21, 22 and 23. Subject 7
        // currently has 22, while 21 is the default, so an applied command can be traced to its
        // tab.
        source.items = [](int tab) { return std::vector<int>{0, 10 * tab + 1, 10 * tab + 2, 10 * tab + 3}; };
        source.current = [](int subject, int tab) { return subject != 0 ? 10 * tab + 2 : 10 * tab + 1; };
        source.defaultItem = [](int tab) { return 10 * tab + 1; };
        source.displayName = [](int subject) { return ql::String::format("hero %d", subject); };
        // Commands are collected here and sent nowhere; the summary prints how many there are and
        // the slot code of the last one.
        source.queue = [&s](const ql::SelectionRequest& command) { s.commands.push_back(command); };
        auto made = std::make_unique<ql::SelectionTabsPopup>(7, false, std::move(source));
        s.selection = made.get();
        if (!popups->showPopup(std::move(made))) {
            s.selection = nullptr;
        }
    }
    if (frame == 4 && s.selection != nullptr) {
        if (ql::GameButton* tab = s.selection->tabButton(2)) {
            s.selection->onButtonPressed(*tab);
        }
        // The apply button is pressed only while the popup shows it, so no command is noted if the
        // change of tab does not bring it up.
        if (s.selection->applyButton() != nullptr && s.selection->applyShown()) {
            s.selection->onButtonPressed(*s.selection->applyButton());
        }
        s.selectionEntries = s.selection->entryCount();
        s.selection->close();
        s.selection = nullptr;
    }
    if (frame == 5) {
        s.overlay = ql::showOverlay(2, false, s.card.get());
        s.overlayShown = s.overlay != nullptr;
        auto bubble = std::make_unique<ql::TooltipBubble>(0, true, 1, 0.0f, 0.0f);
        // Sized before it is shown, as showTooltip() takes the bubble over together with its
        // position.
        bubble->resizeBackground(80.0f, 24.0f);
        s.tooltipShown = popups->showTooltip(std::move(bubble), 1, kCardX, kCardY - 80.0f) != nullptr;
    }
    // Goes directly onto the root and not through the popup manager, so the script has to remove
    // it itself on the next frame.
    if (frame == 7) {
        // A panel of the shelf's data object over the whole screen; its OK button tapped next frame.
        s.sourcePanel = std::make_unique<ql::SourcePanel>(&s.source);
        s.root->addChild(s.sourcePanel.get());
        if (ql::MovieClip* backdrop = s.sourcePanel->backdrop()) {
            const ql::QuadRect box = backdrop->getStageBounds();
            s.sourceCovered = box.left <= 0.0f && box.top <= 0.0f;
        }
    }
    if (frame == 8 && s.sourcePanel != nullptr && s.sourcePanel->button() != nullptr) {
        const ql::QuadRect box = s.sourcePanel->button()->getStageBounds();
        // The middle of the button in stage coordinates, rounded down to whole points: edges at
        // 100 and 161 give 130.5 and so 130. Taking it from the bounds keeps the tap on target if
        // the layout moves.
        const float x = std::floor((box.left + box.right) * 0.5f), y = std::floor((box.top + box.bottom) * 0.5f);
        stage.touchBegan(shelfTouch(12, x, y));
        stage.touchEnded(shelfTouch(12, x, y));
        // Only after the touch has ended, so that the button's press has reached the source before
        // the panel is destroyed.
        s.sourcePanel->removeFromParent();
        s.sourcePanel.reset();
    }
    if (frame == 9 && s.copyCard != nullptr) {
        // An overlay over the copy card; next frame the card leaves the shelf and the overlay goes with it.
        if (ql::showOverlay(3, false, s.copyCard.get()) != nullptr) {
            // Stays -1 when no overlay was shown, and then frame 10 skips its half of the test.
            s.watchedWithCard = popups->watchedCount();
        }
    }
    if (frame == 10 && s.copyCard != nullptr && s.watchedWithCard >= 0) {
        s.copyCard->removeFromParent();
        // The popup manager is told while the card still exists, because it compares or follows
        // the object by this pointer. Only then is the card destroyed, and the counts are read
        // after that.
        popups->objectGone(s.copyCard.get());
        s.copyCard.reset();
        s.watchedAfterCard = popups->watchedCount();
        s.overlaysAfterCard = popups->overlayCount();
    }
    if (frame == 14) {
        // The list shows what the store holds; the offline run has no server to fill it.
        if (ql::BattleLogStore::instance().records.empty()) {
            ql::BattleLogStore::instance().records = shelfBattleRecords();
        }
        s.battleLogContent.setPosition(kCarouselX + 200.0f, kCarouselY + 60.0f);
        s.battleLogContent.setScale(0.5f);
        s.root->addChild(&s.battleLogContent);
        const ql::LongId player(0, 1); // the samples' own participant
        ql::fillBattleLogList(&s.battleLogScreen, s.battleLogContent, 0.0f, s.battleLog, &player);
        for (const std::unique_ptr<ql::BattleLogEntry>& entry : s.battleLog) {
            // A missing clip or field is written as "-", so the list of results keeps one place
            // per entry.
            const ql::TextField* result = entry->getClip() != nullptr ? entry->getClip()->findTextField("result_text") : nullptr;
            s.battleLogResults += (s.battleLogResults.empty() ? "" : ", ") +
                                  std::string(result != nullptr ? result->getText().c_str() : "-");
        }
        // Index 1 is the second round line, hence the test for more than one. The press comes back
        // through battleLogScreen, which notes the round.
        if (!s.battleLog.empty() && s.battleLog[0]->roundButtons().size() > 1) {
            s.battleLog[0]->roundButtons()[1]->press();
        }
        // Slot 2 is the third one, hence a count above 2.
        if (!s.battleLog.empty() && s.battleLog[0]->participantSlotCount() > 2) {
            s.battleLog[0]->participantSlot(2)->press();
        }
    }
    if (frame == 4 && s.card != nullptr) {
        // Three items fly from the first card to the counter's text; the bar counts them in from 7 of 10.
        s.flyingPopups = popups;
        // The bar is made only if the items took off. It starts at 7 of 10, so three arrivals fill
        // it exactly.
        if (popups->addFlyingItem(s.card.get(), kShelfFlyingKind, 3, false, &s.counterText) != nullptr) {
            ql::CounterBar::Parts parts;
            parts.countText = &s.counterText;
            // The bar counts the popup manager's items of the kind (no source of its own).
            s.counter = std::make_unique<ql::CounterBar>(popups, kShelfFlyingKind, true, parts, 7, 10, 10);
        }
    }
    if (s.counter != nullptr) {
        s.counterDone = s.counter->update(dt);
        // Asked after the bar's update, so the summary's number belongs to the same moment as
        // counterDone.
        s.counterFlying = s.flyingPopups != nullptr ? s.flyingPopups->getFlyingCount(kShelfFlyingKind) : 0;
    }
    if (frame == 80) {
        // Late, as it drops the items still flying: the counter bar has counted its three in by now.
        s.pagesShown = popups->showPopup(std::make_unique<ql::TwoPagePopup>(&s.pages));
    }
    if (frame == 86 && s.pagesShown) {
        // Six frames after it was shown the popup should no longer be found under its kind; that
        // is what the summary calls closed.
        s.pagesClosed = popups->findPopupByType(ql::two_page_popup::kKind) == nullptr; // closing or gone
    }
    if (frame == 8) {
        auto made = std::make_unique<ql::CommandPopup>(ql::String("Gift"), ql::String("A gift is waiting."), 41, false,
                                                       [&s](int target, int logValue) { s.commandCommands.emplace_back(target, logValue); });
        ql::CommandPopup* command = made.get();
        // `command` is used only after showPopup() has accepted the popup, and the order of the
        // two conditions ensures that. The blocks below rely on the same rule.
        if (popups->showPopup(std::move(made)) && command->closeButton() != nullptr) {
            command->onButtonPressed(*command->closeButton());
            // Either state counts, since a popup may spend some frames closing before it is
            // closed.
            s.commandClosed = command->isClosing() || command->isClosed();
        }
    }
    if (frame == 9) {
        auto made = std::make_unique<ql::LimitPopup>(popups, [] { return ql::LimitState{5, 2}; }, nullptr);
        ql::LimitPopup* limit = made.get();
        if (popups->showPopup(std::move(made)) && limit->mainButton() != nullptr) {
            limit->onButtonPressed(*limit->mainButton());
            limit->onButtonPressed(*limit->mainButton()); // closing: no second notice
            s.limitClosed = limit->isClosing() || limit->isClosed();
            // The cast relies on popups of the notice kind being TextPopups. The text is copied
            // out before the notice is closed.
            if (const auto* notice = static_cast<const ql::TextPopup*>(popups->findPopupByType(ql::limit_popup::kNoticeKind))) {
                s.limitNotice = notice->getText().c_str();
            }
            popups->closePopupOfKind(ql::limit_popup::kNoticeKind);
        }
    }
    if (frame == 10) {
        // A purchase question answered by its first button, then a titled notice closed by its button.
        auto confirm = std::make_unique<ql::ConfirmPopup>(2, [&s](bool yes) { s.confirmAnswer = yes ? "yes" : "no"; });
        ql::ConfirmPopup* question = confirm.get();
        if (popups->showPopup(std::move(confirm)) && question->okButton() != nullptr && question->description() != nullptr) {
            const ql::TextField* ok = ql::findButtonField(question->okButton(), "ok_label");
            const ql::TextField* cancel = ql::findButtonField(question->cancelButton(), "cancel_label");
            // Holds the closing quote but not the opening one, which summary() adds. A question
            // "Buy?" with Yes and No is kept as Buy?" (Yes / No).
            s.confirmText = std::string(question->description()->getText().c_str()) + "\" (" +
                            (ok != nullptr ? ok->getText().c_str() : "") + " / " +
                            (cancel != nullptr ? cancel->getText().c_str() : "") + ")";
            // The texts were copied first, because this press answers the question and fills
            // confirmAnswer through the callback.
            question->onButtonPressed(*question->okButton());
        }
        auto titled = std::make_unique<ql::TitledPopup>(ql::String("Daily reward"), ql::String("Come back tomorrow."),
                                                        ql::String("Thanks"), [&s] { ++s.titledActions; });
        ql::TitledPopup* notice = titled.get();
        if (popups->showPopup(std::move(titled)) && notice->button() != nullptr) {
            if (const ql::TextField* title = ql::findPopupField(*notice, "title")) {
                s.titledTitle = title->getText().c_str();
            }
            notice->onButtonPressed(*notice->button());
            s.titledClosed = notice->isClosing() || notice->isClosed();
        }
    }
    if (frame == 11) {
        // A count popup of 12 of 30 whose button takes target 77: shown, pressed, closed.
        auto made = std::make_unique<ql::CountPopup>(ql::CountRecord{77, false, 12, 30}, [&s](int target, int logValue) {
            s.countCommands.emplace_back(target, logValue);
        });
        ql::CountPopup* count = made.get();
        if (popups->showPopup(std::move(made)) && count->button() != nullptr) {
            if (const ql::TextField* body = count->bodyField()) {
                s.countBody = body->getText().c_str();
            }
            count->onButtonPressed(*count->button());
            s.countClosed = count->isClosing() || count->isClosed();
        }
    }
    if (frame == 10) {
        // Left open on purpose: the next frame checks that it is still there and closes it.
        auto made = std::make_unique<ql::StaticPopup>(ql::String("Maintenance"), ql::String("Back soon."));
        s.staticPopup = made.get();
        if (!popups->showPopup(std::move(made))) {
            s.staticPopup = nullptr;
        }
    }
    if (frame == 11) {
        if (s.staticPopup != nullptr) {
            // Compares the popup found by kind with the one remembered, so another popup of the
            // same kind would not pass for it.
            s.staticStillOpen = popups->findPopupByType(ql::static_popup::kKind) == s.staticPopup && s.staticPopup->isOpenOrIdle();
            popups->closePopupOfKind(ql::static_popup::kKind);
            s.staticPopup = nullptr;
        }
        auto mode = std::make_unique<ql::ModePopup>();
        ql::ModePopup* shown = mode.get();
        if (popups->showPopup(std::move(mode))) {
            shown->showValue(250 * 1024); // 250 KB to download
            if (const ql::TextField* message = shown->messageField()) {
                s.modeMessage = message->getText().c_str();
            }
        }
        ql::MapEditSubmission submission;
        submission.hasMap = [] { return true; };
        // isSent and markSent work on the same flag. The first press sets it, and the second finds
        // it set, which is why the button is pressed twice below. The summary prints the number of
        // messages that went out.
        submission.isSent = [&s] { return s.mapEditSent; };
        submission.markSent = [&s] { s.mapEditSent = true; };
        submission.enterState = [](int) {};
        submission.send = [&s](int type) { s.mapEditMessages.push_back(type); };
        auto mapEdit = std::make_unique<ql::MapEditPopup>(std::move(submission), s.mapEditSent);
        ql::MapEditPopup* edit = mapEdit.get();
        if (popups->showPopup(std::move(mapEdit)) && edit->mainButton() != nullptr) {
            edit->onButtonPressed(*edit->mainButton());
            edit->onButtonPressed(*edit->mainButton()); // sent: nothing more goes out
            if (edit->closeButton() != nullptr) {
                edit->onButtonPressed(*edit->closeButton());
            }
        }
        ql::SectionListSource source;
        source.mapEditCurrent = [] { return false; };
        source.applySelection = [&s] { ++s.sectionApplied; };
        auto sections = std::make_unique<ql::SectionListPopup>(std::move(source));
        ql::SectionListPopup* list = sections.get();
        if (popups->showPopup(std::move(sections)) && list->confirmButton() != nullptr) {
            // Counted before the confirm press, while the list is certainly still complete.
            s.sectionCount = static_cast<int>(list->sections().size());
            list->onButtonPressed(*list->confirmButton());
            s.sectionClosed = !list->isOpenOrIdle();
        }
    }
    if (frame == 3 && s.groupCard != nullptr) {
        auto bubble = std::make_unique<ql::TransientPopup>(2, 41);
        ql::MovieClip* countdown = ql::showCountdownBubble(*bubble, 30, 12);
        auto arrow = std::make_unique<ql::Shape>();
        ql::ShapeItem tip;
        // A square of 12 by 12 around its own origin, so placing the arrow places its middle.
        tip.rect = {-6, -6, 6, 6};
        tip.rgba = {0.9f, 0.8f, 0.3f, 1.0f};
        arrow->setItems({tip});
        ql::DisplayObject* shownArrow = bubble->addListItem(std::move(arrow));
        // The bubble is laid out against the group card before anyone shows it. If a piece is
        // missing or the layout fails, the block is skipped and the bubble is freed at the end of
        // the scope.
        if (countdown != nullptr && shownArrow != nullptr && bubble->layoutArrow(*shownArrow, *s.groupCard, 3, 4.0f)) {
            if (const ql::TextField* field = countdown->findTextField(ql::countdown_bubble::kField)) {
                s.countdownText = field->getText().c_str();
            }
            // Both boxes are in stage coordinates: a right edge at or before the card's left edge
            // means they do not overlap sideways. This is read before the bubble is moved away.
            s.countdownLeftOfCard = bubble->getStageBounds().right <= s.groupCard->getStageBounds().left;
            popups->showTransientPopup(std::move(bubble));
        }
    }
    if (s.webPanel != nullptr && (frame == 2 || frame == 4)) {
        // True at frame 2 and false at frame 4, so frame 3 in between is busy as well.
        s.webPanel->controller().busy = frame == 2;
    }
    if (frame == 12) {
        auto confirm = std::make_unique<ql::ConfirmCommandPopup>(
            ql::String("Claim"), ql::String("Claim the reward?"), 5, false,
            [&s](int target, int logValue) { s.commandPairs.emplace_back(target, logValue); }, [&s] { ++s.homeRefreshes; });
        ql::ConfirmCommandPopup* question = confirm.get();
        if (popups->showPopup(std::move(confirm), false, true) && question->okButton() != nullptr) {
            // This press and the outside close below write into the same list, so commandPairs
            // holds them in order: target 5 for the first popup and target 9 for the second, if
            // each queues its command.
            question->onButtonPressed(*question->okButton());
        }
        auto closing = std::make_unique<ql::CloseCommandPopup>(
            ql::String("Gift"), ql::String("A gift is waiting."), 9, false,
            [&s](int target, int logValue) { s.commandPairs.emplace_back(target, logValue); });
        ql::CloseCommandPopup* gift = closing.get();
        if (popups->showPopup(std::move(closing), false, true)) {
            gift->closeFromOutside();
        }
    }
    if (frame == 13) {
        auto made = std::make_unique<ql::TabbedPanel>(&s.tabs);
        ql::TabbedPanel* panel = made.get();
        if (popups->showPopup(std::move(made), false, true) && panel->tabButton(3) != nullptr) {
            panel->onButtonPressed(*panel->tabButton(3));
            // The tab counts as shown only if its clip is visible; otherwise the value stays -1
            // and the summary leaves the panel out.
            s.tabShown = panel->tabClip(3) != nullptr && panel->tabClip(3)->isVisible() ? panel->selectedTab() : -1;
            panel->close();
        }
    }
    if (frame == 15) {
        ql::TextEntryHooks hooks;
        hooks.send = [&s](const ql::String& text) { s.entrySent.emplace_back(text.c_str()); };
        hooks.showFloatingText = [&s](const ql::String& text) { s.entryNotices.emplace_back(text.c_str()); };
        auto made = std::make_unique<ql::TextEntryPopup>(ql::String("Report a problem"), ql::String("Send"), std::move(hooks));
        ql::TextEntryPopup* entry = made.get();
        if (popups->showPopup(std::move(made), false, true) && entry->entry() != nullptr && entry->sendButton() != nullptr) {
            // The first press comes with an empty text, the second after a text was set. The two
            // hooks write into separate lists, so a refusal and a sent report can be told apart.
            entry->onButtonPressed(*entry->sendButton());
            entry->entry()->setText(ql::String("Lag at the gate"));
            entry->onButtonPressed(*entry->sendButton());
            entry->close();
        }
    }
    if (frame == 14) {
        auto made = std::make_unique<ql::StoryPopup>(
            std::vector<ql::String>{ql::String("Long ago"), ql::String("A hero came"), ql::String("The end")});
        s.story = made.get();
        if (!popups->showPopup(std::move(made), false, true)) {
            s.story = nullptr;
        }
    }
    if ((frame == 16 || frame == 46) && s.story != nullptr && popups->findPopupByType(s.story->getPopupKind()) != nullptr) {
        // The same touch at two moments: the page after frame 16 goes into storyEarlyPage, the
        // page after frame 46 into storyPage.
        s.story->onTouchEnd(shelfTouch(7, 0.0f, 0.0f));
        (frame == 16 ? s.storyEarlyPage : s.storyPage) = s.story->page();
    }
    if (frame == 6 && s.overlay != nullptr) {
        s.overlayRemoved = ql::removeFromRendererOverlay(*popups, s.overlay);
        // Forgotten right after the removal, so the overlay is not touched again.
        s.overlay = nullptr;
        popups->refreshTopPopup(); // the tooltip goes with it
    }
    if (frame == 7 && s.entryItem == nullptr) {
        // The entry's list item pressed: the owner marks it seen, its popup opens; then it is closed.
        s.entryRecord = ql::createHomeEntry(79);
        s.entryRecord->number = 5;
        // The item refers to the record, so the record is made first and kept in State beside it.
        // The null test above means this happens once.
        s.entryItem = std::make_unique<ql::ModelEntryItem>(*s.entryRecord, &s.entryOwner, nullptr);
        if (s.entryItem->openButton() != nullptr) {
            s.entryItem->onButtonPressed(*s.entryItem->openButton());
        }
        if (ql::Popup* opened = popups->findPopupByType(ql::entryItemPopupKind(79))) {
            // Noted before close(). If no popup of the expected kind is open, the value stays -1.
            s.entryPopupKind = opened->getKind();
            opened->close();
        }
    }
}

// Counts two known colours in a finished picture. The picture has 4 bytes a pixel, rows from the
// top without gaps between them, width times height pixels in all. Both counts start again at 0 on
// each call, so the last picture wins.
void StageWidgetShelf::countPixels(const uint8_t* rgba, int width, int height) {
    State& s = *state_;
    s.facePixels = 0;
    // A box of 120 by 160 around the card's position, so at most 19200 pixels. Parts outside the
    // picture are skipped by the test inside.
    for (int y = static_cast<int>(kCardY) - 80; y < static_cast<int>(kCardY) + 80; ++y) {
        for (int x = static_cast<int>(kCardX) - 60; x < static_cast<int>(kCardX) + 60; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) {
                continue;
            }
            // Worked out in size_t, so a large picture cannot overflow an int. With a width of
            // 800, the pixel at x = 3, y = 2 starts at byte (1600 + 3) * 4 = 6412.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // Each channel may be off by 2: a red of 213 counts, 217 does not. The bytes widen to
            // int before the subtraction, so values below the target give a proper negative
            // difference.
            s.facePixels += std::abs(p[0] - 214) <= 2 && std::abs(p[1] - 232) <= 2 && std::abs(p[2] - 250) <= 2 ? 1 : 0;
        }
    }
    // The off-screen image's tinted square (the white of its parts through the tint) in its box.
    if (s.image != nullptr) {
        s.imagePixels = 0;
        const ql::QuadRect box = s.image->getStageBounds();
        for (int y = static_cast<int>(box.top); y < static_cast<int>(std::ceil(box.bottom)); ++y) {
            // The right and bottom edges are rounded up so that partly covered pixels are
            // included: a right edge at 50.25 makes x run up to 50.
            for (int x = static_cast<int>(box.left); x < static_cast<int>(std::ceil(box.right)); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                // Ranges around the tinted white of about (255, 128, 200): green within 17 to 23
                // of it, blue within 25 below and 15 above, red nearly full.
                s.imagePixels += p[0] >= 230 && p[1] >= 105 && p[1] <= 145 && p[2] >= 175 && p[2] <= 215 ? 1 : 0;
            }
        }
    }
}

// Puts the line together from what State holds, without changing anything. It opens with ", a
// widget shelf (" and ends with ")", so it fits behind another summary. The first clause is always
// written; the later ones are added only if their part of the script left a result.
std::string StageWidgetShelf::summary() const {
    const State& s = *state_;
    char line[768];
    // The price is read from the card's own text field, so it is the text on display and not the
    // number the offer was made with.
    const ql::TextField* price = s.card != nullptr && s.card->getOwnerClip() != nullptr
                                     ? s.card->getOwnerClip()->findTextField(ql::OfferCard::kPriceText)
                                     : nullptr;
    std::snprintf(line, sizeof line,
                  ", a widget shelf (offer cards \"%s\" (tapped %d time(s)) and a copy made by name; event at %s, %d entries; list %s%s; "
                  "request sent %d message(s) of types %s, state %d; selection applied %zu time(s) with slot code %d "
                  "over %d items; overlay %s%s; tooltip %s; a source panel%s, its button pressed %d time(s); a battle mode panel of %d rows titled \"%s\"; toggle on frame %d%s",
                  price != nullptr ? price->getText().c_str() : "", s.cardTaps, s.event->timeText().c_str(), s.event->statusCount(),
                  s.listOrder.c_str(), s.pageMade ? " with its first page" : "", s.requestMessages, s.requestTypes.c_str(),
                  s.requestState, s.commands.size(), s.commands.empty() ? -1 : s.commands.back().slotCode,
                  s.selectionEntries, s.overlayShown ? "shown" : "not shown", s.overlayRemoved ? " then removed" : "",
                  s.tooltipShown ? "shown" : "not shown", s.sourceCovered ? " over the whole screen" : "",
                  s.source.presses, s.modeRows, s.modeTitle.c_str(), s.toggle != nullptr ? s.toggle->getCurrentFrame() : -1,
                  s.badge ? ", a gold badge" : "");
    std::string text = line;
    if (s.carousel != nullptr) {
        char carousel[200];
        std::snprintf(carousel, sizeof carousel, "; a carousel swiped to page %d of %d (%d page change(s))%s",
                      s.carousel->getCurrentPage() + 1, s.carousel->getPageCount(), s.carousel->changes,
                      s.carouselSettled ? ", settled" : "");
        text += carousel;
    }
    if (s.entryScrolled >= 0.0f) {
        char entry[160];
        std::snprintf(entry, sizeof entry, "; an entry of %d characters scrolled %.0f points, its caret %.0f points inside",
                      s.entry->text().getCharacterCount(), s.entryScrolled, s.entryCaretInset);
        text += entry;
    }
    // The newest line is called highlighted if its blue is weakened, the trace its colour
    // transform leaves; a full 255 reads as plain.
    if (s.notices.lineCount() > 0) {
        char notices[160];
        std::snprintf(notices, sizeof notices, "; %d notice line(s) over it for %.0f s each, the newest %s", s.notices.lineCount(),
                      static_cast<double>(s.noticeSeconds),
                      s.notices.line(s.notices.lineCount() - 1)->getColorTransform().multiplyBlue < 255 ? "highlighted" : "plain");
        text += notices;
    }
    if (!s.battleLog.empty()) {
        char log[320];
        std::snprintf(log, sizeof log, "; a battle log of %zu entries (%d round lines; results %s), round %d and participant \"%s\" opened",
                      s.battleLog.size(), s.battleLog[0]->roundWidgetCount(), s.battleLogResults.c_str(),
                      s.battleLogScreen.round, s.battleLogScreen.participant.c_str());
        text += log;
    }
    if (s.counter != nullptr) {
        char counter[160];
        std::snprintf(counter, sizeof counter, "; a counter bar at \"%s\" with %d item(s) still flying to it%s",
                      s.counterText.getText().c_str(), s.counterFlying, s.counterDone ? ", done" : "");
        text += counter;
    }
    if (!s.countBody.empty()) {
        char count[200];
        std::snprintf(count, sizeof count, "; a count popup \"%s\"%s, %zu command(s) queued (%d, %d)", s.countBody.c_str(),
                      s.countClosed ? " closed by its button" : "", s.countCommands.size(),
                      s.countCommands.empty() ? -1 : s.countCommands.back().first,
                      s.countCommands.empty() ? -1 : s.countCommands.back().second);
        text += count;
    }
    if (!s.confirmText.empty()) {
        // Adds the opening quote; the closing one is already inside confirmText.
        text += "; a confirm popup \"" + s.confirmText + " answered " + (s.confirmAnswer.empty() ? "nothing" : s.confirmAnswer);
    }
    if (!s.titledTitle.empty()) {
        text += "; a titled popup \"" + s.titledTitle + "\"" + (s.titledClosed ? " closed by its button" : "") + ", " +
                std::to_string(s.titledActions) + " action(s)";
    }
    if (s.pagesShown) {
        // The model is asked whether it is finished only on page 1, so a count above 0 shows that
        // the popup got there.
        text += "; a two-page popup with " + std::to_string(s.pages.made) + " transition(s) on page 0, page 1 " +
                (s.pages.asked > 0 ? "reached" : "not reached") + (s.pagesClosed ? ", closed" : "");
    }
    if (s.commandClosed) {
        text += "; a command popup closed by its close button, " + std::to_string(s.commandCommands.size()) + " command(s) queued";
        for (const auto& [target, logValue] : s.commandCommands) {
            text += " (" + std::to_string(target) + ", " + std::to_string(logValue) + ")";
        }
    }
    if (!s.limitNotice.empty()) {
        text += "; a limit popup showing \"" + s.limitNotice + "\"" + (s.limitClosed ? " and closed" : "");
    }
    if (s.groupCard != nullptr && s.groupCard->getOwnerClip() != nullptr) {
        const ql::MovieClip* face = s.groupCard->getOwnerClip();
        text += "; a group card \"" + std::string(s.groupCard->statusText().c_str()) + "\" (" +
                (s.groupCard->actionButton() != nullptr && s.groupCard->actionButton()->isEnabled() ? "on" : "off") +
                "), members \"" + s.groupCard->countText().c_str() + "\", look " +
                face->getFrameLabel(face->getCurrentFrame()).c_str() + (s.groupCard->badgeClip() != nullptr ? ", a badge" : "");
    }
    if (!s.entrySent.empty()) {
        text += "; a text-entry popup that refused an empty text (\"" + (s.entryNotices.empty() ? std::string() : s.entryNotices[0]) +
                "\") and sent \"" + s.entrySent[0] + "\"";
    }
    if (s.rowInfo != nullptr && s.rowInfo->clip() != nullptr) {
        text += "; a row section \"" + std::string(s.rowInfo->lineText().c_str()) + "\" over " +
                std::to_string(s.rowInfo->entryCount()) + " entries";
    }
    if (s.markerRow != nullptr && s.markerRow->marker() != nullptr) {
        text += "; a marker row with its marker " + std::string(s.markerRow->marker()->isVisible() ? "shown" : "hidden") +
                " under its first text";
    }
    if (s.announcement != nullptr) {
        text += "; an announcement of " + std::to_string(s.announcement->getFrameCount()) + " frames with " +
                std::to_string(s.announcementSounds) + " sound(s)";
    }
    if (!s.countdownText.empty()) {
        text += "; a countdown bubble \"" + s.countdownText + "\"" + (s.countdownLeftOfCard ? " left of the group card" : "");
    }
    if (s.webPanel != nullptr && s.webView.shows > 0) {
        text += "; a web view panel that showed its view " + std::to_string(s.webView.shows) + " time(s) and hid it " +
                std::to_string(s.webView.hides) + " time(s), " + (s.webPanel->controller().shown ? "shown" : "hidden");
    }
    if (!s.commandPairs.empty()) {
        text += "; command popups queued";
        for (const auto& [target, logValue] : s.commandPairs) {
            text += " (" + std::to_string(target) + ", " + std::to_string(logValue) + ")";
        }
        text += ", the home refreshed " + std::to_string(s.homeRefreshes) + " time(s)";
    }
    if (s.tabShown >= 0) {
        text += "; a tabbed panel showing tab " + std::to_string(s.tabShown) + " after " + std::to_string(s.tabs.pressed.size()) +
                " press(es)";
    }
    if (s.storyPage >= 0) {
        // Pages are stored from 0 and printed from 1, so a story still on its first page after the
        // early touch reads as page 1.
        text += "; a story popup on page " + std::to_string(s.storyPage + 1) + " (page " + std::to_string(s.storyEarlyPage + 1) +
                " after an early touch)";
    }
    if (s.staticStillOpen) {
        text += "; a static popup still open a frame later";
    }
    if (!s.modeMessage.empty()) {
        text += "; a mode popup \"" + s.modeMessage + "\"";
    }
    if (!s.mapEditMessages.empty()) {
        text += "; a map-edit popup sent " + std::to_string(s.mapEditMessages.size()) + " message(s) of type " +
                std::to_string(s.mapEditMessages.front());
    }
    if (s.sectionCount > 0) {
        text += "; a section list of " + std::to_string(s.sectionCount) + " sections confirmed " +
                std::to_string(s.sectionApplied) + " time(s)" + (s.sectionClosed ? ", closed" : "");
    }
    if (s.entryItem != nullptr) {
        text += "; an entry item of type " + std::to_string(s.entryRecord->getType()) + " opened popup kind " +
                std::to_string(s.entryPopupKind) + ", marked seen " + std::to_string(s.entryOwner.seen) + " time(s)";
    }
    // Printed once the overlay was up. If the run ended before frame 10, the two later numbers are
    // still -1.
    if (s.watchedWithCard >= 0) {
        char followed[160];
        std::snprintf(followed, sizeof followed,
                      "; an overlay following the copy card (%d object(s) watched), gone with the card (%d watched, %d overlay(s))",
                      s.watchedWithCard, s.watchedAfterCard, s.overlaysAfterCard);
        text += followed;
    }
    if (s.labelBox != nullptr && s.labelBox->label() != nullptr) {
        char label[120];
        std::snprintf(label, sizeof label, "; a label box wrapped to %s, %.0f points taller",
                      s.labelBox->label()->isMultiline() ? "lines" : "one line", static_cast<double>(s.labelGrowth));
        text += label;
    }
    if (s.image != nullptr) {
        char image[160];
        std::snprintf(image, sizeof image, "; an off-screen image of its parts drawn %d time(s) into its texture",
                      s.image->renderCount());
        text += image;
        // Appended only after a picture was examined; without one, the clause ends at the number
        // of renders.
        if (s.imagePixels >= 0) {
            std::snprintf(image, sizeof image, ", %lld tinted pixels shown", s.imagePixels);
            text += image;
        }
    }
    if (s.facePixels >= 0) {
        char pixels[64];
        std::snprintf(pixels, sizeof pixels, "; %lld card face pixels", s.facePixels);
        text += pixels;
    }
    return text + ")";
}
