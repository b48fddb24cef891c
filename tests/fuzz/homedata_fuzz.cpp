// The decoder of the home data body (the home data message after its header) over any bytes, with the
// sample data set loaded so that row references resolve. A body already held must survive a refused
// input unchanged; an accepted input must encode to bytes that decode again to the same bytes. Whatever
// the input, decoding must not touch memory outside its buffers, allocate beyond what the input can
// back, or hang. The gear list and the row entries of an accepted body copy to the same bytes.
//
// The sample set is found through QL_SOURCE_DIR (CTest sets it), else the working folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeDataBody.h"
#include "home/HomeLogic.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardGroup.h"

namespace {

using namespace ql;

using ql::fuzz::check;

std::string encoded(const HomeDataBody& body) {
    ByteStream stream(256);
    body.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

// The home logic's questions over an accepted body: the offer checks and timers, the reward lists of
// the tracks, the screens' texts. None may fail on whatever the body holds.
void askTheLogic(HomeDataBody& body) {
    std::unique_ptr<PlayerState> state = body.takePlayerState();
    HomeLogic logic;
    logic.init(body.takeContext(), state.get(), body.getHomeValue());
    const HomeSettings* settings = logic.getProgress();
    if (settings == nullptr) {
        return;
    }
    for (size_t i = 0; i < settings->bundles.size() && i < 64; ++i) {
        (void)logic.checkOpenOffer(static_cast<int32_t>(i), nullptr);
        (void)logic.checkOfferClaim(settings->bundles[i]->offerId());
        (void)logic.offerSecondsLeft(*settings->bundles[i]);
    }
    for (size_t i = 0; i < settings->entries.size() && i < 16; ++i) {
        RewardEntryList rewards;
        logic.collectDefaultTrackRewards(settings->entries[i]->number, rewards);
    }
    const int32_t points = settings->headValues[HomeSettings::kBestScoreTotal];
    (void)tierTextFor(logic, 1, points);
    (void)tierTextFor(logic, 7, points);
    if (const DataTable* characters = DataTables::getTable(16); characters != nullptr) {
        for (int i = 0; i < characters->rowCount(); ++i) {
            (void)releaseTextFor(logic, characters->rowAt(i));
        }
    }
    logic.destroy();
}

template <typename List>
std::string listBytes(const List& list) {
    ByteStream stream(64);
    list.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

// The gear list and the row entries an accepted body carries copy (record by record, through their wire
// form) to lists with the same bytes, and the copies replace the context's own.
void copyTheLists(HomeContext& context) {
    CharacterGearList gear = context.getGearList().copy();
    RowEntryList entries = context.rowCounters.copy();
    check(listBytes(gear) == listBytes(context.getGearList()));
    check(listBytes(entries) == listBytes(context.rowCounters));
    context.setGearList(std::move(gear));
    context.setRowCounters(std::move(entries));
}

HomeDataBody* held = nullptr;
std::string heldBytes;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    setErrorBacktraces(false);
    const char* env = std::getenv("QL_SOURCE_DIR");
    const std::string root = std::string(env != nullptr && *env ? env : ".") + "/content";
    registerAllDataClasses();
    if (!loadDataSet(String(root.c_str()), 0).ok()) {
        std::fprintf(stderr, "fuzz_homedata: the sample data set in %s did not load cleanly\n", root.c_str());
        std::abort();
    }
    held = new HomeDataBody();
    held->setHomeValue(7);
    heldBytes = encoded(*held);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    {
        // The same bytes as the reward groups a granting command carries beside the home's records.
        ByteStream groupBytes(data, static_cast<int32_t>(size));
        RewardGroupList groups;
        readRewardGroupList(groupBytes, groups);
        RewardGroupList copies = copyRewardGroupList(groups);
        for (const auto& group : copies) {
            sortRewardSteps(group->steps);
        }
    }
    ByteStream stream(data, static_cast<int32_t>(size));
    if (!held->decode(stream)) {
        check(encoded(*held) == heldBytes);
        return 0;
    }
    const std::string first = encoded(*held);
    ByteStream again(first.data(), static_cast<int32_t>(first.size()));
    HomeDataBody second;
    check(second.decode(again));
    check(encoded(second) == first);
    if (HomeContext* context = second.getContext()) {
        copyTheLists(*context);
        check(encoded(second) == first);
    }
    heldBytes = first;
    askTheLogic(second);
    return 0;
}
