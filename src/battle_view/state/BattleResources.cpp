/*
 * Turns the data rows a battle refers to into file paths queued on a ResourceLoadBatch.
 * queueBattleContent walks the players and the arena's tiles, queueCharacterRow and queueTileRow
 * expand one row each, and the descent ends in the sound, music and effect helpers or in a direct
 * addPath. The queue and preload functions return how many paths they added, a refused path
 * counting as 0, so callers simply sum the results. Nothing is remembered here between calls: the
 * sets of rows already visited live for one call only. queueBattleResources is the function that
 * registers the file kinds; the rest only add paths.
 */
#include "battle_view/state/BattleResources.h"

#include <unordered_set>

#include "app/SoundManager.h"
#include "assets/AssetDescriptor.h"
#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterTextureLoads.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/DataTables.h"
#include "ui/TextureResources.h"
#include "models/ModelPayload.h"
#include "ui/ClipFile.h"

namespace ql {

namespace {

// The numbered row getters count from 1, so the loops over these limits run from 1 up to and
// including the limit.
constexpr int kSoundRefs = 8;
constexpr int kEffectRefs = 15;

// Walks the effect's tree depth first, with one visited set shared by the whole recursion. If A
// holds B and B holds A, the second arrival at A returns 0 and the walk ends; without the set it
// would never return.
int followEffect(ResourceLoadBatch& batch, const Table07Data* row, uint8_t flags,
                 std::unordered_set<const Table07Data*>& visited) {
    // A row reached again (shared by two entries, or one that contains itself) is queued once.
    if (row == nullptr || !visited.insert(row).second) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < row->getChildCount(); ++i) {
        const String& file = row->getChildFile(i);
        if (!file.isEmpty() && batch.addPath(file, -1, -1, -1, -1, flags)) {
            ++added;
        }
        // A child's sound and nested effect are followed even when its own file is empty or was
        // refused; the file test guards the file alone.
        added += preloadSoundRow(batch, row->getChildSound(i), flags);
        added += followEffect(batch, row->getChildEffect(i), flags, visited);
    }
    return added;
}

// Queues a character's own sounds and effects, without its appearances, attacks or linked
// characters. Because it never follows a link, two characters that link to each other cannot send
// queueCharacterRow round in a circle.
int queueOneCharacter(ResourceLoadBatch& batch, const CharacterData& row, uint8_t flags) {
    int added = 0;
    for (int n = 1; n <= kSoundRefs; ++n) {
        added += preloadSoundRow(batch, row.getTable04Row(n).get(), flags);
    }
    for (int n = 1; n <= kEffectRefs; ++n) {
        added += preloadEffect(batch, row.getTable07Row(n).get(), flags);
    }
    return added;
}

} // namespace

// A null row adds nothing and is no error, so callers hand over lookup results unchecked. An empty
// file cell is skipped without ending the loop.
int preloadSoundRow(ResourceLoadBatch& batch, const Table04Data* row, uint8_t flags) {
    if (row == nullptr) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < row->getFileCount(); ++i) {
        const String& file = row->getFile(i);
        if (!file.isEmpty() && batch.addPath(file, -1, -1, -1, -1, flags)) {
            ++added;
        }
    }
    return added;
}

// Each call starts with an empty visited set, so a row is walked once per call, not once per
// batch. An effect shared by two characters is walked for both, and whether its paths count again
// is up to addPath.
int preloadEffect(ResourceLoadBatch& batch, const Table07Data* row, uint8_t flags) {
    std::unordered_set<const Table07Data*> visited;
    return followEffect(batch, row, flags, visited);
}

// Works like preloadSoundRow, except that the paths carry kMusicTrackOption as their first option
// where sounds pass -1.
int preloadTable12Row(ResourceLoadBatch& batch, const Table12Data* row, uint8_t flags) {
    if (row == nullptr) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < row->getTrackCount(); ++i) {
        const String file = row->getTrackFile(i);
        if (!file.isEmpty() && batch.addPath(file, battle_resources::kMusicTrackOption, -1, -1, -1, flags)) {
            ++added;
        }
    }
    return added;
}

