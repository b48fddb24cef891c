/*
 * Checks a table that maps a name to a long and a short text. Entries are set by hand in the first
 * test and filled from device facts in the second, then looked up with find, which returns null
 * for an unknown name.
 */
#include "port/device/PlatformTextTable.h"

#include <gtest/gtest.h>

#include <string>

#include "port/device/FixedDeviceInfo.h"

namespace ql {
namespace {

TEST(PlatformTextTableTest, EntriesAreFoundByTheirExactNameAndASecondSetReplacesTheirTexts) {
    PlatformTextTable table;
    table.set("store", "Desktop Store", "Store");
    table.set("system", "Linux 6.1");          // no short form: the long one serves
    table.set("", "ignored", "ignored");       // no name: nothing added
    table.set("store", "Other Store", "Other"); // replaces, does not add
    struct Case {
        const char* name;
        const char* text; // null: not found
        const char* shortText;
    };
    // Lookup compares the whole name and its case, so neither "Store" nor the prefix "stor" finds
    // the "store" entry.
    const Case cases[] = {{"store", "Other Store", "Other"},
                          {"system", "Linux 6.1", "Linux 6.1"},
                          {"Store", nullptr, nullptr},
                          {"stor", nullptr, nullptr},
                          {"", nullptr, nullptr}};
    for (const Case& c : cases) {
        const PlatformTextEntry* entry = table.find(c.name);
        if (c.text == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.name;
            // A row without a text ends here, as there is no entry to look into.
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->text, c.text);
        EXPECT_EQ(entry->shortText, c.shortText);
    }
    // Of the four set calls, one had no name and one replaced an entry, which leaves two.
    EXPECT_EQ(table.count(), 2);
}

TEST(PlatformTextTableTest, TheDeviceFactsGiveTheDeviceSystemAndStoreEntries) {
    struct Case {
        const char* model;
        const char* shown;
    };
    // An empty model name falls back to "Desktop", so the device entry still has something to
    // show.
    const Case cases[] = {{"Test Board 3", "Test Board 3"}, {"", "Desktop"}};
    for (const Case& c : cases) {
        FixedDeviceInfo device;
        device.setModelIdentifier(c.model);
        PlatformTextTable table;
        table.fillFromDevice(device);
        const PlatformTextEntry* model = table.find(platform_text::kDevice);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->text, c.shown);
        EXPECT_EQ(model->shortText, "Desktop");
        const PlatformTextEntry* system = table.find(platform_text::kSystem);
        ASSERT_NE(system, nullptr);
        // Checked first because an empty short text would pass the prefix comparison below.
        EXPECT_FALSE(system->shortText.empty());
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the long text begins with the short one.
        EXPECT_EQ(system->text.rfind(system->shortText, 0), 0u) << system->text; // "<name> <release>"
        const PlatformTextEntry* store = table.find(platform_text::kStore);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->text, "Desktop Store");
        EXPECT_EQ(store->shortText, "Store");
        EXPECT_EQ(table.count(), 3);
    }
}

} // namespace
} // namespace ql
