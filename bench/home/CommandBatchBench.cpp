// A command batch of 1,000 commands (every home command class in turn, every field filled) encoded and
// decoded again, against a memcpy of the same encoded bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HomeCommandTestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/CommandBatch.h"
#include "home/DeliveryCommand.h"
#include "home/HomeDataBody.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"

#include <iterator>

namespace {

constexpr int kCommands = 1000;

std::string batchRoot() {
    const char* dir = std::getenv("QL_SOURCE_DIR");
    return dir != nullptr && *dir != 0 ? std::string(dir) : std::string(QL_SOURCE_ROOT);
}

const ql::CommandBatch* sampleBatch() {
    static ql::CommandBatch* batch = [] {
        auto* made = new ql::CommandBatch();
        if (!ql::home_fixture::loadSampleData(batchRoot())) {
            return made;
        }
        const auto table = ql::homeCommandTable();
        made->tick = 4321;
        for (int i = 0; i < kCommands; ++i) {
            made->commands.push_back(ql::command_fixture::filled(table[static_cast<size_t>(i) % table.size()].typeId, i));
        }
        return made;
    }();
    return batch;
}

std::string encodedBatch() {
    ql::ByteStream stream(64 * 1024);
    sampleBatch()->encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

void BM_CommandBatch_RoundTrip(benchmark::State& state) {
    if (sampleBatch()->commands.size() != static_cast<size_t>(kCommands)) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    const ql::CommandFactory& factory = ql::command_fixture::factory();
    size_t bytes = 0;
    for (auto _ : state) {
        ql::ByteStream stream(64 * 1024);
        sampleBatch()->encode(stream);
        bytes = static_cast<size_t>(stream.getLength());
        stream.rewindForReading();
        ql::CommandBatch read;
        const bool ok = read.decode(stream, factory, false, true);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["batch_bytes"] = static_cast<double>(bytes);
}

// Reference: copying the encoded batch.
void BM_CommandBatch_Memcpy(benchmark::State& state) {
    if (sampleBatch()->commands.size() != static_cast<size_t>(kCommands)) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    const std::string bytes = encodedBatch();
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_CommandBatch_RoundTrip);
BENCHMARK(BM_CommandBatch_Memcpy);

} // namespace

namespace {

// The delivery kinds applied on a home built from the sample tables at a large scale, against one pass that
// reads every entry of the player's lists (the cost of touching the whole state once).
struct DeliveryHome {
    std::unique_ptr<ql::PlayerState> state;
    ql::HomeLogic logic;
};

DeliveryHome* deliveryHome() {
    static DeliveryHome* home = [] {
        auto* made = new DeliveryHome();
        if (!ql::home_fixture::loadSampleData(batchRoot())) {
            return made;
        }
        std::unique_ptr<ql::HomeDataBody> body = ql::home_fixture::makeBody(40);
        made->state = body->takePlayerState();
        made->logic.init(body->takeContext(), made->state.get(), 0);
        return made;
    }();
    return home;
}

constexpr int kDeliveryKinds[] = {14, 18, 81, 90, 94, 102, 103, 111, 133, 134, 137, 159, 171, 175};

void BM_Deliveries_AllKinds(benchmark::State& state) {
    DeliveryHome* home = deliveryHome();
    if (home->state == nullptr) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    for (auto _ : state) {
        for (int kind : kDeliveryKinds) {
            ql::DeliveryCommand delivery(kind);
            delivery.setAmount(3);
            benchmark::DoNotOptimize(delivery.execute(home->logic, 3, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kDeliveryKinds)));
}

// Reference: one read of every entry of every list of the same state.
void BM_Deliveries_ReadWholeState(benchmark::State& state) {
    DeliveryHome* home = deliveryHome();
    if (home->state == nullptr) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (int list = 0; list < ql::PlayerState::kListCount; ++list) {
            for (const ql::PlayerStateEntry& entry : home->state->getList(list)) {
                sum += entry.value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_Deliveries_AllKinds);
BENCHMARK(BM_Deliveries_ReadWholeState);

} // namespace

namespace {

// Deliveries over the full sample tables: a player state holding counts, levels and item states for every
// row of every table, and one pass that delivers a level change for every row (each a lookup in lists of
// that length) plus the deliveries that walk table 23. With an indexed lookup the pass costs about the
// number of rows times a lookup; a linear search would make it quadratic in the number of rows.
struct FullTablesHome {
    std::unique_ptr<ql::PlayerState> state;
    ql::HomeLogic logic;
    std::vector<const ql::GameData*> rows;
};

FullTablesHome* fullTablesHome() {
    static FullTablesHome* home = [] {
        auto* made = new FullTablesHome();
        if (!ql::home_fixture::loadSampleData(batchRoot())) {
            return made;
        }
        std::unique_ptr<ql::HomeDataBody> body = ql::home_fixture::makeBody(1);
        made->state = body->takePlayerState();
        made->logic.init(body->takeContext(), made->state.get(), 0);
        for (int table = 1; table <= 76; ++table) {
            ql::DataTable* t = ql::DataTables::getTable(table);
            for (int i = 0; t != nullptr && i < t->rowCount(); ++i) {
                made->rows.push_back(ql::DataTables::getRow(table, i));
            }
        }
        for (const ql::GameData* row : made->rows) {
            made->state->setListValue(0, row, 1, 0);
            made->state->setListValue(5, row, 1, 0);
            made->state->setListValue(6, row, 1, 0);
        }
        return made;
    }();
    return home;
}

void BM_Deliveries_FullTables(benchmark::State& state) {
    FullTablesHome* home = fullTablesHome();
    if (home->state == nullptr) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    for (auto _ : state) {
        for (const ql::GameData* row : home->rows) {
            ql::DeliveryCommand up(128);
            up.setAmount(0);
            up.setRowA(row);
            benchmark::DoNotOptimize(up.execute(home->logic, 3, 0));
        }
        for (int kind : {113, 114, 161, 164, 169, 173}) {
            ql::DeliveryCommand delivery(kind);
            delivery.setAmount(kind == 113 ? 0 : 1); // level 0: within any maximum, no debug line
            delivery.setRowA(home->rows.empty() ? nullptr : home->rows.front());
            benchmark::DoNotOptimize(delivery.execute(home->logic, 3, 0));
        }
    }
    state.counters["rows"] = static_cast<double>(home->rows.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(home->rows.size() + 6));
}

// Reference: one read of every entry of every list of the same state.
void BM_Deliveries_FullTablesReadState(benchmark::State& state) {
    FullTablesHome* home = fullTablesHome();
    if (home->state == nullptr) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (int list = 0; list < ql::PlayerState::kListCount; ++list) {
            for (const ql::PlayerStateEntry& entry : home->state->getList(list)) {
                sum += entry.value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_Deliveries_FullTables);
BENCHMARK(BM_Deliveries_FullTablesReadState);

} // namespace
