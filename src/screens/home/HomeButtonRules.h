#pragma once

#include <cstdint>

#include "app/TeamRoom.h"

// The home screen's small rules about who sees which button and who is sampled: the analytics sample of
// the button presses, the ready lock of a room member, the web page, account and account switch buttons'
// availability. Each reads the running home's model, the room and the account manager; none changes
// anything. Main thread only.

namespace ql {

class HomeModel;
class QLIDManager;

class HomeLogic;

// The home's configuration value of the id (the linked context's entry); fallback without one or
// without a logic.
int32_t homeConfigValue(const HomeLogic* logic, int32_t id, int32_t fallback = 0);
// The room code stays hidden while this configuration value is 1.
inline constexpr int32_t kRoomCodeConfigId = 7;

// Asks the next home screen to open the notices once (the screen takes the request at construction and
// its first update adds the notice command); taken: whether a request was pending (it is cleared).
void requestNoticeOnNextHome();
bool takeNoticeOnNextHome();
// The notice command's value: configuration value 28 with bit 11 set, or -1 when nothing is to be sent
// (bit 11 already set, or bit 10 set).
inline constexpr int32_t kNoticeConfigId = 28;
int32_t openNoticeValue(int32_t config28);

// The model's configuration id holding the press sample's rate (a player in 100000 / rate is sampled).
inline constexpr int32_t kPressSampleRateId = 4;
// Whether the player's presses are sampled: the low half of the player's id is a whole multiple of
// 100000 / rate (false without the rate or for a rate of 0 or less; a rate above 100000 samples only a
// low half of 0).
bool isPressSampled(const HomeModel* model, const LongId& player);

// The room's member that is the player; null without a room or when the player is not in it.
const TeamRoom::Member* findOwnRoomMember(const TeamRoom* room, const LongId& player);
// Whether the player's member of the room has its ready flag (the home's buttons are locked then).
bool isOwnMemberReady(const TeamRoom* room, const LongId& player);

// The web page button's page is offered: the current language row has a page address, the model's value
// 10042 is 1 and the home's configuration value 18 is 1.
inline constexpr int32_t kWebPageSwitchId = 10042;
inline constexpr int32_t kWebPageConfigId = 18;
bool isWebPageOffered(const HomeModel* model, const HomeLogic* logic);

// The account button is offered while the account service may be shown; the account switch button only
// when, besides, the manager is enabled and remembers more than one account.
bool isAccountButtonOffered();
bool isAccountSwitchOffered(const QLIDManager* manager);

// The connection quality clip's frame (1 to 5 bars) for a round trip in ms: below 60 five, below 80 four,
// below 100 three, below 140 two, else one; -1 for no round trip (below 0). The slowest probe decides.
int32_t connectionQualityBars(int32_t latencyMs);

// The button titles that wrap onto two lines: those of the language row named so (long words).
inline constexpr const char kWrappedTitlesLanguage[] = "DE";
bool languageWrapsTitles();

} // namespace ql
