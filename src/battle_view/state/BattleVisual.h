#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <array>
#include <vector>

#include "battle/TileMap.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/VisualAnchor.h"
#include "battle_view/view/WorldEffectScene.h"
#include "render/BatchRenderer.h"

// The visuals of the shown battle objects, without drawing: each object of the shown set gets one visual
// when it appears and loses it when it goes; the registry is the shown set's listener and keeps the
// bookkeeping the battle view reads (live visuals, tile changes, the effects and their sounds). The
// drawing layer derives its visuals from BattleVisual. Main thread only.

namespace ql {

class TileMapView;

class BattleScene;
class TileMap;
struct TileKind;
class Table07Data;
class Table47Data;

// The visual of one shown object. It is the anchor its effects follow (the main holder's world point,
// which the placement step of update sets from the object's logic position every frame) and owns the
// object's clip holders: the main holder and the under holder (a shadow, a ring under the feet).
class BattleVisual : public EffectAnchor {
public:
    explicit BattleVisual(int32_t objectKind = -1, int32_t objectId = 0, const VisualScene* scene = nullptr,
                          BattleEffectList* effects = nullptr);
    // The visual of the object, its holders placed at the object's position; effects spawn into `effects`.
    BattleVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects);
    ~BattleVisual() override;
    BattleVisual(const BattleVisual&) = delete;
    BattleVisual& operator=(const BattleVisual&) = delete;

    // Detaches the visual from what shows it (the object is about to delete it): the effects that follow it
    // or belong to its object let go, and it forgets the object.
    virtual void release();
    // Once a frame while its object is shown: the placement step, then the visual's own work (dt in
    // seconds; the placement does not read it).
    virtual void update(const ClientBattleObject& object, float dt);

    // The anchor: the main holder's world point (tiles); the root faces nowhere and has no named points.
    float effectX() const override { return mainHolder_->worldX(); }
    float effectDepth() const override { return mainHolder_->worldY(); }
    float effectHeight() const override { return mainHolder_->worldZ(); }

    // The holder drawn over the object (a name, a bar); null for the root.
    virtual VisualHolder* overlayHolder() const { return nullptr; }
    // The scene layer of the main holder and its flag.
    virtual int32_t layer() const { return 4; }
    virtual int32_t layerFlag() const { return 0; }
    // The draw layer of the under holder and its flag; -1: the visual's kind draws no under holder.
    virtual int32_t underHolderLayer() const { return -1; }
    virtual int32_t underHolderFlag() const { return 0; }
    // A holder the visual draws, with its draw layer (0..6) and flag (TileMapView::addToLayer).
    struct DrawnHolder {
        VisualHolder* holder = nullptr;
        int32_t layer = 0;
        uint8_t flag = 0;
    };
    // Every holder the visual draws: the main holder in its layer; the overlay holder (when there is one)
    // in layer 1 with flag 1; the under holder in its layer when the kind draws one. A kind with holders of
    // its own adds them.
    virtual void drawnHolders(std::vector<DrawnHolder>& out) const;
    virtual bool isCharacter() const { return false; }
    // How far, in tiles of view depth, the holders' draw-order key is moved: shots over the ground (1.5
    // when they fly high, else 0.8), tall items (1.5), characters standing on a linked row (-0.55).
    virtual float sortBias() const;
    // Places one of the visual's holders at the world point with its key moved by sortBias (in view units);
    // returns the key.
    float placeHolder(VisualHolder& holder, float x, float y, float z) const;

    // The object's kind (0 characters, 1 projectiles, 2 table-17 objects, 3 table-18 objects).
    int32_t kind() const { return objectKind_; }
    // Effects are shown unless the battle manager hides the view.
    virtual bool canShowEffect(const Table07Data* row) const;
    // Whether the object is of the local player's team (without a battle, the near half of the map: tile
    // row 15 on) and whether it is the local player's own.
    bool isOwnTeam() const;
    bool isLocalPlayersObject() const;
    // The team of the visual's object (-1 without one).
    int32_t objectTeam() const;
    // The main holder's bounds in the space of the tile-map view it stands in (its parent's while it stands
    // in none), widened by the under holder's when that shows something. A culled visual measures the same.
    QuadRect bounds();
    // Outside the view window: the visual's holders (main, under and overlay) skip their draws.
    void setCulled(bool culled);
    bool isCulled() const { return culled_; }
    // Plays the sound row when the object is an enemy's; true when it played.
    bool playSoundForEnemy(const GameData* soundRow) const;
    void setMainContent(DisplayObject* content) { mainHolder_->setContent(content); }
    BattleEffectList* effectList() const { return effects_; }
    // The effect list goes before the visual (the registry that owns it is destroyed first).
    void forgetEffectList() { effects_ = nullptr; }
    // The scene (the registry's) goes before the visual: its map is not read again.
    void forgetScene() {
        scene_ = nullptr;
        mainHolder_->forgetScene();
        underHolder_->forgetScene();
        if (VisualHolder* overlay = overlayHolder()) overlay->forgetScene();
    }

