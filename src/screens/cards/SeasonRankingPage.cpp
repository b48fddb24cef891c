/*
 * Shows a ranking list for the latest season or the one before it, in a numbered or a named scope.
 * A button press sends a request, and the answer comes back through handleMessage to onRanking,
 * which replaces the list and updates the buttons. season_ changes at the press, while named_
 * changes only when an accepted answer arrives, so answers for another season can be told apart
 * and dropped. Settings and sending go through PageServices, whose functions are tested before
 * use.
 */
#include "screens/cards/SeasonRankingPage.h"

#include "screens/RankingPanel.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "home/HomeSettings.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/cards/CardPageClips.h"
#include "screens/cards/PageServices.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr const char* kTitleKey = "TID_SEASON_RANKING_TITLE";
constexpr const char* kSeasonLabelKey = "TID_SEASON_RANKING_CURRENT";
constexpr const char* kPreviousSeasonLabelKey = "TID_SEASON_RANKING_PREVIOUS";
constexpr const char* kRangeLabelKey = "TID_SEASON_RANKING_RANGES";
constexpr const char* kNoteKey = "TID_SEASON_RANKING_NOTE";
constexpr const char* kNoteAltKey = "TID_SEASON_RANKING_NOTE_ALT";
constexpr const char* kInfoKey = "TID_SEASON_RANKING_INFO";
constexpr const char* kHintKey = "TID_SEASON_RANKING_HINT";
constexpr const char* kNumberedFormatKey = "TID_SEASON_RANKING_SCOPE_NUMBER";
constexpr const char* kNamedTemplateKey = "TID_SEASON_RANKING_SCOPE_NAME";
constexpr const char* kNamePlaceholder = "<NAME>";
constexpr const char* kNumberPlaceholder = "<NUMBER>";

void showLook(GameButton* button, bool selected) {
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    const char* label = selected ? season_ranking::kSelectedLabel : season_ranking::kNormalLabel;
    // A clip without the wanted label stays on its present frame.
    if (clip != nullptr && clip->getFrameIndexByLabel(label) >= 0) {
        clip->gotoAndStopAtLabel(label);
    }
}

void setButtonLabel(GameButton* button, const String& text) {
    if (button != nullptr) {
        button->setLabel(text, true);
    }
}

bool gameOptionSet(const char* name) {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(name), false) : nullptr;
    // A missing table or a missing row counts as the option being off.
    return row != nullptr && row->boolValue;
}

// Null when no provider is set or the provider has none, so callers must test the result.
const HomeSettings* linkedContext() {
    const PageServices& services = PageServices::instance();
    return services.linkedContext ? services.linkedContext() : nullptr;
}

} // namespace

SeasonRankingPage::RangeTableOpener& SeasonRankingPage::rangeTableOpener() {
    // One opener is shared by all pages. It is empty until someone assigns through the returned
    // reference, and the range button tests for that.
    static RangeTableOpener opener;
    return opener;
}

RankingAnswer RankingAnswer::read(const FieldRecord& fields) {
    RankingAnswer answer;
    answer.kind = static_cast<int32_t>(fields.number("listKind"));
    // This field carries the season here: onRanking compares it with season_ and latestSeason().
    answer.level = static_cast<int32_t>(fields.number("count"));
    answer.group = LongId(static_cast<int32_t>(fields.number("idHigh")), static_cast<int32_t>(fields.number("idLow")));
    answer.ownPosition = static_cast<int32_t>(fields.number("ownRank"));
    answer.scopeNumber = static_cast<int32_t>(fields.number("ownScore"));
    const FieldValue& title = fields.at("title");
    // An absent title gives an empty name, not an error.
    answer.scopeName = title.present ? title.text : String();
    return answer;
}

