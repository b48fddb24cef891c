/*
 * Turns player data into list rows. A profile or a summary is first reduced to a card record,
 * which fills a card; the row then places that card in its own clip and adds its buttons and
 * texts. Clip, field and button lookups may fail, and the part concerned is then left out while
 * the row still stands. The card is owned by the row but displayed by the row's clip, so each
 * row's destructor unlinks it first.
 */
#include "screens/messages/PlayerRows.h"

#include "app/HomeCardActions.h"
#include "core/LocalizedText.h"
#include "core/StringBuilder.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace pc = player_card;
namespace pr = player_rows;

namespace {

// A new card standing where the row clip's card place stands (the place hidden), heard by the row; the
// card is appended to the row clip, which shows it, and stays the row's.
std::unique_ptr<PlayerCard> placeCard(ScalableWidget& row, const PlayerCardRecord& record) {
    auto card = std::make_unique<PlayerCard>(&row);
    card->fill(record);
    MovieClip* clip = row.getClip();
    // Without a row clip the card is still returned filled, but nothing displays it.
    if (clip == nullptr) {
        return card;
    }
    if (DisplayObject* place = clip->getChildByName(pr::kCardPlace)) {
        place->setVisible(false);
        card->setPosition(place->getX(), place->getY());
    }
    // Without a card place the card is still added, at its default position.
    clip->addChild(card.get());
    return card;
}

// Unlinks the card from the row clip before freeing it, so that the clip keeps no pointer to a
// freed child. It runs in the row's destructor body, while the base widget still stands.
void removeCard(std::unique_ptr<PlayerCard>& card) {
    if (card != nullptr) {
        card->removeFromParent();
        card.reset();
    }
}

// Null when the row's clip gives no such button; callers store that null as it is.
GameButton* labelledButton(ScalableWidget& row, const char* name, const char* key) {
    GameButton* button = row.createGameButton(name);
    if (button != nullptr) {
        button->setLabel(localized(String(key)), true);
    }
    return button;
}

} // namespace

// A missing id or name source leaves that field at its default, so a partly filled profile still
// gives a usable record.
PlayerCardRecord PlayerCardRecord::of(const PlayerInfo& info) {
    PlayerCardRecord record;
    if (info.id != nullptr) {
        record.id = *info.id;
    }
    if (info.rowRefs != nullptr) {
        record.name = info.rowRefs->name;
    }
    record.score = info.values[0];
    return record;
}

PlayerCardRecord PlayerCardRecord::of(const PlayerSummary& summary) {
    PlayerCardRecord record;
    if (summary.playerId != nullptr) {
        record.id = *summary.playerId;
    }
    if (summary.textSource != nullptr) {
        record.name = summary.textSource->name;
    }
    record.score = summary.score;
    return record;
}

PlayerCard::PlayerCard(IButtonListener* listener) : ScalableWidget(String(pc::kClipFile), String(pc::kExport)) {
    if (getClip() == nullptr) {
        return;
    }
    // The button is stored as a plain pointer and its presses go straight to the listener, so the
    // card itself handles none.
    if ((button_ = createGameButton(pc::kButton, 0)) != nullptr) {
        button_->setListener(listener);
    }
}

PlayerCard::~PlayerCard() = default;

// The record is kept even when there is no clip to show it. Filling again overwrites both the
// record and the texts.
void PlayerCard::fill(const PlayerCardRecord& record) {
    record_ = record;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (TextField* name = clip->findTextField(pc::kNameField)) {
        name->setText(record_.name);
    }
    if (TextField* score = clip->findTextField(pc::kScoreField)) {
        score->setText(formatNumber(record_.score, true));
    }
}

PlayerRankRow::PlayerRankRow(Panel* owner, const PlayerRankEntry& entry)
    : ScalableWidget(String(pr::kClipFile), String(pr::kRankExport)), owner_(owner), rank_(entry.rank) {
    PlayerCardRecord record;
    // An entry without a player keeps the default record: the row then has a default id, an empty
    // name and a score of 0.
    if (entry.player != nullptr) {
        record = PlayerCardRecord::of(*entry.player);
    }
    player_ = record.id;
    card_ = placeCard(*this, record);
    action_ = labelledButton(*this, pr::kActionButton, pr::kActionKey);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (TextField* rank = clip->findTextField(pr::kRankField)) {
        // Only rank 1 picks the first-rank text; the rank is put in for the token in either case.
        // With a pattern "No. <RANK>", rank 7 gives "No. 7".
        const char* key = rank_ == 1 ? pr::kFirstRankKey : pr::kRankKey;
        rank->setText(localized(String(key)).replace(String(pr::kRankToken), formatNumber(rank_, true)));
    }
    refreshTextFieldsRecursive(clip, false, false, false);
}

PlayerRankRow::~PlayerRankRow() { removeCard(card_); }

PlayerSummaryRow::PlayerSummaryRow(const PlayerSummary& summary)
    : ScalableWidget(String(pr::kClipFile), String(pr::kSummaryExport)) {
    if (summary.playerId != nullptr) {
        player_ = *summary.playerId;
    }
    first_ = labelledButton(*this, pr::kFirstButton, pr::kFirstKey);
    second_ = labelledButton(*this, pr::kSecondButton, pr::kSecondKey);
    if (MovieClip* clip = getClip()) {
        if (TextField* text = clip->findTextField(pr::kSummaryField)) {
            const String token(pr::kNumberToken);
            // Both patterns use the same number token, so each gets its number before they are
            // joined; afterwards the two places could not be told apart. With "Won <N>, <REST>"
            // and "lost <N>", counters 5 and 3 give "lost 3", then "Won 5, <REST>", then "Won 5,
            // lost 3".
            const String second =
                localized(String(pr::kSummarySecondKey)).replace(token, formatNumber(summary.counterB, true));
            const String first =
                localized(String(pr::kSummaryFirstKey)).replace(token, formatNumber(summary.counterA, true));
            text->setText(first.replace(String(pr::kRestToken), second));
        }
    }
    card_ = placeCard(*this, PlayerCardRecord::of(summary));
}

PlayerSummaryRow::~PlayerSummaryRow() { removeCard(card_); }

} // namespace ql