    // Effects at the object, following this visual: mirrored for the other team, marked local for the
    // local player's objects; null for a null row or while effects are not shown.
    BattleEffect* spawnEffect(const Table07Data* row, int32_t angle);
    BattleEffect* spawnEffectUnturned(const Table07Data* row, int32_t angle);
    BattleEffect* spawnEffectOffset(const Table07Data* row, int32_t angle, int32_t dx, int32_t dy);
    BattleEffect* spawnLoopingEffect(const Table07Data* row);
    BattleEffect* spawnLoopingEffectTurned(const Table07Data* row, bool turned);
    BattleEffect* spawnEffectFixed(const Table07Data* row);
    // Tagged with `tag` and advanced by 1 ms, so that its first parts show at once.
    BattleEffect* spawnTaggedEffect(const Table07Data* row, int32_t tag);
    BattleEffect* spawnEffectRaw(const Table07Data* row);

    VisualHolder& mainHolder() const { return *mainHolder_; }
    VisualHolder& underHolder() const { return *underHolder_; }
    // The under holder when something is shown in it, else null.
    VisualHolder* underHolderIfShown() const { return underHolder_->hasContent() ? underHolder_.get() : nullptr; }
    // Whole degrees 0..359 from the object to the logic point (x, y) as seen on the screen.
    int32_t screenAngleTo(int32_t x, int32_t y) const;
    // The offset (logic units) the holders are placed at from the object.
    void setScreenOffset(int32_t ox, int32_t oy) { offsetX_ = ox; offsetY_ = oy; }

    int32_t objectKind() const { return objectKind_; }
    int32_t objectId() const { return objectId_; }
    bool isReleased() const { return released_; }
    // The object as last placed (null before the first update).
    const ClientBattleObject* object() const { return object_; }
    // The object's data row (null without an object).
    const GameData* dataRow() const;
    // The object's position and visibility as last shown.
    int32_t shownX = 0;
    int32_t shownY = 0;
    int32_t shownVisibility = 0;
    float age = 0.0f;

    // The visual an object shows before it has its own (owned by nobody, never deleted by an object).
    static BattleVisual* placeholder();

protected:
    const VisualScene* scene() const { return scene_; }

private:
    void place(const ClientBattleObject& object);
    // The spawn the family shares: looping 0 or 1 sets the effect's looping (kKeepLooping leaves the row's),
    // fixed clears its turn with the mirrored view.
    static constexpr int32_t kKeepLooping = -1;
    BattleEffect* spawnAtObject(const Table07Data* row, int32_t angle, int32_t dx, int32_t dy, int32_t looping, bool fixed);

    int32_t objectKind_;
    int32_t objectId_;
    const VisualScene* scene_;
    BattleEffectList* effects_;
    const ClientBattleObject* object_ = nullptr;
    std::unique_ptr<VisualHolder> mainHolder_;
    std::unique_ptr<VisualHolder> underHolder_;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    bool released_ = false;
    bool culled_ = false;
};

// Makes and drops the visuals of one object set and counts what the set reports.
class BattleVisualRegistry final : public ObjectSetListener, public TileListener {
public:
    // Registers itself as the set's listener; unregisters when destroyed (when the set is still the one).
    explicit BattleVisualRegistry(ObjectSet& set);
    ~BattleVisualRegistry() override;
    BattleVisualRegistry(const BattleVisualRegistry&) = delete;
    BattleVisualRegistry& operator=(const BattleVisualRegistry&) = delete;

