/*
 * Loads a saved home data body from a file, decodes it and prints what it holds, then runs the
 * home logic on it and prints what that answers. printHomeDataSummary() leads: it reads and
 * decodes, prints plain counts, then calls the player and offline part and last the logic part.
 * That order matters, because the logic part takes the player state and the context out of the
 * body. printHomeStatusSummary() needs only a logic with settings and runs as a step of the logic
 * part.
 */
#include "main/HomeDataSummary.h"

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/rewards/RewardViews.h"
#include "data/ResourceRegistry.h"
#include "core/ByteStream.h"
#include "home/HomeCommands.h"
#include "home/CharacterChoices.h"
#include "home/HomeContext.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeDataBody.h"
#include "home/HomeLogic.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"
#include "data/rows/Table45Data.h"
#include "ui/ClipFile.h"

namespace {

// Bodies are far smaller; a larger file is not a home data body.
constexpr std::streamoff kMaxBodyBytes = 64 * 1024 * 1024;

} // namespace

// What the home logic makes of the body: the offers it would open now (with their timers), what
// completing the newest track gives, the screens' choices and the local event list for the two values.
static void printHomeLogicSummary(ql::HomeDataBody& body) {
    const int32_t homeValue = body.getHomeValue();
    const int32_t extraValue = body.getExtraValue();
    // Ownership of the state moves here, while the logic gets only a raw pointer to it. It is
    // declared before the logic, so it is destroyed after it.
    std::unique_ptr<ql::PlayerState> state = body.takePlayerState();
    ql::HomeLogic logic;
    logic.init(body.takeContext(), state.get(), homeValue);
    // Without settings none of the questions below can be asked, so no line of this part is
    // printed.
    if (logic.getProgress() == nullptr) {
        return;
    }
    const ql::HomeSettings& settings = *logic.getProgress();

    int openable = 0;
    int timed = 0;
    // -1 means that no timer has been seen yet; it is also what keeps the "left at least" text out
    // of the line.
    int32_t leastLeft = -1;
    std::map<int, int> refusals;
    // The offer check takes a 32-bit index, so the loop also stops where the cast would no longer
    // fit.
    for (size_t i = 0; i < settings.bundles.size() && i < static_cast<size_t>(INT32_MAX); ++i) {
        const int code = logic.checkOpenOffer(static_cast<int32_t>(i), nullptr);
        // Code 0 means the offer can open; other codes are counted one by one and, being keys of a
        // map, printed in rising order. Codes 0, 3, 0, 5, 3 give "2 open now, 2 refused (code 3),
        // 1 refused (code 5)".
        code == 0 ? ++openable : ++refusals[code];
        if (const int32_t left = logic.offerSecondsLeft(*settings.bundles[i]); left >= 0) {
            ++timed;
            // The first timer replaces the -1, later ones only lower the value. Times of 40, -1
            // and 15 leave timed at 2 and leastLeft at 40, then 15. A time of 0 still counts as a
            // timer.
            leastLeft = leastLeft < 0 ? left : std::min(leastLeft, left);
        }
    }
    std::printf("    offers:   %zu, %d open now", settings.bundles.size(), openable);
    for (const auto& [code, count] : refusals) {
        std::printf(", %d refused (code %d)", count, code);
    }
    std::printf(", %d with a timer", timed);
    if (leastLeft >= 0) {
        std::printf(" (%d s left at least)", leastLeft);
    }
    std::printf("\n");

    const int32_t newest = settings.getNewestTrackNumber();
    ql::RewardEntryList completion;
    logic.collectDefaultTrackRewards(newest, completion);
    std::printf("    track:    newest %d, completing it gives %d rewards\n", newest, completion.count());

    int characters = 0;
    int releaseTexts = 0;
    if (const ql::DataTable* table = ql::DataTables::getTable(16); table != nullptr) {
        for (int i = 0; i < table->rowCount(); ++i) {
            ++characters;
            releaseTexts += ql::releaseTextFor(logic, table->rowAt(i)).isShown() ? 1 : 0;
        }
    }
    // The same score goes into the tier text and the tier level, so both parts of the line speak
    // of one value.
    const int32_t points = settings.headValues[ql::HomeSettings::kBestScoreTotal];
    const ql::TierText tier = ql::tierTextFor(logic, 7, points);
    std::printf("    screens:  release texts on %d of %d characters, level %d at %d points (%s), notice %s\n",
                releaseTexts, characters, ql::tierLevelFor(logic.getTierTable(), points), points,
                tier.wording == ql::TierText::kLast ? "last tier" : "next tier ahead",
                ql::showNoticeIfConfig6Set(logic) ? "shown" : "not shown");

    // The characters for sale and the prices come from two separate queries, so their counts need
    // not agree.
    std::vector<const ql::GameData*> buyable;
    ql::collectBuyableCharacters(logic, buyable);
    std::vector<int32_t> prices;
    logic.collectPurchasablePrices(prices);
    std::vector<const ql::RowIntPair*> recent;
    logic.getHomeContext()->collectRecentCharacters(0, recent);
    std::printf("    shop:     %zu characters for sale (%zu purchasable now), %zu recent, %d released\n",
                buyable.size(), prices.size(), recent.size(), logic.countReleasedOrInSet({}));

    // The collection questions of the character screens, and the draws of a pick seeded by the home value.
    int32_t random = homeValue;
    const ql::GameData* released = logic.pickRandomReleased(random);
    const ql::GameData* drawn = logic.pickRandomCharacter(random, false, {}, newest);
    int32_t ofRarity = 0;
    for (int32_t rarity = 0; rarity <= 6; ++rarity) {
        // A new vector for each rarity keeps ofRarity a plain sum, whether the call appends to the
        // list or replaces it.
        std::vector<const ql::GameData*> rows;
        logic.charactersOfRarity(rarity, rows);
        ofRarity += static_cast<int32_t>(rows.size());
    }
    std::printf("    collect:  below grades 1/2/3: %d/%d/%d, choices of class 0 %s, of class 1 %s, type-37 tier "
                "amount %d, %d not owned by rarity, picks %s and %s\n",
                logic.countOwnedBelowGrade(1), logic.countOwnedBelowGrade(2), logic.countOwnedBelowGrade(3),
                logic.hasChoiceOfClass(nullptr, 0) ? "offered" : "not offered",
                logic.hasChoiceOfClass(nullptr, 1) ? "offered" : "not offered", logic.firstTierType37Amount(),
                ofRarity, released != nullptr ? released->getName().c_str() : "none",
                drawn != nullptr ? drawn->getName().c_str() : "none");

    const ql::HomeContext& context = *logic.getHomeContext();
    std::printf("    limits:   both flags %s, balance status %d, values 10030 %d and 10053 %d, level cap threshold %d\n",
                context.areBothFlagsOn() ? "on" : "off", logic.balanceBelow10006(), context.getValue10030(),
                context.getValue10053(), logic.group6LevelCap());
    // The threshold of the kind-6 tier that the player's cached count (of type-37 rewards) has reached.
    const int32_t cachedCount = logic.getPlayerState() != nullptr ? logic.getPlayerState()->getCachedRowCount() : 0;
    std::printf("    steps:    cached count %d, step value %d\n", cachedCount, logic.amountStepValue(cachedCount));

    // Must come before destroy() below, as it asks the same logic.
    printHomeStatusSummary(logic);

    ql::HomeContext local(extraValue);
    // The model goes in before the events are built, because the lists read below belong to it.
    // This context is separate from the body's and leaves the logic above untouched.
    local.setModel(std::make_unique<ql::HomeModel>());
    local.buildLocalEventsSeeded(homeValue, extraValue);
    int withRewards = 0;
    for (const auto* list : {&local.getModel()->events, &local.getModel()->moreEvents}) {
        for (const auto& event : *list) {
            // An event counts only when it has a reward block with at least one slot; an empty
            // block is treated like none.
            withRewards += event->rewardBlock != nullptr && !event->rewardBlock->slots.empty() ? 1 : 0;
        }
    }
    std::printf("    local:    %zu + %zu events for the seeds (%d, %d), %d with reward slots\n",
                local.getModel()->events.size(), local.getModel()->moreEvents.size(), homeValue, extraValue,
                withRewards);
    logic.destroy();
}

