/*
 * Runs four unrelated helpers on fixed sample values and reports the outcomes in one line. The
 * lists and the registry are locals filled here. The number formatting, threshold texts and list
 * comparisons are evaluated directly as arguments of the print call.
 */
#include "main/HomeTourSharedOperations.h"

#include <memory>

#include "core/DecimalInt.h"
#include "core/String.h"
#include "data/TypedValueList.h"
#include "data/rows/DataTable09.h"
#include "files/UniqueRegistry.h"
#include "main/HomeTourLine.h"

namespace {

// The walk's sample values: a number to group, a value between the thresholds.
constexpr int64_t kTourGroupedNumber = 1234567;
constexpr int32_t kTourThresholdValue = 60;

// The registry's element type. Id and name are all it exposes, so they are what a duplicate check
// can go by.
class TourEntry {
public:
    TourEntry(int32_t id, const char* name) : id_(id), name_(name) {}
    int32_t id() const { return id_; }
    const ql::String& name() const { return name_; }

private:
    int32_t id_;
    ql::String name_;
};

} // namespace

void runHomeTourSharedOperations(double seconds) {
    ql::TypedValueList first;
    first.kind = ql::TypedValueList::kTexts;
    first.texts = {ql::String("red"), ql::String("blue")};
    // Both lists start as copies of `first`. `same` stays untouched and `other` changes its second
    // text, so a comparison that stopped at the kind, the length or the first text would call them
    // equal.
    ql::TypedValueList same = first;
    ql::TypedValueList other = first;
    other.texts[1] = ql::String("green");

    ql::UniqueRegistry<TourEntry> registry;
    // Counts the add calls that return false. The first two entries share nothing, while the last
    // two each reuse one key, so the expected result is 2 kept and 2 refused.
    int refused = 0;
    refused += registry.add(std::make_unique<TourEntry>(1, "themes")) ? 0 : 1;
    refused += registry.add(std::make_unique<TourEntry>(2, "downloads")) ? 0 : 1;
    refused += registry.add(std::make_unique<TourEntry>(1, "cache")) ? 0 : 1;    // the id is taken
    refused += registry.add(std::make_unique<TourEntry>(3, "themes")) ? 0 : 1;   // the name is taken

    // The c_str() pointers come from temporary strings, which live until this whole call ends.
    // Storing such a pointer in a variable first would leave it dangling.
    printHomeTourLine(seconds,
                      "shared operations: %lld grouped %s. %d is %s on the ascending thresholds, %s on the "
                      "descending. equal lists %s, one differing text %s. registry keeps %d, refused %d",
                      static_cast<long long>(kTourGroupedNumber),
                      ql::groupDigits(kTourGroupedNumber, ql::String(",")).c_str(), kTourThresholdValue,
                      ql::textForAscending(kTourThresholdValue).c_str(),
                      ql::textForDescending(kTourThresholdValue).c_str(),
                      ql::TypedValueList::equals(&first, &same) ? "equal" : "differ",
                      ql::TypedValueList::equals(&first, &other) ? "equal" : "differ", registry.count(), refused);
}
