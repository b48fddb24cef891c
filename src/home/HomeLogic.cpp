/*
 * Runs home commands on a tick clock and returns the executed ones in batches. A command enters
 * through the ticker, which stamps it and queues it in the logic's command manager; a tick
 * executes what is due, raises the events and passes the command to the sink. The ticker installs
 * an outbox as that sink and empties it into each batch, so both work on the same list. Server
 * deliveries bypass queue and outbox. The logic must outlive its ticker, whose destructor still
 * calls the command manager.
 */
#include "home/HomeLogic.h"

#include "home/DeliveryCommand.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/String.h"
#include "home/CommandBatch.h"
#include "home/CommandTexts.h"
#include "home/HomeContext.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/TeamRoomState.h"

namespace ql {

namespace texts = command_texts;

namespace {

// Accepts null, so callers can pass on whatever they hold. The command is reset first and deleted
// when the parameter goes out of scope.
void dispose(std::unique_ptr<Command> command) {
    if (command != nullptr) {
        command->reset();
    }
}

} // namespace

// ---- sinks ----

void CommandSink::add(std::unique_ptr<Command> command) {
    dispose(std::move(command));
}

CommandOutbox::~CommandOutbox() {
    shutdown();
}

void CommandOutbox::shutdown() {
    while (!commands_.empty()) {
        dispose(std::move(commands_.back()));
        commands_.pop_back();
    }
}

void CommandOutbox::add(std::unique_ptr<Command> command) {
    if (command != nullptr) {
        commands_.push_back(std::move(command));
    }
}

// The swap leaves the outbox empty, so a later shutdown cannot reset commands that already belong
// to a batch.
std::vector<std::unique_ptr<Command>> CommandOutbox::takeAll() {
    std::vector<std::unique_ptr<Command>> taken;
    taken.swap(commands_);
    return taken;
}

// ---- logic ----

HomeLogic::HomeLogic()
    : manager_(std::make_unique<CommandManager>(*this)), connectionLists_(std::make_unique<ConnectionLists>()),
      marks_(std::make_unique<LogicMarks>()), tierTable_(std::make_unique<IndexedValueTable>()),
      battleLists_(std::make_unique<BattleLists>()) {}

HomeLogic::~HomeLogic() {
    destroy();
}

void HomeLogic::init(std::unique_ptr<HomeContext> context, PlayerState* state, int32_t homeValue) {
    initialized_ = true;
    setHomeContext(std::move(context));
    // The old state is detached only while it still names this logic as owner; a state that
    // another logic has taken over keeps its new owner.
    if (playerState_ != nullptr && playerState_ != state && playerState_->getOwner() == this) {
        playerState_->setOwner(nullptr);
    }
    playerState_ = state;
    if (playerState_ != nullptr) {
        playerState_->setOwner(this);
    }
    homeValue_ = homeValue;
    tierTable_ = IndexedValueTable::fromDataTables();
}

void HomeLogic::setHomeContext(std::unique_ptr<HomeContext> context) {
    if (context.get() == context_.get()) {
        // Two unique_ptrs hold one object here. Without the release, the parameter's destructor
        // would delete the context that stays in use.
        context.release(); // the same object: already ours
        return;
    }
    context_ = std::move(context);
    if (context_ != nullptr) {
        context_->setLogic(this);
    }
}

void HomeLogic::tick() {
    manager_->tick();
    // The context's check: a context that lost its logic, and a logic without a player state, are each
    // reported (with an empty message) every tick; the tick goes on.
    if (context_ != nullptr) {
        if (context_->getLogic() == nullptr) {
            reportError("", true);
        }
        if (playerState_ == nullptr) {
            reportError("", true);
        }
    }
    // Stops at INT32_MAX because signed overflow would be undefined. Commands run before this
    // step, so they see the tick's old number.
    if (tick_ < INT32_MAX) {
        ++tick_;
    }
}

void HomeLogic::setHomeSideObject(int index, std::unique_ptr<LogicPart> object) {
    if (index < 0 || index > 1) {
        return;
    }
    if (homeSide_[index] != nullptr) {
        homeSide_[index]->shutdown();
    }
    homeSide_[index] = std::move(object);
}

LogicPart* HomeLogic::homeSideObject(int index) const {
    return index >= 0 && index <= 1 ? homeSide_[index].get() : nullptr;
}

// The null checks allow a second call, such as the destructor's after an explicit destroy. The
// manager is emptied but kept, so getCommandManager stays valid.
void HomeLogic::destroy() {
    if (connectionLists_ != nullptr) {
        connectionLists_->teardown();
        connectionLists_.reset();
    }
    tick_ = 0;
    manager_->clear();
    if (homeSide_[0] != nullptr) {
        homeSide_[0]->shutdown();
        homeSide_[0].reset();
    }
    context_.reset();
    if (marks_ != nullptr) {
        marks_->clear();
        marks_.reset();
    }
    if (battleLists_ != nullptr) {
        battleLists_->clear();
        battleLists_.reset();
    }
    if (playerState_ != nullptr && playerState_->getOwner() == this) {
        playerState_->setOwner(nullptr);
    }
    playerState_ = nullptr;
    initialized_ = false;
    homeSide_[1].reset(); // owned: zeroing its field lets it go
    homeValue_ = 0;
}

// ---- command manager ----

CommandManager::CommandManager(HomeLogic& logic) : logic_(logic), sink_(std::make_unique<CommandSink>()) {}

CommandManager::~CommandManager() {
    clear();
}

void CommandManager::add(std::unique_ptr<Command> command) {
    if (command == nullptr) {
        return;
    }
    if (command->getType() >= kDeliveryCommandType) {
        reportError(String::format(texts::kDeliveryQueued, command->getType()));
        dispose(std::move(command));
        return;
    }
    pending_.push_back(std::move(command));
}

// Executed commands still waiting in the old sink are lost here unless they were taken out before.
// The sink is never left null, which lets tick use it unchecked.
void CommandManager::setSink(std::unique_ptr<CommandSink> sink) {
    if (sink_ != nullptr) {
        sink_->shutdown();
    }
    sink_ = sink != nullptr ? std::move(sink) : std::make_unique<CommandSink>();
}

bool CommandManager::canRun(const Command& command) const {
    const int type = command.getType();
    if (type >= kDeliveryCommandType) {
        reportError(String::format(texts::kHeldNotClientRun, type).c_str(), true);
        return false;
    }
    if (type >= 500 && type <= 599 && !logic_.isInitialized()) {
        reportError(String::format(texts::kHeldBeforeInit, type).c_str(), false);
        return false;
    }
    return true;
}

void CommandManager::tick() {
    const int32_t now = logic_.getTick();
    size_t i = 0;
    while (i < pending_.size()) {
        Command& command = *pending_[i];
        if (!canRun(command) || now < command.getExecuteTick()) {
            ++i; // keeps its place; the walk goes on
            continue;
        }
        // Ownership leaves the list before execute runs, so a command that adds others may make
        // the vector reallocate without harm. The erase moves the next command to index i, hence
        // no increment: with A due, B later and C due, A goes, B is kept at 0, and C runs from 1.
        std::unique_ptr<Command> due = std::move(pending_[i]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        const int result = due->execute(logic_, 3, 0);
        if (result != 0) {
            debugLog(String::format(texts::kCommandFailed, due->getType(), result));
            dispose(std::move(due));
            continue;
        }
        due->setExecutionTick(now);
        // Listeners get the command while it is still owned here; after the move into the sink,
        // due is null.
        logic_.events().raiseFor(*due, logic_);
        sink_->add(std::move(due));
    }
}

void CommandManager::clear() {
    while (!pending_.empty()) {
        dispose(std::move(pending_.back()));
        pending_.pop_back();
    }
    if (sink_ != nullptr) {
        sink_->shutdown();
    }
}

// ---- ticker ----

HomeTicker::HomeTicker(HomeLogic& logic, CommandBatchSender* sender) : logic_(logic), sender_(sender) {
    auto outbox = std::make_unique<CommandOutbox>();
    // The raw pointer is taken before ownership moves to the manager. It stays valid only until
    // the next setSink, so nobody else may replace the sink while this ticker lives.
    outbox_ = outbox.get();
    logic_.getCommandManager().setSink(std::move(outbox));
}

// Executed commands not yet sent are dropped with the outbox; call stopLogic first if they must go
// out.
HomeTicker::~HomeTicker() {
    // The outbox belongs to the manager; put the dropping sink back so that nothing points at us.
    logic_.getCommandManager().setSink(nullptr);
}

bool HomeTicker::addCommand(std::unique_ptr<Command> command) {
    if (command == nullptr) {
        debugLog(texts::kNullCommand);
        return false;
    }
    if (!ready_) {
        debugLog(String::format(texts::kNotReady, command->getType()));
        dispose(std::move(command));
        return false;
    }
    const int32_t tick = logic_.getTick();
    // At tick 0 a server command is stamped 0 and is due in the first tick, while another command
    // is stamped 1 and waits for the second.
    const int32_t stamp = isServerCommandType(command->getType()) ? tick : std::max(tick, 1);
    command->setExecutionTick(stamp);
    command->setAddedTick(stamp);
    if (const PlayerState* state = logic_.getPlayerState(); state != nullptr) {
        command->setPlayerId(state->playerId);
    }
    logic_.getCommandManager().add(std::move(command));
    if (logic_.getHomeContext() != nullptr) {
        commandAdded_ = true;
    }
    return true;
}

bool HomeTicker::applyDelivery(std::unique_ptr<Command> command) {
    if (command == nullptr || command->getType() < kDeliveryCommandType) {
        return addCommand(std::move(command));
    }
    if (!ready_) {
        debugLog(String::format(texts::kNotReady, command->getType()));
        dispose(std::move(command));
        return false;
    }
    // A delivery from the server applies at once and is not sent back; the command queue never runs it.
    command->setAddedTick(logic_.getTick());
    command->setExecutionTick(logic_.getTick());
    const int result = command->execute(logic_, DeliveryCommand::kExecuteDeliveries | 1, 0);
    if (result != 0) {
        debugLog(String::format(texts::kDeliveryRefused, result));
    } else {
        logic_.events().raiseFor(*command, logic_);
    }
    dispose(std::move(command));
    return result == 0;
}

void HomeTicker::update(float frameSeconds, float speed) {
    double seconds = frameSeconds;
    if (!(seconds >= 0.0)) { // negative or NaN
        seconds = 0.0;
    }
    // Applied before the speed: a 0.25 s frame at speed 2 counts as 0.1 x 2 = 0.2 s, which is four
    // ticks.
    seconds = std::min(seconds, kMaxFrameSeconds);
    double scale = speed;
    if (!(scale >= 0.0) || !std::isfinite(scale)) {
        scale = 1.0;
    }
    updateLogic(seconds * scale);
}

void HomeTicker::updateLogic(double seconds) {
    if (logicStopped_) {
        return;
    }
    if (std::isfinite(seconds) && seconds > 0.0) {
        accumulator_ += seconds;
    }
    accumulator_ = std::min(accumulator_, kMaxTicksPerCall * kTickSeconds);
    // The small addition offsets rounding: 0.15 / 0.05 gives slightly less than 3 in doubles and
    // would be cut to 2.
    int64_t ticks = accumulator_ > 0.0 ? static_cast<int64_t>(accumulator_ / kTickSeconds + 1e-9) : 0;
    if (forceSingleTick_) {
        ticks = 1;
        forceSingleTick_ = false;
    } else if (ticks < 1) {
        ticks = commandAdded_ ? 1 : 0;
    }
    if (ticks == 0) {
        commandAdded_ = false;
        return;
    }
    bool send = commandAdded_;
    for (int64_t n = 0; n < ticks; ++n) {
        logic_.tick();
        // Several multiples passed in one call still make one batch: 450 ticks from 0 pass 200 and
        // 400, and the batch carries tick 450.
        if (logic_.getTick() % kSendEveryTicks == 0) {
            send = true;
        }
    }
    // A forced tick may leave this negative: 0.02 s less one tick is -0.03 s, so the next timed
    // tick needs 0.08 s more.
    accumulator_ -= static_cast<double>(ticks) * kTickSeconds;
    if (send) {
        sendPendingCommands(false);
    }
    commandAdded_ = false;
}

void HomeTicker::sendPendingCommands(bool finalBatch) {
    auto batch = std::make_unique<CommandBatch>();
    batch->tick = logic_.getTick();
    batch->checksum = logic_.checksum();
    batch->finalBatch = finalBatch;
    // Holds only commands that ran successfully; those still pending in the manager are not
    // included.
    batch->commands = outbox_->takeAll();
    lastSentTick_ = batch->tick;
    ++batchesSent_;
    if (sender_ != nullptr) {
        sender_->sendBatch(std::move(batch));
    }
}

void HomeTicker::stopLogic() {
    if (finalBatchSent_) {
        return;
    }
    sendPendingCommands(true);
    logicStopped_ = true;
    finalBatchSent_ = true;
}

void HomeLogic::fillMemberLoadout(TeamRoomMember& member, const GameData* character) const {
    // Old choices are cleared first, so the early return, or a missing context, leaves none from a
    // previous character.
    member.clearChoice();
    member.character = character;
    member.level = 0;
    if (character == nullptr || playerState_ == nullptr) {
        return;
    }
    member.variantA = playerState_->findTable23Row(4, character);
    member.variantB = playerState_->findTable23Row(5, character);
    member.level = playerState_->getLevel(character);
    if (context_ != nullptr) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            const GameData* choice = context_->findSelectedForRow(character, slot);
            member.selections[slot] = {choice, context_->selectionContains(character, choice) ? 1 : 0};
        }
    }
}

} // namespace ql
