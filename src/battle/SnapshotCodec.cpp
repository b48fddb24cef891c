/*
 * Turns a BattleSnapshot into bits and back with one set of templates, so both directions share
 * the field order and widths. WriteIO and ReadIO offer the same calls; codeSnapshot runs through
 * global fields, players, map cells and mode values, then hands each object to codeCommon and the
 * coder for its type. The stream carries no field tags or record lengths: each optional part hangs
 * on the layout, the object's row or a value coded earlier, so one differing decision shifts every
 * bit after it. Both sides therefore need matching layouts, maps and row data. A failed read is
 * remembered in ReadIO and ends in an empty snapshot.
 */
#include <algorithm>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "core/BitStream.h"

// The one walk over the snapshot layout, run by a writing and a reading IO.

namespace ql {

namespace {

// Object ids are a type number times this factor plus the serial, so serials are taken modulo this
// value.
constexpr int32_t kFactor = 1000000;
// More objects than a battle ever shows: a reader refuses a count above it (a short datagram must not
// make it allocate records by the ten thousand).
constexpr int32_t kMaxSnapshotObjects = 2048;

// Takes its arguments by reference like ReadIO, so the templates can pass the same fields to
// either one. Writing has no failure state: failed() is constantly false and fail() does nothing,
// so code that must stop a writer has to return by itself.
class WriteIO {
public:
    // Tested with if constexpr, so the clamping code exists only in the writing instance and the
    // list-building code only in the reading one.
    static constexpr bool kReading = false;
    explicit WriteIO(BitStream& stream) : s_(stream) {}
    void u(int32_t& v, int n) { s_.writeUInt(v, n); }
    void bit(bool& b) { s_.writeBit(b); }
    void i(int32_t& v, int n) { s_.writeInt(v, n); }
    void var(int32_t& v, int l) { s_.writeVarUInt(v, l); }
    void optvar(int32_t& v, int l) { s_.writeOptionalVarUInt(v, l); }
    void gid(int32_t& v) { s_.writeGlobalId(v); }
    void ref(int32_t& id) { s_.writeDataReferenceId(id); }
    // Whether `count` items of at least `bitsEach` bits can follow; a writer always can.
    bool fits(int64_t, int) const { return true; }
    bool failed() const { return false; }
    void fail() {}

private:
    BitStream& s_;
};

// Overwrites each argument with what the stream holds. Once failed, it stays failed, whether the
// stream ran out or a coder rejected a value, so callers may check after a group of fields instead
// of after each one.
class ReadIO {
public:
    static constexpr bool kReading = true;
    explicit ReadIO(BitStream& stream) : s_(stream) {}
    void u(int32_t& v, int n) { v = static_cast<int32_t>(s_.readBits(n)); }
    void bit(bool& b) { b = s_.readBool(); }
    void i(int32_t& v, int n) { v = s_.readInt(n); }
    void var(int32_t& v, int l) { v = s_.readVarUInt(l); }
    void optvar(int32_t& v, int l) { v = s_.readOptionalVarUInt(l); }
    void gid(int32_t& v) { v = s_.readGlobalId(); }
    void ref(int32_t& id) { id = s_.readDataReferenceId(); }
    // Compares the smallest possible size of a list with the bits left, before memory is allocated
    // for it. With 800 bits left, 100 items of 16 bits need 1600 and are refused. The product is
    // 64-bit so that a huge count cannot wrap round and pass.
    bool fits(int64_t count, int bitsEach) {
        if (count < 0 || count * bitsEach > static_cast<int64_t>(s_.remainingBits())) {
            failed_ = true;
        }
        return !failed();
    }
    bool failed() const { return failed_ || s_.hasFailed(); }
    void fail() { failed_ = true; }

private:
    BitStream& s_;
    bool failed_ = false;
};

// Reading: replaces the list with count default items for the caller to fill in place. bitsEach
// has to be a lower bound for one item; a value that is too high would refuse valid streams.
template <class T>
bool sizeList(ReadIO& io, std::vector<T>& list, int32_t count, int bitsEach) {
    if (!io.fits(count, bitsEach)) {
        list.clear();
        return false;
    }
    list.assign(static_cast<size_t>(count), T());
    return true;
}
// Writing: the list already holds the items to send, so it is left untouched.
template <class T>
bool sizeList(WriteIO&, std::vector<T>&, int32_t, int) {
    return true;
}

bool codecOneOf(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Coordinates of a record: signed 16-bit, or var:4 clamped to 0..65535.
template <class IO>
void codePosition(IO& io, int32_t& x, int32_t& y, bool isSigned) {
    if (isSigned) {
        io.i(x, 16);
        io.i(y, 16);
    } else {
        // The clamp changes the record itself, as x and y are references: -5 becomes 0 and 70000
        // becomes 65535, in the caller's snapshot as well as in the stream.
        if constexpr (!IO::kReading) {
            x = std::clamp(x, 0, 65535);
            y = std::clamp(y, 0, 65535);
        }
        io.var(x, 4);
        io.var(y, 4);
    }
}

// The head of every object record, coded before the part that depends on its type. codeCharacter
// later reads the owner and team set here, so this has to run first.
template <class IO>
void codeCommon(IO& io, ObjectRecord& rec, const ObjectRow& row, const RecordContext& ctx) {
    CommonRecord& c = rec.common;
    const int32_t type = rec.objectType;
    // Coarse rows send only the tile, 6 bits per axis with 300 units to a tile. An x of 1234 is
    // sent as 4 and read back as 1200, the tile's lower edge; z is not sent and reads as 0.
    if (type == 3 && row.coarsePosition) {
        int32_t tx = c.x / 300;
        int32_t ty = c.y / 300;
        io.u(tx, 6);
        io.u(ty, 6);
        if constexpr (IO::kReading) {
            c.x = tx * 300;
            c.y = ty * 300;
            c.z = 0;
        }
    } else {
        // Only these rows keep negative coordinates; for others the writer clamps them to 0.
        const bool isSigned = (type == 0 && row.kind == 13) || (type == 1 && row.offMap);
        codePosition(io, c.x, c.y, isSigned);
        io.var(c.z, 4);
    }
    const int32_t n = ctx.modePlayerCount;
    int32_t packed = 0;
    // Owner and team share one number, with n standing for "none" because -1 cannot be packed.
    // With n = 10, owner 3 and no team give 3 + 16 * 10 = 163; the reader gets 163 % 16 = 3 and
    // 163 / 16 = 10, which turns back into -1. This needs n and the owner to be below 16, and real
    // owners and teams to differ from n.
    if constexpr (!IO::kReading) {
        const int32_t owner = c.owner == -1 ? n : c.owner;
        const int32_t team = c.team == -1 ? n : c.team;
        packed = owner + 16 * team;
    }
    io.var(packed, 3);
    if constexpr (IO::kReading) {
        c.owner = packed % 16 == n ? -1 : packed % 16;
        c.team = packed / 16 == n ? -1 : packed / 16;
    }
    // Projectiles (type 1) have no visibility field.
    if (type != 1) {
        io.u(c.visibility, 4);
    }
}

// Codes one character. A branch may test only the row, the context, or fields that were coded
// before it, since the reader has nothing else to decide with. When adding a field, put its
// condition's inputs earlier in the stream and change both ends together.
template <class IO>
void codeCharacter(IO& io, ObjectRecord& rec, const ObjectRow& row, const RecordContext& ctx) {
    CharacterRecord& c = rec.character;
    const int32_t kind = row.kind;
    const bool own = ctx.own;
    const int32_t mode = ctx.mode;
    const bool isStatic = row.isStaticCharacter();
    if (isStatic) {
        io.u(c.actionState, 3);
        if (kind == 19 || kind == 13 || row.twoHeading) {
            io.u(c.facingAngle, 9);
            io.u(c.moveAngle, 9);
        } else if (row.headingRow) {
            io.u(c.facingAngle, 9);
        }
    } else {
        // Only the viewer's own character may leave its angles out, which happens when both bits
        // are off; the reader then keeps the record's default angles. For other characters the
        // angles always follow.
        if (own) {
            io.bit(c.busy);
            io.bit(c.facingRecent);
        }
        if (!own || c.busy || c.facingRecent) {
            io.u(c.facingAngle, 9);
            io.u(c.moveAngle, 9);
        }
        io.u(c.actionState, 3);
        io.bit(c.carrying);
        io.i(c.attackReadiness, 6);
        io.bit(c.knockedBack);
        io.bit(c.stunned);
        if (c.stunned) {
            io.bit(c.stunEndsOnDamage);
        }
        io.bit(c.stickActive);
        io.bit(c.spawnFlag);
    }
    if (row.lifeTime > 0) {
        io.u(c.lifeTicks, 9);
    }
    io.optvar(c.hitMarkers[0], 4);
    io.optvar(c.hitMarkers[1], 4);
    // Three of the ten flags are followed at once by a value, before the next flag bit. f counts
    // from 0, so flags[5] brings flag6Value, flags[8] flag9Value and flags[9] flag10Value.
    for (int f = 0; f < 10; ++f) {
        io.bit(c.flags[f]);
        if (f == 5 && c.flags[f]) {
            io.u(c.flag6Value, 3);
        } else if (f == 8 && c.flags[f]) {
            io.i(c.flag9Value, 4);
        } else if (f == 9 && c.flags[f]) {
            io.i(c.flag10Value, 7);
        }
    }
    io.optvar(c.tenths, 3);
    int32_t linkCount = static_cast<int32_t>(c.links.size());
    io.optvar(linkCount, 3);
    // A link takes 4 + 4 = 8 bits. The bare return is enough on failure: ReadIO remembers it, and
    // codeSnapshot checks failed() after each record.
    if (!sizeList(io, c.links, linkCount, 8)) {
        return;
    }
    for (auto& link : c.links) {
        io.u(link.first, 4);
        io.u(link.second, 4);
    }
    io.bit(c.weakened);
    io.optvar(c.healingEffects, 3);
    // The health width follows from row, mode and team, and the first match wins: 21 bits reach
    // 2097151, 19 bits 524287, 18 bits 262143. A row of kind 16 with largeHealth thus still uses
    // 21 bits. The remaining characters are clamped to 65535.
    if (kind == 16 || kind == 1) {
        io.u(c.hitPoints, 21);
        io.u(c.maxHitPoints, 21);
    } else if (row.largeHealth) {
        io.u(c.hitPoints, 19);
        io.u(c.maxHitPoints, 19);
    } else if ((mode == 7 && rec.common.team == 1) || mode == 19) {
        io.u(c.hitPoints, 18);
        io.u(c.maxHitPoints, 18);
    } else {
        if constexpr (!IO::kReading) {
            c.hitPoints = std::clamp(c.hitPoints, 0, 65535);
            c.maxHitPoints = std::clamp(c.maxHitPoints, 0, 65535);
        }
        io.var(c.hitPoints, 4);
        io.var(c.maxHitPoints, 4);
    }
    if (row.kind15Flag) {
        io.bit(c.presentationFlag);
    }
    io.bit(c.heldByViewer);
    if (c.heldByViewer) {
        io.u(c.holdAngle, 9);
    }
    if (kind == 0 || row.kind15Flag) {
        io.optvar(c.score, 3);
        io.bit(c.hasBuff);
        if (c.hasBuff) {
            io.u(c.buff, 13);
            io.u(c.buffMax, 13);
        }
        io.bit(c.pickupBlocked);
        // Tests the value as coded. In the clamped case above, -20 has already become 0 in the
        // writer's record, so both sides agree that the dying bit follows.
        if (c.hitPoints <= 0) {
            io.bit(c.dying);
        }
    }
    if (kind == 0 || rec.common.owner >= 0) {
        io.bit(c.stepBlocked);
    }
    if (kind == 0) {
        if (codecOneOf(mode, {5, 16, 21, 22, 23})) {
            io.bit(c.hasCarriedItem);
            if (c.hasCarriedItem) {
                // Clamped so that the marks stay within fixed ranges, 13 bits for x and 14 bits
                // for y.
                if constexpr (!IO::kReading) {
                    c.markX = std::clamp(c.markX, 0, 8191);
                    c.markY = std::clamp(c.markY, 0, 16383);
                }
                io.optvar(c.markX, 4);
                io.optvar(c.markY, 4);
                io.var(c.carriedSerial, 4);
            }
        }
        io.optvar(c.castTime50, 3);
        io.bit(c.growing);
        io.bit(c.statusAny);
        // inDash travels inside this group but is tested again further down for the dash fields. A
        // writer's record must therefore have statusAny set whenever inDash is set, or the reader
        // would not expect those fields.
        if (c.statusAny) {
            io.bit(c.inDash);
            io.bit(c.spawnProtected);
            io.bit(c.superAiming);
            io.bit(c.queuedActivation);
            io.bit(c.flagCountdown);
        } else if constexpr (IO::kReading) {
            // Makes the later inDash test come out false when the group was not sent.
            c.inDash = false;
        }
        if (own) {
            io.bit(c.hasViewHold);
            if (c.hasViewHold) {
                io.i(c.viewX, 16);
                io.i(c.viewY, 16);
            }
        }
        if (row.abilities[0].present()) {
            if (row.abilities[0].streak > 0) {
                io.i(c.superUses, 2);
            }
            // Sent to the owner of the character only; the level is limited to 0..255 first.
            if (own && row.abilities[0].kind == 13) {
                if constexpr (!IO::kReading) {
                    c.chargeLevel = std::clamp(c.chargeLevel, 0, 255);
                }
                io.optvar(c.chargeLevel, 3);
            }
        }
        if (row.specialFlag || (row.characterClass == 13 && kind == 0)) {
            io.bit(c.ownedCompanions);
        }
        if (row.meterThird || row.characterClass == 1) {
            io.u(c.meterThird, 2);
        }
        io.bit(c.hasValueCountdown);
        if (c.hasValueCountdown) {
            io.u(c.valueCountdown, 4);
            io.u(c.valueCount, 3);
        }
        // Relies on inDash from the status group above: 8 bits of elapsed time and 5 bits of kind.
        if (c.inDash) {
            io.u(c.dashElapsed, 8);
            io.u(c.dashKind, 5);
        }
        if (row.abilities[1].present() && row.abilities[1].kind == 5) {
            io.bit(c.hasSuperPoint);
            if (c.hasSuperPoint) {
                if constexpr (!IO::kReading) {
                    c.superPointX = std::clamp(c.superPointX, 0, 65535);
                    c.superPointY = std::clamp(c.superPointY, 0, 65535);
                }
                io.var(c.superPointX, 4);
                io.var(c.superPointY, 4);
            }
        }
        // The row, not the stream, tells how wide the meter is: nothing for 0, 3 bits for 9, 11
        // bits for 5, and 10 bits for 8 and for values not listed.
        switch (row.meterKind) {
        case 0: break;
        case 1:
        case 7: io.optvar(c.meterValue, 3); break;
        case 5: io.u(c.meterValue, 11); break;
        case 8: io.u(c.meterValue, 10); break;
        case 9: io.u(c.meterValue, 3); break;
        default: io.u(c.meterValue, 10); break;
        }
        // Neither the number of perk effects nor their types are in the stream. The reader asks
        // the layout's callback for the types belonging to this object id, and the answer must
        // match the writer's list in length and order. Without a callback the list stays empty,
        // which fits only a writer that had no effects.
        if constexpr (IO::kReading) {
            c.perkEffects.clear();
            if (ctx.perkEffectTypes != nullptr && *ctx.perkEffectTypes) {
                std::vector<int32_t> types;
                (*ctx.perkEffectTypes)(rec.id, types);
                // The list comes from the callback, so it is bounded here: at most 64 effects, and
                // at least one bit left for each.
                if (types.size() > 64 || !io.fits(static_cast<int64_t>(types.size()), 1)) {
                    io.fail();
                    return;
                }
                for (const int32_t type : types) {
                    c.perkEffects.push_back({type, false, 0});
                }
            }
        }
        // Each effect costs one bit, and type 4 adds a 10-bit value. Effects of types 4 and 2 take
        // 11 + 1 = 12 bits.
        for (CharacterRecord::PerkEffectRecord& effect : c.perkEffects) {
            io.bit(effect.flag);
            if (effect.type == 4) {
                io.u(effect.value, 10);
            }
        }
    } else if (kind == 8) {
        // Characters of other kinds send at most one of these groups, and the first test that
        // holds decides. A kind 8 row with carryFlag set sends 5 bits, not 3.
        io.u(c.growCounter, 5);
    } else if (row.carryFlag) {
        io.u(c.growCounter, 3);
    } else if (row.linkedRow) {
        io.u(c.linkedCount, 3);
        io.u(c.carriedObject, 2);
        io.bit(c.tickEvent);
    } else if (row.abilities[0].type == 2 || row.abilities[1].type == 2) {
        // Unlike for kind 0, the dash bit stands alone here and no elapsed time is sent.
        io.bit(c.inDash);
        if (c.inDash) {
            io.u(c.dashKind, 5);
        }
    } else if (kind == 6 && mode == 11) {
        io.u(c.heldPoints, 7);
    }
    if (row.rangedColumn > 0) {
        io.u(c.rangedValue, 10);
    }
    if (row.linkedRow) {
        io.bit(c.linkedRowFlag);
    }
    if (row.characterClass == 9) {
        io.bit(c.abilityReady);
    }
    if (kind == 21) {
        io.bit(c.botSuspended);
    }
    if (row.characterClass == 11 && own) {
        io.i(c.class11Row, 8);
        io.u(c.shotCycle, 3);
    }
    if (mode == 14 && (kind == 16 || kind == 1)) {
        io.bit(c.spawnProtectedMode14);
    }
    if (((kind == 16 || kind == 1) && (mode == 10 || mode == 18)) || (kind == 12 && mode == 11)) {
        io.u(c.growCounterMode, 3);
    }
    io.bit(c.reductionActive);
    io.u(c.presentationValue, 2);
    io.bit(c.inCover);
    io.u(c.lastHitAngle, 9);
    io.bit(c.protectedFlag);
    io.bit(c.steeredLink);
    if (c.steeredLink) {
        io.i(c.linkSourceIndex, 4);
    }
    if (own) {
        io.bit(c.ownFlag0);
        if (c.ownFlag0) {
            io.i(c.ownFlag0Value, 10);
        }
        io.bit(c.revealed);
    }
    int32_t healthCount = static_cast<int32_t>(c.healthNumbers.size());
    // Five bits count up to 31, so the writer has to be given a list of at most 31 entries.
    io.u(healthCount, 5);
    if (!sizeList(io, c.healthNumbers, healthCount, 16)) {
        return;
    }
    // Each amount is a sign and 15 magnitude bits, the 16 bits assumed for the list size. An
    // amount of 40000 is sent as 32767.
    for (int32_t& amount : c.healthNumbers) {
        if constexpr (!IO::kReading) {
            amount = std::clamp(amount, -32767, 32767);
        }
        io.i(amount, 15);
    }
    // The first ability decides for both: if the row has it, two slots are coded even when the
    // second ability is absent, otherwise none. Slots beyond the second are not sent.
    const int32_t slotCount = row.abilities[0].present() ? 2 : 0;
    if constexpr (IO::kReading) {
        c.slots.assign(static_cast<size_t>(slotCount), AbilitySlotRecord());
    } else if (c.slots.size() < static_cast<size_t>(slotCount)) {
        // The reader takes a record per ability of the row: a character without its slots sends empty ones.
        c.slots.resize(static_cast<size_t>(slotCount));
    }
    for (int32_t s = 0; s < slotCount && s < static_cast<int32_t>(c.slots.size()); ++s) {
        AbilitySlotRecord& slot = c.slots[static_cast<size_t>(s)];
        const AbilityRowInfo& ability = row.abilities[s];
        io.optvar(slot.activeTime, 3);
        io.bit(slot.activated);
        io.optvar(slot.cooldown, 3);
        // Charge and variant depend on the ability's row data, so the two slots of one character
        // can differ in size.
        if (ability.chargeColumn > 0) {
            io.u(slot.charge, 12);
        }
        if (ability.hasVariant) {
            io.u(slot.variantRow, 8);
        }
    }
    io.u(c.positionUpdatesMod3, 2);
}

// Codes one projectile. Positions that are not sent keep the reader's defaults, so whoever uses
// the record must check the flag that goes with them.
template <class IO>
void codeProjectile(IO& io, ObjectRecord& rec, const ObjectRow& row, const RecordContext& ctx) {
    ProjectileRecord& p = rec.projectile;
    io.u(p.finishReason, 3);
    // Finish reason 4 always names a tile, without a presence bit; for other reasons the row
    // decides whether that bit is sent. The index has 10 bits (up to 1023), or 12 bits (up to
    // 4095) on a wide map.
    if (p.finishReason == 4) {
        io.u(p.hitTile, ctx.wideMap ? 12 : 10);
    } else if (row.hitTileFlag) {
        io.bit(p.hitTilePresent);
        if (p.hitTilePresent) {
            io.u(p.hitTile, ctx.wideMap ? 12 : 10);
        }
    }
    io.bit(p.flagA);
    if (row.kind == 7) {
        io.bit(p.flagB);
    }
    if (row.hasLifetime || row.aimed) {
        io.var(p.endOrArrival, 4);
    }
    // An aimed row sends both the arrival value above and its aim point, which is unsigned even
    // for rows whose own position is signed.
    if (row.aimed) {
        codePosition(io, p.aimX, p.aimY, false);
    }
    io.u(p.progress, 10);
    if (row.directionMode != 3) {
        io.u(p.direction, 9);
    }
    io.bit(p.isNew);
    // The start point is sent only while the projectile is marked new; a receiver that needs it
    // later has to keep it.
    if (p.isNew) {
        codePosition(io, p.startX, p.startY, row.offMap);
    }
}

// Codes one type-2 object. The percentages have 7 bits each; the second is present only for rows
// with shapeColumn 4.
template <class IO>
void codeType2(IO& io, ObjectRecord& rec, const ObjectRow& row) {
    Type2Record& t = rec.type2;
    if (row.modeColumn == 8) {
        io.bit(t.stateFlag);
    }
    io.u(t.progress, 7);
    if (row.shapeColumn == 4) {
        io.u(t.secondPercent, 7);
    }
    io.bit(t.hasFollowed);
    if (t.hasFollowed) {
        io.u(t.followedId, 27);
    } else if constexpr (IO::kReading) {
        // -1 means that nothing is followed, so id 0 is not taken for "none".
        t.followedId = -1;
    }
    io.optvar(t.stackCount, 4);
}

// The kind-dependent part of a type-3 record; kinds whose values the simulation does not produce yet are
// written as zeros so that the reader stays in step.
template <class IO>
void codeType3(IO& io, ObjectRecord& rec, const ObjectRow& row) {
    // The same slots mean different things from kind to kind, so they can be read only together
    // with the row's kind. A kind missing from the chain below adds no bits at all.
    int32_t* v = rec.type3.values;
    const int32_t k = row.kind;
    bool b = false;
    // Codes a slot as one bit and returns it, so that it can serve directly as the condition for
    // the fields after it. The slot is reduced to 0 or 1 on both sides: a 7 in the writer's record
    // becomes 1.
    const auto flag = [&](int32_t& slot) {
        b = slot != 0;
        io.bit(b);
        slot = b ? 1 : 0;
        return b;
    };
    if (codecOneOf(k, {5, 7, 8, 11, 13})) {
        io.u(v[0], 14);
        io.u(v[1], 14);
    } else if (k == 24) {
        io.u(v[0], 14);
        io.u(v[1], 14);
        io.u(v[2], 14);
    } else if (codecOneOf(k, {6, 12, 14, 25, 33, 41})) {
        io.u(v[0], 6);
        io.u(v[1], 6);
    } else if ((k >= 16 && k <= 23) || k == 30 || k == 49) {
        // The two extra values follow only a set flag, so such a record takes 1 or 1 + 2 + 6 = 9
        // bits.
        if (flag(v[0])) {
            io.u(v[1], 2);
            io.u(v[2], 6);
        }
    } else if (k == 27) {
        io.u(v[0], 3);
    } else if (k == 29) {
        io.u(v[0], 2);
        flag(v[1]);
    } else if (k == 32) {
        flag(v[0]);
        io.u(v[1], 6);
    } else if (k == 34) {
        io.i(v[0], 7);
    } else if (k == 35 || k == 40) {
        flag(v[0]);
    } else if (k == 37) {
        io.i(v[0], 9);
        if (flag(v[1])) {
            io.u(v[2], 2);
            io.u(v[3], 6);
        }
    } else if (k == 42) {
        flag(v[0]);
        io.u(v[1], 10);
    } else if (k == 46 || k == 47) {
        flag(v[0]);
        io.u(v[1], 7);
    } else if (k == 48) {
        io.u(v[0], 7);
    }
}

// Codes the values that belong to the game mode, driven by a list of widths, so adding a value to
// a mode means adding an entry. The values have no names; their place in the list is their
// meaning.
template <class IO>
void codeModeValues(IO& io, std::vector<int32_t>& values, int32_t mode) {
    // Each entry: width > 0 unsigned, width < 0 signed magnitude bits, 0 a single bit.
    std::vector<int32_t> widths;
    // Mode 14 sends 7 + 14 = 21 bits, mode 11 nine values in 49 bits. A mode not listed sends
    // nothing here.
    switch (mode) {
    case 6: widths = {4}; break;
    case 16: widths = {13, 13}; break;
    case 9: widths = {3}; break;
    case 2: widths = {7, 7}; break;
    case 11: widths = {7, 7, 8, 8, 3, 3, 6, 6, 0}; break;
    case 8: widths = {7, 7, 0}; break;
    case 7:
    case 10: widths = {7}; break;
    case 14: widths = {7, 14}; break;
    case 18: widths = {7, 7}; break;
    case 13: widths = {17}; break;
    case 19:
    case 21:
    case 26: widths = {7, 7}; break;
    case 27: widths = {3}; break;
    case 28: widths = {0}; break;
    case 29: widths = {0}; break;
    default: break;
    }
    // The reader sizes the list exactly. The writer only extends a short one with zeros; surplus
    // entries stay in its list and are not sent.
    if constexpr (IO::kReading) {
        values.assign(widths.size(), 0);
    } else if (values.size() < widths.size()) {
        values.resize(widths.size(), 0);
    }
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] == 0) {
            bool b = values[i] != 0;
            io.bit(b);
            values[i] = b ? 1 : 0;
        } else if (widths[i] > 0) {
            io.u(values[i], widths[i]);
        } else {
            io.i(values[i], -widths[i]);
        }
    }
    // The length of this second part depends on values[0], so it can be worked out only after the
    // loop above has coded that bit.
    if ((mode == 28 || mode == 29) && !values.empty()) {
        // 28: when 1, int:4 player, uint:18 x, uint:18 y. 29: when 1, uint:18 x, uint:18 y, uint:7 health;
        // then uint:5 countdown seconds, uint:7 target value, bit target flag.
        std::vector<int32_t> more;
        if (values[0] != 0) {
            more = mode == 28 ? std::vector<int32_t>{-4, 18, 18} : std::vector<int32_t>{18, 18, 7};
        }
        // The last three values move with the flag. With values[0] = 1, x, y and health fill
        // places 1 to 3 and the countdown is values[4]; with 0 the countdown is values[1]. Code
        // that uses the list has to make the same distinction.
        if (mode == 29) {
            more.insert(more.end(), {5, 7, 0});
        }
        if constexpr (IO::kReading) {
            // resize keeps values[0], which was read above; assign would wipe it.
            values.resize(1 + more.size(), 0);
        } else if (values.size() < 1 + more.size()) {
            values.resize(1 + more.size(), 0);
        }
        for (size_t i = 0; i < more.size(); ++i) {
            int32_t& value = values[1 + i];
            if (more[i] == 0) {
                bool b = value != 0;
                io.bit(b);
                value = b ? 1 : 0;
            } else if (more[i] > 0) {
                io.u(value, more[i]);
            } else {
                io.i(value, -more[i]);
            }
        }
    }
}

