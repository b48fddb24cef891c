#pragma once

#include <cstdint>
#include <memory>

// The body of the home data message: the home value, a second value, the home context and the player
// state, in that order, then the profile entries of the context's model (a body that ends after the player
// state, as ones written before the entries were sent do, leaves the model without entries). The message class of the network layer holds one and hands its context and
// player state to the mode manager (takeContext, takePlayerState).
//
// decode reads outside bytes into new objects and keeps them only when the whole body was read; a
// truncated body, a count the bytes cannot back or an entry of an unknown type leaves the body exactly as
// it was and returns false. Main thread only.

namespace ql {

class ByteStream;
class ChecksumSink;
class HomeContext;
class PlayerState;

class HomeDataBody {
public:
    HomeDataBody();
    ~HomeDataBody();
    HomeDataBody(const HomeDataBody&) = delete;
    HomeDataBody& operator=(const HomeDataBody&) = delete;

    // homeValue and extraValue (varints), the context, the player state. Missing parts are written empty.
    void encode(ChecksumSink& stream) const;
    // False (reported) when the body was refused; the body is then unchanged.
    bool decode(ByteStream& stream);
    // Frees what the body still owns; both values 0.
    void clear();

    // Hand the object to the caller; the body no longer holds it.
    std::unique_ptr<HomeContext> takeContext();
    std::unique_ptr<PlayerState> takePlayerState();

    HomeContext* getContext() const { return context_.get(); }
    PlayerState* getPlayerState() const { return playerState_.get(); }
    void setContext(std::unique_ptr<HomeContext> context);
    void setPlayerState(std::unique_ptr<PlayerState> state);
    int32_t getHomeValue() const { return homeValue_; }
    int32_t getExtraValue() const { return extraValue_; }
    void setHomeValue(int32_t value) { homeValue_ = value; }
    void setExtraValue(int32_t value) { extraValue_ = value; }

private:
    std::unique_ptr<HomeContext> context_;
    std::unique_ptr<PlayerState> playerState_;
    int32_t homeValue_ = 0;
    int32_t extraValue_ = 0;
};

} // namespace ql