    // The set is gone: the registry lets go of it (its visuals went with its objects) and updates nothing.
    void detach() override;
    bool detached() const { return set_ == nullptr; }
    void objectAdded(ClientBattleObject& object) override;
    void objectRemoved(ClientBattleObject& object, int32_t id) override;
    // Where the items that left the shown set stood (logic units), oldest first, until the battle manager
    // takes them (at most kMostRemovedItems are kept).
    static constexpr size_t kMostRemovedItems = 16;
    std::vector<std::array<int32_t, 2>> removedItemPoints;
    void tileChanged(int32_t column, int32_t row, bool redraw, bool flagA, bool flagB) override;
    void tileChangedQuick(int32_t column, int32_t row) override;
    void tileSpecial(int32_t column, int32_t row) override;
    void tileKindChanged(int32_t kindRow, int32_t column, int32_t row) override;
    // A cell the presentation's regrowth showed again (TileMap::updateRegrowTimers): the view redraws it.
    void tileRestored(int32_t column, int32_t row) override;

    // Updates every shown object's visual (an object still showing the placeholder gets its visual first),
    // then the effects; nothing while the battle manager hides the view.
    void update(float dt);
    // An effect row at the point (logic units) in the effect list; the one-shot form does not loop. Null
    // for a null row or while the view is hidden.
    BattleEffect* spawnEffect(int32_t x, int32_t y, int32_t z, const Table07Data* row, EffectAnchor* anchor, int32_t angle,
                              bool enemyColour, uint64_t flags);
    BattleEffect* spawnOneShotEffect(int32_t x, int32_t y, int32_t z, const Table07Data* row, EffectAnchor* anchor,
                                     int32_t angle, bool enemyColour, uint64_t flags);
    // The holders registered for drawing, in call order: a visual's main holder with its layer and flag,
    // its overlay holder in layer 1 with flag 1 (not a character's that shows a 3-D model). A layer of 7 or
    // more is reported and still entered. An object's entries leave with it.
    struct LayerEntry {
        int32_t objectId = 0;
        int32_t layer = 0;
        uint8_t flag = 0;
        bool overlay = false;
    };
    static constexpr int32_t kLayerCount = 7;
    void addToLayer(int32_t objectId, int32_t layer, uint8_t flag, bool overlay);
    const std::vector<LayerEntry>& layerEntries() const { return layerEntries_; }
    // Puts every holder the visual draws (drawnHolders) into the tile-map view's draw layers (one already
    // standing in a layer stays), so that the battle frame draws them over the tiles; without a view,
    // nothing. The holders put in so far, and those that stand in the layers now.
    void attachHolders(BattleVisual& visual);
    // Takes the visual's holders out of the view's draw layers.
    void detachHolders(BattleVisual& visual);
    int32_t holdersAttached() const { return holdersAttached_; }
    int32_t holdersInLayers() const;
    // A tile a shot or a blast passed over reacts (column, row in tiles, clamped to the map; hit from the
    // logic point x, y). On the arena map only a destructible tile (or one already broken) reacts; one
    // already broken is only redrawn when that is asked. With debris, a hit effect starts at a random point
    // of the tile (its sound unless quiet). Without a map every tile of the scene reacts; without either,
    // nothing does.
    void breakTile(int32_t column, int32_t row, int32_t x, int32_t y, bool debris, bool quiet, bool forced,
                   bool redrawOnly);
    int32_t tileReactions() const { return tileReactions_; }
    // Unforced hits refused while the cell's pause (its kind's BreakPauseMs after a reaction) ran, and the
    // cell flashes the kinds' break reactions started.
    int32_t tileBreaksRefused() const { return tileBreaksRefused_; }
    int32_t tileBreakFlashes() const { return tileBreakFlashes_; }
    int32_t tileRedraws() const { return tileRedraws_; }
    // Tile effects started as debris of broken tiles, and those of them a cell drawn in a later look of its
    // tile-set group threw under its variant name (variantEffectName).
    int32_t debrisEffects() const { return debrisEffects_; }
    int32_t variantDebrisEffects() const { return variantDebrisEffects_; }
    // The effect row a broken tile of `kind` throws as debris: its row's effect name behind the location's
    // prefix, else the name alone; null for a kind without one or a name no row has. A cell drawn in a
    // variant above 0 of its tile-set group, on a location that names a variant effect suffix, throws the
    // name with that suffix (variantEffectName).
    static const Table07Data* debrisEffectRow(const TileKind* kind, const Table47Data* location, int32_t variant = 0);
    // The effect name of a cell: `name` with the location's VariantEffectSuffix behind it for a variant above
    // 0, else `name` (also for an empty suffix, a null location or an empty name).
    static String variantEffectName(const String& name, int32_t variant, const Table47Data* location);
    // The ambient effect rows of the arena's tiles: every cell whose kind names an AmbientEffect plays that
    // row (behind the location's prefix, else alone) from its tile's corner, once per arena, while the
    // location lets its tiles play them (flagOrTrue). The effects started so far.
    void startTileAmbience(const Table47Data* location);
    int32_t ambientTileEffects() const { return ambientTileEffects_; }
    static const Table07Data* tileEffectRow(const String& name, const Table47Data* location);
    // The arena whose tiles react (not owned; null: none).
    const TileMap* arenaMap = nullptr;
    // The client's own copy of an online battle's arena (not owned): a kind the snapshots place on a cell is
    // written into it (owner -1). Null for a battle on the device, whose map belongs to its simulation.
    TileMap* placedKindMap = nullptr;
    // The direction (whole degrees) to the nearest living enemy character within 3000 logic units whose
    // direction is within 100 degrees of `angle`; `angle` when there is none. An enemy not seen
    // (visibility 0) or standing in a hiding cell of the arena map is passed over.
    int32_t nearestEnemyAngle(const ClientBattleObject& object, int32_t angle) const;
    // The scene highlight: every shown object of one row pulses brighter (its main holder's added colour, up
    // to `strength` of 255, one pulse each `periodTicks` ticks of 50 ms) once `delayTicks` ticks have gone,
    // until at most `keepCount` objects of the row are left or `seconds` have passed; the added colour then
    // goes. A new highlight replaces the running one. Null row or no time: nothing starts.
    struct SceneHighlight {
        const GameData* row = nullptr;
        int32_t strength = 0;
        int32_t periodTicks = 1;
        int32_t delayTicks = 0;
        int32_t keepCount = 0;
        float seconds = 0.0f;
        float elapsed = 0.0f;
        bool running = false;
        int32_t lit = 0;        // objects lit by the last frame
        int32_t litFrames = 0;  // frames that lit at least one
        int32_t mostLit = 0;    // the most objects one frame lit
        int32_t started = 0;
    };
    void startSceneHighlight(const GameData* row, int32_t strength, int32_t periodTicks, int32_t delayTicks,
                             int32_t keepCount, int32_t seconds);
    const SceneHighlight& sceneHighlight() const { return highlight_; }
    // The pulse (0..1) after `elapsed` seconds of a period of `periodTicks` ticks: 0 at its start, 1 halfway.
    static float highlightPulse(float elapsed, int32_t periodTicks);
    // The battle's result is known: once, every running effect dims to kResultDimPermille thousandths of
    // its strength over kResultDimMs (the effect list forwards the pair to every part), so that the result
    // stands out over the arena. The effects dimmed (-1: not yet).
    static constexpr int32_t kResultDimPermille = 350;
    static constexpr int32_t kResultDimMs = 500;
    void dimEffectsForResult();
    int32_t effectsDimmedForResult() const { return effectsDimmed_; }
    // Drops the running effects (and their sounds); the objects keep their visuals.
    void clearEffects();
    // Stops the sounds of the running effects.
    void stopEffectSounds();
    // An effect started at a point (a hit, a tile change); its sound plays until it ends or is stopped.
    void startEffect(int32_t x, int32_t y, float seconds, bool withSound);
    // The sound row of a hit's effect ("hit" in table 4; none: silent).
    static constexpr const char* kHitSoundRow = "hit";