// Tells whether a map cell gets a bit in the snapshot. It looks at the base tile's kind and not at
// the cell's empty flag, so a cell that has been emptied keeps its place in the sequence. Cells
// outside the map or without a base tile have none.
bool carriesState(const TileCell* cell) {
    const TileKind* b = cell != nullptr ? cell->baseTile : nullptr;
    return b != nullptr && (b->destructible || b->isSpecialBlocking() || b->restoresBase);
}

// Walks the whole snapshot in stream order and returns false as soon as it cannot go on. layout is
// taken by value because the reader adjusts it on the way; those changes serve this call only.
// rows is needed for reading only, and the writer passes null.
template <class IO>
bool codeSnapshot(IO& io, BattleSnapshot& s, SnapshotLayout layout, ObjectRowCache* rows, bool withTrailer) {
    const int32_t mode = layout.mode;
    io.u(s.characterId, 21);
    io.u(s.controlledObjectId, 21);
    io.bit(s.hasRules);
    if (s.hasRules) {
        int32_t n = static_cast<int32_t>(s.ruleIds.size());
        io.u(n, 5);
        // The count and each id have 5 bits, so both are limited to 0..31.
        if (!sizeList(io, s.ruleIds, n, 5)) {
            return false;
        }
        for (int32_t& id : s.ruleIds) {
            io.u(id, 5);
        }
    }
    io.bit(s.hasStat47);
    if (s.hasStat47) {
        io.u(s.stat47, 8);
    }
    // The number of players is not sent: the reader takes it from the layout's slots. The writer's
    // player list must have that same length.
    if constexpr (IO::kReading) {
        s.players.assign(layout.slots.size(), SnapshotPlayerRecord());
    }
    for (size_t i = 0; i < s.players.size(); ++i) {
        SnapshotPlayerRecord& p = s.players[i];
        io.u(p.loadout, 2);
        if (i < layout.slots.size()) {
            // The gadget record further on follows the loadout this snapshot names.
            SnapshotLayout::Slot& slot = layout.slots[i];
            // A player may have changed loadout since the layout was made. If the layout says
            // slot.loadout 0 and the stream says 1, hasGadget is taken from loadoutGadgets[1], and
            // the player section further down then expects the gadget fields. With an unknown
            // loadout the layout's own value stays. The writer needs hasGadget already right in
            // its layout.
            if constexpr (IO::kReading) {
                if (slot.knowsLoadouts && p.loadout != slot.loadout && p.loadout >= 0 &&
                    p.loadout < static_cast<int32_t>(slot.loadoutGadgets.size())) {
                    slot.hasGadget = slot.loadoutGadgets[static_cast<size_t>(p.loadout)];
                }
            }
            p.hasGadget = slot.hasGadget;
        }
        io.bit(p.hasPickedItem);
        if (p.hasPickedItem) {
            io.ref(p.pickedItemRow);
        }
    }
    // A few modes add their own fields at this point; the remaining modes add nothing.
    switch (mode) {
    case 0: io.var(s.leadDeadlineTick, 4); break;
    case 17: {
        int32_t n = static_cast<int32_t>(s.pairValues.size());
        io.u(n, 3);
        // Seven bits for each half of a pair, and a 3-bit count, so at most 7 pairs.
        if (!sizeList(io, s.pairValues, n, 14)) {
            return false;
        }
        for (auto& pair : s.pairValues) {
            io.u(pair.first, 7);
            io.u(pair.second, 7);
        }
        break;
    }
    case 19:
        io.u(s.modePlayers[0], 3);
        io.u(s.modePlayers[1], 3);
        break;
    case 20:
    case 24: {
        io.u(s.modeTimer, 11);
        io.bit(s.phaseActive);
        io.bit(s.phaseOutside);
        io.u(s.selectedIndex, 3);
        io.bit(s.modeFlag);
        // The count follows from the mode and is not sent. The writer cuts or extends its list to
        // fit, with -1 for missing slots.
        const int32_t n = mode == 20 ? 3 : 5;
        if constexpr (IO::kReading) {
            s.slotValues.assign(static_cast<size_t>(n), 0);
        } else {
            s.slotValues.resize(static_cast<size_t>(n), -1);
        }
        for (int32_t& v : s.slotValues) {
            io.i(v, 7);
        }
        break;
    }
    default: break;
    }
    io.bit(s.leader);
    io.i(s.markerValue, 4);
    // Not in the stream: the receiver knows its own team from the layout.
    if constexpr (IO::kReading) {
        s.viewerTeam = layout.localTeam;
    }
    for (bool& clamped : s.clamped) {
        io.bit(clamped);
    }
    // Five bits reach column 31, six bits column 63. The rectangle is inclusive on all four sides,
    // as the loops below show.
    const int columnBits = layout.wideMap ? 6 : 5;
    io.u(s.left, columnBits);
    io.u(s.top, 6);
    io.u(s.right, columnBits);
    io.u(s.bottom, 6);
    if constexpr (IO::kReading) {
        s.cellStates.clear();
    }
    // One bit per state-carrying cell, column by column, without coordinates. For columns 4..5 and
    // rows 2..3 the order is (4,2), (4,3), (5,2), (5,3); if (4,3) carries no state, three bits are
    // sent and the second belongs to (5,2). Anyone using cellStates must repeat this walk with the
    // same test.
    size_t cellIndex = 0;
    // Without a map no cell bits are coded, so writer and reader must either both have one or both
    // lack it.
    if (layout.map != nullptr) {
        for (int32_t c = s.left; c <= s.right; ++c) {
            for (int32_t r = s.top; r <= s.bottom; ++r) {
                const TileCell* cell = layout.map->getCell(c, r);
                if (!carriesState(cell)) {
                    continue;
                }
                bool empty = false;
                // The writer takes the state from the live map or from a list prepared in the same
                // order; cells past the end of that list count as not empty.
                if constexpr (!IO::kReading) {
                    empty = s.cellStatesFromMap ? cell->empty
                                                : cellIndex < s.cellStates.size() && s.cellStates[cellIndex] != 0;
                }
                io.bit(empty);
                if constexpr (IO::kReading) {
                    s.cellStates.push_back(empty ? 1 : 0);
                }
                ++cellIndex;
            }
        }
    }
    int32_t placedCount = static_cast<int32_t>(s.placedCells.size());
    io.optvar(placedCount, 4);
    // 12 + 4 = 16 bits per placed cell.
    if (!sizeList(io, s.placedCells, placedCount, 16)) {
        return false;
    }
    for (auto& placed : s.placedCells) {
        io.u(placed.first, 12);
        io.u(placed.second, 4);
    }
    int32_t rectCount = static_cast<int32_t>(s.blockRects.size());
    io.optvar(rectCount, 4);
    if (!sizeList(io, s.blockRects, rectCount, 32)) {
        return false;
    }
    for (IntRect& rect : s.blockRects) {
        io.u(rect.x0, 8);
        io.u(rect.y0, 8);
        io.u(rect.x1, 8);
        io.u(rect.y1, 8);
    }
    int32_t trapCount = static_cast<int32_t>(s.traps.size());
    io.optvar(trapCount, 4);
    // 6 + 6 bits for the cell and two signed values of 5 bits each, sign included, make 22.
    if (!sizeList(io, s.traps, trapCount, 22)) {
        return false;
    }
    for (SnapshotTrap& trap : s.traps) {
        io.u(trap.column, 6);
        io.u(trap.row, 6);
        io.i(trap.team, 4);
        io.i(trap.owner, 4);
    }
    // Second pass over the players. It depends on the loadouts of the first pass, which settled
    // whether each slot has a gadget.
    for (size_t i = 0; i < s.players.size() && i < layout.slots.size(); ++i) {
        SnapshotPlayerRecord& p = s.players[i];
        const SnapshotLayout::Slot& slot = layout.slots[i];
        io.bit(p.alive);
        io.bit(p.superReady);
        io.bit(p.hasTeamOverride);
        if (p.hasTeamOverride) {
            io.i(p.teamOverride, 4);
        }
        io.bit(p.hasControlled);
        if (p.hasControlled) {
            io.gid(p.controlledId);
        }
        if (mode == 6) {
            io.u(p.spectateTarget, 4);
        }
        // The viewer's own gadget sends two numbers, and tick and value follow only when b is 1;
        // other players' gadgets send a plain active bit instead. The level follows in both cases.
        if (slot.hasGadget) {
            SnapshotGadgetRecord& g = p.gadget;
            if (slot.index == layout.localPlayerIndex) {
                io.optvar(g.a, 3);
                io.optvar(g.b, 3);
                if (g.b == 1) {
                    io.u(g.tick, 14);
                    io.u(g.value, 9);
                }
            } else {
                io.bit(g.active);
                if (g.active) {
                    io.u(g.tick, 14);
                    io.u(g.value, 9);
                }
            }
            io.u(p.gadgetLevel, 3);
        }
        if (mode == 3) {
            io.bit(p.starFlag);
        }
        io.optvar(p.counterValue, 3);
        io.bit(p.emoteCooling);
        io.bit(p.itemCooling);
        io.bit(p.hasEmote);
        if (p.hasEmote) {
            io.i(p.emote, 3);
            io.u(p.emoteTick, 14);
        } else if constexpr (IO::kReading) {
            // Marks "no emote" with -1, as 0 is a value that can be sent.
            p.emote = -1;
            p.emoteTick = -1;
        }
        // These details go only to the player they belong to, so for other players the record
        // keeps its defaults.
        if (slot.index == layout.localPlayerIndex) {
            io.u(p.superCharge, 12);
            io.bit(p.chargeOverflow);
            io.bit(p.noRespawn);
            io.optvar(p.kills, 3);
            io.bit(p.hasHit);
            if (p.hasHit) {
                io.u(p.hitLevel, 2);
                io.u(p.hitTick, 14);
            }
        }
    }
    io.optvar(s.rule16, 4);
    io.optvar(s.displayValue, 3);
    // Only these modes send an end tick. A new mode that needs one must be added at both ends at
    // once.
    if (codecOneOf(mode, {0, 2, 5, 7, 8, 11, 16, 17, 19, 21, 22, 23, 25, 26, 27, 28, 29, 30})) {
        io.optvar(s.endTick, 4);
    }
    if (codecOneOf(mode, {5, 22, 23})) {
        io.bit(s.playStarted);
        io.i(s.startValue, 1);
    }
    codeModeValues(io, s.modeValues, mode);
    for (SnapshotPlayerRecord& p : s.players) {
        io.bit(p.hasScore);
        // The score's width depends on the mode: 4 bits in 28, 19 in 14, 27 in 15. Only mode 28
        // adds a death tick.
        if (p.hasScore) {
            if (mode == 28) {
                io.u(p.score, 4);
                io.u(p.deathTick, 12);
            } else if (mode == 15) {
                io.u(p.score, 27);
            } else if (mode == 14) {
                io.u(p.score, 19);
            } else {
                io.var(p.score, 3);
            }
        } else if constexpr (IO::kReading) {
            p.score = 0;
        }
        io.bit(p.hasKillList);
        if (p.hasKillList) {
            int32_t n = static_cast<int32_t>(p.killList.size());
            io.u(n, 4);
            // A kill entry is 4 bits plus a sign and 3 bits, 8 in all; the 4-bit count allows 15
            // entries.
            if (!sizeList(io, p.killList, n, 8)) {
                return false;
            }
            for (auto& kill : p.killList) {
                io.u(kill.first, 4);
                io.i(kill.second, 3);
            }
        }
    }
    int32_t objectCount = static_cast<int32_t>(s.objects.size());
    io.var(objectCount, 4);
    if constexpr (IO::kReading) {
        if (objectCount > kMaxSnapshotObjects) {
            io.fail();
            return false;
        }
    }
    if (!sizeList(io, s.objects, objectCount, 11)) {
        return false;
    }
    // The row ids of all objects come first as one block, then all serials, and only then the
    // records themselves.
    for (ObjectRecord& rec : s.objects) {
        io.ref(rec.rowId);
    }
    for (ObjectRecord& rec : s.objects) {
        io.var(rec.serial, 4);
        if constexpr (IO::kReading) {
            const ObjectRow* row = rows != nullptr ? rows->find(rec.rowId) : nullptr;
            // An unknown row ends the whole read. The size of a record depends on its row and no
            // length is sent, so the object could not be skipped.
            if (row == nullptr || row->objectType() < 0) {
                io.fail();
                return false;
            }
            rec.row = row;
            rec.objectType = row->objectType();
            const int32_t kindIndex = rec.objectType == 0 ? 1 : rec.objectType == 1 ? 2 : rec.objectType == 2 ? 3 : 4;
            // Type 1 with serial 42 gives 2 * 1000000 + 42 = 2000042. Serial 1000042 gives the
            // same id, so ids are unique only among serials less than a million apart. The id must
            // be known before the records, as the own-character test and the perk callback use it.
            rec.id = kindIndex * kFactor + rec.serial % kFactor;
        }
    }
    io.bit(s.paths);
    // Stops before the records if any of the head was bad, since the fields read so far steer all
    // that follows.
    if (io.failed()) {
        return false;
    }
    if constexpr (IO::kReading) {
        layout.localCharacterId = s.characterId;
    }
    for (ObjectRecord& rec : s.objects) {
        // The reader has set the row above; for writing, the caller must have set it on each
        // object.
        if (rec.row == nullptr) {
            io.fail();
            return false;
        }
        RecordContext ctx;
        ctx.mode = mode;
        ctx.wideMap = layout.wideMap;
        ctx.modePlayerCount = layout.modePlayerCount;
        // characterId is the first field of the stream, so both ends choose the same object. Zero
        // means that the viewer has no character, and then no record gets the owner's extra
        // fields.
        ctx.own = rec.objectType == 0 && rec.id == s.characterId && s.characterId != 0;
        ctx.perkEffectTypes = &layout.perkEffectTypes;
        codeCommon(io, rec, *rec.row, ctx);
        switch (rec.objectType) {
        case 0:
            codeCharacter(io, rec, *rec.row, ctx);
            // One bit for the whole snapshot decides whether characters carry paths; each point
            // then takes 32 bits.
            if (s.paths) {
                int32_t n = static_cast<int32_t>(rec.path.size());
                io.optvar(n, 4);
                if (!sizeList(io, rec.path, n, 32)) {
                    return false;
                }
                for (IntPoint& point : rec.path) {
                    io.u(point.x, 16);
                    io.u(point.y, 16);
                }
            }
            break;
        case 1: codeProjectile(io, rec, *rec.row, ctx); break;
        case 2: codeType2(io, rec, *rec.row); break;
        default: codeType3(io, rec, *rec.row); break;
        }
        // Checked after each record, so that damaged data does not run through the remaining
        // objects.
        if (io.failed()) {
            return false;
        }
    }
    // The counterpart of writeSnapshotTrailer. Here the presence bit is expected in mode 7 even
    // when no trailer values follow.
    if (withTrailer && mode == 7) {
        io.bit(s.hasTrailer);
        if (s.hasTrailer) {
            io.u(s.trailerX, 15);
            io.u(s.trailerY, 16);
        }
    }
    return !io.failed();
}

} // namespace