// What the player's own state answers, and a home without a server built beside it for the two values:
// the default offline player, its starter raised by a level grant, on the local settings, and the
// placeholder player list around it.
static void printPlayerAndOfflineSummary(const ql::PlayerState& state, int32_t homeValue, int32_t extraValue) {
    // This function only reads the state it is given, so the body is still whole for the logic
    // part that follows.
    const std::unique_ptr<ql::IndexedValueTable> tiers = ql::IndexedValueTable::fromDataTables();
    std::printf("    owned:    %zu characters, class 5 or above %s, queued values %s\n", state.collectDerivedList(0).size(),
                state.anyDerivedClassAtLeast(5) ? "held" : "not held", state.isList15Short(*tiers) ? "short" : "enough");

    // Declared before the logic, which keeps a raw pointer to it, so that the player outlives its
    // user.
    std::unique_ptr<ql::PlayerState> offline = ql::PlayerState::createOfflineDefault();
    ql::HomeLogic logic;
    logic.init(ql::buildLocalHomeContext(homeValue, extraValue), offline.get(), homeValue);
    // Taken before the grant, so the count printed is that of the untouched default player.
    const std::vector<const ql::GameData*> held = offline->collectDerivedList(0);
    int32_t level = 0;
    if (!held.empty()) {
        ql::GrantUnit raise;
        raise.type = 20;
        raise.row = held.front();
        raise.amount = 3;
        ql::applyGrantUnit(logic, raise, false);
        // Read back from the player after the grant, so the line shows what the grant did, not
        // what was asked for. It stays 0 when the player holds no characters.
        level = offline->getLevel(held.front());
    }
    const ql::HomeSettings* settings = logic.getProgress();
    // The fallback is written as size_t{0} so that both branches have the type that %zu expects.
    std::printf("    offline:  %zu characters held, the first raised to level %d, %zu track slots, %zu events\n",
                held.size(), level,
                settings != nullptr && settings->slotBlock != nullptr ? settings->slotBlock->rewardSlots.size() : size_t{0},
                logic.getHomeContext()->getModel()->events.size());
    const std::vector<std::unique_ptr<ql::PlayerInfo>> players = ql::buildPlayerInfoList({}, offline.get());
    size_t place = 0;
    // The search stops at the offline player's id and the place is printed counting from 1: index
    // 3 is place 4. If no entry has the id, place ends at the list's size.
    while (place < players.size() && *players[place]->id != offline->playerId) {
        ++place;
    }
    std::printf("    players:  %zu placeholders, the offline player at place %zu\n", players.size(), place + 1);
    logic.destroy();
}

