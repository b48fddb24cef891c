// The home screen's battle start: the player's choice (an entry, a location row, the characters) becomes a
// battle played on the device, left as a local start with the message manager (dispatched as the battle
// start it stands for), or a request to the server with its waiting popup.
#include "screens/home/HomeBattleStart.h"

#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>
#include <ctime>

#include "app/BattleStart.h"
#include "app/BattleStartState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/LazyPanel.h"
#include "app/ModeManager.h"
#include "app/RequestPopup.h"
#include "app/SoundManager.h"
#include "app/StartChecks.h"
#include "app/TeamDraftPopup.h"
#include "app/TeamRoomBridge.h"
#include "battle_view/state/LocalBattleStart.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/MtRandom.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/DataTable03.h"
#include "data/rows/Table15Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/LocalStartMessage.h"
#include "net/MessageManager.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeHints.h"
#include "screens/home/RandomPickPopup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr const char kStartSoundName[] = "battle_start";
constexpr const char kLimitReachedKey[] = "home.battle_entry_limit_reached";
constexpr const char kPracticeNoticeKey[] = "home.team_practice_started";
constexpr int32_t kLocationTable = 15;
constexpr int kHintBattleStep = 7;
constexpr int kHintBattleConfigBit = 11;
constexpr int32_t kLimitedEntry = 9;
constexpr int32_t kCountedEntryItemKind = 4;
constexpr const char kNoItemKey[] = "home.battle_entry_item_missing";
constexpr int32_t kMapProgressEntry = 20;
constexpr int32_t kPracticeRoomType = 22150;
constexpr int32_t kPracticeBots = 5;
constexpr const char kPracticeBotNameFormat[] = "Bot %d";
// The constant of table 3 a local start carries.
constexpr int kLocalStartConstant = 8;
// The player mode whose battles on the device keep the model's record of the player, and that record's key.
constexpr int32_t kRecordedPlayerMode = 1;
constexpr int32_t kPlayerRecordKey = 8;
constexpr int32_t kCharacterTable = 16;
constexpr int32_t kFirstMapEntry = 20;
constexpr int32_t kLastMapEntry = 29;
constexpr int32_t kMapHintTag = 39;

bool isPopupKindOpen(int kind) {
    const PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr && popups->findPopupByType(kind) != nullptr;
}

const Table15Data* asLocationRow(const GameData* row) {
    if (row == nullptr || row->getTable() == nullptr || row->getTable() != DataTables::getTable(kLocationTable)) {
        return nullptr;
    }
    return rowCast<const Table15Data>(const_cast<GameData*>(row));
}

int32_t rowModeId(const GameData* row) {
    const Table15Data* location = asLocationRow(row);
    return location != nullptr ? location->getReferencedTable48Int() : -1;
}

// The generator of the local starts, seeded with the time at each one.
MtRandom& startRandom() {
    static MtRandom random;
    return random;
}

int32_t randomBit() { return startRandom().nextBelow(2); }

// The game modes of the home's offered battles.
bool homeListsMode(const HomeModel* model, int32_t modeId) {
    for (const GameData* row : homeBattleRows(model)) {
        if (rowModeId(row) == modeId) {
            return true;
        }
    }
    return false;
}

// A waiting popup's opener: the open popups close, the wait shows and the home screen hides (after the
// popup manager told the home of the new popup, which shows the screen again).
void openWait(HomeScreen& screen, std::unique_ptr<Popup> wait) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    popups->closeAll();
    popups->showPopup(std::move(wait), true, false, false);
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder != nullptr) {
        holder->screenFlags[1] = 0;
    }
    if (holder != nullptr && holder->homeScreen != nullptr) {
        holder->homeScreen->setVisible(false);
    } else {
        screen.setVisible(false);
    }
}

// A room member's name, in its named-refs record.
void setMemberName(FieldRecord& member, const String& name) {
    if (NamedRowRefs* info = namedRowRefs(member.record("info"))) {
        info->name = name;
    }
}

int32_t playerRecordOf(const HomeModel* model, const LongId& player) {
    return model != nullptr ? model->countFor(kPlayerRecordKey, player.getHigh(), player.getLow()) : 0;
}

bool isRoomWaitKind(int32_t entryKind) {
    static constexpr int32_t kKinds[] = {14, 15, 17, 30, 31, 32};
    return std::find(std::begin(kKinds), std::end(kKinds), entryKind) != std::end(kKinds);
}

} // namespace

int32_t localStartConstant() {
    const DataTable03* constants = DataTable03::cast(DataTables::getTable3());
    return constants != nullptr ? constants->getIntConstant(kLocalStartConstant) : 0;
}

String practiceBotName(int32_t number) { return String::format(kPracticeBotNameFormat, number); }

