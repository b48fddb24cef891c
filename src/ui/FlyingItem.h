#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/CounterBar.h"
#include "ui/DisplayObject.h"

// A flying item carries a gained resource from where it was won (a reward card, a chest) to its counter.
// After an optional delay its source clip (the "+amount" label over the start) shows; then it bursts into
// pieces that spring out of the start box to points round it and fly on to the target's box, each looping
// its clip, fading in and fading and shrinking out at the end of its life. The item runs through states
// 0 (delay), 1 (shown), 2 (spawning), 3 (waiting for the pieces) and 5 (finished); a stop state freezes it
// (an action that waits for the item sets it). What depends on the resource kind (the clip of a piece, the
// counter it flies to, the piece count rule, timing, motion values and sounds) comes from the kind table of
// `configure`. The counter learns (as an ICounterSource) how much is still flying and how much arrived.
//
// Pieces show an export of the flying-item clip file; when that file is not loaded a piece is a small
// square of the kind's colour, so the flight still shows.

namespace ql {

class ClipFile;
class GameData;
class MovieClip;
class TextField;

namespace flying_item {
inline constexpr const char kClipFile[] = "ui/flying_items.qc";
inline constexpr int kKindCount = 30;
inline constexpr float kPieceSize = 24.0f; // of a piece without a clip
} // namespace flying_item

// One piece of a flying item: a sprite holding one clip, transparent when made. It springs from its start
// point to its burst point (ease-out), then flies on to the target point, looping its clip at 80 frames a
// second; it fades in over its first fade time and fades and shrinks out over its last.
class FlyingPiece : public Sprite {
public:
    struct Motion {
        float startX = 0, startY = 0;
        float burstX = 0, burstY = 0;
        float targetX = 0, targetY = 0;
        float burstDuration = 0.3f;
        float flightDuration = 1.0f;
        float linger = 0.1f;
        float endScale = 1.0f;
        float baseScale = 1.0f;
    };
    static constexpr float kFadeTime = 0.185f;
    static constexpr float kFramesPerSecond = 80.0f;

    FlyingPiece(std::unique_ptr<DisplayObject> clip, const Motion& motion, const GameData* arrivalSound);
    ~FlyingPiece() override;
    // Moves and animates the piece; true while it lives (elapsed time below its lifetime).
    bool update(float dt);
    float elapsed() const { return elapsed_; }
    float lifetime() const { return lifetime_; }
    float burstDuration() const { return motion_.burstDuration; }
    DisplayObject* clip() const { return clip_.get(); }
    const GameData* arrivalSound() const { return arrivalSound_; }
    const Motion& motion() const { return motion_; }
    // The frame the clip was last told to show (int(t x 80), wrapped by the clip's frame count).
    int shownFrame() const { return shownFrame_; }

private:
    const GameData* arrivalSound_ = nullptr;
    std::unique_ptr<DisplayObject> clip_;
    Motion motion_;
    float elapsed_ = 0.0f;
    float lifetime_ = 0.0f;
    int shownFrame_ = 0;
};

class FlyingItem : public Sprite, public ICounterSource {
public:
    // Where the counter of a kind is (the home screen answers; none by default).
    using CounterFinder = std::function<DisplayObject*(int kind)>;
    static void setCounterFinder(CounterFinder finder);
    // The counter of the kind on the screen now (null when none shows it).
    static DisplayObject* findCounter(int kind);
    // How a sound row (of the sound table) plays (none by default).
    using SoundPlayer = std::function<void(const GameData* soundRow)>;
    static void setSoundPlayer(SoundPlayer player);

    // From the stage bounds of `source` to `target` (null: the kind's counter). `parent` (null: the
    // target's parent, under the target) receives the item. `dataRow` is the row the item carries: kind 29's
    // pieces show its clip (its clip file and export; without a row or without those, the flying file's own
    // export of the kind).
    FlyingItem(DisplayObject* source, int kind, int amount, Sprite* parent, DisplayObject* target,
               const GameData* dataRow = nullptr);
    FlyingItem(const QuadRect& startStageRect, int kind, int amount, Sprite* parent, DisplayObject* target,
               const GameData* dataRow = nullptr);
    ~FlyingItem() override;

    // The kind table and the placement (see the .cpp). False when the item could not be placed.
    bool configure(const QuadRect& startStageRect, int kind, int amount, Sprite* parent, DisplayObject* target,
                   const GameData* dataRow = nullptr);
    // The kind whose pieces show the carried row's clip.
    static constexpr int kRowClipKind = 29;

    // The item's states.
    static constexpr int kWaiting = 0;
    static constexpr int kShown = 1;
    static constexpr int kSpawning = 2;
    static constexpr int kLanding = 3;
    static constexpr int kFinished = 5;
    static constexpr int kNoStop = 6; // the default stop state, never reached
    static constexpr int kMaxPieces = 200; // living pieces of one item

    // The time before the item shows; the source clip hides until then (it shows at once below 1 ms).
    void setDelay(float seconds);
    void setStartDelay(float seconds) { setDelay(seconds); }
    // While the state equals the stop state the update does nothing.
    void setStopState(int state) { stopState_ = state; }
    int getStopState() const { return stopState_; }
    int getState() const { return state_; }
    void setSourceVisible(bool visible);
    // Moves the start box, and the source clip with it.
    void moveBy(float dx, float dy);
    // One frame; false once the item has finished (also in the frame it finishes), true otherwise.
    bool update(float dt);
    bool isFinished() const { return state_ == kFinished; }
    // Makes, places and registers one piece (none with kMaxPieces alive).
    void spawnPiece();