SeasonRankingPage::SeasonRankingPage()
    : TabPage(kPageId) {
    using namespace season_ranking;
    setPageClip(*this, kClipFile, kExport);
    seasonButton_ = createGameButton(kSeasonButton);
    previousSeasonButton_ = createGameButton(kPreviousSeasonButton);
    numberedButton_ = createGameButton(kNumberedButton);
    namedButton_ = createGameButton(kNamedButton);
    rangeButton_ = createGameButton(kRangeButton);
    setButtonLabel(rangeButton_, localizedTextOr(kRangeLabelKey, "Ranges"));

    // Must be set first, because both the request and the look of the season buttons read season_.
    season_ = latestSeason();
    // The first request is for the numbered scope, which matches the scope buttons set further
    // down.
    request(false);
    refreshSeasonButtons();

    if (MovieClip* clip = getClip()) {
        if (TextField* note = clip->findTextField(kNoteText)) {
            note->setText(gameOptionSet(kNoteOption) ? localizedTextOr(kNoteAltKey, "Rewards are given at the season's end")
                                                     : localizedTextOr(kNoteKey, "The season's best players"));
            note->restoreFontSize();
        }
        if (TextField* info = clip->findTextField(kInfoText)) {
            info->setTextFitted(localizedTextOr(kInfoKey, "Your place this season"));
        }
        if (TextField* hint = clip->findTextField(kHintText)) {
            hint->setTextFitted(localizedTextOr(kHintKey, "Lists refresh every few minutes"));
        }
        ScrollAreaOwner owner{clip, nullptr};
        if (createVerticalScrollArea(owner, list_layout::kPlaceholder) != nullptr) {
            // The helper's owner is only a local, so the view is moved out of it to live as long
            // as the page. Without the placeholder listView_ stays null.
            listView_ = std::move(owner.view);
        }
    }
    const HomeSettings* settings = linkedContext();
    // Until an answer brings the real scope, the number comes from the settings, or is 0, and the
    // name is empty.
    refreshScopeButtons(false, settings != nullptr ? settings->getConfigValue(kScopeNumberConfig, 0) : 0, String());

    const PageServices& services = PageServices::instance();
    if (services.requestDataBlock) {
        services.requestDataBlock(2, false);
        services.requestDataBlock(3, false);
    }
}

SeasonRankingPage::~SeasonRankingPage() { dropList(); }

void SeasonRankingPage::dropList() {
    // The view refers to the panel's content, so it has to let go of it before the panel is
    // destroyed.
    if (listView_ != nullptr) {
        listView_->clearContent();
    }
    list_.reset();
}

int32_t SeasonRankingPage::latestSeason() {
    const HomeSettings* settings = linkedContext();
    // Without settings the season is -1, and the previous season button then asks for -2.
    return settings != nullptr ? settings->maxPairKey() : -1;
}

int64_t SeasonRankingPage::getRankingValue() const {
    const HomeSettings* settings = linkedContext();
    const SettingsPair* entry = settings != nullptr ? settings->findPair(season_) : nullptr;
    // Widened before the multiplication: 30000 would give 3000000000, which does not fit in 32
    // bits. A season without an entry gives 0.
    return entry != nullptr ? static_cast<int64_t>(entry->second) * 100000 : 0;
}

void SeasonRankingPage::request(bool named) {
    auto message = makeCatalogueMessage(kRequestType);
    if (message == nullptr) {
        return;
    }
    // The scope is the caller's argument and not named_, because named_ still describes the list
    // on screen.
    message->fields().setNumber("alternate", named ? 1 : 0);
    message->fields().setNumber("kind", kRequestKind);
    message->fields().setNumber("row", 0);
    message->fields().setNumber("value", season_);
    const PageServices& services = PageServices::instance();
    if (services.send) {
        // Ownership passes to the message pointer here. Without a sender the message is simply
        // destroyed on return.
        services.send(MessagePtr(message.release()));
    }
}

void SeasonRankingPage::onButtonPressed(Button& button) {
    if (&button == seasonButton_) {
        // The season is set before request() reads it, and the scope stays as shown. The button
        // looks do not change yet; onRanking refreshes them when the answer is accepted.
        season_ = latestSeason();
        request(named_);
    } else if (&button == previousSeasonButton_) {
        season_ = latestSeason() - 1;
        request(named_);
    } else if (&button == numberedButton_) {
        // The scope buttons keep the season and leave named_ alone until the answer comes.
        request(false);
    } else if (&button == namedButton_) {
        request(true);
    } else if (&button == rangeButton_) {
        const HomeSettings* settings = linkedContext();
        const SettingsPair* entry = settings != nullptr ? settings->findPair(season_) : nullptr;
        // With no opener assigned the press does nothing. A season without an entry passes 0 as
        // the first value.
        if (const RangeTableOpener& open = rangeTableOpener()) {
            open(entry != nullptr ? entry->second : 0, ownPosition_);
        }
    } else {
        TabPage::onButtonPressed(button);
    }
}

int SeasonRankingPage::handleMessage(const Message& message) {
    if (message.messageType() == kAnswerType) {
        // The type number alone does not prove the class, so the cast is checked before the fields
        // are read. The result is 0 whether or not the message was used.
        if (const auto* answer = dynamic_cast<const CatalogueMessage*>(&message)) {
            onRanking(RankingAnswer::read(answer->fields()), answer->fields());
        }
    }
    return 0;
}

