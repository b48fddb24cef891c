/*
 * Moves the home data between its wire form and the objects that the body owns. encode writes
 * every part even when its object is missing, and decode builds the parts in local objects,
 * checking the stream between them, before it moves them into the members. Taking a part leaves
 * its pointer null, so a later encode writes that part empty.
 */
#include "home/HomeDataBody.h"

#include "core/Time.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"

namespace ql {

HomeDataBody::HomeDataBody() = default;
HomeDataBody::~HomeDataBody() = default;

void HomeDataBody::encode(ChecksumSink& stream) const {
    stream.writeVarInt(homeValue_);
    stream.writeVarInt(extraValue_);
    if (context_ != nullptr) {
        context_->encode(stream);
    } else {
        // No presence flag is written for the context, so a default one fills its place and the
        // player state still starts where decode expects it.
        HomeContext().encode(stream);
    }
    if (playerState_ != nullptr) {
        playerState_->encode(stream);
    } else {
        PlayerState().encode(stream);
    }
    if (const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr; model != nullptr) {
        model->encodeProfileEntries(stream);
    } else {
        HomeModel().encodeProfileEntries(stream);
    }
}

bool HomeDataBody::decode(ByteStream& stream) {
    const int32_t homeValue = stream.readVarInt();
    const int32_t extraValue = stream.readVarInt();
    // The second value starts the home's random state, so that local draws follow the server's.
    auto context = std::make_unique<HomeContext>(extraValue);
    if (!stream.hasFailed()) {
        context->decode(stream);
    }
    auto state = std::make_unique<PlayerState>();
    if (!stream.hasFailed()) {
        state->decode(stream);
    }
    // The player's profile entries of the home model come last; a body written before they were sent
    // ends here and leaves the model without entries.
    if (!stream.hasFailed() && !stream.isAtEnd()) {
        // The decoded context may have no model, and the profile entries need one to be read into.
        if (context->getModel() == nullptr) {
            context->setModel(std::make_unique<HomeModel>());
        }
        context->getModel()->decodeProfileEntries(stream);
    }
    // One check covers all the reads above, since each later part is skipped once the stream has
    // failed.
    if (stream.hasFailed()) {
        reportError("Home data: the body could not be read; the message is dropped", false);
        return false;
    }
    homeValue_ = homeValue;
    extraValue_ = extraValue;
    // Offer timers count from here.
    context->stampArrival(getTimeTicks());
    context_ = std::move(context);
    playerState_ = std::move(state);
    return true;
}

void HomeDataBody::clear() {
    // release runs while the context still exists; keep it ahead of both resets.
    if (playerState_ != nullptr) {
        playerState_->release();
    }
    context_.reset();
    playerState_.reset();
    homeValue_ = 0;
    extraValue_ = 0;
}

std::unique_ptr<HomeContext> HomeDataBody::takeContext() {
    return std::move(context_);
}

std::unique_ptr<PlayerState> HomeDataBody::takePlayerState() {
    return std::move(playerState_);
}

void HomeDataBody::setContext(std::unique_ptr<HomeContext> context) {
    context_ = std::move(context);
}

void HomeDataBody::setPlayerState(std::unique_ptr<PlayerState> state) {
    playerState_ = std::move(state);
}

} // namespace ql
