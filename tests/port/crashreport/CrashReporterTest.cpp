/*
 * Checks that breadcrumbs are kept, numbered, cut, cleared and dumped as text, first in the
 * bounded ring of the Linux reporter and then in a recorder that shares its dump format. The tests
 * add breadcrumbs and look at them either as a vector or as the text that writeBreadcrumbs sends
 * into a pipe. The last test swaps the process-wide reporter and has to put the default back,
 * because the installed one is a local object.
 */
#include "port/crashreport/CrashReporter.h"
#include "port/crashreport/LinuxCrashReporter.h"
#include "port/crashreport/RecordingCrashReporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace ql {
namespace {

// Reads everything written to the write end of a pipe by writeBreadcrumbs.
std::string dumpOf(const ICrashReporter& reporter, bool* ok = nullptr) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Nothing reads the pipe until this call returns, so the dump must fit in the pipe's buffer; a
    // larger one would block here.
    bool written = reporter.writeBreadcrumbs(fds[1]);
    if (ok != nullptr) {
        *ok = written;
    }
    ::close(fds[1]);
    // The write end is closed by now, so read returns 0 after the last byte. With it still open,
    // the loop would wait forever.
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    return out;
}

TEST(LinuxCrashReporterTest, KeepsTheLastBreadcrumbsOldestFirst) {
    LinuxCrashReporter reporter(3);
    for (int i = 1; i <= 5; ++i) {
        reporter.addBreadcrumb(i, "cat", ("message " + std::to_string(i)).c_str());
    }
    std::vector<Breadcrumb> kept = reporter.getBreadcrumbs();
    ASSERT_EQ(kept.size(), 3u);
    for (size_t i = 0; i < kept.size(); ++i) {
        // Numbering starts at 1, and five breadcrumbs went into three slots. Numbers 1 and 2 were
        // overwritten, so kept[0] has 3 and kept[2] has 5.
        EXPECT_EQ(kept[i].sequence, i + 3);
        EXPECT_EQ(kept[i].level, static_cast<int>(i) + 3);
        EXPECT_EQ(kept[i].category, "cat");
        EXPECT_EQ(kept[i].message, "message " + std::to_string(i + 3));
    }
}

TEST(LinuxCrashReporterTest, ClearForgetsButSequenceGoesOn) {
    LinuxCrashReporter reporter(4);
    reporter.addBreadcrumb(4, "a", "one");
    reporter.addBreadcrumb(4, "a", "two");
    reporter.clearBreadcrumbs();
    EXPECT_TRUE(reporter.getBreadcrumbs().empty());
    reporter.addBreadcrumb(1, "b", "three");
    std::vector<Breadcrumb> kept = reporter.getBreadcrumbs();
    ASSERT_EQ(kept.size(), 1u);
    // The cleared breadcrumbs used up 1 and 2, so the numbering continues with 3 and a gap in a
    // dump stays visible.
    EXPECT_EQ(kept[0].sequence, 3u);
    EXPECT_EQ(kept[0].message, "three");
}

TEST(LinuxCrashReporterTest, NullTextsAreEmptyAndLevelsPassUnchanged) {
    LinuxCrashReporter reporter;
    reporter.addBreadcrumb(-7, nullptr, nullptr);
    reporter.addBreadcrumb(99, "", "");
    std::vector<Breadcrumb> kept = reporter.getBreadcrumbs();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].level, -7);
    EXPECT_EQ(kept[1].level, 99);
    EXPECT_EQ(kept[0].category, "");
    EXPECT_EQ(kept[0].message, "");
}