// The cast gives null both for a null pointer and for a row of another type, so a location without
// usable music adds 0 and the fixed music rows are still queued.
int preloadBattleMusic(ResourceLoadBatch& batch, const GameData* locationMusic) {
    int added = preloadTable12Row(batch, dynamic_cast<const Table12Data*>(locationMusic));
    for (const char* name : battle_resources::kBattleMusicRows) {
        // Not every data set has every row: a miss (looked up without a requester) is not reported.
        added += preloadTable12Row(batch, findInTable12(String(name), nullptr));
    }
    return added;
}

int queueBattleResources(ResourceLoadBatch& batch) {
    int added = 0;
    // The kinds of the files a battle queues: the main clip file, sounds, model files and the characters'
    // textures.
    registerClipFileKind();
    registerSoundFileKind();
    installBinaryModelFileKind();
    registerTextureResourceKinds();
    for (const char* file : battle_resources::kFixedFiles) {
        added += batch.addPath(String(file)) ? 1 : 0;
    }
    added += batch.addPath(String(battle_resources::kFixedSoundFile)) ? 1 : 0;
    // The four options are passed in array order, so the order of the table matters as much as its
    // values.
    const int32_t* options = battle_resources::kParticleTextureOptions;
    added += batch.addPath(String(battle_resources::kParticleTexture), options[0], options[1], options[2], options[3])
                 ? 1
                 : 0;
    return added;
}

// The modes for which preloadBattleCommon queues one more cached music row,
// kModeSet5MusicCachedRow.
bool isModeInSet5(int32_t gameMode) {
    return gameMode == 5 || gameMode == 16 || gameMode == 22 || gameMode == 26;
}

// Works in two halves: rows looked up by name on every call, then rows from the table cache that
// depend on the mode. rowsFound may be null; it receives the count of named rows that exist,
// whether or not their files were accepted, and leaves the cached rows out. The return value
// counts paths from both halves.
int preloadBattleCommon(ResourceLoadBatch& batch, int32_t* rowsFound, int32_t modeValue) {
    int added = 0;
    int32_t found = 0;
    for (const char* name : battle_resources::kCommonSoundRows) {
        const Table04Data* row = findInTable4(String(name), nullptr);
        found += row != nullptr ? 1 : 0;
        added += preloadSoundRow(batch, row);
    }
    // The index goes into the row name through the format, from 0 to kCountdownVoiceCount - 1; a
    // number without a row is passed over and the count goes on.
    for (int i = 0; i < battle_resources::kCountdownVoiceCount; ++i) {
        const Table04Data* row = findInTable4(String::format(battle_resources::kCountdownVoiceFormat, i), nullptr);
        found += row != nullptr ? 1 : 0;
        added += preloadSoundRow(batch, row);
    }
    for (const char* name : battle_resources::kCommonEffectRows) {
        const Table07Data* row = findInTable7(String(name), nullptr);
        found += row != nullptr ? 1 : 0;
        added += preloadEffect(batch, row);
    }
    if (const Table04Data* row = findInTable4(String(battle_resources::kSuperReadySoundRow), nullptr)) {
        ++found;
        added += preloadSoundRow(batch, row);
    }
    if (rowsFound != nullptr) {
        *rowsFound = found;
    }
    // A negative mode ends here with the named rows only, while 0 is a real mode. Traced: 0 skips
    // the mode sound but takes the other-mode sounds; 27 takes the mode sound, the mode-11 effect
    // and the other-mode sounds; 9 takes the mode sound and the file of the kShowdownObjectRow row
    // instead of the other-mode sounds.
    if (modeValue < 0) return added;
    // The cached rows of the mode being loaded.
    const auto cachedSound = [](int n) { return dynamic_cast<const Table04Data*>(DataTables::getCachedRow(n)); };
    // A cached row that is null or of another type becomes null here, and the preload helpers turn
    // that into 0, so these calls need no checks of their own.
    const auto cachedEffect = [](int n) { return dynamic_cast<const Table07Data*>(DataTables::getCachedRow(n)); };
    if (modeValue != 0) added += preloadSoundRow(batch, cachedSound(battle_resources::kModeSoundCachedRow));
    for (const int n : battle_resources::kCommonSoundCachedRows) added += preloadSoundRow(batch, cachedSound(n));
    for (const int n : battle_resources::kCommonEffectCachedRows) added += preloadEffect(batch, cachedEffect(n));
    if (modeValue == 11 || modeValue == 27) {
        added += preloadEffect(batch, cachedEffect(battle_resources::kMode11EffectCachedRow));
    }
    // Modes 6 and 9, the ones ranked by placing, go to the else branch. The row is looked up only
    // there, and when it is missing nothing is queued in its place.
    if (modeValue != 6 && modeValue != 9) {
        for (const int n : battle_resources::kOtherModeSoundCachedRows) added += preloadSoundRow(batch, cachedSound(n));
    } else if (const auto* storm = DataTables::findInTableAs<Table18Data>(String(battle_resources::kShowdownObjectRow), 18, nullptr)) {
        const String& file = storm->getText6();
        if (!file.isEmpty() && batch.addPath(file, -1, -1, -1, -1, 0)) ++added;
    }
    // The mode's music: the cached rows, then what its own row names.
    for (const int n : battle_resources::kCommonMusicCachedRows) {
        added += preloadTable12Row(batch, dynamic_cast<const Table12Data*>(DataTables::getCachedRow(n)));
    }
    if (isModeInSet5(modeValue)) {
        added += preloadTable12Row(batch, dynamic_cast<const Table12Data*>(
                                              DataTables::getCachedRow(battle_resources::kModeSet5MusicCachedRow)));
    }
    // A mode without a row of its own keeps just the cached music. Each of the two names is tested
    // for being empty before it is looked up.
    if (const Table48Data* mode = findTable48ByGameMode(modeValue)) {
        for (const String* name : {&mode->getText14(), &mode->getText15()}) {
            if (!name->isEmpty()) added += preloadTable12Row(batch, findInTable12(*name, nullptr));
        }
    }
    return added;
}

