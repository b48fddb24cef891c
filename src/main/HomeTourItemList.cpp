/*
 * Imports a model, puts three items that share it in a list, and removes them by index, by address
 * and by destroying the list. The model's reference count is read along the way to see that each
 * removed item lets go of its share. The counts hold only while this function has its own
 * reference, which is part of every figure.
 */
#include "main/HomeTourItemList.h"

#include <memory>
#include <string>

#include "main/HomeTourLine.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"
#include "models/ModelUtilities.h"

namespace {

constexpr const char* kItemListModelFile = "models/prop.qlm";

// Lists the words in list order, so the text shows which items are left and that they kept their
// order.
std::string itemListWords(const ql::ItemList& list) {
    std::string words;
    for (size_t i = 0; i < list.count(); ++i) {
        if (!words.empty()) words += ", ";
        words += std::to_string(list.at(i)->word);
    }
    return words;
}

} // namespace

void runHomeTourItemList(double seconds) {
    auto model = std::make_shared<ql::ModelResource>();
    const ql::ImportResult imported = ql::ModelImporter::importFile(ql::String(kItemListModelFile), *model);
    if (!imported.ok) {
        printHomeTourLine(seconds, "item list: %s does not import: %s", kItemListModelFile, imported.message.c_str());
        return;
    }
    auto list = std::make_unique<ql::ItemList>();
    for (int32_t word = 1; word <= 3; ++word) {
        list->add(ql::ListItem{word, model, {word, static_cast<int32_t>(model->parts().size())}});
    }
    // One reference here and one for each of the three items make 4, if the importer keeps none.
    const long heldWithItems = model.use_count();
    // The index starts at 0, so this takes out word 2 and leaves "1, 3".
    list->removeAt(1);
    const std::string afterIndex = itemListWords(*list);
    // Never added to the list, so its address can match none of the items; it does hold the model,
    // though.
    const ql::ListItem stranger{9, model, {}};
    const bool strangerRemoved = list->remove(&stranger);
    const bool nullRemoved = list->remove(nullptr);
    // The address comes from the list itself and is dead after the call. Word 1 goes and "3" is
    // left.
    list->remove(list->at(0));
    const std::string afterAddress = itemListWords(*list);
    // One item, this function and the stranger hold the model: 3, less 1, gives 2. After the list
    // is destroyed the same sum gives 1.
    const long heldBeforeEnd = model.use_count() - 1; // less the stranger's reference
    list.reset();
    printHomeTourLine(seconds,
                      "item list: 3 items on %s (held %ld times), the second removed: %s, a stranger and null %s, "
                      "the first removed by address: %s (held %ld times), the list destroyed: held %ld time(s)",
                      kItemListModelFile, heldWithItems, afterIndex.c_str(),
                      (strangerRemoved || nullRemoved) ? "removed something" : "removed nothing",
                      afterAddress.c_str(), heldBeforeEnd, model.use_count() - 1);
}
