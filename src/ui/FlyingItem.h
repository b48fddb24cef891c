#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/CounterBar.h"
#include "ui/DisplayObject.h"

// A flying item carries a gained resource from where it was won (a reward card, a chest) to its counter:
// the amount splits into pieces that are launched one after another, each flies from the start box to the
// target's box along an arc, and the counter learns (as an ICounterSource) how much is still flying and
// how much arrived. What depends on the resource kind (the clip of a piece, the counter it flies to, the
// piece count rule, timing, motion values and sounds) comes from the kind table of `configure`.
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

    void setStartDelay(float seconds) { delay_ = seconds; }
    void moveBy(float dx, float dy);
    // Per frame: launches and moves the pieces; true once every piece arrived.
    bool update(float dt);
    bool isFinished() const { return launched_ == pieceCount_ && flying_ == 0 && started_; }

    int pendingCount() const override { return amount_ - arrived_; }
    int arrivedCount() const override { return arrived_; }

    int getKind() const { return kind_; }
    int getAmount() const { return amount_; }
    // The amount the item carries, shown by its counter.
    void setAmount(int amount);
    // The count shown over the start (visible when the kind shows its counter).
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
    // The sound rows of those names (empty when the sound table has none).
    const std::vector<const GameData*>& getLaunchSounds() const { return launchSounds_; }
    const std::vector<const GameData*>& getPieceSounds() const { return pieceSounds_; }
    float getPieceDelay() const;
    // The pieces an amount splits into: amount / amountPerPiece, at least minPieces but never more than the
    // amount, at most maxPieces (0: no bound).
    static int piecesFor(int amount, int amountPerPiece, int minPieces, int maxPieces);

private:
    struct Piece {
        std::unique_ptr<DisplayObject> shown;
        float age = 0.0f;
        int carries = 0; // units of the amount
        bool flying = false;
    };
    void launchPiece();
    void movePiece(Piece& piece);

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
    int amountPerPiece_ = 100;
    float pieceDelay_ = 0.3f;
    float fixedPieceDelay_ = -1.0f;
    float motionA_[2] = {1.0f, 1.0f};
    float motionB_[2] = {0.3f, 1.0f};
    float motionC_ = 0.1f;
    float startRadius_ = 0.0f;
    bool flagA_ = false;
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
    std::vector<Piece> pieces_;
    int pieceCount_ = 0;
    int launched_ = 0;
    int flying_ = 0;
    int arrived_ = 0;
    float delay_ = 0.0f;
    float clock_ = 0.0f;
    float nextLaunch_ = 0.0f;
    bool started_ = false;
};

} // namespace ql