// The snapshot is not const because coding writes back into it: values are clamped, flags reduced
// to 0 or 1 and short lists extended. Pass a copy if the original values are still needed.
void writeBattleSnapshot(BitStream& stream, BattleSnapshot& snapshot, const SnapshotLayout& layout) {
    WriteIO io(stream);
    codeSnapshot(io, snapshot, layout, nullptr, false);
}

// Appends what codeSnapshot reads as the trailer: a bit, then 15 and 16 bits. In mode 7 it has to
// be called directly after writeBattleSnapshot, also with present false, if the receiver reads
// with withTrailer set.
void writeSnapshotTrailer(BitStream& stream, bool present, int32_t x, int32_t y) {
    stream.writeBit(present);
    if (present) {
        stream.writeUInt(x, 15);
        stream.writeUInt(y, 16);
    }
}

bool readBattleSnapshot(BitStream& stream, BattleSnapshot& snapshot, const SnapshotLayout& layout,
                        ObjectRowCache& rows, bool withTrailer) {
    // Starts from a fresh snapshot, so that fields left out of the stream hold defaults and not
    // values from an earlier read.
    snapshot = BattleSnapshot();
    ReadIO io(stream);
    const bool ok = codeSnapshot(io, snapshot, layout, &rows, withTrailer);
    if (!ok) {
        // Drops what was read up to the failure; the caller gets either a complete snapshot or an
        // empty one.
        snapshot = BattleSnapshot();
    }
    return ok;
}

// Reads a snapshot together with its trailer, so in mode 7 the stream must go on for at least the
// presence bit.
bool decodeBattleSnapshot(BitStream& stream, const SnapshotLayout& layout, ObjectRowCache& rows, BattleSnapshot& out) {
    return readBattleSnapshot(stream, out, layout, rows, true);
}

} // namespace ql