    // Live visuals by object kind (0..3).
    int32_t liveVisuals(int32_t kind) const;
    int32_t liveVisuals() const;
    int32_t visualsMade() const { return made_; }
    // Enemy characters heard arriving: one that joins the shown set once the battle shows its ticks plays
    // its row's appear sound (playSoundForEnemy; the own side's arrive quietly).
    int32_t enemyArrivalSounds() const { return enemyArrivalSounds_; }
    // The same enemies marked where they came in: the arrival mark (table 7), tagged with the object's id.
    static constexpr const char* kArrivalMarkEffect = "arrival_mark";
    int32_t enemyArrivalMarks() const { return enemyArrivalMarks_; }
    int32_t visualsDropped() const { return dropped_; }
    int32_t tileChanges() const { return tileChanges_; }
    // The arena's tile view the tile callbacks redraw (not owned; null: they are only counted), and the
    // cells they redrew.
    // A new view takes the holders of every shown visual; the old one lets go of them.
    void setTileMapView(TileMapView* view);
    TileMapView* tileMapView() const { return tileMapView_; }
    int32_t tilesRedrawn() const { return tilesRedrawn_; }
    // Visuals placed at their objects, summed over the frames.
    int32_t placements() const { return placements_; }
    // The view window round the logic point (x, y): the arena map's view reach (the larger side each way,
    // two tiles more for what stands at its edge) in the tile-map view's coordinates; empty without a view
    // or map.
    QuadRect viewWindowAround(int32_t x, int32_t y) const;
    // Once a frame: with `centred`, every shown visual whose bounds miss the window round (x, y) (the
    // camera's point) is culled (its holders skip their draws) and the others are not; otherwise (the whole
    // map shows, or no window) none is. Counts for the battle report.
    void cullOutsideViewWindow(bool centred, int32_t x, int32_t y);
    int32_t culledLastFrame() const { return culledLastFrame_; }
    int32_t culledMost() const { return culledMost_; }
    int32_t culledDraws() const { return culledDraws_; }
    int32_t runningEffects() const { return static_cast<int32_t>(effects_.size()); }
    int32_t effectSoundsPlaying() const;
    // The set listened to (null once it went away).
    ObjectSet* objectSet() const { return set_; }
    // The projection the visuals are placed with.
    VisualScene scene;
    // The arena objects' 3-D models, placed by their visuals.
    BattleScene& models() { return *models_; }
    const BattleScene& models() const { return *models_; }
    // The effect rows played: a shot that hits plays its projectile row's first effect where it stopped.
    const BattleEffectList& playedEffects() const { return playedEffects_; }
    // Where the played effects are shown: the battle view's 3-D world, once there is one.
    const WorldEffectScene& effectScene() const { return effectScene_; }
    BattleEffectList& playedEffects() { return playedEffects_; }
    // The own player's hit feedback: the played list's player effect kinds 1 to 3 are the strengths of
    // its last hit, each playing its row (kHitFeedbackRowFormat with the level) at the character.
    static constexpr const char* kHitFeedbackRowFormat = "player_hit_%d";
    int32_t hitFeedbackPlayed(int32_t level) const;

private:
    SceneHighlight highlight_;
    std::map<int32_t, float> tileBreakPauses_; // cell index -> seconds its pause still runs
    const TileMap* ambienceMap_ = nullptr;    // the arena whose tiles' ambient effects were started
    int32_t effectsDimmed_ = -1;
    int32_t ambientTileEffects_ = 0;
    int32_t tileBreaksRefused_ = 0;
    int32_t tileBreakFlashes_ = 0;
    void updateSceneHighlight(float dt);
    void clearSceneHighlight();
    // The shown set's objects as a pointer list (empty once the set went).
    std::vector<ClientBattleObject*> shownObjects() const;
    struct HitFeedback final : PlayerEffectHandler {
        BattleEffectList* effects = nullptr;
        int32_t level = 0;
        int32_t played = 0;
        void play(const ClientBattleObject& object) override;
    };
    HitFeedback hitFeedback_[3];

