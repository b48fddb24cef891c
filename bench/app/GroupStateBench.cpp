// The group state taking the own group's details with 100 members (24301: decoded from its bytes, then
// handled: the member list moves into the group state), against decoding the same message alone.
//
//   cmake --build build/release --target app_bench && build/release/bench/app_bench --benchmark_filter=Group

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/GroupState.h"
#include "net/CatalogueMessage.h"

namespace {

using namespace ql;

constexpr int kMembers = 100;

// The bytes of a 24301 of the own group with kMembers members.
const std::vector<char>& detailsBytes() {
    static const std::vector<char> bytes = [] {
        auto message = makeCatalogueMessage(24301);
        message->fields().setNumber("ownGroup", 1);
        FieldRecord& profile = message->fields().record("profile");
        profile.record("entry").setId("id", LongId(8, 1));
        profile.record("entry").setText("name", String("Bench Group"));
        profile.at("members").present = true;
        for (int i = 0; i < kMembers; ++i) {
            FieldRecord& member = profile.append("members");
            member.setId("memberId", LongId(3, i + 1));
            member.setNumber("roleIndex", i % 4);
            member.setNumber("score", 1000 + i);
            member.setNumber("eventBlockCount", 1);
            member.setNumber("groupEventLimit", 5);
        }
        message->encode();
        const char* data = reinterpret_cast<const char*>(message->stream().getData());
        return std::vector<char>(data, data + message->stream().getLength());
    }();
    return bytes;
}

std::unique_ptr<CatalogueMessage, MessageDeleter> decoded() {
    const std::vector<char>& bytes = detailsBytes();
    auto message = makeCatalogueMessage(24301);
    message->setBody(bytes.data(), static_cast<int32_t>(bytes.size()));
    message->decode();
    return message;
}

void BM_DecodeGroupDetails(benchmark::State& state) {
    for (auto _ : state) {
        auto message = decoded();
        benchmark::DoNotOptimize(message.get());
    }
}
BENCHMARK(BM_DecodeGroupDetails);

void BM_GroupStateTakesGroupDetails(benchmark::State& state) {
    GroupState group;
    for (auto _ : state) {
        MessagePtr message(decoded().release());
        benchmark::DoNotOptimize(group.handleMessage(message));
    }
    state.counters["members"] = group.members() != nullptr ? static_cast<double>(group.members()->size()) : 0.0;
}
BENCHMARK(BM_GroupStateTakesGroupDetails);

} // namespace
