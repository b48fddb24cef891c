#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// What a battle loads before it is shown: the battle's fixed files, the files of every player's character
// (its sounds, its effects' clips and sounds, and those of its linked character and its abilities'
// characters) and the effect rows of the arena's tiles. Paths go into the battle mode's load batch, which
// ignores a path it already has; a character of the other team marks its paths with kEnemyPathFlag.
// Main thread only (the data tables).

namespace ql {

class Battle;
struct BattlePlayerEntry;
class CharacterData;
class ClientBattleState;
class GameData;
class ResourceLoadBatch;
class Table04Data;
class Table07Data;
class Table12Data;
class Table17Data;
class Table29Data;
class TileMap;

namespace battle_resources {
// The battle's fixed files: the main clip file, the battle screen's two layout files and the on-screen
// controls' model, then the click of the battle's buttons (kFixedSoundFile), and last the particles' texture
// with its texture options (kParticleTextureOptions: wrap 1, filter 1, kept at its depth, premultiplied).
inline constexpr const char* const kFixedFiles[] = {"ui/main.qc", "ui/battle.qc", "ui/battle_warning.qc",
                                                    "models/controls.qlm"};
inline constexpr const char kFixedSoundFile[] = "sounds/click.wav";
inline constexpr const char kParticleTexture[] = "textures/particles/smoke.png";
// The content folder of the particles' images (kParticleTexture among them), from which the battle's world
// draws its particles.
inline constexpr const char kParticleImageFolder[] = "textures/particles";
inline constexpr int32_t kParticleTextureOptions[4] = {1, 1, -1, 1};
// Effect rows every battle of game mode 5 or 8 (the boss battles) needs.
inline constexpr const char* const kBossEffectRows[] = {"boss_warning", "boss_spawn", "boss_hit", "boss_defeat"};
// Paths released from the registry when the battle mode goes (the battle's own clips and sounds).
inline constexpr const char* const kReleasedPrefixes[] = {"sfx/", "clips/"};
inline constexpr uint8_t kEnemyPathFlag = 1;
// A model file whose name holds this is not preloaded: it is loaded when its model is first assembled.
inline constexpr const char* const kLoadWhenShownMarker = "!shown";
// The first option of a music track's path in the batch.
inline constexpr int32_t kMusicTrackOption = 101;
// The music rows the battle screen plays by name as the battle nears its end and when it ends.
inline constexpr const char* const kBattleMusicRows[] = {"battle_overtime", "battle_location", "battle_leading",
                                                         "battle_trailing", "battle_victory",  "battle_draw",
                                                         "battle_defeat"};
// The sound rows the battle screen plays by name (the countdown, the timer sounds, the intro's sounds and a
// new aim's sound), then the final countdown's sixteen voices (kCountdownVoiceFormat of 0 to 15), and the
// effect rows it plays by name (the countdown's flash, the full super meter's glow): queued with every battle.
inline constexpr const char* const kCommonSoundRows[] = {
    "battle_countdown",      "battle_thirty_seconds", "battle_timer_tick",  "battle_overtime_start",
    "battle_overtime_voice", "battle_intro_start",    "battle_intro_swish", "battle_intro_fight",
    "aim_start"};
inline constexpr const char* const kCountdownVoiceFormat = "countdown_%d";
inline constexpr int kCountdownVoiceCount = 16;
inline constexpr const char* const kCommonEffectRows[] = {"countdown_flash", "glow"};
// The sound row the battle screen plays by name when the super meter fills, queued with the two effect
// rows above.
inline constexpr const char kSuperReadySoundRow[] = "super_ready";
// The cached music rows every battle queues, and the one the modes of the fifth set add.
inline constexpr int kCommonMusicCachedRows[] = {59, 60, 61};
inline constexpr int kModeSet5MusicCachedRow = 62;
// The cached sound and effect rows every battle queues besides its named ones: a sound row for a battle of
// any mode but 0, two sound rows and ten effect rows for every battle, one more effect row for modes 11 and
// 27, and two sound rows for the modes other than 6 and 9.
inline constexpr int kModeSoundCachedRow = 2;
inline constexpr int kCommonSoundCachedRows[] = {84, 85};
inline constexpr int kCommonEffectCachedRows[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr int kMode11EffectCachedRow = 13;
inline constexpr int kOtherModeSoundCachedRows[] = {86, 87};
// The showdown modes (6 and 9) queue the file (Text6) of this table-18 row instead of those two sound rows.
inline constexpr const char* const kShowdownObjectRow = "Deco_showdown_storm";
// An object of this kind (table 17) also needs the effect row of this name.
inline constexpr int32_t kAltarObjectKind = 20;
inline constexpr const char* const kAltarEffectRow = "altar_flame";
} // namespace battle_resources

// Every non-empty file of a sound row (nothing for null); the number of paths added.
int preloadSoundRow(ResourceLoadBatch& batch, const Table04Data* row, uint8_t flags = 0);
// The files of an effect row's entries, in order: each entry's file, its sound row and its sub-effect row,
// followed to any depth; a row met again in the walk (one that contains itself) is not walked again.
int preloadEffect(ResourceLoadBatch& batch, const Table07Data* row, uint8_t flags = 0);
// Every non-empty track file of a music row (nothing for null), each with the first option
// kMusicTrackOption; the number of paths added.
int preloadTable12Row(ResourceLoadBatch& batch, const Table12Data* row, uint8_t flags = 0);
// The battle's music: the arena location's row (nothing unless it is a music row) and the rows of
// kBattleMusicRows that the data has; a missing row is skipped. The number of paths added.
int preloadBattleMusic(ResourceLoadBatch& batch, const GameData* locationMusic);
// The fixed files; the number of paths added.
int queueBattleResources(ResourceLoadBatch& batch);
// Game modes 5, 16, 22 and 26.
bool isModeInSet5(int32_t gameMode);
// The rows every battle plays by name: the files of kCommonSoundRows, the countdown's voices, kCommonEffectRows
// and kSuperReadySoundRow that the data has (a missing row is skipped, and not counted in rowsFound); then,
// for a mode being loaded, the cached rows above that apply to it and its music: the cached rows
// kCommonMusicCachedRows (and kModeSet5MusicCachedRow for the modes of isModeInSet5) and
// the rows that the two music columns of the mode's table-48 row (row index modeValue) name; no mode music
// for a negative modeValue. The number of paths added.
int preloadBattleCommon(ResourceLoadBatch& batch, int32_t* rowsFound = nullptr, int32_t modeValue = -1);
// The effect rows of an object row (table 17; nothing for null), and kAltarEffectRow for one of
// kAltarObjectKind; the number of paths added.
int preloadObject(ResourceLoadBatch& batch, const Table17Data* object, uint8_t flags = 0);
// The paths one appearance's two textures load by (the alternative pair when asked; each mapped with
// resolvePathVariant, an empty one left out).
std::vector<String> appearanceTexturePaths(const Table29Data& appearance, bool alternative);
// What one appearance's 3-D model needs (nothing for null): its model file, its textures
// (appearanceTexturePaths), its animation files, its character's
// effects and sounds with the appearance's
// overrides, its objects and its two attacks (each with the up to four attack rows it links to), and the
// model definition's own effects; flags mark the paths. The character is the definition's, else `owner`.
// The number of paths added.
int preloadAppearance(ResourceLoadBatch& batch, const Table29Data* appearance, bool alternative, uint8_t flags = 0,
                      const CharacterData* owner = nullptr);
// The files of one character row, its own textures for its side (queueRowTextures: the alternate pair for
// the other team) and those of its own appearance and of `skin` (the appearance its player chose; null or
// the own appearance: none more), both with the alternative textures for the other team (nothing for a
// null row); enemy marks them as the other team's.
int queueCharacterRow(ResourceLoadBatch& batch, const CharacterData* row, bool enemy, const Table29Data* skin = nullptr);
// The files of the effect row named theme + name, or name alone when that row does not exist; nothing
// for an empty name or when neither row exists. The number of paths added.
int queueTileRow(ResourceLoadBatch& batch, const String& theme, const String& name);
// The theme of an arena: its location's effect prefix (table 47 Text1; empty without a location).
String arenaTileTheme(const GameData* location);
// The character row of a player entry: the entry's own (its current character's, else the one its setup
// record names), else the data row of the player's main character in the shown set, else that object's
// battle row's data row; null when none is known.
const GameData* playerEntryCharacterRow(const ClientBattleState& state, const BattlePlayerEntry& entry);
// The content of a battle: every player entry's character row (with its linked rows and the skin the entry
// shows), as the other team's when the entry's team is not the local team; then, when the arena's tile map
// is known, each distinct tile row's two names (each tried behind the arena's theme first); and for game
// modes 5 and 8 the boss effect rows. The number of paths added.
int queueBattleContent(ResourceLoadBatch& batch, const ClientBattleState& state, const TileMap* map,
                       const String& theme);

} // namespace ql
