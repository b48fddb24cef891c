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

void play(const std::vector<const GameData*>& sounds) {
    if (!soundPlayer()) {
        return;
    }
    for (const GameData* row : sounds) {
        soundPlayer()(row);
    }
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

FlyingItem::FlyingItem(DisplayObject* source, int kind, int amount, Sprite* parent, DisplayObject* target,
                       const GameData* dataRow) {
    configure(source != nullptr ? source->getStageBounds() : QuadRect{0, 0, 0, 0}, kind, amount, parent, target,
              dataRow);
}

FlyingItem::FlyingItem(const QuadRect& startStageRect, int kind, int amount, Sprite* parent, DisplayObject* target,
                       const GameData* dataRow) {
    configure(startStageRect, kind, amount, parent, target, dataRow);
}

FlyingItem::~FlyingItem() {
    removeAllChildren();
}

void FlyingItem::setAmount(int amount) {
    amount_ = std::max(amount, 0);
    if (counter_ != nullptr) {
        counter_->setText(String::format("+%d", amount_));
        counter_->fitText();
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

float FlyingItem::getPieceDelay() const {
    if (fixedPieceDelay_ >= 0.0f) {
        return fixedPieceDelay_;
    }
    // Many pieces leave faster, so that a large amount does not take long to arrive.
    return pieceCount_ > 0 ? std::min(pieceDelay_, 1.2f / static_cast<float>(pieceCount_)) : pieceDelay_;
}

bool FlyingItem::configure(const QuadRect& startStageRect, int kind, int amount, Sprite* parent,
                           DisplayObject* target, const GameData* dataRow) {
    dataRow_ = dataRow;
    mode_ = 0;
    amountPerPiece_ = 100;
    motionA_[0] = 1.0f;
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
        amountPerPiece_ = 1;
    };
    auto standard2 = [&](int n) {
        motionA_[0] = motionA_[1] = 0.7f;
        motionB_[0] = 0.4f;
        motionB_[1] = 1.5f;
        minPieces_ = n;
        amountPerPiece_ = n;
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
        amountPerPiece_ = perPiece;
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
        amountPerPiece_ = 40;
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
        amountPerPiece_ = 1;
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
    // The count over the start, shown by the kinds that show it.
    if (counter_ == nullptr) {
        counter_ = std::make_unique<TextField>();
        if (Font* font = FontManager::firstFont()) {
            counter_->setFont(font);
        }
        counter_->setAlignFlags(0x12); // centred across, and vertically
        addChild(counter_.get());
    }
    counter_->setBox(startRect_);
    counter_->setVisible(showCounter_);
    setAmount(amount);
    const float halfWidth = (startRect_.right - startRect_.left) / 2.0f;
    const float halfHeight = (startRect_.bottom - startRect_.top) / 2.0f;
    startRadius_ = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);

    // The pieces' clip file when it is loaded (quietly: without it pieces are squares).
    clipFile_.reset();
    if (!clipExport_.isEmpty()) {
        clipFile_ = loadedClipFileHandle(clipFileName_);
    }
    pieceCount_ = piecesFor(amount_, amountPerPiece_, minPieces_, maxPieces_);
    pieces_.clear();
    pieces_.resize(static_cast<size_t>(pieceCount_));
    for (int i = 0; i < pieceCount_; ++i) {
        pieces_[static_cast<size_t>(i)].carries =
            amount_ / pieceCount_ + (i < amount_ % pieceCount_ ? 1 : 0);
    }
    launched_ = flying_ = arrived_ = 0;
    clock_ = nextLaunch_ = 0.0f;
    started_ = false;
    return placed_;
}

void FlyingItem::moveBy(float dx, float dy) {
    startRect_ = {startRect_.left + dx, startRect_.top + dy, startRect_.right + dx, startRect_.bottom + dy};
}

void FlyingItem::launchPiece() {
    Piece& piece = pieces_[static_cast<size_t>(launched_)];
    if (clipFile_ != nullptr && !clipExport_.isEmpty()) {
        piece.shown = clipFile_->instantiateExport(clipExport_);
    }
    if (piece.shown == nullptr) {
        auto square = std::make_unique<Shape>();
        ShapeItem item;
        const float half = flying_item::kPieceSize / 2.0f;
        item.rect = {-half, -half, half, half};
        item.rgba = kFallbackColours[static_cast<size_t>(std::max(kind_, 0)) % kFallbackColours.size()];
        square->setItems({item});
        piece.shown = std::move(square);
    }
    piece.flying = true;
    piece.age = 0.0f;
    addChild(piece.shown.get());
    movePiece(piece);
    ++launched_;
    ++flying_;
    play(launched_ == 1 ? launchSounds_ : pieceSounds_);
}

void FlyingItem::movePiece(Piece& piece) {
    // A quadratic arc from a point round the start box to the target's centre, lifted by motionB's second
    // value; the piece grows from motionA's first value to full size on the way.
    const float flight = 0.4f + 0.4f * motionA_[1];
    const float t = std::clamp(piece.age / flight, 0.0f, 1.0f);
    const int index = static_cast<int>(&piece - pieces_.data());
    const float angle = 2.399963f * static_cast<float>(index); // spread round the start (golden angle)
    const float spread = startRadius_ * 0.5f;
    float sx = (startRect_.left + startRect_.right) / 2.0f + std::cos(angle) * spread;
    float sy = (startRect_.top + startRect_.bottom) / 2.0f + std::sin(angle) * spread;
    if (useOffset_) {
        sx += offset_[0] * startRadius_;
        sy += offset_[1] * startRadius_;
    }
    const float tx = (targetRect_.left + targetRect_.right) / 2.0f;
    const float ty = (targetRect_.top + targetRect_.bottom) / 2.0f;
    const float cx = (sx + tx) / 2.0f;
    const float cy = std::min(sy, ty) - 60.0f * motionB_[1];
    const float u = 1.0f - t;
    piece.shown->setPosition(u * u * sx + 2.0f * u * t * cx + t * t * tx, u * u * sy + 2.0f * u * t * cy + t * t * ty);
    piece.shown->setScale(motionA_[0] + (1.0f - motionA_[0]) * t);
}

bool FlyingItem::update(float dt) {
    if (dt < 0.0f) {
        dt = 0.0f;
    }
    if (delay_ > 0.0f) {
        delay_ -= dt;
        if (delay_ > 0.0f) {
            return false;
        }
        dt = -delay_;
        delay_ = 0.0f;
    }
    started_ = true;
    clock_ += dt;
    while (launched_ < pieceCount_ && clock_ >= nextLaunch_) {
        launchPiece();
        nextLaunch_ += getPieceDelay();
    }
    const float flight = 0.4f + 0.4f * motionA_[1];
    for (Piece& piece : pieces_) {
        if (!piece.flying) {
            continue;
        }
        piece.age += dt;
        movePiece(piece);
        if (piece.age >= flight) {
            piece.flying = false;
            piece.shown->removeFromParent();
            piece.shown.reset();
            --flying_;
            arrived_ += piece.carries;
        }
    }
    return isFinished();
}

} // namespace ql