// Queues the object's two effects; either may be null. An object of the altar kind also gets an
// effect found by name rather than through a reference in its row.
int preloadObject(ResourceLoadBatch& batch, const Table17Data* object, uint8_t flags) {
    if (object == nullptr) {
        return 0;
    }
    int added = preloadEffect(batch, object->getTable07RowA().get(), flags) +
                preloadEffect(batch, object->getTable07RowB().get(), flags);
    if (object->getTypeCode() == battle_resources::kAltarObjectKind) {
        added += preloadEffect(batch, findInTable7(String(battle_resources::kAltarEffectRow), nullptr), flags);
    }
    return added;
}

namespace {

// Queues one attack row: its first line through the typed getters, its further lines by column
// name. It does not follow the row's links to other attacks; preloadAppearance does that.
int preloadAttack(ResourceLoadBatch& batch, const Table20Data* attack, uint8_t flags) {
    if (attack == nullptr) {
        return 0;
    }
    int added = 0;
    for (const Table07Data* effect :
         {attack->getEffect1(), attack->getEffect2(), attack->getEffect3(), attack->getEffect4(), attack->getEffect5()}) {
        added += preloadEffect(batch, effect, flags);
    }
    added += preloadObject(batch, attack->getTable17Row1(), flags) + preloadObject(batch, attack->getTable17Row2(), flags);
    // The row's chain: each further line of the row is an entry with its own five effects, two objects and
    // two files (empty cells name none; a name the data lacks is reported by the lookup and skipped).
    static const char* const kEffectColumns[] = {"Effect1", "Effect2", "Effect3", "Effect4", "Effect5"};
    // These strings are looked up as column names at run time, so a column renamed in the data has
    // to be renamed here too; the compiler cannot notice a mismatch.
    static const char* const kObjectColumns[] = {"Table17Row1", "Table17Row2"};
    static const char* const kFileColumns[] = {"Text1", "Text2"};
    for (int line = 1; line < attack->getLineSpan(); ++line) {
        for (const char* column : kEffectColumns) {
            const String& name = attack->getStringAtByColumnName(String(column), line);
            if (!name.isEmpty()) {
                added += preloadEffect(batch, DataTables::findInTableAs<Table07Data>(name, 7, attack), flags);
            }
        }
        for (const char* column : kObjectColumns) {
            const String& name = attack->getStringAtByColumnName(String(column), line);
            if (!name.isEmpty()) {
                added += preloadObject(batch, DataTables::findInTableAs<Table17Data>(name, 17, attack), flags);
            }
        }
        for (const char* column : kFileColumns) {
            const String& file = attack->getStringAtByColumnName(String(column), line);
            if (!file.isEmpty()) {
                added += batch.addPath(file, -1, -1, -1, -1, flags) ? 1 : 0;
            }
        }
    }
    return added;
}

} // namespace

