// Reads the input as a battle input message body. The reader must stop cleanly on any input; a body it
// accepts must write back to the same bytes (up to the padding of the last byte) and read again alike.
// Its commands then steer the two characters of a small battle (main attack slots, supers, dashes) tick
// by tick: whatever they ask, the battle stays whole (characters on the map, hit points and slot values
// in their ranges).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <deque>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "battle/Battle.h"
#include "battle/BattleInputMessage.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/ObjectRow.h"
#include "battle/TileKind.h"
#include "core/BitStream.h"

namespace {

using ql::fuzz::check;

// Two players of a 15 x 21 arena with a wall and a bush; the characters have a main attack slot (two shots,
// three uses) and a dash as the super.
void runCommands(const std::deque<ql::BattleInputCommand>& commands) {
    ql::TileKindSet kinds;
    kinds.add(ql::TileKind());
    ql::TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = wall.blocksLines = true;
    kinds.add(wall);
    ql::TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    kinds.add(bush);
    std::string text;
    for (int r = 0; r < 21; ++r) {
        text += r == 10 ? "....#####......\n" : r == 14 ? "...bb..........\n" : "...............\n";
    }
    ql::ObjectRowCache rows;
    ql::ObjectRow shot;
    shot.globalId = 6000001;
    shot.flightSpeed = 2400;
    shot.hitRadius = 40;
    shot.pushAmount = 20;
    rows.add(shot);
    ql::ObjectRow character;
    character.globalId = 16000001;
    character.speed = 600;
    character.hitpoints = 1500;
    character.radius = 120;
    character.rangeSubTiles = 15;
    character.hasAttack = true;
    character.projectileId = shot.globalId;
    character.damage = 300;
    character.reloadMs = 400;
    ql::AbilityRowInfo& main = character.abilities[0];
    main.globalId = 20000001;
    main.type = 0;
    main.projectileId = shot.globalId;
    main.shots = 2;
    main.size = 80;
    main.rangeSubTiles = 12;
    main.uses = 3;
    main.chargeTimeMs = 600;
    main.cooldownMs = 250;
    main.damage = 300;
    main.aimsAtPoint = main.performsAttack = true;
    ql::AbilityRowInfo& super = character.abilities[1];
    super.globalId = 20000002;
    super.type = 2;
    super.reach = 1500;
    super.durationMs = 300;
    const ql::ObjectRow* row = rows.add(character);
    ql::Battle battle(ql::localVariantOfMode(1), 1, ql::getModePlayerCount(1));
    battle.rowCache = &rows;
    battle.startDelayActive = false;
    if (!battle.loadTileMap(kinds, text, {})) {
        std::abort();
    }
    for (int i = 0; i < 2; ++i) {
        ql::Loadout loadout;
        loadout.character = row;
        battle.addPlayer(std::make_unique<ql::BattlePlayer>(0, ql::String("p"), -1, i, -1, loadout, false));
        battle.placeCharacter(i, row, 700 + 100 * i, i == 0 ? 500 : 1600);
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        battle.beginInputFrame();
        ql::BattleInputCommand command = commands[i];
        if (command.kind == 12 || command.kind == 13) {
            command.kind = 1; // the super more often than the rarer kinds
        }
        if (ql::BattlePlayer* player = battle.getPlayer(static_cast<int32_t>(i % 2)); player != nullptr && command.flagC) {
            player->superCharge = player->superChargeMax;
        }
        battle.applyCommand(command, static_cast<int32_t>(i % 2));
        battle.step(nullptr, nullptr);
        for (ql::CharacterObject* c : battle.objects.characters()) {
            check(c->hitPoints >= 0 && c->hitPoints <= c->maxHitPoints);
            if (!c->isAlive()) {
                continue;
            }
            check(c->x >= 0 && c->y >= 0 && c->x < battle.tileMap.widthUnits() && c->y < battle.tileMap.heightUnits());
            for (const ql::AbilitySlot& slot : c->abilities) {
                check(slot.charge >= 0 && slot.charge <= slot.fullCharge());
                check(slot.cooldown >= 0 && slot.activeTime >= 0 && slot.chargeDelay >= 0);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::BitStream input(data, size);
    ql::BattleInputMessage message;
    if (!message.decodeBody(input)) {
        check(message.commands.size() <= ql::BattleInputMessage::kMaxCommands);
        return 0;
    }
    check(message.commands.size() <= ql::BattleInputMessage::kMaxCommands);
    const ql::BattleInputMessage copy = message;
    ql::BitStream output(68);
    message.encodeBody(output);
    check(message.commands.empty());
    output.reset();
    ql::BattleInputMessage again;
    check(again.decodeBody(output));
    check(again.snapshotTick == copy.snapshotTick && again.sequence == copy.sequence &&
          again.probeCounter == copy.probeCounter && again.commands == copy.commands);
    runCommands(copy.commands);
    return 0;
}
