/*
 * Fills the popup kind registry with makers and shows popups built by them.
 * registerStandardPopupKinds is the entry point: it registers a few kinds itself and calls the two
 * group functions for the rest. The makers use empty or starting contents, and each receives the
 * kind it is asked for, which matters where one class serves several kinds. showPopupOfKind and
 * showPopupNamed get a popup from the registry and hand its ownership to the popup manager, so
 * registration has to come before them.
 */
#include "ui/PopupKinds.h"

#include "ui/CapturePopup.h"
#include "ui/CodeDisplayPopup.h"
#include "ui/CodeEntryPopup.h"
#include "ui/ConfirmPopup.h"
#include "ui/ConnectionPopup.h"
#include "ui/CountPopup.h"
#include "ui/EntryPopups.h"
#include "ui/LimitPopup.h"
#include "ui/ListContentPopup.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/ModePopup.h"
#include "ui/PagedPanel.h"
#include "ui/PagedPopup.h"
#include "ui/PopupParts.h"
#include "ui/PopupManager.h"
#include "ui/RequestPanel.h"
#include "ui/ScreenPopups.h"
#include "ui/SectionListPopup.h"
#include "ui/SelectionTabsPopup.h"
#include "ui/ShopShelfPopup.h"
#include "ui/SideBanner.h"
#include "ui/SmallPanels.h"
#include "ui/StoryPopup.h"
#include "ui/TabPanelPopup.h"
#include "ui/TabbedPanel.h"
#include "ui/TextEntryPages.h"
#include "ui/TextEntryPopup.h"
#include "ui/TwoPagePopup.h"

namespace ql {

// The same kind is declared in two places; the build stops if the numbers differ, because a popup
// registered under one would not be found under the other.
static_assert(kQuitQuestionPopupKind == engine_popup_kinds::kQuitQuestion);

void registerStandardPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // The constants of PopupKinds.h repeat the numbers the class declares, so that callers need
    // not include the class. These checks keep the two sets equal.
    static_assert(kConnectionPopupKind == ConnectionPopup::kConnectionKind);
    static_assert(kSystemMessagePopupKind == ConnectionPopup::kKind);
    // The return type is spelled out because make_unique and the create functions may give a
    // pointer to a derived class, while the registry's makers return std::unique_ptr<Popup>.
    registry.registerKind<ConnectionPopup>(kConnectionPopupKind, "connection", [](int) -> std::unique_ptr<Popup> {
        return createConnectionPopup(nullptr, String(), 0);
    });
    // The system message panel is made by its openers, each with the mode it shows.
    registry.registerOpenedKind<ConnectionPopup>(kSystemMessagePopupKind, "system_message");
    // The quit question is the system message panel in its mode 31, found by the engine's kind it keeps
    // (31 is the table-43 list's).
    registry.registerKind<ConnectionPopup>(kQuitQuestionPopupKind, "quit_question", [](int kind) -> std::unique_ptr<Popup> {
        // Mode and kind are separate numbers here: the panel is built in mode 31, then told to
        // answer as the kind the maker was given, 1031 for this entry. Without the second step a
        // search by 1031 would depend on the kind the panel was built with.
        std::unique_ptr<ConnectionPopup> panel = createSystemMessagePanel(kQuitQuestionMode);
        panel->answerAsKind(kind);
        return panel;
    });
    static_assert(kShopShelfPopupKind == shop_shelf::kPopupKind);
    registry.registerKind<ShopShelfPopup>(kShopShelfPopupKind, "shop_shelf",
                          [](int) -> std::unique_ptr<Popup> { return std::make_unique<ShopShelfPopup>(kShopShelfStartCoins); });
    registerEntryPopupKinds();
    registerScreenPopupKinds();
    registry.registerKind<TabPanelPopup>(TabPanelPopup::kKind, "tab_panel",
                          [](int) -> std::unique_ptr<Popup> { return std::make_unique<TabPanelPopup>(); });
}

void registerEntryPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerKind<NameEntryPopup>(entry_popups::kNameEntryKind, "name_entry", [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<NameEntryPopup>(String(), nullptr);
    });
    registry.registerKind<CodeRedeemPopup>(entry_popups::kCodeRedeemKind, "code_redeem", [](int) -> std::unique_ptr<Popup> {
        // The code length is asked for each time a popup is made, not once at registration.
        return std::make_unique<CodeRedeemPopup>(String(), CodeRedeemPopup::configuredCodeLength(), nullptr);
    });
    registry.registerKind<GalleryPanel>(popup_parts::kGalleryKind, "gallery",
                          [](int) -> std::unique_ptr<Popup> { return std::make_unique<GalleryPanel>(); });
}