// Asks the logic row by row and adds up the answers in a few lines. The logic must already be
// initialised; without settings nothing is printed.
void printHomeStatusSummary(const ql::HomeLogic& logic) {
    const ql::HomeSettings* settings = logic.getProgress();
    if (settings == nullptr) {
        return;
    }
    // Characters: for sale now (characterStatus 0 or 6) and the cost list's current offer among them.
    int forSale = 0;
    // The three totals answer separate questions, so one character can be counted in more than one
    // of them.
    int inOffer = 0;
    int charactersShown = 0;
    if (const ql::DataTable* table = ql::DataTables::getTable(16); table != nullptr) {
        for (int i = 0; i < table->rowCount(); ++i) {
            const ql::GameData* row = table->rowAt(i);
            const int32_t status = logic.characterStatus(row);
            forSale += status == 0 || status == 6 ? 1 : 0;
            // The two queries use different codes for yes: 0 for the current offer, 1 for the
            // offer by event.
            inOffer += logic.offerSlotStatus(row) == 0 ? 1 : 0;
            charactersShown += logic.offerRowStatus(row) == 1 ? 1 : 0;
        }
    }
    // Choice rows of tables 52, 28 and 68: shown on the first screen type, buyable at choice 1, past
    // their progress gate.
    int choiceRows = 0;
    int shown = 0;
    int buyable = 0;
    int gated = 0;
    int named = 0;
    for (const int tableId : {52, 28, 68}) {
        const ql::DataTable* table = ql::DataTables::getTable(tableId);
        // A table that is not loaded is skipped by the loop condition and adds nothing to the
        // totals.
        for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
            const ql::GameData* row = table->rowAt(i);
            ++choiceRows;
            // Each query has its own code for the case counted: 0 for shown, 1 for to buy, 3 for
            // gated. They must not be made alike.
            shown += logic.rowShowStatus(row, false, 0) == 0 ? 1 : 0;
            buyable += logic.rowBuyStatus(row, 1) == 1 ? 1 : 0;
            gated += logic.progressGate(row) == 3 ? 1 : 0;
            // Adds up the names of all rows, so a character named by two rows counts twice.
            named += static_cast<int>(ql::rowsFromNameList(row).size());
        }
    }
    // Offers: reward entries that stand in an offer and the reward clips their views load.
    ql::registerClipFileKind();
    // The clips created further down come from this file's exports, so it has to be loaded first;
    // the test avoids loading it again when it is already there.
    if (!ql::ResourceRegistry::instance().hasFile(ql::kRewardClipFile)) {
        ql::loadResourceFileNow(ql::kRewardClipFile);
    }
    int entries = 0;
    int standing = 0;
    int clips = 0;
    for (const auto& offer : settings->bundles) {
        // A null offer ends the loop before its rewards are touched.
        for (int i = 0; offer != nullptr && i < offer->rewards.count(); ++i) {
            const ql::RewardEntry* entry = offer->rewards.at(i);
            ++entries;
            standing += ql::rewardCheckItemReward(*entry, logic.getHomeContext(), false) ? 1 : 0;
            // Only types table 45 lists have a clip to load (the others are reported when a view asks).
            ql::RewardClip clip;
            // The order of the tests matters: the table lookup keeps unlisted types away from the
            // next call, and that call fills in clip, whose export name the last test needs.
            clips += ql::findTable45RowById(ql::rewardClipTypeId(*entry)) != nullptr &&
                             ql::rewardCreateClip(*entry, 3, clip) &&
                             ql::createClipFromExport(nullptr, 0, clip.exportName, -1) != nullptr
                         ? 1
                         : 0;
        }
    }
    // The layouts the offers' reward popups show their entries in, as the home shows its first open offer
    // (a featured first entry over a list).
    // With the popup clip loaded, the views are placed in it (the featured place and the list slots).
    std::string layouts;
    int viewsMade = 0;
    int viewsPlaced = 0;
    int definitions = 0;
    int fitting = 0;
    for (const auto& offer : settings->bundles) {
        if (offer == nullptr || offer->rewards.count() == 0) {
            continue;
        }
        // The view lives for one round only, so everything wanted from it is counted before the
        // next offer.
        const std::unique_ptr<ql::RewardBundleView> view = ql::createRewardItemView(*offer, 1);
        definitions += offer->slotDefinition() != nullptr ? 1 : 0;
        fitting += ql::popupClipFitsSlots(view->popupClip(), offer->slotDefinition()) ? 1 : 0;
        // Offers are parted by a semicolon and each mode is led by a space: an offer with modes 2
        // and 1 followed by one with mode 1 gives " 2 1; 1".
        if (!layouts.empty()) {
            layouts.push_back(';');
        }
        for (int i = 0; i < view->viewCount(); ++i) {
            layouts.push_back(' ');
            layouts.append(std::to_string(view->viewAt(i)->mode()));
            ++viewsMade;
            // A view counts as placed when its parent is no longer the bundle view itself, which
            // means it was moved elsewhere, and only if there is a popup clip.
            viewsPlaced += view->popupClip() != nullptr && view->viewAt(i)->getParent() != view.get() ? 1 : 0;
        }
    }
    std::printf("    layouts: %s (%d of %d placed in the popup clip; %d slot definitions, %d fitting it)\n",
                layouts.empty() ? " none" : layouts.c_str(), viewsPlaced, viewsMade, definitions, fitting);
    const int32_t newest = settings->getNewestTrackNumber();
    // The row of the first reward slot stands for the mission in the count below; without slots it
    // is null and is passed on as such.
    const ql::GameData* missionRow = settings->slotBlock != nullptr && !settings->slotBlock->rewardSlots.empty()
                                         ? settings->slotBlock->rewardSlots.front()->getRewardRow()
                                         : nullptr;
    std::printf("    status:   %d characters for sale, %d in the current offer, %d offered by event; %d choice "
                "rows, %d shown, %d to buy, %d gated, %d characters named; %d offer rewards, %d standing, %d clips\n",
                forSale, inOffer, charactersShown, choiceRows, shown, buyable, gated, named, entries, standing, clips);
    std::printf("    checks:   track %d %s, %d tier points left (status %d), entry check %d, cycle %d, %d owned "
                "not ready, %d thresholds reached (least %d), %d missions of the first one's reward, resource %s\n",
                newest, logic.canStartTrack(newest) ? "can start" : "cannot start", logic.tierRemaining(),
                logic.progressStatus(newest), logic.entryReached(4, newest), logic.valueModuloCycle(1, newest, 0),
                logic.countRowsNotReady(), logic.countAtMost(settings->headValues[ql::HomeSettings::kBestScoreTotal]),
                logic.minThreshold(), logic.countRecordRow(true, missionRow),
                logic.isUnlockedByResource(3) ? "unlocked" : "locked");

    // What the character and slot screens read per row: counts bounded by their offers, the offers that
    // carry a single unit, the items of each slot row's character, the cost list's tier entries in their
    // groups, the characters matching the model's key, the highest level in the newest entry.
    int64_t bounded = 0;
    int singleOffers = 0;
    int highestLevel = 0;
    std::vector<const ql::GameData*> characters;
    if (const ql::DataTable* table = ql::DataTables::getTable(16); table != nullptr) {
        for (int i = 0; i < table->rowCount(); ++i) {
            const ql::GameData* row = table->rowAt(i);
            // The rows are gathered on the way for the key match, which takes the whole list at
            // once.
            characters.push_back(row);
            bounded += logic.boundedCount(row);
            singleOffers += ql::findBundleForRow(*settings, row, 1) != nullptr ? 1 : 0;
            // Starts from 0, so 0 is printed when no character has a higher level in the newest
            // entry.
            highestLevel = std::max(highestLevel, logic.levelOfRowInCurrentEntry(row));
        }
    }
    size_t slotItems = 0;
    for (const ql::GameData* row : settings->rowLists[ql::HomeSettings::kSlotRows]) {
        std::vector<const ql::GameData*> items;
        // The call's return value is what is added up; the vector is only working space and starts
        // empty for each row.
        slotItems += static_cast<size_t>(logic.collectItemsForBase(row, items));
    }
    int tierEntries = 0;
    int matching = 0;
    // Without selections both totals stay 0 and the line reads "0 of 0".
    if (const ql::HomeSelections* list = logic.getHomeContext()->selections.get(); list != nullptr) {
        for (const auto* entries : {list->choicesA.get(), list->choicesB.get()}) {
            for (size_t i = 0; entries != nullptr && i < entries->size(); ++i) {
                // Null entries count towards the total but cannot match, so the two numbers may
                // differ for that reason alone.
                ++tierEntries;
                matching += (*entries)[i] != nullptr && logic.tierEntryMatches(*(*entries)[i]) ? 1 : 0;
            }
        }
    }
    std::printf("    rows:     %lld held within offers, %d single-unit offers, %zu slot items, %d of %d cost "
                "entries in their group, key match %s, level %d in the newest entry, mission 1 %s, profile %d, "
                "price tier %d, row B %d\n",
                static_cast<long long>(bounded), singleOffers, slotItems, matching, tierEntries,
                logic.listHasMatchingRow(characters) ? "yes" : "no", highestLevel,
                logic.hasRecordNumber(false, 1) ? "open" : "not open", logic.entryProgressCheck(20, 1),
                logic.balanceBelowTier(0), logic.resourceRowStatus(ql::wellKnownRow(ql::WellKnownRow::kB)));
}

