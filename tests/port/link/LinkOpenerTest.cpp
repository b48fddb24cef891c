#include "port/link/LinkOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ql {
namespace {

namespace fs = std::filesystem;

// A stand-in opener: a script that writes how many arguments it got and each of them to a file. Nothing
// is opened.
struct RecordingOpener {
    fs::path dir = fs::temp_directory_path() / ("link-opener-" + std::to_string(::getpid()));
    fs::path script = dir / "opener";
    fs::path out = dir / "args";

    RecordingOpener() {
        fs::create_directories(dir);
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \""
                              << out.string() << ".tmp\" \"" << out.string() << "\"\n";
        ::chmod(script.c_str(), 0700);
    }
    ~RecordingOpener() { fs::remove_all(dir); }

    // The lines the script wrote; empty when it did not run within two seconds.
    std::string lines(std::chrono::milliseconds wait = std::chrono::seconds(2)) const {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!fs::exists(out) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST(LinkOpenerTest, OnlyHttpsAndTheGamesOwnLinksAreHandedOn) {
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {{"https://example.org/news?id=4", true},
                 {"qlgame://clan/42", true},
                 {"https://", false},
                 {"qlgame://", false},
                 {"http://example.org", false},
                 {"file:///etc/passwd", false},
                 {"HTTPS://example.org", false},
                 {"-https://example.org", false},
                 {"https://example.org/a b", false},
                 {"https://example.org/\n--help", false},
                 {"https://example.org/\x7f", false},
                 {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LinkOpener::accepts(c.url), c.accepted) << c.url;
    }
}

// The link reaches the program as its one argument, byte for byte: no shell reads it.
TEST(LinkOpenerTest, TheProgramGetsTheLinkAsItsOnlyArgument) {
    RecordingOpener recorder;
    const LinkOpener opener(recorder.script.string());
    const std::string link = "https://example.org/a?b=1&c=$(touch${IFS}x);d|e'f\"g";
    ASSERT_TRUE(opener.open(link));
    EXPECT_EQ(recorder.lines(), "1\n" + link + "\n");
}

TEST(LinkOpenerTest, ARefusedLinkOrAProgramThatCannotStartAnswersFalse) {
    RecordingOpener recorder;
    EXPECT_FALSE(LinkOpener(recorder.script.string()).open("http://example.org"));
    EXPECT_EQ(recorder.lines(std::chrono::milliseconds(200)), "") << "a refused link starts nothing";
    EXPECT_FALSE(LinkOpener((recorder.dir / "missing-opener").string()).open("https://example.org"));
    EXPECT_FALSE(LinkOpener("").open("https://example.org"));
}

TEST(LinkOpenerTest, TheEnvironmentNamesTheProgramElseXdgOpen) {
    const char* before = std::getenv("QL_LINK_OPENER");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("QL_LINK_OPENER", "/bin/true", 1);
    EXPECT_EQ(LinkOpener().program(), "/bin/true");
    ::unsetenv("QL_LINK_OPENER");
    EXPECT_EQ(LinkOpener().program(), "xdg-open");
    if (before != nullptr) {
        ::setenv("QL_LINK_OPENER", kept.c_str(), 1);
    }
}

} // namespace
} // namespace ql
