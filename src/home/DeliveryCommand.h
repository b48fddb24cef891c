#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "home/Command.h"

namespace ql {

class ByteStream;
class GameData;
class HomeContext;
class HomeContextListener;
class PlayerState;

// The home command of type 1000: one delivery from the server (a delivery kind, an amount, a text and up
// to two data rows). CommandFactory never creates it by type id.
//
// Byte form after the base fields: varint delivery kind, varint amount, the text (int32 length and bytes,
// at most kMaxStringLength on reading), then the two rows as data references (0 for none).
// JSON form: the base form plus the delivery kind under its own key.
//
// The data rows belong to the data tables; the command only points at them.
class DeliveryCommand final : public Command {
public:
    DeliveryCommand() = default;                 // delivery kind -1
    explicit DeliveryCommand(int deliveryKind);
    ~DeliveryCommand() override;

    // Base reset, then delivery kind -1, amount 0, empty text, no rows.
    void reset() override;
    // 1 for a negative delivery kind; 0 (nothing done) when mode lacks kExecuteDeliveries; otherwise the
    // delivery is applied by its kind and 0 returned (a kind without an effect here changes nothing).
    // Sums saturate at the int32 limits.
    int execute(HomeLogic& logic, int mode, int reserved) override;
    int getType() const override { return kDeliveryCommandType; }

    void encode(ChecksumSink& stream) const override;
    void decode(ByteStream& stream) override;

    std::unique_ptr<JsonObject> toJson() const override;
    void fromJson(const JsonObject& payload) override;

    // The bit of execute's mode without which a delivery is not applied.
    static constexpr int kExecuteDeliveries = 2;

    int getDeliveryKind() const { return deliveryKind_; }
    void setDeliveryKind(int kind) { deliveryKind_ = kind; }
    int getAmount() const { return amount_; }
    void setAmount(int amount) { amount_ = amount; }
    const String& getText() const { return text_; }
    void setText(const String& text) { text_ = text; }
    const GameData* getRowA() const { return rowA_; }
    void setRowA(const GameData* row) { rowA_ = row; }
    const GameData* getRowB() const { return rowB_; }
    void setRowB(const GameData* row) { rowB_ = row; }

private:
    // The context listener's notification of the notification-only kinds.
    void notify(HomeContextListener& listener) const;

    // Delivery 154: two starter grants, balance, points, level and progress counter, then the score total.
    void grantEverything(HomeLogic& logic, PlayerState& state);
    // Deliveries 177 to 179: the character records of the context.
    void applyRecordDelivery(HomeLogic& logic, PlayerState& state, HomeContext& context);

    // rowA, or (stored in rowA) the player's first held base character when rowA is null.
    const GameData* characterOrDefault(const PlayerState& state);

    int32_t deliveryKind_ = -1;
    int32_t amount_ = 0;
    String text_;
    const GameData* rowA_ = nullptr;
    const GameData* rowB_ = nullptr;
};

// The starter grant (delivery kind 1, twice in kind 154): 100 of well-known row G, 1000 of row E, 15 of
// row K, 77 of row C and 500 of row H added to the player's list 0 (reason 3); the linked context's second
// grant counter rises by 3 (the player's listener told, reason 3) and the home observer refreshes the
// reward screens. Nothing without a player state.
void grantStarterResources(HomeLogic& logic);

// Reads one command the server pushes, as CommandFactory::writeCommand wrote it: a delivery (type 1000,
// which the factory never creates) or any other command through the factory (the server gate open).
// Null when the bytes do not hold one, or for a delivery of a negative kind.
std::unique_ptr<Command> readPushedCommand(ByteStream& stream);

} // namespace ql