// Returns 0 after a full summary and 1 when the file cannot be read, has an impossible size or
// does not decode; those messages go to stderr and leave the summary output alone.
int printHomeDataSummary(const std::string& path) {
    // Opened at its end, so that tellg() gives the size; the position must be set back to 0 before
    // reading.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "client: cannot read %s\n", path.c_str());
        return 1;
    }
    const std::streamoff size = file.tellg();
    // tellg() gives -1 when it fails. The size is checked before the buffer is allocated, and the
    // upper bound also keeps the cast to a 32-bit length below in range.
    if (size < 0 || size > kMaxBodyBytes) {
        std::fprintf(stderr, "client: %s is not a home data body (%lld bytes)\n", path.c_str(),
                     static_cast<long long>(size));
        return 1;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(bytes.data(), size)) {
        std::fprintf(stderr, "client: cannot read %s\n", path.c_str());
        return 1;
    }
    ql::ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    ql::HomeDataBody body;
    if (!body.decode(stream)) {
        std::fprintf(stderr, "client: %s holds no valid home data body\n", path.c_str());
        return 1;
    }
    // These references point into objects the body owns. They are good until
    // printHomeLogicSummary() takes the state and the context away, so nothing may use them after
    // that call.
    const ql::HomeContext& context = *body.getContext();
    const ql::PlayerState& state = *body.getPlayerState();
    const ql::HomeModel& model = *context.getModel();
    const ql::HomeSettings& settings = *context.getLinkedContext();
    // Bytes left over are printed but not treated as an error; 0 means that decoding used up the
    // whole file.
    std::printf("  home data:  %s, %lld bytes, %d bytes left unread\n", path.c_str(), static_cast<long long>(size),
                stream.getRemainingBytes());
    std::printf("    player:   \"%s\" (%d, %d), balance %d (paid %d)\n", state.name.c_str(), state.playerId.high,
                state.playerId.low, state.balance, state.paidBalance);
    int entries = 0;
    for (int list = 0; list < ql::PlayerState::kListCount; ++list) {
        entries += state.getListLength(list);
    }
    std::printf("    lists:    %d entries in %d lists\n", entries, ql::PlayerState::kListCount);
    std::printf("    model:    id %d, %zu + %zu events, %zu row entries, %zu configuration values\n", model.id,
                model.events.size(), model.moreEvents.size(), model.rowEntries.size(), model.configValues.size());
    std::printf("    settings: %zu bundles, %zu progress entries (newest %d), %zu rows\n", settings.bundles.size(),
                settings.entries.size(), settings.getMaxEntryNumber(), settings.rows.size());
    // A missing grant queue is printed as 0 units, the same as an empty one.
    std::printf("    context:  %zu home entries, %zu grant units, %zu row groups, %s ladder, %s selections\n",
                context.entries.size(), context.grantQueue != nullptr ? context.grantQueue->size() : size_t{0},
                context.rowGroups.size(), context.ladder != nullptr ? "a" : "no",
                context.selections != nullptr ? "with" : "no");
    std::printf("    values:   home %d, extra %d\n", body.getHomeValue(), body.getExtraValue());
    printPlayerAndOfflineSummary(state, body.getHomeValue(), body.getExtraValue());
    // Has to stay the last step, since the body no longer holds its player state and context
    // afterwards.
    printHomeLogicSummary(body);
    return 0;
}
