#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"

// One kill feed of the battle HUD: its entries (oldest first) are shown one at a time in a banner that
// slides in from its side, names the killer and the victim in their team colours, shows the kill value
// and fades out during its last half second; when more entries wait, the shown one is hurried along.
// The battle HUD keeps two: kills against the other team (from the left) and deaths of the local team
// (from the right). Main thread only.

namespace ql {

class ClientBattleState;
struct BattlePlayerEntry;

struct KillFeedEntry {
    static constexpr float kShowSeconds = 3.3f;
    int32_t killer = -1; // player index, -1 none
    int32_t victim = -1;
    int32_t value = 0;
    float timeLeft = kShowSeconds;
    bool hurried = false;
};

// The banner as the feed last set it (the drawn clip follows these values).
struct KillFeedBanner {
    bool visible = false;
    float x = 0.0f;
    float y = 0.0f;
    float alpha = 1.0f;
    int32_t frame = 0;
    bool timelinePlayed = false; // the banner's timeline was sent to its end
    String killerName;
    String victimName;
    // Whether each name is set fitted to its field (false: a symbol name, set in its format as it is).
    bool killerNameFitted = true;
    bool victimNameFitted = true;
    String valueText;
    bool valueHidden = false;   // game mode 9 with the settings flag: badges instead of the value
    bool valueMarker = false;   // the value is shown (the other marker: it is not)
    bool killerSideVisible = false;
    uint32_t killerColour = 0;  // 0xRRGGBB
    uint32_t victimColour = 0;
    // The export names of both players' character icons (the character row's name, at most 10 characters,
    // and kKillIconSuffix); empty without a known character.
    String killerIcon;
    String victimIcon;
    int32_t leftBadgeFrame = -1; // -1: the badge clips are stopped and hidden
    int32_t rightBadgeFrame = -1;
};

// What a feed reads when it fills its banner.
struct KillFeedContext {
    const ClientBattleState* state = nullptr;
    int32_t gameMode = 0;
    int32_t localTeam = 0;
    bool hideValuesInMode9 = false;
    const uint32_t* relativeColours = nullptr; // five colours by team relation; null: the defaults
    bool muted = false;                        // the sound effects switched off (no kill sound)
    std::function<void(bool fromLeft)> playKillSound;
    // The row name of each player's current character, by player index (null or an empty name: unknown).
    const std::vector<String>* characterNames = nullptr;
};

inline constexpr const char* kKillIconSuffix = "_kill_icon";
// The format a symbol name is shown in (its <NAME> the symbol): a flagged player whose name is a single
// character of the icon font's private-use range.
inline constexpr const char* kSymbolNameFormat = "TID_KILL_FEED_SYMBOL_NAME";
// A name that is exactly one character of the private-use range (U+E000 to U+F8FF).
bool isSymbolName(const String& name);
// A player's name as a kill banner shows it: empty without a player; a flagged player's symbol name in the
// localized kSymbolNameFormat (fitted false); otherwise the name, to be fitted to its field.
String killFeedName(const BattlePlayerEntry* player, bool& fitted);
// The icon export of a character row name: its first 10 characters and the suffix; empty for no name.
String killIconExport(const String& characterName);

class KillFeed {
public:
    static constexpr float kSlideDistance = 300.0f;
    static constexpr float kRaisedY = 140.0f;

    KillFeed(bool fromLeft, float restX) : fromLeft_(fromLeft), restX_(restX) {}

    void add(const KillFeedEntry& entry) { entries_.push_back(std::make_unique<KillFeedEntry>(entry)); }
    // Once a frame.
    void update(float dt, const KillFeedContext& context);

    int32_t queued() const { return static_cast<int32_t>(entries_.size()); }
    const KillFeedEntry* front() const { return entries_.empty() ? nullptr : entries_.front().get(); }
    const KillFeedBanner& banner() const { return banner_; }
    float slide() const { return slide_; }
    bool fromLeft() const { return fromLeft_; }
    // Where the banner comes to rest (its x once slid in).
    float restX() const { return restX_; }
    // Entries shown so far (each counted when its banner fills).
    int32_t shownCount() const { return shown_; }

private:
    void fill(const KillFeedEntry& entry, const KillFeedContext& context);

    std::vector<std::unique_ptr<KillFeedEntry>> entries_;
    KillFeedBanner banner_;
    bool fromLeft_;
    float restX_;
    float slide_ = 0.0f;
    int32_t shown_ = 0;
};

// 0 same team; 1 no team (-1) or no relation; 2..4 the further relations (see the definition).
int32_t teamRelation(int32_t localTeam, int32_t team);
// The badge frame of a team seen from the local team.
int32_t teamIconIndex(int32_t localTeam, int32_t team);
// The settings colour of the relation (colours: five entries, or null for the defaults).
uint32_t relativeTeamColour(int32_t localTeam, int32_t team, const uint32_t* colours = nullptr);
// Modes whose kill banners sit lower (below a mode panel at the top).
bool isBannerRaisedMode(int32_t mode);

} // namespace ql
