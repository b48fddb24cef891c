/*
 * Turns queued kills into the state of one banner, frame by frame. Entries wait in a queue and
 * update works on the front one: it runs the time down, has fill write the names, colours, icons
 * and value when no banner is up, then slides and fades the banner. An expired entry is removed
 * with the banner hidden, so the next one fills on a later update. The free functions turn teams
 * into relations seen from the local team, which index the colour table and the badge frames.
 */
#include "battle_view/hud/KillFeed.h"

#include <algorithm>

#include "battle_view/state/ClientBattleState.h"
#include "core/Easing.h"
#include "core/LocalizedText.h"

namespace ql {

namespace {

// The relations of the local teams 0..2: the team that is the first further relation, and the second.
constexpr int32_t kKillFeedFirstRelation[3] = {1, 0, 0};
constexpr int32_t kKillFeedSecondRelation[3] = {2, 2, 1};
// Same team blue, other team red, then three further team colours.
constexpr uint32_t kKillFeedDefaultColours[5] = {0x37E3F7, 0xFF2020, 0xF7C937, 0x7CF737, 0xC837F7};

// With byTeam false the argument is the colour index itself and gets no range check, so it must be
// 0 to 4; fill passes 0 for the own side and 1 for the other.
uint32_t killFeedSideColour(const KillFeedContext& context, int32_t relationOrTeam, bool byTeam) {
    const uint32_t* colours = context.relativeColours != nullptr ? context.relativeColours : kKillFeedDefaultColours;
    return byTeam ? relativeTeamColour(context.localTeam, relationOrTeam, colours) : colours[relationOrTeam];
}

} // namespace

// Equality is tested first, so team -1 seen from local team -1 gives 0, not 1. From local team 1,
// teams 0, 2 and 3 give 2, 3 and 4. The result stays within 0 to 4, the range of the colour table.
int32_t teamRelation(int32_t localTeam, int32_t team) {
    if (team == localTeam) {
        return 0;
    }
    if (team == -1) {
        return 1;
    }
    if (localTeam >= 0 && localTeam <= 2) {
        if (team == kKillFeedFirstRelation[localTeam]) return 2;
        if (team == kKillFeedSecondRelation[localTeam]) return 3;
        if (team == 3) return 4;
        return 1;
    }
    if (localTeam == 3 || localTeam == 4) {
        if (team >= 0 && team <= 2) return 2 + team;
    }
    return 1;
}

int32_t teamIconIndex(int32_t localTeam, int32_t team) {
    const int32_t relation = teamRelation(localTeam, team);
    return relation < 5 ? relation : (localTeam != team ? 1 : 0);
}

uint32_t relativeTeamColour(int32_t localTeam, int32_t team, const uint32_t* colours) {
    const uint32_t* table = colours != nullptr ? colours : kKillFeedDefaultColours;
    return table[std::clamp(teamRelation(localTeam, team), 0, 4)];
}

bool isBannerRaisedMode(int32_t mode) {
    switch (mode) {
    case 11: case 17: case 20: case 21: case 24: case 25: case 26: case 27: return true;
    default: return false;
    }
}

String killIconExport(const String& characterName) {
    if (characterName.isEmpty()) {
        return String();
    }
    // A name of up to 10 characters is kept whole; "sharpshooter" gives "sharpshoot_kill_icon".
    const int32_t length = std::min<int32_t>(characterName.length(), 10);
    return characterName.substring(0, length) + String(kKillIconSuffix);
}

bool isSymbolName(const String& name) {
    int position = 0;
    const int c = jsonNextCodePoint(name, position);
    // The decoder moves position past the character it read, so position equals the length only
    // when nothing follows that character.
    return c >= 0xE000 && c <= 0xF8FF && position == name.length();
}

String killFeedName(const BattlePlayerEntry* player, bool& fitted) {
    fitted = true;
    if (player == nullptr) {
        return String();
    }
    if (player->flagged && isSymbolName(player->name)) {
        fitted = false;
        return localizedTextOr(kSymbolNameFormat, "<NAME>").replace(String("<NAME>"), player->name);
    }
    return player->name;
}

void KillFeed::update(float dt, const KillFeedContext& context) {
    if (!entries_.empty()) {
        KillFeedEntry& e = *entries_.front();
        float t = e.timeLeft - dt;
        // An entry is hurried once at most, and only with another behind it and the slide
        // practically done: 3.0 s left becomes 1.2 s. The floor of 0.5 s is where the fade begins,
        // so a hurried banner still fades in full instead of vanishing.
        if (entries_.size() > 1 && slide_ >= 0.99f && t > 0.501f && !e.hurried) {
            e.hurried = true;
            t = std::max(t - 1.8f, 0.5f);
        }
        if (t <= 0.0f) {
            banner_.visible = false;
            // This destroys the entry e refers to, so e must not be used after it.
            entries_.erase(entries_.begin());
            return;
        }
        e.timeLeft = t;
        if (!banner_.visible) {
            fill(e, context);
        }
    }
    if (!banner_.visible) {
        return;
    }
    slide_ += 4.0f * dt;
    if (slide_ >= 1.0f) {
        slide_ = 1.0f;
        if (!banner_.timelinePlayed) {
            banner_.timelinePlayed = true; // the banner's timeline plays from its first to its last frame
        }
    }
    // The slide takes a quarter of a second at 4 per second. Back easing runs past 1 before it
    // settles, so the banner overshoots its rest position and comes back; at slide 1 the side
    // terms cancel and x is restX_.
    const float eased = std::max(easing(EasingKind::Back).easeOut(slide_, 0.0f, 1.0f, 1.0f), 0.001f);
    const float side = fromLeft_ ? -kSlideDistance : kSlideDistance;
    banner_.x = (restX_ + side) - side * eased;
    const float t = entries_.empty() ? 0.0f : entries_.front()->timeLeft;
    // Full until half a second is left, then linear: 0.25 s left gives 0.5.
    banner_.alpha = t < 0.5f ? 2.0f * t : 1.0f;
    banner_.y = isBannerRaisedMode(context.gameMode) ? kRaisedY : 0.0f;
}

void KillFeed::fill(const KillFeedEntry& entry, const KillFeedContext& context) {
    banner_.visible = true;
    slide_ = 0.0f;
    ++shown_;
    const BattlePlayerEntry* killer = context.state != nullptr ? context.state->player(entry.killer) : nullptr;
    const BattlePlayerEntry* victim = context.state != nullptr ? context.state->player(entry.victim) : nullptr;
    banner_.killerName = killFeedName(killer, banner_.killerNameFitted);
    banner_.victimName = killFeedName(victim, banner_.victimNameFitted);

    banner_.valueHidden = context.gameMode == 9 && context.hideValuesInMode9;
    if (banner_.valueHidden) {
        banner_.valueText = String();
    } else {
        banner_.valueMarker = context.gameMode != 28 && entry.value >= 1;
        banner_.valueText = banner_.valueMarker ? String::valueOf(entry.value) : String();
    }

    // The killer side takes the own-side colour on the left feed, the victim side the other one.
    banner_.killerColour = killFeedSideColour(context, fromLeft_ ? 0 : 1, false);
    banner_.victimColour = killFeedSideColour(context, fromLeft_ ? 1 : 0, false);
    // Mode 9 colours each known player by team relation instead of by feed side; an unknown player
    // keeps the side colour set above.
    if (context.gameMode == 9) {
        if (victim != nullptr) {
            banner_.victimColour = killFeedSideColour(context, victim->team, true);
        }
        if (killer != nullptr) {
            banner_.killerColour = killFeedSideColour(context, killer->team, true);
        }
    }
    if (banner_.valueHidden) {
        // Badges go by screen side, so the killer's is on the left only in the left feed. Without
        // a player, the left falls back to the own-team frame 0 and the right to frame 1.
        const BattlePlayerEntry* left = fromLeft_ ? killer : victim;
        const BattlePlayerEntry* right = fromLeft_ ? victim : killer;
        banner_.leftBadgeFrame = left != nullptr ? teamIconIndex(context.localTeam, left->team) : 0;
        banner_.rightBadgeFrame = right != nullptr ? teamIconIndex(context.localTeam, right->team) : 1;
    } else {
        banner_.leftBadgeFrame = -1;
        banner_.rightBadgeFrame = -1;
    }
    // Each side's character icon, the killer's only with a killer.
    const auto iconOf = [&context](const BattlePlayerEntry* player) {
        const std::vector<String>* names = context.characterNames;
        if (player == nullptr || names == nullptr || player->index < 0 ||
            player->index >= static_cast<int32_t>(names->size())) {
            return String();
        }
        return killIconExport((*names)[static_cast<size_t>(player->index)]);
    };
    banner_.killerIcon = iconOf(killer);
    banner_.victimIcon = iconOf(victim);
    banner_.killerSideVisible = killer != nullptr;
    if (!context.muted && context.playKillSound) {
        context.playKillSound(fromLeft_);
    }
    banner_.frame = 0;
    banner_.timelinePlayed = false;
}

} // namespace ql