namespace {
// Registers class T under a kind and a name. The wrapping lambda converts whatever pointer `make`
// returns to std::unique_ptr<Popup>, so the calls below can return their own class without naming
// a return type. `make` is captured by copy because the registry uses the maker after this
// function has returned.
template <class T, class Make>
void add(int kind, const char* name, Make make) {
    PopupKindRegistry::instance().registerKind<T>(kind, String(name), [make](int k) -> std::unique_ptr<Popup> { return make(k); });
}
} // namespace

// A maker that ignores its argument builds a class with a kind of its own; one that takes `k`
// passes the kind on to the constructor. A class that serves several kinds needs the second form.
void registerScreenPopupKinds() {
    // Each with empty contents: the opener fills it in (or the popup shows its placeholders).
    add<SideBanner>(SideBanner::kKind, "side_banner", [](int) { return std::make_unique<SideBanner>(SideBannerRecord{}); });
    add<GuidePanel>(small_panels::kGuidePanelKind, "guide", [](int) { return std::make_unique<GuidePanel>(); });
    add<StaticPopup>(static_popup::kKind, "static", [](int) { return std::make_unique<StaticPopup>(String(), String()); });
    add<PageStackPopup>(PageStackPopup::kKind, "text_pages", [](int) { return std::make_unique<PageStackPopup>(); });
    add<PagedPopup>(PagedPopup::kKind, "paged", [](int) { return std::make_unique<PagedPopup>(); });
    add<RequestPanel>(RequestPanel::kKind, "request",
                      [](int) { return std::make_unique<RequestPanel>(nullptr, nullptr, RequestPanel::Sender()); });
    add<EntryPanel>(small_panels::kEntryPanelKind, "entry_panel", [](int) { return std::make_unique<EntryPanel>(); });
    add<CountPopup>(count_popup::kKind, "count", [](int) { return std::make_unique<CountPopup>(CountRecord{}, nullptr); });
    add<TitledPopup>(titled_popup::kKind, "titled",
                     [](int) { return std::make_unique<TitledPopup>(String(), String(), String(), nullptr); });
    // TextPopup is registered three times in this function, under two notice kinds and the default
    // kind, so each maker must pass `k` on for the popup to know which it is.
    add<TextPopup>(limit_popup::kNoticeKind, "limit_notice", [](int k) { return std::make_unique<TextPopup>(k, String()); });
    add<TextPopup>(limit_popup::kNoticeWidgetKind, "limit_notice_widget",
                   [](int k) { return std::make_unique<TextPopup>(k, String()); });
    add<CodeEntryPopup>(code_entry::kCodeEntryKind, "code_entry",
                        [](int) { return std::make_unique<CodeEntryPopup>(0, nullptr); });
    add<CapturePopup>(CapturePopup::kKind, "capture",
                      [](int) { return std::make_unique<CapturePopup>(nullptr, nullptr, CapturePopup::ShareService()); });
    add<DirectNavPopup>(DirectNavPopup::kKind, "direct_nav", [](int) { return std::make_unique<DirectNavPopup>(String()); });
    add<MapEditPopup>(map_edit_popup::kKind, "map_edit", [](int) { return std::make_unique<MapEditPopup>(MapEditSubmission{}); });
    add<NamePanel>(small_panels::kNamePanelKind, "name_panel", [](int) { return std::make_unique<NamePanel>(); });
    add<MessagePopup>(MessagePopup::kKind, "message", [](int) { return std::make_unique<MessagePopup>(String(), String()); });
    add<FollowUpPopup>(FollowUpPopup::kKind, "follow_up", [](int) { return std::make_unique<FollowUpPopup>(String(), String()); });
    add<SectionListPopup>(section_list_popup::kKind, "section_list",
                          [](int) { return std::make_unique<SectionListPopup>(SectionListSource{}); });
    // One class under two kinds. std::pair deduces const char* for the names, so both pairs have
    // the same type, as the braced list requires, and `name` fits the parameter of add.
    for (const auto& [kind, name] : {std::pair{paged_panel::kDetailKind, "detail_pages"}, std::pair{paged_panel::kRewardsKind, "reward_pages"}}) {
        add<PagedPanel>(kind, name, [](int k) {
            // The controller starts empty: its page maker returns null and its count argument is
            // 0.
            return std::make_unique<PagedPanel>(k, PageController([](int) { return std::unique_ptr<DisplayObject>(); }, 0));
        });
    }
    add<TwoPagePopup>(two_page_popup::kKind, "two_page", [](int) { return std::make_unique<TwoPagePopup>(nullptr); });
    add<TopBarPopup>(TopBarPopup::kKind, "top_bar", [](int) { return std::make_unique<TopBarPopup>(0); });
    add<Popup146>(Popup146::kKind, "message_widget_146", [](int) { return std::make_unique<Popup146>(); });
    // Kind 148 is the home entry's reward popup (the application's model entry popup); Popup148 is the
    // behaviour of its kind, not a popup of its own.
    add<SelectionTabsPopup>(SelectionTabsPopup::kKind, "selection_tabs",
                            [](int) { return std::make_unique<SelectionTabsPopup>(0, false, SelectionSource{}); });
    // The base kind's classes, made by name.
    add<TextPopup>(Popup::kDefaultKind, "text", [](int k) { return std::make_unique<TextPopup>(k, String()); });
    // The classes from here to the text entry share Popup::kDefaultKind, so the kind alone does
    // not tell them apart and the name has to. They also share the manager's limit of one open
    // popup per kind: while the tabbed one is open under that kind, a request for "mode" is
    // refused.
    add<TabbedPanel>(Popup::kDefaultKind, "tabbed", [](int) { return std::make_unique<TabbedPanel>(nullptr); });
    add<ModePopup>(Popup::kDefaultKind, "mode", [](int) { return std::make_unique<ModePopup>(); });
    add<StoryPopup>(Popup::kDefaultKind, "story", [](int) { return std::make_unique<StoryPopup>(std::vector<String>{}); });
    add<SimpleDialogPanel>(Popup::kDefaultKind, "simple_dialog",
                           [](int) { return std::make_unique<SimpleDialogPanel>(String(), String()); });
    add<CommandPopup>(Popup::kDefaultKind, "command",
                      [](int) { return std::make_unique<CommandPopup>(String(), String(), 0, true, nullptr); });
    add<ConfirmCommandPopup>(Popup::kDefaultKind, "confirm_command",
                             [](int) { return std::make_unique<ConfirmCommandPopup>(String(), String(), 0, true, nullptr, nullptr); });
    add<CloseCommandPopup>(Popup::kDefaultKind, "close_command",
                           [](int) { return std::make_unique<CloseCommandPopup>(String(), String(), 0, true, nullptr); });
    add<LimitPopup>(Popup::kDefaultKind, "limit", [](int) {
        // The state comes from a callable, here one that gives a default LimitState; the last
        // argument is an empty std::function.
        return std::make_unique<LimitPopup>(nullptr, [] { return LimitState{}; }, std::function<void(Popup&)>());
    });
    add<IdEntryPopup>(Popup::kDefaultKind, "id_entry",
                      [](int) { return std::make_unique<IdEntryPopup>(LongId(), String(), nullptr); });
    // The hooks are fetched each time the popup is made, not once at registration.
    add<TextEntryPopup>(Popup::kDefaultKind, "text_entry",
                        [](int) { return std::make_unique<TextEntryPopup>(String(), String(), TextEntryPopup::installedHooks()); });
    // The engine's own kinds.
    add<ListContentPopup>(list_content::kKind, "list_content",
                          [](int) { return std::make_unique<ListContentPopup>(String(), String()); });
    add<ConfirmPopup>(confirm_popup::kKind, "confirm", [](int) { return std::make_unique<ConfirmPopup>(confirm_popup::kFirstType); });
    add<QuestionPopup>(popup_parts::kQuestionKind, "question",
                       [](int) { return std::make_unique<QuestionPopup>(String(), String(), nullptr); });
    add<NotesPopup>(popup_parts::kNotesKind, "notes", [](int) { return std::make_unique<NotesPopup>(String(), String()); });
    add<CodeDisplayPopup>(CodeDisplayPopup::kKind, "code_display",
                          [](int) { return std::make_unique<CodeDisplayPopup>(String(), 0); });
}

// The manager is looked up first, so nothing is built when no manager could own it. A null from
// the registry, for an unknown kind, skips showPopup. When showPopup refuses because the kind is
// already open, the new popup is destroyed, since its ownership was passed along.
bool showPopupOfKind(int kind) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(kind);
    return popup != nullptr && popups->showPopup(std::move(popup), true);
}

// Follows the same path as showPopupOfKind, but the registry picks the maker by name. This is the
// way to reach one particular class among those sharing a kind.
bool showPopupNamed(const String& name) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().createByName(name);
    return popup != nullptr && popups->showPopup(std::move(popup), true);
}

} // namespace ql