std::unique_ptr<CatalogueMessage, MessageDeleter> makePracticeRoomMessage(const LongId& playerId, const String& playerName,
                                                                          int32_t entryKind, int32_t playerValue,
                                                                          int32_t (*randomBelowFn)(int32_t)) {
    auto draw = [randomBelowFn](int32_t n) { return randomBelowFn != nullptr ? randomBelowFn(n) : startRandom().nextBelow(n); };
    auto message = makeCatalogueMessage(kPracticeRoomType);
    if (message == nullptr) {
        return message;
    }
    FieldRecord& room = message->fields().record("room");
    const std::vector<const GameData*> maps = RoomFoundPopup::waitingItems();
    const GameData* map = maps.empty() ? nullptr : maps[static_cast<size_t>(draw(static_cast<int32_t>(maps.size())))];
    room.setNumber("mode", map != nullptr ? map->getGlobalId() : 0);
    room.setNumber("kind", entryKind);
    room.setNumber("value", draw(2));
    const int32_t team = draw(2);
    const int32_t position = draw(2);
    FieldRecord& own = room.append("members");
    own.setId("id", playerId);
    setMemberName(own, playerName);
    own.setNumber("side", team);
    own.setNumber("seat", position);
    own.setNumber("modeValue", playerValue);
    for (int32_t i = 2; i <= kPracticeBots + 1; ++i) {
        const int32_t botTeam = team == 1 ? (i - 1 < 3 ? 1 : 0) : (i - 1) / 3;
        int32_t seat = (i - 1) % 3;
        if (seat == position && botTeam == team) {
            seat = 0;
        }
        FieldRecord& bot = room.append("members");
        bot.setId("id", LongId(0, i));
        setMemberName(bot, practiceBotName(i));
        bot.setNumber("side", botTeam);
        bot.setNumber("seat", seat);
    }
    return message;
}

