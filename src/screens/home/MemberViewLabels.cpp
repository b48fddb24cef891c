// The member views' label keys and the question whether a view shows the player.
#include "screens/home/MemberView.h"

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

constexpr const char kMapKey[] = "member.label_map";
constexpr const char* const kPlainKeys[3] = {"member.label_0", "member.label_1", "member.label_2"};
// By variant: A clear (B set), both set, only A.
constexpr const char* const kVariantKeys[3][3] = {
    {"member.label_b_0", "member.label_b_1", "member.label_b_2"},
    {"member.label_ab_0", "member.label_ab_1", "member.label_ab_2"},
    {"member.label_a_0", "member.label_a_1", "member.label_a_2"},
};

bool homeShowsMapEntry() {
    const HomeMode* home = runningHomeMode();
    const HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    return holder != nullptr && holder->homeScreen != nullptr && holder->homeScreen->isMapEntrySelected();
}

} // namespace

const char* MemberView::labelKey(bool variantA, bool variantB, int index) {
    if (index > 2) {
        reportError(String::format("member view: label index %d out of range", index));
        index = 0;
    }
    if (index < 0) {
        index = 0; // the plain keys give K0 for any other index; the tables read only 0 to 2
    }
    if (homeShowsMapEntry()) {
        return kMapKey;
    }
    if (variantA || variantB) {
        const int table = !variantA ? 0 : variantB ? 1 : 2;
        return kVariantKeys[table][index];
    }
    return kPlainKeys[index];
}

bool MemberView::showsLocalPlayer() const {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->playerId() == member_.id;
}

} // namespace ql