    int pendingCount() const override { return std::max(amount_, 0); }
    int arrivedCount() const override { return std::max(carried_ - std::max(amount_, 0), 0); }

    // The amount category counted by the popup manager's flying amounts (0 unless set).
    int getCategory() const { return category_; }
    void setCategory(int category) { category_ = category; }
    int piecesAlive() const { return static_cast<int>(pieces_.size()); }
    FlyingPiece* pieceAt(int index) const { return pieces_[static_cast<size_t>(index)].get(); }
    int getSpawnedCount() const { return spawned_; }
    int getAmountPerPiece() const { return amountPerPiece_; }
    float getSpawnDuration() const { return spawnDuration_; }
    float getBurstRadius() const { return startRadius_; }
    // The kind table's flags as the burst reads them: pieces are spawned (flagA), on a cubic curve
    // (flagB), every other one turned half round (flagC); useOffset aims them at offset's (angle, spread).
    bool isSpawning() const { return flagA_; }
    bool accelerates() const { return flagB_; }
    bool isDirected() const { return useOffset_; }
    bool alternates() const { return flagC_; }
    // The motion of the pieces (the kind table's values; tests and special flights set their own).
    struct Burst {
        float spawnDuration = 0.5f;
        float burstDuration = 0.3f;
        float flightDuration = 1.0f;
        float linger = 0.1f;
        float baseScale = 1.0f;
        float endScale = 1.0f;
        float burstRadius = 0.0f;
        float minRadius = 0.25f;
        float maxRadius = 0.75f;
        bool spawning = true;
        bool accelerate = false;
        bool directed = false;
        float baseAngle = 0.0f; // in units of pi
        float spread = 0.0f;    // in units of pi
        bool alternate = false;
    };
    Burst getBurst() const;
    void setBurst(const Burst& burst);

    int getKind() const { return kind_; }
    int getAmount() const { return amount_; }
    // The amount the item carries, shown by its counter.
    void setAmount(int amount);
    // The count shown over the start: the item's source clip (none for the kinds that show no counter).
    TextField* getCounterClip() const { return counter_.get(); }
    int getPieceCount() const { return pieceCount_; }
    int getMode() const { return mode_; }
    bool isPlaced() const { return placed_; }
    bool showsCounter() const { return showCounter_; }
    const QuadRect& getStartRect() const { return startRect_; }
    const QuadRect& getTargetRect() const { return targetRect_; }
    float getStartRadius() const { return startRadius_; }
    const String& getExport() const { return clipExport_; }
    // The clip file the pieces come from (the flying file, or the carried row's).
    const String& getClipFileName() const { return clipFileName_; }
    const GameData* getDataRow() const { return dataRow_; }
    const String& getLaunchSound() const { return launchSound_; }
    const String& getPieceSound() const { return pieceSound_; }
    // The sound rows of those names (empty when the sound table has none): a launch sound plays as each
    // piece spawns, a piece sound as each piece arrives (taken in turn).
    const std::vector<const GameData*>& getLaunchSounds() const { return launchSounds_; }
    const std::vector<const GameData*>& getPieceSounds() const { return pieceSounds_; }
    // The time over which the pieces spawn.
    float getPieceDelay() const;
    // The pieces an amount splits into: amount / amountPerPiece, at least minPieces but never more than the
    // amount, at most maxPieces (0: no bound).
    static int piecesFor(int amount, int amountPerPiece, int minPieces, int maxPieces);

private:
    std::unique_ptr<DisplayObject> makePieceClip() const;
    // Splits the amount into pieces: their number, the spawn time and the amount of one piece.
    void splitAmount();

    int kind_ = -1;
    int amount_ = 0;
    int mode_ = 0;
    QuadRect startRect_{0, 0, 0, 0};
    QuadRect targetRect_{0, 0, 0, 0};
    String clipExport_;
    String clipFileName_;
    const GameData* dataRow_ = nullptr;
    int minPieces_ = 1;
    int maxPieces_ = 0;
    int amountPerPieceRule_ = 100;
    float pieceDelay_ = 0.3f;
    float fixedPieceDelay_ = -1.0f;
    float motionA_[2] = {1.0f, 1.0f};
    float motionB_[2] = {0.3f, 1.0f};
    float motionC_ = 0.1f;
    float startRadius_ = 0.0f;
    bool flagA_ = true;
    bool flagB_ = false;
    bool flagC_ = false;
    bool showCounter_ = true;
    bool useOffset_ = false;
    float offset_[2] = {0.0f, 0.0f};
    float window_[2] = {0.25f, 0.75f};
    String launchSound_;
    String pieceSound_;
    std::vector<const GameData*> launchSounds_;
    std::vector<const GameData*> pieceSounds_;
    std::unique_ptr<TextField> counter_;
    DisplayObject* target_ = nullptr;
    bool placed_ = false;

    std::shared_ptr<ClipFile> clipFile_;
    std::vector<std::unique_ptr<FlyingPiece>> pieces_;
    int category_ = 0;
    int state_ = kWaiting;
    int stopState_ = kNoStop;
    int carried_ = 0; // the amount set, before any piece arrived
    int pieceCount_ = 0;
    int spawned_ = 0;
    int amountPerPiece_ = 0; // of the split amount
    int pieceLimit_ = 100;
    float delay_ = 0.0f;
    float spawnTime_ = 0.0f;
    float spawnDuration_ = 0.0f;
};

} // namespace ql