TEST(LinuxCrashReporterTest, LongTextsAreCutAtACharacterBoundary) {
    LinuxCrashReporter reporter(2);
    // 510 ASCII bytes and then a two-byte character: the limit of 511 falls inside it.
    std::string message(510, 'x');
    message += "\xC3\xA9tail";
    std::string category(40, 'c');
    reporter.addBreadcrumb(4, category.c_str(), message.c_str());
    Breadcrumb b = reporter.getBreadcrumbs().at(0);
    // Keeping 511 bytes would leave the first half of the character, which is invalid UTF-8. The
    // cut moves back to 510 and drops the character and the tail.
    EXPECT_EQ(b.message, std::string(510, 'x'));
    EXPECT_EQ(b.category, std::string(LinuxCrashReporter::kMaxCategoryBytes, 'c'));

    // A text of exactly the maximum length is kept whole; cutting starts one byte later.
    std::string exact(LinuxCrashReporter::kMaxMessageBytes, 'y');
    reporter.addBreadcrumb(4, "c", exact.c_str());
    EXPECT_EQ(reporter.getBreadcrumbs().at(1).message, exact);
}

TEST(LinuxCrashReporterTest, DumpWritesOneLinePerBreadcrumb) {
    LinuxCrashReporter reporter(2);
    reporter.addBreadcrumb(1, "old", "dropped");
    reporter.addBreadcrumb(4, "error", "disk full");
    reporter.addBreadcrumb(-2, "net", "two\nlines\tand tab");
    bool ok = false;
    // With capacity 2, breadcrumb #1 is gone. The newline and tab inside the last message become
    // spaces, so one breadcrumb stays on one line.
    EXPECT_EQ(dumpOf(reporter, &ok), "#2 4 error: disk full\n#3 -2 net: two lines and tab\n");
    EXPECT_TRUE(ok);
}

TEST(LinuxCrashReporterTest, DumpToAClosedDescriptorFails) {
    LinuxCrashReporter reporter;
    reporter.addBreadcrumb(4, "error", "x");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    // The descriptor number is no longer open, so the write fails and the reporter passes that on
    // as false.
    EXPECT_FALSE(reporter.writeBreadcrumbs(fds[1]));
}

TEST(LinuxCrashReporterTest, ManyThreadsAddingLoseNothingBelowCapacity) {
    LinuxCrashReporter reporter(1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index t is captured by value because the loop changes it; the reporter is shared by
        // reference and outlives the joins below.
        threads.emplace_back([&reporter, t] {
            for (int i = 0; i < 200; ++i) {
                reporter.addBreadcrumb(t, "thread", "tick");
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<Breadcrumb> kept = reporter.getBreadcrumbs();
    ASSERT_EQ(kept.size(), 800u);
    for (size_t i = 0; i < kept.size(); ++i) {
        // Four threads times 200 gives 800, under the capacity of 1000. Consecutive numbers from 1
        // to 800 show that none was lost or given out twice.
        EXPECT_EQ(kept[i].sequence, i + 1);
    }
}

TEST(RecordingCrashReporterTest, RecordsEverythingAndDumpsLikeTheRing) {
    RecordingCrashReporter recorder;
    recorder.addBreadcrumb(4, "error", "first");
    recorder.addBreadcrumb(2, nullptr, "second");
    EXPECT_EQ(recorder.size(), 2u);
    // A null category is written as empty text, which leaves the space before the colon.
    EXPECT_EQ(dumpOf(recorder), "#1 4 error: first\n#2 2 : second\n");
    recorder.clearBreadcrumbs();
    EXPECT_EQ(recorder.size(), 0u);
}

TEST(CrashReporterTest, InstalledReporterReplacesTheDefaultUntilRemoved) {
    ICrashReporter& standard = getCrashReporter();
    RecordingCrashReporter recorder;
    setCrashReporter(&recorder);
    EXPECT_EQ(&getCrashReporter(), &recorder);
    getCrashReporter().addBreadcrumb(3, "test", "routed");
    // Must come before the recorder goes out of scope, since the registry refers to this very
    // object.
    setCrashReporter(nullptr);
    EXPECT_EQ(&getCrashReporter(), &standard);
    ASSERT_EQ(recorder.size(), 1u);
    EXPECT_EQ(recorder.getBreadcrumbs()[0].message, "routed");
}

} // namespace
} // namespace ql