    struct Effect {
        int32_t x = 0;
        int32_t y = 0;
        float timeLeft = 0.0f;
        bool soundPlaying = false;
        int soundEntryId = -1; // the sound manager's entry of its sound, -1 when none started
        int32_t groupId = -1;  // the played effect row's group in playedEffects_, -1 when none
    };


    ObjectSet* set_;
    // The arena objects' models (the visuals let go of it when the registry goes).
    std::unique_ptr<BattleScene> models_;
    int32_t made_ = 0;
    int32_t enemyArrivalSounds_ = 0;
    int32_t enemyArrivalMarks_ = 0;
    int32_t dropped_ = 0;
    int32_t tileChanges_ = 0;
    TileMapView* tileMapView_ = nullptr;
    // The arena view a tile's break shows in: the battle's, else the one the registry was given.
    TileMapView* breakView() const;
    int32_t tilesRedrawn_ = 0;
    void redrawTile(int32_t column, int32_t row);
    int32_t tileReactions_ = 0;
    int32_t tileRedraws_ = 0;
    int32_t debrisEffects_ = 0;
    int32_t variantDebrisEffects_ = 0;
    int32_t placements_ = 0;
    int32_t culledLastFrame_ = 0;
    int32_t culledMost_ = 0;
    int32_t culledDraws_ = 0;
    std::vector<LayerEntry> layerEntries_;
    int32_t holdersAttached_ = 0;
    std::vector<Effect> effects_;
    // The battle world the played effects' sprites and particles stand in (before the list: it outlives
    // every player placed in it).
    WorldEffectScene effectScene_;
    BattleEffectList playedEffects_;
};

} // namespace ql