// Returns up to two resolved paths: text1 and text3, or text2 and text4 for the alternative look.
// Empty names are dropped, so a position does not identify a texture: with the first name empty,
// the second one sits at index 0.
std::vector<String> appearanceTexturePaths(const Table29Data& appearance, bool alternative) {
    std::vector<String> paths;
    for (const String* texture : {alternative ? &appearance.text2 : &appearance.text1,
                                  alternative ? &appearance.text4 : &appearance.text3}) {
        if (!texture->isEmpty()) {
            paths.push_back(resolvePathVariant(prefixWithBaseDirectory(*texture)));
        }
    }
    return paths;
}

// Without an appearance or its definition nothing is queued, not even the textures. The character
// is the definition's own, with owner as the fallback. When both are null, the model, textures,
// animations, clip and the definition's effects are still queued, and only the parts that hang on
// a character are left out.
int preloadAppearance(ResourceLoadBatch& batch, const Table29Data* appearance, bool alternative, uint8_t flags,
                      const CharacterData* owner) {
    const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
    if (definition == nullptr) {
        return 0;
    }
    int added = 0;
    // The file before its items and parts.
    const String model = splitAssetDescriptor(definition->getModelFile()).name;
    // The marker holds back the model file alone; the textures, animations and effects below are
    // queued all the same.
    if (!model.isEmpty() && !model.contains(battle_resources::kLoadWhenShownMarker)) {
        // A model file listing its parts is queued as the file alone.
        const int separator = model.indexOf(':');
        // Cuts at the first colon: "body:head" gives "body". A colon at index 0 would leave an
        // empty name, so that text is kept whole, as is one without a colon.
        const String file = separator >= 1 ? model.substring(0, separator) : model;
        added += batch.addPath(prefixWithBaseDirectory(file), -1, -1, -1, -1, flags) ? 1 : 0;
    }
    // The textures under the path the device loads them by (the high-resolution variant where that is in use).
    for (const String& path : appearanceTexturePaths(*appearance, alternative)) {
        added += batch.addPath(path, -1, -1, -1, -1, flags) ? 1 : 0;
    }
    // The cells hold names of table-24 rows, not files, so each goes from name to row to clip
    // path. An empty cell, a missing row or a row without a file skips that column only. The list
    // sets the order in which the clips are queued.
    for (const int column : {1, 20, 23, 21, 24, 25, 26, 27, 28, 29, 2, 3, 4, 5, 11, 12, 13, 14}) {
        const String& name = definition->getAnimText(column);
        const Table24Data* animation = name.isEmpty() ? nullptr : findInTable24(name, appearance);
        if (animation != nullptr && !animation->file.isEmpty()) {
            added += batch.addPath(Table24Data::clipPath(animation->file), -1, -1, -1, -1, flags) ? 1 : 0;
        }
    }
    // The still clip (clip01). A file that is loaded already belongs to whoever loaded it (the home's
    // loading clip): the battle neither queues it nor releases it when it ends.
    const String& clipName = definition->getClipText(1);
    const Table30Data* clip = clipName.isEmpty() ? nullptr : findInTable30(clipName, appearance);
    if (clip != nullptr && !clip->getText1().isEmpty()) {
        const String path = AnimatedModelView::joinClipPath(CharacterModel::kClipDirectory, CharacterModel::kClipSeparator,
                                                            clip->getText1());
        if (AnimatedModelView::clipPathStaysInside(path) && !ResourceRegistry::instance().isRegistered(path)) {
            added += batch.addPath(path, -1, -1, -1, -1, flags) ? 1 : 0;
        }
    }
    // The effects: the character row's, its trails, then the model definition's own.
    const CharacterData* character = definition->character.get() != nullptr ? definition->character.get() : owner;
    if (character != nullptr) {
        for (const int n : {1, 3, 2, 5, 6, 4, 8, 9, 10, 11, 7}) {
            // The eighth as the appearance shows it.
            const Table07Data* effect = n == 8 ? character->getEffectRef(8, appearance) : character->getEffectRef(n);
            added += preloadEffect(batch, effect, flags);
        }
        for (int n = 1; n <= 4; ++n) {
            added += preloadEffect(batch, character->getTrailEffect(n, appearance), flags);
        }
    }
    const RowRef<Table07Data>* const ownEffects[] = {
        &definition->refTable07Row1,  &definition->refTable07Row2,  &definition->refTable07Row3,
        &definition->refTable07Row4,  &definition->refTable07Row5,  &definition->refTable07Row7,
        &definition->refTable07Row6,  &definition->refTable07Row8,  &definition->refTable07Row9,
        &definition->refTable07Row10, &definition->refTable07Row11, &definition->refTable07Row12,
        &definition->refTable07Row13, &definition->refTable07Row14, &definition->refTable07Row15,
        &definition->refTable07Row28};
    // Unset references give null, which preloadEffect counts as 0, so the list can name every slot
    // without testing it.
    for (const RowRef<Table07Data>* effect : ownEffects) {
        added += preloadEffect(batch, effect->get(), flags);
    }
    if (character == nullptr) {
        return added;
    }
    // Then the character's objects, its sounds, and its main attack and super, each with the up to four
    // attack rows it links to.
    added += preloadObject(batch, character->getTable17Row1(), flags);
    added += preloadObject(batch, character->getTable17Row2(), flags);
    for (int n = 1; n <= 7; ++n) {
        added += preloadSoundRow(batch, character->getSound(n, appearance), flags);
    }
    for (const Table20Data* attack : {character->getTable20Row1().get(), character->getTable20Row2().get()}) {
        added += preloadAttack(batch, attack, flags);
        // preloadAttack accepts a null attack, but the link list below takes addresses inside it,
        // so a missing main attack or super has to leave the loop here.
        if (attack == nullptr) continue;
        for (const RowRef<Table20Data>* link :
             {&attack->refTable20Row1, &attack->refTable20Row2, &attack->refTable20Row3, &attack->refTable20Row4}) {
            // An attack that links to itself is not walked twice. Links are followed one level
            // deep: the links of a linked attack are not read, so attacks that refer to each other
            // cannot loop.
            if (link->get() != attack) added += preloadAttack(batch, link->get(), flags);
        }
    }
    return added;
}

