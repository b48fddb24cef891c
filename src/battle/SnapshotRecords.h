#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/MulDiv.h"

// The object records of a battle snapshot as plain values: what a writer fills from its objects and what
// a reader gets back. One coding routine per record walks the fields in wire order for both directions
// (SnapshotCodec.h), so the writer and the reader cannot disagree about a field.

namespace ql {

struct ObjectRow;

// The most a snapshot's marker values carry (int:4: a sign and four bits); a larger one is sent as it.
inline constexpr int32_t kSnapshotMarkerValueMost = 15;

// What a record's layout depends on besides its own fields.
struct RecordContext {
    int32_t mode = 0;
    bool wideMap = false;
    int32_t tick = 0;
    int32_t introTicks = 182;
    int32_t modePlayerCount = 6;
    bool own = false;          // the record goes to the player whose character this is
    int32_t viewerIndex = -1;  // the viewer's player id, -1 for a spectator
    bool sameTeam = false;     // the object is on the viewer's team
    int32_t visibility = 10;
    int32_t ownerPositionUpdates = 0;
    bool ownerInModePlayers = false;
    int32_t ownerKillStreak = 0;     // the owner player's current kill streak (0 without an owner player)
    bool ownerTeamOverridden = false; // the owner player's team override is set
    // Reader only: the types of the perk effects of a character (by object id), as the client keeps them.
    const std::function<void(int32_t, std::vector<int32_t>&)>* perkEffectTypes = nullptr;
};

struct CommonRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t owner = -1;
    int32_t team = -1;
    int32_t visibility = 0;
};

struct AbilitySlotRecord {
    int32_t activeTime = 0;
    bool activated = false;
    int32_t cooldown = 0;
    int32_t charge = 0;
    int32_t variantRow = 0;
};

struct CharacterRecord {
    // full or static part
    int32_t actionState = 0;
    int32_t facingAngle = 0;
    int32_t moveAngle = 0;
    bool busy = false;
    bool facingRecent = false;
    bool carrying = false;
    int32_t attackReadiness = 0;
    bool knockedBack = false;
    bool stunned = false;
    bool stunEndsOnDamage = false;
    bool stickActive = false;
    bool spawnFlag = false;
    int32_t lifeTicks = 0;
    int32_t hitMarkers[2] = {0, 0};
    bool flags[10] = {};
    int32_t flag6Value = 0;
    int32_t flag9Value = 0;
    int32_t flag10Value = 0;
    int32_t tenths = 0;
    std::vector<std::pair<int32_t, int32_t>> links; // (second, first)
    bool weakened = false;
    int32_t healingEffects = 0;
    int32_t hitPoints = 0;
    int32_t maxHitPoints = 0;
    bool presentationFlag = false;
    bool heldByViewer = false;
    int32_t holdAngle = 0;
    int32_t score = 0;
    bool hasBuff = false;
    int32_t buff = 0;
    int32_t buffMax = 0;
    bool pickupBlocked = false;
    bool dying = false;
    bool stepBlocked = false;
    // player-character block
    bool hasCarriedItem = false;
    int32_t markX = 0;
    int32_t markY = 0;
    int32_t carriedSerial = 0;
    int32_t castTime50 = 0;
    bool growing = false;
    bool statusAny = false;
    bool inDash = false;
    bool spawnProtected = false;
    bool superAiming = false;
    bool queuedActivation = false;
    bool flagCountdown = false;
    bool hasViewHold = false;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t superUses = 0;
    int32_t chargeLevel = 0;
    bool ownedCompanions = false;
    int32_t meterThird = 0;
    bool hasValueCountdown = false;
    int32_t valueCountdown = 0;
    int32_t valueCount = 0;
    int32_t dashElapsed = 0;
    int32_t dashKind = 0;
    bool hasSuperPoint = false;
    int32_t superPointX = 0;
    int32_t superPointY = 0;
    int32_t meterValue = 0;
    // One entry per effect of the owner's perks: its type (known to both sides), its flag and, for type 4,
    // its value.
    struct PerkEffectRecord {
        int32_t type = 0;
        bool flag = false;
        int32_t value = 0;
    };
    std::vector<PerkEffectRecord> perkEffects;
    // other kinds
    int32_t growCounter = 0;
    int32_t linkedCount = 0;
    int32_t carriedObject = 0;
    bool tickEvent = false;
    int32_t heldPoints = 0;
    // tail
    int32_t rangedValue = 0;
    bool linkedRowFlag = false;
    bool abilityReady = false;
    bool botSuspended = false;
    int32_t class11Row = -1;
    int32_t shotCycle = 0;
    bool spawnProtectedMode14 = false;
    int32_t growCounterMode = 0;
    bool reductionActive = false;
    int32_t presentationValue = 0;
    bool inCover = false;
    int32_t lastHitAngle = 0;
    bool protectedFlag = false;
    bool steeredLink = false;
    int32_t linkSourceIndex = 0;
    bool ownFlag0 = false;
    int32_t ownFlag0Value = 0;
    bool revealed = false;
    std::vector<int32_t> healthNumbers;
    std::vector<AbilitySlotRecord> slots;
    int32_t positionUpdatesMod3 = 0;
};

struct ProjectileRecord {
    int32_t finishReason = 0;
    bool hitTilePresent = false;
    int32_t hitTile = 0;
    bool flagA = false;
    bool flagB = false;
    int32_t endOrArrival = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    int32_t progress = 0;
    int32_t direction = 0;
    bool isNew = false;
    int32_t startX = 0;
    int32_t startY = 0;
};

struct Type2Record {
    bool stateFlag = false;
    int32_t progress = 0;
    int32_t secondPercent = 0;
    bool hasFollowed = false;
    int32_t followedId = -1;
    int32_t stackCount = 0;
};

// The kind-dependent fields of a type-3 record, in wire order (the presence bits included).
struct Type3Record {
    int32_t values[6] = {0, 0, 0, 0, 0, 0};
};

struct ObjectRecord {
    int32_t rowId = 0;  // GlobalId of the data row
    int32_t serial = 0; // id mod 1,000,000
    int32_t id = 0;
    int32_t objectType = -1;
    const ObjectRow* row = nullptr;
    CommonRecord common;
    CharacterRecord character;
    ProjectileRecord projectile;
    Type2Record type2;
    Type3Record type3;
    std::vector<IntPoint> path;
};

} // namespace ql
