/*
 * Turns the state of the settings popup into server messages and answers a few number questions
 * for the home screen. roomSettingsConfirmation builds the messages and edits the caller's
 * modifier list on the way; confirmRoomSettings hands them to sendToServer in the order they were
 * built. The int list inside a message is reached through message_int_list, which marks the field
 * present even when it stays empty. Draws without a generator of their own share one state that
 * lives as long as the program.
 */
#include "screens/home/RoomSettingsChoice.h"

#include <algorithm>

#include "app/TeamRoom.h"
#include "core/Log.h"
#include "core/MtRandom.h"
#include "data/GameData.h"
#include "net/CatalogueMessage.h"

namespace ql {

namespace {

constexpr const char kListField[] = "values";

FieldValue& intListOf(CatalogueMessage& message) {
    FieldValue& list = message.fields().at(kListField);
    list.present = true;
    return list;
}

// The ids of the selected toggles, each once, in toggle order.
std::vector<int32_t> selectedIds(const std::vector<ModifierToggle>& toggles) {
    // The linear search keeps toggle order, which a set would lose: selected toggles 3, 1, 3 give
    // 3, 1.
    std::vector<int32_t> ids;
    for (const ModifierToggle& toggle : toggles) {
        if (toggle.selected && std::find(ids.begin(), ids.end(), toggle.modifierId) == ids.end()) {
            ids.push_back(toggle.modifierId);
        }
    }
    return ids;
}

HomeLcg& gameLcg() {
    // Seeded once, at the first draw; later draws continue the same sequence instead of starting
    // it again.
    static HomeLcg lcg{static_cast<uint32_t>(randomBelow(0x7FFFFFFF))};
    return lcg;
}

} // namespace

namespace message_int_list {

void addUnique(CatalogueMessage& message, int32_t value) {
    std::vector<int32_t>& ints = intListOf(message).ints;
    if (std::find(ints.begin(), ints.end(), value) == ints.end()) {
        ints.push_back(value);
    }
}

void makeEmpty(CatalogueMessage& message) { intListOf(message).ints.clear(); }

} // namespace message_int_list

std::vector<std::unique_ptr<CatalogueMessage, MessageDeleter>> roomSettingsConfirmation(RoomSettingsChoice& choice) {
    std::vector<std::unique_ptr<CatalogueMessage, MessageDeleter>> out;
    if (choice.settings != nullptr) {
        auto message = makeCatalogueMessage(12110);
        // Leaves before the caller's modifier list is touched, so a failure here changes nothing.
        if (message == nullptr) {
            return out;
        }
        message->fields().setId("playerId", choice.settings->id);
        std::vector<int32_t>& current = choice.currentModifiers;
        bool anySelected = false;
        // With current {1, 5}, toggle 1 off and toggle 2 on, 1 is erased and 2 appended, while 5
        // has no toggle and stays: the list ends as {5, 2}.
        for (const ModifierToggle& toggle : choice.toggles) {
            const auto found = std::find(current.begin(), current.end(), toggle.modifierId);
            if (toggle.selected) {
                anySelected = true;
                if (found == current.end()) {
                    current.push_back(toggle.modifierId);
                }
            } else if (found != current.end()) {
                current.erase(found);
            }
        }
        message_int_list::makeEmpty(*message);
        if (anySelected) {
            for (int32_t id : current) {
                message_int_list::addUnique(*message, id);
            }
        }
        out.push_back(std::move(message));
        return out;
    }
    auto rowMessage = makeCatalogueMessage(14363);
    auto valuesMessage = makeCatalogueMessage(14362);
    // Both messages are made before either is filled, so when one cannot be made neither is sent.
    if (rowMessage == nullptr || valuesMessage == nullptr) {
        return out;
    }
    rowMessage->fields().setNumber("row", choice.row != nullptr ? choice.row->getGlobalId() : 0);
    message_int_list::makeEmpty(*rowMessage);
    for (int32_t id : selectedIds(choice.toggles)) {
        message_int_list::addUnique(*rowMessage, id);
    }
    valuesMessage->fields().setNumber("value1", 0);
    valuesMessage->fields().setNumber("value2", choice.useSecondValue ? choice.secondValue : 0);
    valuesMessage->fields().setNumber("value3", choice.firstValue);
    out.push_back(std::move(rowMessage));
    out.push_back(std::move(valuesMessage));
    return out;
}

int confirmRoomSettings(RoomSettingsChoice& choice) {
    int sent = 0;
    for (auto& message : roomSettingsConfirmation(choice)) {
        // A refused message is not counted, and the ones after it are still tried.
        sent += sendToServer(std::move(message)) ? 1 : 0;
    }
    return sent;
}

int32_t remainingCount(int32_t total, int32_t count) {
    // Worked out in 64 bits because a negative count can push the result past the int range: total
    // 2147483647 and count -5 give 2147483651, cut to INT32_MAX. Total 5 and count 2 give 2.
    const int64_t left = static_cast<int64_t>(total) - count - 1;
    return left > 0 ? static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)) : 0;
}

float HomeLcg::next() {
    // The unsigned state wraps at 32 bits. From state 0 the first step gives 1, whose bits 16 to
    // 30 are 0, so the draw is 0; the second gives 22695478, whose bits give 346 and a draw of
    // about 0.0106.
    state = state * 22695477u + 1u;
    return static_cast<float>((state >> 16) & 0x7FFFu) / 32767.0f;
}

float randomInRange(HomeLcg& lcg, float a, float b) { return a + (b - a) * lcg.next(); }

float randomInRange(float a, float b) { return randomInRange(gameLcg(), a, b); }

// With the outer edge 0 to 100, the inner 20 to 80 and t 0.5, y 0 gives 10, y 100 gives 90 and y
// 40 stays 40.
float nineSliceY(const Rect& outer, const Rect& inner, float y, float t) {
    const float centre = (outer.top + outer.bottom) * 0.5f;
    if (y <= outer.top) {
        return std::min(inner.top + (y - inner.top) * t, centre);
    }
    if (y >= outer.bottom) {
        return std::max(inner.bottom + (y - inner.bottom) * t, centre);
    }
    return y;
}

int32_t sideButtonOrderKey(int32_t orderIndex) {
    // The side buttons' places from the top: play, room, social, events, shop, news, settings.
    static constexpr int32_t kKeys[7] = {110, 120, 130, 140, 150, 160, 170};
    if (orderIndex < 0 || orderIndex > 6) {
        reportError(String::format("side button order index %d", orderIndex));
        return kNoSideButtonOrder;
    }
    return kKeys[orderIndex];
}

int32_t groupModeRoomValue(const TeamRoom* room) {
    if (room == nullptr || room->kind != 0) {
        return 0;
    }
    const int32_t mode = room->modeId();
    if (mode != 16 && mode != 17) {
        return 0;
    }
    // A room with fewer than three values answers 0 instead of being read past its end.
    return room->values.size() > 2 ? room->values[2] : 0;
}

bool roomIsKind0(const TeamRoom* room) { return room != nullptr && room->kind == 0; }

} // namespace ql