// The enemy argument settles three things together: the flag on the paths, the side of the row's
// textures (passed inverted, as "own side") and the choice of alternative appearance textures.
// Keep them in step, or a character would be loaded with the files of the wrong side.
int queueCharacterRow(ResourceLoadBatch& batch, const CharacterData* row, bool enemy, const Table29Data* skin) {
    if (row == nullptr) {
        return 0;
    }
    const uint8_t flags = enemy ? battle_resources::kEnemyPathFlag : 0;
    int added = queueOneCharacter(batch, *row, flags);
    // The row's own textures that the character's model materials take for its side.
    added += queueRowTextures(batch, row, !enemy);
    // Its default appearance and the skin its player chose, each with the textures of the character's side
    // (the alternative ones for the other team).
    const Table29Data* appearance = row->getDefaultAppearance();
    added += preloadAppearance(batch, appearance, enemy, flags, row);
    // A skin equal to the default appearance was queued just above. When the row has no default,
    // the call above adds 0 and a chosen skin is still queued here.
    if (skin != nullptr && skin != appearance) added += preloadAppearance(batch, skin, enemy, flags, row);
    // The two linked rows: the character it turns into, and the character its abilities summon.
    if (const CharacterData* linked = row->getLinkedCharacter(); linked != nullptr && linked != row) {
        // Linked and summoned characters get their sounds and effects only. The comparison with
        // the row itself avoids walking the same character again.
        added += queueOneCharacter(batch, *linked, flags);
    }
    for (const Table20Data* ability : {row->getTable20Row1().get(), row->getTable20Row2().get()}) {
        const CharacterData* summoned = ability != nullptr ? ability->getCharacter() : nullptr;
        if (summoned != nullptr && summoned != row) {
            added += queueOneCharacter(batch, *summoned, flags);
        }
    }
    return added;
}

// Looks for the themed row first and falls back to the plain name: with theme "Snow" and name
// "Wall" it tries "SnowWall", then "Wall". The check for an empty name comes first because the
// theme alone would otherwise be looked up as a row.
int queueTileRow(ResourceLoadBatch& batch, const String& theme, const String& name) {
    if (name.isEmpty()) {
        return 0;
    }
    const Table07Data* row = nullptr;
    if (!theme.isEmpty()) {
        row = findInTable7(theme + name, nullptr);
    }
    if (row == nullptr) {
        row = findInTable7(name, nullptr);
    }
    return preloadEffect(batch, row, 0);
}

