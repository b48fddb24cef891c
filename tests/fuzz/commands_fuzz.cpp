// Home commands from any bytes, through the command factory: the first byte picks the reader (one command
// with the gates of its low bits, a command batch, or a command list), the rest is the input, type ids
// included. An accepted command or batch must write bytes that read back to the same bytes, and every
// accepted command is executed on a home logic holding gear and row entries; whatever the input, nothing may touch memory outside its
// buffers, allocate beyond what the input can back, or hang.
//
// The sample data set is found through QL_SOURCE_DIR (CTest sets it), else the working folder. With
// QL_WRITE_SEEDS=<folder> the target writes its seed corpus there (one batch of every class, one list, and
// single commands) and exits.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "HomeCommandTestSupport.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "home/CommandBatch.h"
#include "home/DeliveryCommand.h"
#include "home/HomeModel.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardGroup.h"

namespace {

using namespace ql;

using ql::fuzz::check;

template <typename T>
std::string encoded(const T& value) {
    ByteStream stream(256);
    value.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

void writeSeed(const std::string& folder, const std::string& name, char mode, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fputc(mode, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void writeSeeds(const std::string& folder) {
    CommandBatch batch;
    batch.tick = 200;
    int seed = 0;
    for (const CommandRegistration& row : homeCommandTable()) {
        std::unique_ptr<Command> command = command_fixture::filled(row.typeId, seed++);
        if (seed % 9 == 0) {
            writeSeed(folder, "command_" + std::to_string(row.typeId), 3, command_fixture::bytesOf(*command));
        }
        batch.commands.push_back(std::move(command));
    }
    writeSeed(folder, "batch_all", 1, encoded(batch));
    CommandBatch empty;
    writeSeed(folder, "batch_empty", 1, encoded(empty));
    CommandList list;
    for (size_t i = 0; i < 5; ++i) {
        list.commands.push_back(std::move(batch.commands[i * 7]));
    }
    writeSeed(folder, "list_five", 2, encoded(list));
    DeliveryCommand delivery(23);
    delivery.setAmount(1);
    writeSeed(folder, "pushed_delivery", 18, command_fixture::bytesOf(delivery));
    RewardGroupList groups;
    groups.push_back(std::make_unique<RewardGroup>(RewardGroup::kCardStyle));
    for (int32_t kind : {11, 4, 6, 22}) {
        auto step = std::make_unique<RewardStep>();
        step->kind = kind;
        step->amount = kind * 10;
        groups[0]->steps.push_back(std::move(step));
    }
    groups.push_back(groups[0]->clone());
    groups[1]->style = RewardGroup::kPlainStyle;
    ByteStream groupBytes(64);
    writeRewardGroupList(groupBytes, groups);
    writeSeed(folder, "reward_groups", 2 + 32,
              std::string(groupBytes.getData(), static_cast<size_t>(groupBytes.getLength())));
}

// Reward groups as a granting command carries them: read, written back to the same bytes, sorted for the
// grid, asked the card questions and published on a presentation list.
void fuzzRewardGroups(ByteStream& stream) {
    RewardGroupList groups;
    readRewardGroupList(stream, groups);
    if (stream.hasFailed()) {
        return;
    }
    ByteStream out(256);
    writeRewardGroupList(out, groups);
    const std::string first(out.getData(), static_cast<size_t>(out.getLength()));
    ByteStream again(first.data(), static_cast<int32_t>(first.size()));
    RewardGroupList second;
    readRewardGroupList(again, second);
    check(!again.hasFailed() && second.size() == groups.size());
    RewardPresentationList list;
    int owner = 0;
    list.add(&owner, [&](const RewardGroupEvent& event) {
        for (const auto& group : *event.groups) {
            sortRewardSteps(group->steps);
            (void)group->isCardsOnly();
            (void)group->containsKind(22);
        }
        list.removeOwner(&owner);
    });
    list.publish(groups, 1, 0);
    (void)rewardGroupsAreQuiet(groups);
}

// Runs a command on a small home; the result does not matter, only that it stays in bounds.
void runOnHome(std::unique_ptr<Command> command) {
    PlayerState state;
    state.balance = 50;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    // Gear and row entries of the first characters, for the commands that read or change them to find.
    for (int i = 0; i < 3; ++i) {
        const GameData* character = DataTables::getRow(16, i);
        if (character == nullptr) {
            break;
        }
        auto gear = std::make_unique<CharacterGear>(character);
        if (const GameData* item = DataTables::getRow(62, i)) {
            gear->rows.push_back(item);
            gear->second = item;
        }
        context->rowGroups.add(std::move(gear));
        context->rowCounters.add(character, 10 * i, i);
    }
    logic.init(std::move(context), &state, 0);
    command->execute(logic, 3, 0);
    command->reset();
    // What the command left of them still copies through the wire form.
    const HomeContext& after = *logic.getHomeContext();
    check(encoded(after.getGearList().copy()) == encoded(after.getGearList()));
    check(encoded(after.rowCounters.copy()) == encoded(after.rowCounters));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* env = std::getenv("QL_SOURCE_DIR");
    const std::string root = std::string(env != nullptr && *env ? env : ".");
    if (!home_fixture::loadSampleData(root)) {
        std::fprintf(stderr, "fuzz_commands: the sample data set in %s/content did not load cleanly\n", root.c_str());
        std::abort();
    }
    command_fixture::factory();
    if (const char* seeds = std::getenv("QL_WRITE_SEEDS"); seeds != nullptr && *seeds != 0) {
        writeSeeds(seeds);
        std::exit(0);
    }
    fuzz::silenceStandardOutput();
    setErrorBacktraces(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    const CommandFactory& factory = command_fixture::factory();
    const uint8_t mode = data[0];
    ByteStream stream(data + 1, static_cast<int32_t>(size - 1));
    switch (mode % 3) {
    case 0: { // one command, gates from bits 2 and 3; with bit 4 as the server pushes it (deliveries too)
        const bool pushed = (mode & 16) != 0;
        std::unique_ptr<Command> command =
            pushed ? readPushedCommand(stream) : factory.decodeCommand(stream, (mode & 4) != 0, (mode & 8) != 0);
        if (command == nullptr) {
            return 0;
        }
        const std::string first = command_fixture::bytesOf(*command);
        ByteStream again(first.data(), static_cast<int32_t>(first.size()));
        std::unique_ptr<Command> second = pushed ? readPushedCommand(again) : factory.decodeCommand(again, true, true);
        check(second != nullptr);
        check(command_fixture::bytesOf(*second) == first);
        runOnHome(std::move(command));
        break;
    }
    case 1: { // a batch
        CommandBatch batch;
        if (!batch.decode(stream, factory, false, true)) {
            check(batch.commands.empty());
            return 0;
        }
        const std::string first = encoded(batch);
        ByteStream again(first.data(), static_cast<int32_t>(first.size()));
        CommandBatch second;
        check(second.decode(again, factory, false, true));
        check(encoded(second) == first);
        for (auto& command : batch.commands) {
            runOnHome(std::move(command));
        }
        break;
    }
    default: { // a list; with bit 5, reward groups
        if ((mode & 32) != 0) {
            fuzzRewardGroups(stream);
            break;
        }
        CommandList list;
        list.decode(stream, factory);
        list.clear();
        break;
    }
    }
    return 0;
}
