#include "ui/FlyingItem.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "data/rows/Table04Data.h"
#include "text/FontManager.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

FlyingItem::CounterFinder& counterFinder() {
    static FlyingItem::CounterFinder finder;
    return finder;
}

FlyingItem::SoundPlayer& soundPlayer() {
    static FlyingItem::SoundPlayer player;
    return player;
}

// The sound rows of a fixed name (none when the name is null or the sound table lacks it).
std::vector<const GameData*> soundRows(const char* name) {
    std::vector<const GameData*> rows;
    if (name != nullptr) {
        if (const GameData* row = findInTable4(String(name), nullptr)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The launch and piece sounds of the kinds' sound groups.
struct SoundPair {
    const char* launch;
    const char* piece;
};
constexpr SoundPair kGainSounds{"sfx_fly_gain", "sfx_fly_gain_piece"};
constexpr SoundPair kGemSounds{"sfx_fly_gem", "sfx_fly_gem_piece"};
constexpr SoundPair kShardSounds{"sfx_fly_shard", "sfx_fly_shard_piece"};
constexpr SoundPair kTokenSounds{"sfx_fly_token", "sfx_fly_token_piece"};
constexpr SoundPair kCoinSounds{"sfx_fly_coin", "sfx_fly_coin_piece"};
constexpr SoundPair kCardSounds{"sfx_fly_card", "sfx_fly_card_piece"};
constexpr SoundPair kRewardSounds{"sfx_fly_reward", nullptr};

// The colours of pieces drawn without a clip, by kind (cycled).
constexpr std::array<std::array<float, 4>, 6> kFallbackColours{{{1.0f, 0.85f, 0.2f, 1.0f},
                                                                 {0.4f, 0.8f, 1.0f, 1.0f},
                                                                 {0.9f, 0.3f, 0.9f, 1.0f},
                                                                 {0.3f, 0.9f, 0.4f, 1.0f},
                                                                 {1.0f, 0.5f, 0.2f, 1.0f},
                                                                 {0.9f, 0.9f, 0.9f, 1.0f}}};

QuadRect toLocal(const Sprite& parent, const QuadRect& stage) {
    float x0 = stage.left, y0 = stage.top, x1 = stage.right, y1 = stage.bottom;
    if (!parent.globalToLocal(stage.left, stage.top, x0, y0) || !parent.globalToLocal(stage.right, stage.bottom, x1, y1)) {
        return stage;
    }
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

} // namespace

void FlyingItem::setCounterFinder(CounterFinder finder) { counterFinder() = std::move(finder); }

DisplayObject* FlyingItem::findCounter(int kind) { return counterFinder() ? counterFinder()(kind) : nullptr; }
void FlyingItem::setSoundPlayer(SoundPlayer player) { soundPlayer() = std::move(player); }

FlyingPiece::FlyingPiece(std::unique_ptr<DisplayObject> clip, const Motion& motion, const GameData* arrivalSound)
    : arrivalSound_(arrivalSound), clip_(std::move(clip)), motion_(motion),
      lifetime_(motion.flightDuration + motion.linger) {
    if (clip_ != nullptr) {
        addChild(clip_.get());
    }
    setAlpha(0.0f);
}

FlyingPiece::~FlyingPiece() { removeAllChildren(); }

namespace {

float smoothstep(float u) {
    const float c = std::clamp(u, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// u / d for a phase of length d: a phase of no length is over at once.
float phase(float t, float d) { return d > 0.0f ? t / d : 1.0f; }

bool finite(float v) { return std::isfinite(v); }

} // namespace

bool FlyingPiece::update(float dt) {
    if (!finite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    const float before = elapsed_;
    elapsed_ += dt;
    const float t = elapsed_;
    const float a = 1.0f - std::pow(1.0f - smoothstep(phase(t, motion_.burstDuration)), 3.0f);
    const float qx = motion_.startX + a * (motion_.burstX - motion_.startX);
    const float qy = motion_.startY + a * (motion_.burstY - motion_.startY);
    const float b = smoothstep(phase(t, motion_.flightDuration));
    const float b2 = b * b;
    const float b3 = b2 * b;
    const float px = motion_.burstX + b3 * (motion_.targetX - motion_.burstX);
    const float py = motion_.burstY + b3 * (motion_.targetY - motion_.burstY);
    setPosition(qx + b2 * (px - qx), qy + b2 * (py - qy));

    // The clip loops at 80 frames a second (a clip without frames still gets the number).
    const double frameTime = static_cast<double>(t) * kFramesPerSecond;
    int frame = frameTime < 2.0e9 ? static_cast<int>(frameTime) : 2000000000;
    if (clip_ != nullptr && clip_->isMovieClip()) {
        auto* movie = static_cast<MovieClip*>(clip_.get());
        if (movie->getFrameCount() > 0) {
            frame %= movie->getFrameCount();
        }
        movie->gotoAndStop(frame);
    }
    shownFrame_ = frame;

    setScale(motion_.baseScale);
    const float e = lifetime_ - kFadeTime;
    if (t < kFadeTime) {
        setAlpha(t / kFadeTime);
    } else if (t > e) {
        const float v = std::min((t - e) / kFadeTime, 1.0f);
        setAlpha(1.0f - v * v * v);
        setScale(motion_.baseScale * (1.0f - v * v * (1.0f - motion_.endScale)));
    } else {
        setAlpha(1.0f);
    }
    if (arrivalSound_ != nullptr && before < lifetime_ && t >= lifetime_ && soundPlayer()) {
        soundPlayer()(arrivalSound_);
    }
    return t < lifetime_;
}

FlyingItem::FlyingItem(DisplayObject* source, int kind, int amount, Sprite* parent, DisplayObject* target,
                       const GameData* dataRow) {
    if (source == nullptr) {
        reportError("a flying item without a source starts from an empty box", true);
    }
    configure(source != nullptr ? source->getStageBounds() : QuadRect{0, 0, 0, 0}, kind, amount, parent, target,
              dataRow);
}

FlyingItem::FlyingItem(const QuadRect& startStageRect, int kind, int amount, Sprite* parent, DisplayObject* target,
                       const GameData* dataRow) {
    configure(startStageRect, kind, amount, parent, target, dataRow);
}

FlyingItem::~FlyingItem() {
    removeAllChildren();
    counter_.reset();
    for (size_t i = pieces_.size(); i-- > 0;) {
        pieces_[i].reset();
    }
    pieces_.clear();
}

void FlyingItem::setAmount(int amount) {
    amount_ = std::max(amount, 0);
    carried_ = amount_;
    if (counter_ != nullptr) {
        counter_->setText(String::format("+%d", amount_));
        counter_->fitText();
    }
    splitAmount();
}

void FlyingItem::splitAmount() {
    pieceCount_ = piecesFor(amount_, amountPerPieceRule_, minPieces_, maxPieces_);
    amountPerPiece_ = pieceCount_ > 0 ? amount_ / pieceCount_ : 0;
    if (fixedPieceDelay_ >= 0.0f) {
        spawnDuration_ = fixedPieceDelay_;
    } else {
        const float perMinimum = minPieces_ > 0 ? static_cast<float>(pieceCount_) / static_cast<float>(minPieces_)
                                                : static_cast<float>(pieceCount_);
        spawnDuration_ = std::clamp(perMinimum * 0.5f, 0.5f, 0.8f);
    }
}

int FlyingItem::piecesFor(int amount, int amountPerPiece, int minPieces, int maxPieces) {
    if (amount <= 0) {
        return 0;
    }
    int pieces = amountPerPiece > 0 ? amount / amountPerPiece : amount;
    pieces = std::max(pieces, std::min(minPieces, amount));
    if (maxPieces > 0) {
        pieces = std::min(pieces, maxPieces);
    }
    return std::max(pieces, 1);
}

float FlyingItem::getPieceDelay() const { return spawnDuration_; }

FlyingItem::Burst FlyingItem::getBurst() const {
    Burst burst;
    burst.spawnDuration = spawnDuration_;
    burst.burstDuration = motionB_[0];
    burst.flightDuration = motionB_[1];
    burst.linger = motionC_;
    burst.baseScale = motionA_[0];
    burst.endScale = motionA_[1];
    burst.burstRadius = startRadius_;
    burst.minRadius = window_[0];
    burst.maxRadius = window_[1];
    burst.spawning = flagA_;
    burst.accelerate = flagB_;
    burst.directed = useOffset_;
    burst.baseAngle = offset_[0];
    burst.spread = offset_[1];
    burst.alternate = flagC_;
    return burst;
}

void FlyingItem::setBurst(const Burst& burst) {
    spawnDuration_ = burst.spawnDuration;
    motionB_[0] = burst.burstDuration;
    motionB_[1] = burst.flightDuration;
    motionC_ = burst.linger;
    motionA_[0] = burst.baseScale;
    motionA_[1] = burst.endScale;
    startRadius_ = burst.burstRadius;
    window_[0] = burst.minRadius;
    window_[1] = burst.maxRadius;
    flagA_ = burst.spawning;
    flagB_ = burst.accelerate;
    useOffset_ = burst.directed;
    offset_[0] = burst.baseAngle;
    offset_[1] = burst.spread;
    flagC_ = burst.alternate;
}

bool FlyingItem::configure(const QuadRect& startStageRect, int kind, int amount, Sprite* parent,
                           DisplayObject* target, const GameData* dataRow) {
    // The reset values, then the kind's row.
    dataRow_ = dataRow;
    mode_ = 0;
    amountPerPieceRule_ = 100;
    minPieces_ = 1;
    maxPieces_ = 0;
    pieceDelay_ = 0.3f;
    fixedPieceDelay_ = -1.0f;
    motionA_[0] = 1.0f;
    motionA_[1] = 1.0f;
    motionB_[0] = 0.3f;
    motionB_[1] = 1.0f;
    motionC_ = 0.1f;
    flagA_ = true;
    flagB_ = flagC_ = useOffset_ = false;
    offset_[0] = offset_[1] = 0.0f;
    category_ = 0;
    state_ = kWaiting;
    stopState_ = kNoStop;
    delay_ = 0.0f;
    spawnTime_ = 0.0f;
    spawned_ = 0;
    pieceLimit_ = 100;
    window_[0] = 0.25f;
    window_[1] = 0.75f;
    showCounter_ = true;
    kind_ = kind;
    startRect_ = startStageRect;
    target_ = target;

    auto standard1 = [&](float a0, float a1) {
        pieceDelay_ = 0.3f;
        motionA_[0] = a0;
        motionA_[1] = a1;
        motionB_[0] = 0.3f;
        motionB_[1] = 1.0f;
        motionC_ = 0.1f;
        minPieces_ = 5;
        amountPerPieceRule_ = 1;
    };
    auto standard2 = [&](int n) {
        motionA_[0] = motionA_[1] = 0.7f;
        motionB_[0] = 0.4f;
        motionB_[1] = 1.5f;
        minPieces_ = n;
        amountPerPieceRule_ = n;
    };
    auto timing = [&](float a0, float c, int maxPieces, int perPiece) {
        pieceDelay_ = 0.3f;
        motionA_[0] = a0;
        motionA_[1] = 0.7f;
        motionB_[0] = 0.3f;
        motionB_[1] = 1.5f;
        motionC_ = c;
        minPieces_ = 5;
        maxPieces_ = maxPieces;
        amountPerPieceRule_ = perPiece;
    };
    SoundPair sounds{nullptr, nullptr};
    int exportKind = kind; // kinds that share a piece clip name the first of them
    bool findsCounter = true;
    switch (kind) {
    case 0:
    case 9:
        standard1(kind == 0 ? 0.6f : 1.0f, kind == 0 ? 0.8f : 1.0f);
        window_[0] = 0.3f;
        window_[1] = 0.6f;
        showCounter_ = false;
        if (kind == 0) {
            flagA_ = flagB_ = flagC_ = useOffset_ = true;
            offset_[0] = -0.3f;
            offset_[1] = 0.5f;
        }
        exportKind = 0;
        findsCounter = false;
        sounds = kRewardSounds;
        break;
    case 1:
    case 19:
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
        standard2(kind == 21 || kind == 22 || kind == 23 || kind == 25 ? 1 : 5);
        mode_ = kind == 26 ? 1 : 0;
        sounds = kind == 21 ? kGemSounds : kGainSounds;
        break;
    case 2:
        motionA_[0] = motionA_[1] = 0.6f;
        motionB_[0] = 0.4f;
        motionB_[1] = 1.5f;
        amountPerPieceRule_ = 40;
        minPieces_ = 4;
        sounds = kCoinSounds;
        break;
    case 4:
    case 7:
    case 17:
        standard1(0.6f, 0.8f);
        mode_ = 3;
        exportKind = 4;
        sounds = kTokenSounds;
        break;
    case 5:
    case 8:
        timing(0.5f, 0.3f, 40, 2);
        mode_ = 4;
        window_[0] = 4.0f;
        window_[1] = 8.0f;
        exportKind = 5;
        sounds = kGemSounds;
        break;
    case 10:
        standard1(1.0f, 1.0f);
        flagA_ = flagB_ = false;
        window_[0] = 0.3f;
        window_[1] = 0.6f;
        showCounter_ = false;
        exportKind = 1;
        sounds = kGainSounds;
        break;
    case 14:
        timing(0.5f, 0.3f, 30, 5);
        window_[0] = 0.0f;
        window_[1] = 2.0f;
        sounds = kGemSounds;
        break;
    case 15:
    case 16:
        timing(0.1f, 0.1f, kind == 15 ? 40 : 0, 2);
        window_[0] = 0.6f;
        window_[1] = 1.6f;
        sounds = kGemSounds;
        break;
    case 20:
    case 24:
        fixedPieceDelay_ = 0.2f;
        motionA_[0] = motionA_[1] = 0.6f;
        motionB_[0] = 0.4f;
        motionB_[1] = 1.5f;
        minPieces_ = 1;
        amountPerPieceRule_ = 1;
        showCounter_ = kind == 20;
        exportKind = 20;
        sounds = kind == 20 ? kCardSounds : SoundPair{nullptr, nullptr};
        break;
    case 27:
    case 28:
    case 29:
        standard2(5);
        exportKind = kind == 29 ? 29 : 27;
        findsCounter = kind != 28;
        sounds = kGainSounds;
        break;
    case 3:
    case 6:
    case 11:
    case 12:
    case 13:
    case 18:
        timing(0.5f, 0.3f, kind == 18 ? 20 : 40, 2);
        mode_ = kind == 18 ? 6 : 2;
        if (kind == 11 || kind == 12 || kind == 18) {
            window_[0] = 0.3f;
            window_[1] = 0.5f;
        } else if (kind == 13) {
            window_[0] = 1.2f;
            window_[1] = 1.8f;
        } else {
            window_[0] = 3.0f;
            window_[1] = 4.0f;
        }
        if (kind == 12 || kind == 13) {
            useOffset_ = true;
            offset_[0] = kind == 12 ? -0.8f : 0.8f;
            offset_[1] = kind == 12 ? 0.8f : -0.8f;
        }
        exportKind = 3;
        sounds = kShardSounds;
        break;
    default:
        exportKind = -1; // unconfigured: every default, no clip, no sounds
        findsCounter = false;
        break;
    }
    clipExport_ = exportKind >= 0 ? String::format("flying_%d", exportKind) : String();
    clipFileName_ = String(flying_item::kClipFile);
    if (kind == kRowClipKind && dataRow != nullptr && !dataRow->getClipFileName().isEmpty() &&
        !dataRow->getClipExportName().isEmpty()) {
        clipFileName_ = dataRow->getClipFileName();
        clipExport_ = dataRow->getClipExportName();
    }
    launchSound_ = sounds.launch != nullptr ? String(sounds.launch) : String();
    pieceSound_ = sounds.piece != nullptr ? String(sounds.piece) : String();
    launchSounds_ = soundRows(sounds.launch);
    pieceSounds_ = soundRows(sounds.piece);
    if (target_ == nullptr && findsCounter && counterFinder()) {
        target_ = counterFinder()(kind);
    }

    // Placement.
    placed_ = false;
    if (target_ == nullptr) {
        if (!clipExport_.isEmpty()) {
            reportError(String::format("no counter for a flying item of kind %d", kind));
        }
    } else {
        targetRect_ = target_->getStageBounds();
        Sprite* holder = parent;
        if (holder != nullptr) {
            holder->addChild(this);
        } else if (Sprite* targetParent = target_->getParent()) {
            holder = targetParent;
            const int index = target_->getIndexInParent();
            if (index >= 0) {
                holder->addChildAt(this, index); // drawn under the counter
            } else {
                holder->addChild(this);
            }
        }
        if (holder != nullptr) {
            startRect_ = toLocal(*holder, startRect_);
            targetRect_ = toLocal(*holder, targetRect_);
            placed_ = true;
        }
    }
    const float halfWidth = (startRect_.right - startRect_.left) / 2.0f;
    const float halfHeight = (startRect_.bottom - startRect_.top) / 2.0f;
    startRadius_ = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
    // The count over the start (the source clip), made for the kinds that show it.
    if (showCounter_ && counter_ == nullptr) {
        counter_ = std::make_unique<TextField>();
        if (Font* font = FontManager::firstFont()) {
            counter_->setFont(font);
        }
        counter_->setAlignFlags(0x12); // centred across, and vertically
        addChild(counter_.get());
    } else if (!showCounter_ && counter_ != nullptr) {
        counter_->removeFromParent();
        counter_.reset();
    }
    if (counter_ != nullptr) {
        counter_->setBox(startRect_);
        counter_->setVisible(true);
    }
    setAmount(amount);

    // The pieces' clip file when it is loaded (quietly: without it pieces are squares).
    clipFile_.reset();
    if (!clipExport_.isEmpty()) {
        clipFile_ = loadedClipFileHandle(clipFileName_);
    }
    for (size_t i = pieces_.size(); i-- > 0;) {
        pieces_[i]->removeFromParent();
    }
    pieces_.clear();
    return placed_;
}

void FlyingItem::setDelay(float seconds) {
    delay_ = finite(seconds) ? seconds : 0.0f;
    setSourceVisible(delay_ < 0.001f);
}

void FlyingItem::setSourceVisible(bool visible) {
    if (counter_ != nullptr) {
        counter_->setVisible(visible);
    }
}

void FlyingItem::moveBy(float dx, float dy) {
    if (!finite(dx) || !finite(dy)) {
        return;
    }
    startRect_ = {startRect_.left + dx, startRect_.top + dy, startRect_.right + dx, startRect_.bottom + dy};
    if (counter_ != nullptr) {
        counter_->setBox(startRect_);
    }
}

std::unique_ptr<DisplayObject> FlyingItem::makePieceClip() const {
    std::unique_ptr<DisplayObject> clip;
    if (clipFile_ != nullptr && !clipExport_.isEmpty()) {
        clip = clipFile_->instantiateExport(clipExport_);
    }
    if (clip == nullptr) {
        auto square = std::make_unique<Shape>();
        ShapeItem item;
        const float half = flying_item::kPieceSize / 2.0f;
        item.rect = {-half, -half, half, half};
        item.rgba = kFallbackColours[static_cast<size_t>(std::max(kind_, 0)) % kFallbackColours.size()];
        square->setItems({item});
        clip = std::move(square);
    }
    return clip;
}

void FlyingItem::spawnPiece() {
    if (pieces_.size() >= static_cast<size_t>(kMaxPieces)) {
        debugLog("a flying item holds as many pieces as it may: no more spawn");
        return;
    }
    constexpr float kPi = 3.14159265358979f;
    const float r1 = static_cast<float>(std::rand() % 10000) / 10000.0f * kPi;
    float angle = 0.0f;
    if (useOffset_) {
        angle = offset_[1] * r1 + offset_[0] * kPi;
        if (flagC_ && pieces_.size() % 2 == 0) {
            angle += kPi;
        }
    } else {
        angle = 2.0f * r1;
    }
    const float r2 = static_cast<float>(std::rand() % 10000) / 10000.0f;
    const float radius = startRadius_ * (window_[0] + r2 * (window_[1] - window_[0]));
    FlyingPiece::Motion motion;
    motion.startX = (startRect_.left + startRect_.right) / 2.0f;
    motion.startY = (startRect_.top + startRect_.bottom) / 2.0f;
    motion.burstX = motion.startX + radius * std::cos(angle);
    motion.burstY = motion.startY + radius * std::sin(angle);
    motion.targetX = (targetRect_.left + targetRect_.right) / 2.0f;
    motion.targetY = (targetRect_.top + targetRect_.bottom) / 2.0f;
    motion.burstDuration = motionB_[0];
    motion.flightDuration = motionB_[1];
    motion.linger = motionC_;
    motion.endScale = motionA_[1];
    motion.baseScale = motionA_[0];
    const GameData* arrival =
        pieceSounds_.empty() ? nullptr : pieceSounds_[static_cast<size_t>(spawned_) % pieceSounds_.size()];
    if (!launchSounds_.empty() && soundPlayer()) {
        soundPlayer()(launchSounds_[static_cast<size_t>(spawned_) % launchSounds_.size()]);
    }
    pieces_.push_back(std::make_unique<FlyingPiece>(makePieceClip(), motion, arrival));
    FlyingPiece* piece = pieces_.back().get();
    addChildAt(piece, 0); // newer pieces lie below older ones
    piece->update(0.0f);
}

bool FlyingItem::update(float dt) {
    const int entered = state_;
    if (state_ == stopState_) {
        return true;
    }
    if (!finite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    bool bursting = false;
    for (size_t i = pieces_.size(); i-- > 0;) {
        FlyingPiece& piece = *pieces_[i];
        if (!piece.update(dt)) {
            piece.removeFromParent();
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i));
            amount_ = std::max(amount_ - amountPerPiece_, 0);
        } else if (piece.elapsed() < piece.burstDuration()) {
            bursting = true;
        }
    }
    switch (state_) {
    case kWaiting:
        delay_ -= dt;
        if (delay_ > 0.0f) {
            setSourceVisible(false);
        } else {
            setSourceVisible(true);
            if (counter_ != nullptr) {
                counter_->setAlpha(1.0f);
            }
            state_ = kShown;
        }
        break;
    case kShown:
        state_ = kSpawning;
        break;
    case kSpawning: {
        if (!finite(spawnDuration_)) {
            spawnDuration_ = 0.0f;
        }
        spawnTime_ = std::clamp(spawnTime_ + dt, 0.0f, std::max(spawnDuration_, 0.0f));
        if (flagA_) {
            int wanted = pieceCount_;
            if (spawnDuration_ > 0.0f) {
                double f = static_cast<double>(spawnTime_) / static_cast<double>(spawnDuration_);
                if (flagB_) {
                    f = f * f * f;
                }
                wanted = static_cast<int>(std::clamp(f, 0.0, 1.0) * static_cast<double>(pieceCount_));
            }
            wanted = std::min(wanted, pieceCount_);
            while (spawned_ < wanted) {
                if (pieces_.size() >= static_cast<size_t>(kMaxPieces)) {
                    spawnPiece(); // refused and logged once; the rest of this frame's spawns count as refused too
                    spawned_ = wanted;
                    break;
                }
                spawnPiece();
                ++spawned_;
            }
        } else {
            spawnDuration_ = 3.0f; // nothing to spawn: the item waits
        }
        if (spawnTime_ >= spawnDuration_ && !bursting) {
            state_ = kLanding;
        }
        break;
    }
    case kLanding:
        if (pieces_.empty()) {
            amount_ = 0;
            state_ = kFinished;
        }
        break;
    default:
        break;
    }
    return state_ != kFinished && entered != kFinished;
}

} // namespace ql