std::vector<const GameData*> allowedCharacters(const HomeModel* model) {
    std::vector<const GameData*> rows;
    const DataTable* table = DataTables::getTable(kCharacterTable);
    if (model == nullptr || table == nullptr) {
        return rows;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const CharacterData* row = rowCast<const CharacterData>(table->rowAt(i));
        if (row != nullptr && row->isIntFieldZero() && model->getValueForRow(row) == 1) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool selectedMapHasTag39(const ProfileEntry* selected) {
    const int32_t kind = entryKindOf(selected);
    return kind >= kFirstMapEntry && kind <= kLastMapEntry && !selected->values.empty() &&
           selected->values.front() == kMapHintTag;
}

int32_t currentMapIndex() {
    const HomeModel* model = currentHomeModel();
    const ProfileEntry* entry = model != nullptr ? model->findProfileEntry(kMapProgressEntry) : nullptr;
    return entry != nullptr ? entry->count : 0;
}

void HomeLayoutScreen::startBattle(const BattleStartRequest& request) {
    HomeScreen::startBattle(request); // the last start asked for
    lastRequestSent_ = 0;
    for (int kind : kBattleStartBlockingPopups) {
        if (isPopupKindOpen(kind)) {
            return;
        }
    }
    const ProfileEntry* entry = request.entry;
    const int32_t entryKind = entryKindOf(entry);
    HomeMode* home = runningHomeMode();
    const HomeModel* model = currentHomeModel();
    PopupManager* popups = PopupManager::findInstance();
    const GameData* first = request.firstCharacter;
    if (first == nullptr && characters_ != nullptr && !characters_->selectedCharacters().empty()) {
        first = characters_->selectedCharacters().front();
    }
    // The counted entry plays only with a kind-4 item of the first character and while plays are left (its
    // first counter the plays used, its second their limit).
    if (entryKind == kLimitedEntry) {
        const PlayerState* player = home != nullptr ? home->player() : nullptr;
        const bool noItem = player == nullptr || player->sumTable23Values(kCountedEntryItemKind, first) < 1;
        if (noItem || entry->countA >= entry->countB) {
            if (popups != nullptr) {
                popups->showFloatingTextCentred(
                    noItem ? localizedTextOr(kNoItemKey, "This battle needs an item of its kind")
                           : localizedTextOr(kLimitReachedKey, "No plays of this battle are left"));
            }
            return;
        }
    }
    BattleStartState& state = battleStartState();
    const bool hintBattle = getHintStep() == kHintBattleStep && home != nullptr && home->context() != nullptr &&
                            !home->context()->isConfigValueBitSet(kHintBattleConfigBit);
    SoundManager::instance().playNamedSound(String(kStartSoundName));

    state.reset();
    state.hintBattle = hintBattle;
    state.entryId = entry != nullptr ? entry->getId() : -1;
    state.entryKind = entryKind;
    const GameData* row = entry != nullptr && entry->getRow() != nullptr ? entry->getRow() : request.row;
    // The entry's mode, else the row's (an entry that names none takes its row's).
    const int32_t entryMode = entry != nullptr ? entry->getKind() : -1;
    state.modeId = entryMode != -1 ? entryMode : row != nullptr ? rowModeId(row) : -1;
    state.modeNotListed = !homeListsMode(model, state.modeId);
    const bool local = request.startMode == kLocalStartMode;
    if (local) {
        startRandom().seed(static_cast<int32_t>(std::time(nullptr)));
        state.keptA = request.fromPanel ? 1 : request.localValueA;
        state.keptB = request.localValueB;
        state.localFlag = 1;
        state.formatCode = battleFormatCode(state.modeId);
        state.localRow = row;
        state.startKind = BattleStartState::kLocal;
        const PlayerState* player = home != nullptr ? home->player() : nullptr;
        if (player != nullptr && player->modeValue() == kRecordedPlayerMode) {
            state.startKind = BattleStartState::kLocalWithRecord;
            state.playerRecord = playerRecordOf(model, home->playerId());
        } else {
            if (isRandomSideMode(state.modeId)) {
                state.sideBit = randomBit();
            }
            state.botTier = player != nullptr && first != nullptr ? player->getTier(first) : 0;
        }
        state.allowedCharacters = allowedCharacters(model);
    }
    if (home != nullptr && home->hasPendingStart()) {
        return;
    }

    if (local) {
        if (home != nullptr) {
            home->sendPendingCommands(false);
        }
        localBattleState().setup = DeviceBattleSetup{};
        state.characters.clear();
        if (first != nullptr) {
            state.characters.push_back(first);
        }
        for (const GameData* other : request.otherCharacters) {
            if (other != nullptr) {
                state.characters.push_back(other);
            }
        }
        // The characters registered for the battle on the device: its roster, in order.
        localBattleState().roster = state.characters;
        state.homeRows = homeBattleRows(model);
        dropRoomViews();
        dropSoloPanel();
        MessageManager* messages = MessageManager::global();
        if (entryKind == 14 || entryKind == 15) {
            // The team practice: its room is built here and found after the room's delay.
            const PlayerState* player = home != nullptr ? home->player() : nullptr;
            auto room = makePracticeRoomMessage(home != nullptr ? home->playerId() : LongId(),
                                                player != nullptr ? player->getName() : String(), entryKind,
                                                model != nullptr ? model->getValueOrDefault(entryKind) : 0);
            if (messages != nullptr && room != nullptr) {
                messages->setPendingRoomStart(MessagePtr(room.release()));
            }
        } else {
            auto start = std::make_unique<LocalStartMessage>();
            start->seed = static_cast<uint32_t>(startRandom().next());
            start->sideBit = state.sideBit;
            start->modeCode = kindCodeForIndex(rowModeId(row));
            start->formatCode = state.formatCode;
            start->setModeId(rowModeId(row));
            start->localFlag = state.localFlag;
            start->setRow(row);
            if (entry != nullptr) {
                for (int32_t tag : entry->values) { // the entry's tag list
                    start->addTag(tag);
                }
            }
            start->tableValue = localStartConstant();
            if (messages != nullptr) {
                // The battle start this message stands for is one the device simulates: its dispatch builds
                // the battle here from the roster, with the start's mode, map and seed.
                setLocalBattleFlag(true);
                messages->setPendingStart(std::move(start));
            } else {
                debugLog("battle start: no message manager holds the local start");
            }
        }
    } else {
        if (isRoomWaitKind(entryKind)) {
            openWait(*this, std::make_unique<RoomFoundPopup>(entryKind));
        } else if (request.startMode == kRandomPickStartMode) {
            RandomPickPopup::open(first, request.extraRow);
        } else {
            openWait(*this, std::make_unique<RequestPopup>(request.startMode == 4, false, 0, 0, false));
        }
        if (home != nullptr) {
            home->setWaiting(true);
        }
        if (LazyPanel* conversation = getLazyPanelB()) {
            conversation->refreshTeamPart();
        }
        dropRoomViews();
        dropSoloPanel();
        if (request.startMode != kRandomPickStartMode) {
            BattleStartCall call;
            call.battleType = request.startMode;
            if (request.startMode == 4 || request.startMode == 7) {
                call.chosenRow = first;
                call.secondRow = request.extraRow;
                call.settingRow = row;
            } else {
                call.chosenRow = first;
                for (const GameData* other : request.otherCharacters) {
                    if (other != nullptr) {
                        call.extraRows.push_back(other);
                    }
                }
                if (entry != nullptr) {
                    call.entry = BattleStartEntry{entry->getId(), entryKind};
                }
            }
            lastRequestSent_ = sendBattleStartRequest(call, model);
        }
    }
    if ((entryKind == 14 || entryKind == 15) && popups != nullptr) {
        popups->showFloatingTextCentred(localizedTextOr(kPracticeNoticeKey, "The practice room is being made"));
    }
}

} // namespace ql
