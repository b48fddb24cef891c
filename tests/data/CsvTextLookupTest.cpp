#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CsvTestSupport.h"
#include "data/CsvTextLookup.h"
#include "data/CsvTexts.h"

namespace ql {
namespace {

using test::CsvLogCapture;
using test::parseCsv;
using test::str;

// Files by path; `pending` ones are known to the fake but not registered until loadCsvNow.
class FakeFiles : public ICsvFileSource {
public:
    FakeFiles() : previous_(getCsvFileSource()) { setCsvFileSource(this); }
    ~FakeFiles() override { setCsvFileSource(previous_); }

    void add(const char* path, const char* text, bool registered = true) {
        (registered ? files : pending)[path] = parseCsv(text, path);
    }
    const CsvSection* findLoadedCsv(const String& path) override {
        auto found = files.find(str(path));
        return found != files.end() ? found->second.get() : nullptr;
    }
    bool isRegistered(const String& path) override { return files.count(str(path)) != 0; }
    const CsvSection* loadCsvNow(const String& path) override {
        ++loadsNow;
        auto found = pending.find(str(path));
        if (found == pending.end()) {
            return nullptr;
        }
        files[str(path)] = std::move(found->second);
        pending.erase(found);
        return files[str(path)].get();
    }

    std::map<std::string, std::unique_ptr<CsvSection>> files;
    std::map<std::string, std::unique_ptr<CsvSection>> pending;
    int loadsNow = 0;

private:
    ICsvFileSource* previous_;
};

TEST(CsvTextLookupTest, UnescapeText) {
    EXPECT_EQ(str(unescapeText(String("plain text"))), "plain text");
    EXPECT_EQ(str(unescapeText(String("a\\nb\\qc\\q\\r"))), "a\nb\"c\"");
}

TEST(CsvTextLookupTest, TextFileWinsWhenTriedFirst) {
    FakeFiles files;
    files.add(csv_texts::kTextFile, "Key,EN\nString,String\nhello,from text file\n");
    files.add("ui.csv", "Key,EN\nString,String\nhello,from ui\n");
    EXPECT_EQ(str(lookupCsvText(String("hello"), String("EN"), String("ui.csv"), true, true)), "from text file");
    EXPECT_EQ(str(lookupCsvText(String("hello"), String("EN"), String("ui.csv"), false, true)), "from ui");
}

TEST(CsvTextLookupTest, UnregisteredTextFileIsLoadedNow) {
    FakeFiles files;
    files.add(csv_texts::kTextFile, "Key,EN\nString,String\nk,v\\nw\n", false);
    CsvLogCapture log;
    String out;
    EXPECT_TRUE(lookupInTextFile(String("k"), String("EN"), out));
    EXPECT_EQ(str(out), "v\nw");
    EXPECT_EQ(files.loadsNow, 1);
    EXPECT_EQ(log.debugLines.size(), 1u);
    EXPECT_FALSE(lookupInTextFile(String("k"), String("FR"), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(files.loadsNow, 1);
}

TEST(CsvTextLookupTest, MissingKeyFallsBackToTheDefaultFileThenTheKey) {
    FakeFiles files;
    files.add(csv_texts::kDefaultTextFile,
              (std::string("Key,") + csv_texts::kDefaultTextColumn + ",EN\nString,String,String\nshared,default text,en\n").c_str());
    files.add("ui.csv", "Key,EN\nString,String\nother,x\n");
    CsvLogCapture log;
    // Named file misses: one debug line, then the default file's default column.
    EXPECT_EQ(str(lookupCsvText(String("shared"), String("EN"), String("ui.csv"), false, true)), "default text");
    EXPECT_EQ(log.debugLines.size(), 1u);
    EXPECT_TRUE(log.errors.empty());
    // No file named: the default file in the asked column.
    EXPECT_EQ(str(lookupCsvText(String("shared"), String("EN"), String(), false, true)), "en");
    // Missing everywhere: the key, reported as asked.
    EXPECT_EQ(str(lookupCsvText(String("ghost"), String("EN"), String("ui.csv"), true, true)), "ghost");
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(str(lookupCsvText(String("ghost"), String("EN"), String(), false, false)), "ghost");
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(CsvTextLookupTest, LaterDuplicateRowWins) {
    FakeFiles files;
    files.add("ui.csv", "Key,EN\nString,String\nk,first\nk,second\n");
    EXPECT_EQ(str(lookupCsvText(String("k"), String("EN"), String("ui.csv"), false, true)), "second");
}

TEST(CsvTextLookupTest, NoSourceMeansNoFiles) {
    CsvLogCapture log;
    String out;
    EXPECT_FALSE(lookupInTextFile(String("k"), String("EN"), out));
    EXPECT_EQ(str(lookupCsvText(String("k"), String("EN"), String(), true, false)), "k");
}

} // namespace
} // namespace ql
