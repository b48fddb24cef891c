#include "files/RunStateFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <string>

#include "FilesTestSupport.h"
#include "core/Time.h"

namespace ql {
namespace {

using Json = nlohmann::ordered_json;

std::string textOf(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

class RunStateFileTest : public ::testing::Test {
protected:
    // The state file beside the secondary documents folder, and the fallback copy of runName under it.
    std::string statePath() const { return dirs.scratch.file("data/run-state/run-state.json"); }
    std::string fallbackPath(const std::string& runName) const {
        return dirs.secondary + "/run-state/run-state-" + runName + ".json";
    }

    static RunEvent event(const char* name, int32_t category, float elapsed) {
        RunEvent e;
        e.name = name;
        e.category = category;
        e.text = String("text of ") + name;
        e.code = 7;
        e.elapsedMilliseconds = elapsed;
        e.detail = "d";
        e.value = -2;
        return e;
    }

    test::ScratchDirectories dirs;
};

TEST_F(RunStateFileTest, DocumentHoldsTheEventsThenTheClosingEvent) {
    RunStateFile state(String("battle-12"));
    state.setCategoryName(1, String("start"));
    state.setCategoryName(RunStateFile::kOpenCategory, String("open"));
    state.setCategoryName(RunStateFile::kClosedCategory, String("closed"));
    state.setBaseTime(1700000000);
    state.setSharedDetail(String("build 5"));
    state.setSharedValue(42);
    state.addEvent(event("first", 1, 2500.0f));
    state.addEvent(event("second", 9, 999.0f)); // a category without a name

    const Json document = Json::parse(textOf(state.toJson()));
    ASSERT_TRUE(document.is_object());
    ASSERT_EQ(document.size(), 1u);
    const Json& events = document.at("battle-12");
    ASSERT_EQ(events.size(), 3u);

    const Json& first = events[0];
    const char* keys[] = {"name", "category", "text", "code", "elapsedMs", "timestamp", "detail", "value"};
    size_t k = 0;
    for (auto it = first.begin(); it != first.end(); ++it, ++k) {
        ASSERT_LT(k, 8u);
        EXPECT_EQ(it.key(), keys[k]); // members in this order
    }
    EXPECT_EQ(k, 8u);
    EXPECT_EQ(first["name"], "first");
    EXPECT_EQ(first["category"], "start");
    EXPECT_EQ(first["text"], "text of first");
    EXPECT_EQ(first["code"], 7);
    EXPECT_EQ(first["elapsedMs"], 2500.0);
    EXPECT_EQ(first["timestamp"], 1700000002); // base time + elapsed seconds, truncated
    EXPECT_EQ(first["detail"], "d");
    EXPECT_EQ(first["value"], -2);
    EXPECT_EQ(events[1]["category"], "");
    EXPECT_EQ(events[1]["timestamp"], 1700000000);

    const Json& closing = events[2];
    EXPECT_EQ(closing["category"], "open");
    EXPECT_EQ(closing["text"], "battle-12 running");
    EXPECT_EQ(closing["code"], 0);
    EXPECT_EQ(closing["detail"], "build 5");
    EXPECT_EQ(closing["value"], 42);

    state.setOpen(false);
    const Json closed = Json::parse(textOf(state.toJson()));
    EXPECT_EQ(closed.at("battle-12").back()["category"], "closed");
    EXPECT_EQ(closed.at("battle-12").back()["text"], "closed");
}

// The document's text keeps the form of the files already on devices: compact, members in this order,
// the elapsed time as the float widened to double in its shortest form.
TEST_F(RunStateFileTest, DocumentTextKeepsItsStoredForm) {
    RunStateFile state(String("battle-12"));
    state.setBaseTime(1700000000);
    RunEvent e = event("first", 3, 2.5f);
    e.code = -7;
    e.text = "t\n\"q\"";
    state.addEvent(e);
    state.addEvent(event("second", 3, 0.1f));
    const std::string text = textOf(state.toJson());
    const std::string expected =
        R"({"battle-12":[{"name":"first","category":"","text":"t\n\"q\"","code":-7,"elapsedMs":2.5,)"
        R"("timestamp":1700000000,"detail":"d","value":-2},{"name":"second","category":"","text":"text of second",)"
        R"("code":7,"elapsedMs":0.10000000149011612,"timestamp":1700000000,"detail":"d","value":-2},{"name":"run",)";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.substr(text.size() - 3), "}]}");
}

TEST_F(RunStateFileTest, ClosingEventMeasuresFromTheStartTick) {
    RunStateFile state(String("run"));
    state.setStartTicks(getTimeTicks());
    const Json document = Json::parse(textOf(state.toJson()));
    const double elapsed = document.at("run")[0]["elapsedMs"].get<double>();
    EXPECT_GE(elapsed, 0.0);
    EXPECT_LT(elapsed, 60000.0);
}

TEST_F(RunStateFileTest, AShorterDocumentIsPaddedWithBlanks) {
    // What an earlier run left is emptied at the first write.
    test::putFile(statePath(), std::string(5000, 'x'));
    RunStateFile state(String("run"));
    for (int i = 0; i < 20; ++i) {
        state.addEvent(event("long event with a long name", 1, 1.0f));
    }
    ASSERT_TRUE(state.write());
    const std::string longDocument = test::readFile(statePath());
    EXPECT_EQ(static_cast<int64_t>(longDocument.size()), state.getLastWriteLength());
    EXPECT_EQ(longDocument.back(), '}'); // nothing of the earlier file remains

    // Closing makes the closing event's text shorter: the file keeps its length, blanks after the document.
    state.setOpen(false);
    ASSERT_TRUE(state.write());
    const std::string file = test::readFile(statePath());
    ASSERT_EQ(file.size(), longDocument.size());
    const size_t end = file.rfind('}') + 1;
    ASSERT_LT(end, file.size());
    EXPECT_EQ(file.substr(end), std::string(file.size() - end, ' '));
    EXPECT_TRUE(Json::parse(file.substr(0, end)).contains("run"));
    EXPECT_EQ(state.getLastWriteLength(), static_cast<int64_t>(longDocument.size()));

    const std::optional<RunStateSummary> summary = RunStateFile::readStateFile(String(statePath().c_str()));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(textOf(summary->runName), "run");
    EXPECT_EQ(summary->eventCount, 21);
    EXPECT_EQ(textOf(summary->lastEventName), "run");
    EXPECT_EQ(textOf(summary->lastEventText), "closed");
}

TEST_F(RunStateFileTest, AStateFileThatCannotBeOpenedIsTriedAgain) {
    // A folder where the state file should be: it cannot be opened, and nothing is written.
    test::putFile(statePath() + "/blocker", "x");
    RunStateFile state(String("run"));
    bool written = true;
    const int errors = test::errorsDuring([&] { written = state.write(); });
    EXPECT_FALSE(written);
    EXPECT_GE(errors, 1);
    EXPECT_TRUE(test::readFile(fallbackPath("run")).empty());

    ASSERT_EQ(::unlink((statePath() + "/blocker").c_str()), 0);
    ASSERT_EQ(::rmdir(statePath().c_str()), 0);
    EXPECT_TRUE(state.write());
    EXPECT_TRUE(RunStateFile::readStateFile(String(statePath().c_str())).has_value());
}

TEST_F(RunStateFileTest, TheFallbackCopyKeepsItsNameInTheFolder) {
    RunStateFile state(String("pvp/../x y"));
    EXPECT_TRUE(state.writeCopy(RunStateFile::fallbackPath(String("pvp/../x y"))));
    // Characters that could leave the folder or break the name are replaced.
    const std::string copy = test::readFile(fallbackPath("pvp_.._x_y"));
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(Json::parse(copy).contains("pvp/../x y"));
}

TEST_F(RunStateFileTest, MissingStateFolderIsReportedAndTriedAgain) {
    test::putFile(dirs.scratch.file("data/run-state"), "a file where the folder belongs");
    RunStateFile state(String("run"));
    bool written = true;
    const int errors = test::errorsDuring([&] { written = state.write(); });
    EXPECT_FALSE(written);
    EXPECT_GE(errors, 1);

    ASSERT_EQ(::unlink(dirs.scratch.file("data/run-state").c_str()), 0);
    EXPECT_TRUE(state.write());
    EXPECT_TRUE(RunStateFile::readStateFile(String(statePath().c_str())).has_value());
}

TEST_F(RunStateFileTest, DamagedDocumentsReadAsAbsent) {
    RunStateFile state(String("run"));
    state.addEvent(event("e", 1, 1.0f));
    const std::string good = textOf(state.toJson());
    const std::string cases[] = {
        good.substr(0, good.size() / 2),                   // truncated
        "",                                                // empty
        "[1, 2, 3]",                                       // not an object
        "{\"run\": []}",                                   // no events
        "{\"run\": [{\"name\": 5, \"text\": \"t\"}]}",     // wrong member type
        "{\"a\": [{\"name\": \"n\", \"text\": \"t\"}], \"b\": 1}", // two runs
        std::string("{\"run\"\0: []}", 12),                // a zero byte inside
    };
    const std::string path = dirs.scratch.file("state.json");
    for (const std::string& bytes : cases) {
        test::writeFile(path, bytes);
        EXPECT_FALSE(RunStateFile::readStateFile(String(path.c_str())).has_value()) << bytes;
    }
    EXPECT_FALSE(RunStateFile::readStateFile(String(dirs.scratch.file("absent.json").c_str())).has_value());
    test::writeFile(path, good);
    EXPECT_TRUE(RunStateFile::readStateFile(String(path.c_str())).has_value());
}

} // namespace
} // namespace ql