void SeasonRankingPage::onRanking(const RankingAnswer& answer, const FieldRecord& fields) {
    if (answer.kind != kRequestKind) {
        return;
    }
    const int32_t latest = latestSeason();
    // Comes before the season test below, so the own position is kept even when another season is
    // shown. With 12 the latest and 11 on the page, a numbered answer for 12 updates ownPosition_
    // and leaves the list alone.
    if (!answer.hasGroup() && answer.level == latest) {
        ownPosition_ = answer.ownPosition;
    }
    // Drops an answer that arrives after the player has switched to the other season.
    if (answer.level != season_) {
        return;
    }
    // Saved while named_ still names the old list and before dropList empties the view. If the
    // numbered list stands at 240 and a named answer arrives, 240 is kept for the numbered scope
    // and comes back with its next list. Both seasons share these two places.
    const float position = listView_ != nullptr ? listView_->getNegatedY() : 0.0f;
    (named_ ? savedScrollNamed_ : savedScrollNumbered_) = position;
    received_ = true;
    named_ = answer.hasGroup();
    refreshScopeButtons(answer.hasGroup(), answer.scopeNumber, answer.scopeName);
    dropList();
    list_ = std::make_unique<RankingPanel>();
    // The incoming record is const, so the panel is built from a local copy and the caller's
    // record stays as it was.
    FieldRecord copy = fields;
    list_->build(copy, localRankingContext());
    if (listView_ != nullptr) {
        listView_->addContent(&list_->content());
        // named_ already has its new value here, so this picks the place saved for the scope now
        // being shown.
        listView_->scrollTo(0.0f, named_ ? savedScrollNamed_ : savedScrollNumbered_);
    }
    listBuilt_ = true;
    refreshSeasonButtons();
    if (MovieClip* clip = getClip()) {
        for (const char* name : {season_ranking::kInfoText, season_ranking::kHintText}) {
            if (TextField* field = clip->findTextField(name)) {
                field->fitText();
            }
        }
    }
}

void SeasonRankingPage::refreshScopeButtons(bool group, int32_t number, const String& name) {
    // With the fallback text and number 7 the label reads "Region 7".
    setButtonLabel(numberedButton_, localizedTextOr(kNumberedFormatKey, "Region <NUMBER>")
                                        .replace(String(kNumberPlaceholder), String::format("%d", number)));
    showLook(numberedButton_, !group);
    String named = localizedTextOr(kNamedTemplateKey, "<NAME>");
    // With the fallback template the label is just the name, so it is empty until an answer brings
    // one.
    named = named.replace(String(kNamePlaceholder), name);
    setButtonLabel(namedButton_, named);
    showLook(namedButton_, group);
}

void SeasonRankingPage::refreshSeasonButtons() {
    // Read afresh on each call. If the latest season moves from 12 to 13 while the page stands at
    // 12, the previous season button becomes the selected one.
    const int32_t latest = latestSeason();
    showLook(seasonButton_, season_ == latest);
    showLook(previousSeasonButton_, season_ == latest - 1);
    setButtonLabel(seasonButton_, localizedTextOr(kSeasonLabelKey, "This season"));
    setButtonLabel(previousSeasonButton_, localizedTextOr(kPreviousSeasonLabelKey, "Last season"));
}

void SeasonRankingPage::update(float dt) {
    // The view is advanced only once a list has been built into it; the page itself is updated in
    // either case.
    if (list_ != nullptr && listView_ != nullptr) {
        listView_->update(dt);
    }
    TabPage::update(dt);
}

void SeasonRankingPage::fillTitle(TextField* field) {
    if (field != nullptr) {
        field->setText(localizedTextOr(kTitleKey, "Season ranking"));
    }
}

bool SeasonRankingPage::showsSelected(const GameButton* button) {
    const MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    // Reads the look from the clip's current frame, so it tells what is on screen and not what
    // season_ or named_ say.
    return clip != nullptr && clip->getFrameIndexByLabel(season_ranking::kSelectedLabel) == clip->getCurrentFrame();
}

std::unique_ptr<TabPage> createSeasonRankingPage() {
    // Registered before the page is made, because the page's constructor already sets its clip.
    registerCardPageClips();
    return std::make_unique<SeasonRankingPage>();
}

// Both ends belong to the range: 3 and 6 give false, 2 and 7 give true.
bool isOutsideRange3To6(int32_t value) { return value < 3 || value > 6; }

} // namespace ql