// A null location, or one that is not a table-47 row, gives an empty theme, and queueTileRow then
// goes straight to the plain names.
String arenaTileTheme(const GameData* location) {
    const auto* arena = dynamic_cast<const Table47Data*>(location);
    return arena != nullptr ? arena->getString1() : String();
}

namespace {

// Game modes 5 and 8: the boss effect rows.
int queueModeRows(ResourceLoadBatch& batch, int32_t gameMode) {
    int added = 0;
    if (gameMode == 5 || gameMode == 8) {
        for (const char* name : battle_resources::kBossEffectRows) {
            // The empty theme makes this a lookup by plain name, so these rows do not vary with
            // the arena.
            added += queueTileRow(batch, String(), String(name));
        }
    }
    return added;
}

} // namespace

// Prefers the row the entry itself names and otherwise searches the objects of the current set for
// the player's character. Null means neither source knows it yet; queueBattleContent then skips
// that player.
const GameData* playerEntryCharacterRow(const ClientBattleState& state, const BattlePlayerEntry& entry) {
    if (const GameData* own = entry.currentCharacterRow()) {
        return own;
    }
    if (state.currentSet == nullptr) {
        return nullptr;
    }
    for (const auto& object : state.currentSet->objects) {
        const ClientCharacterObject* character = asCharacter(object.get());
        // Characters of other players are passed over, and so are the player's own objects whose
        // rowKind is above 0.
        if (character == nullptr || character->ownerIndex != entry.index || character->rowKind() > 0) {
            continue;
        }
        if (character->row != nullptr) {
            return character->row;
        }
        // The first matching character decides the result, even when it has no row at all and the
        // answer is null; later objects are not tried.
        return character->objectRow != nullptr ? character->objectRow->data : nullptr;
    }
    return nullptr;
}

// Needs the players, localTeam and gameMode of the state to be set before the call, since sides
// and mode rows are worked out from them. A null map leaves out the tiles only: players and mode
// rows are queued either way.
int queueBattleContent(ResourceLoadBatch& batch, const ClientBattleState& state, const TileMap* map,
                       const String& theme) {
    int added = 0;
    for (const auto& entry : state.players) {
        if (entry == nullptr) {
            continue;
        }
        const GameData* data = playerEntryCharacterRow(state, *entry);
        if (data == nullptr || !data->isCharacterData()) {
            continue;
        }
        // With the skin the entry shows: its current character's (an entry with its loadouts' skins; none:
        // the character's own look), else the one chosen at the setup.
        const GameData* shown = !entry->characterSkins.empty() ? entry->currentCharacterSkin() : entry->chosenSkin;
        // The table id is checked before the static cast; a row from another table counts as no
        // skin, which leaves the character's default appearance.
        const auto* skin = shown != nullptr && shown->getTableId() == 29 ? static_cast<const Table29Data*>(shown) : nullptr;
        // A player is an enemy when its team differs from the local one. Two players with the same
        // character are both walked, and on opposite sides they ask for different flags and
        // textures.
        added += queueCharacterRow(batch, static_cast<const CharacterData*>(data), entry->team != state.localTeam, skin);
    }
    if (map == nullptr) {
        return added + queueModeRows(batch, state.gameMode);
    }
    // The distinct tile rows of the arena, each with its two names (the arena's theme before each).
    std::unordered_set<const GameData*> seen;
    for (int32_t i = 0; i < map->cellCount(); ++i) {
        const TileCell* cell = map->cellAtIndex(i);
        if (cell == nullptr) {
            continue;
        }
        for (const TileKind* kind : {cell->baseTile, cell->tile}) {
            // The insert comes last, so null kinds and rows never enter the set. A row used by 200
            // cells is expanded at the first of them and skipped at the other 199, whether it
            // appears as base tile or as tile.
            if (kind == nullptr || kind->row == nullptr || !seen.insert(kind->row).second) {
                continue;
            }
            // The cast is unchecked: it relies on the row of a TileKind being a table-27 row.
            const auto* tile = static_cast<const Table27Data*>(kind->row);
            added += queueTileRow(batch, theme, tile->getKindName());
            added += queueTileRow(batch, theme, tile->getText2());
        }
    }
    return added + queueModeRows(batch, state.gameMode);
}

} // namespace ql
