/*
 * Checks the device facts read from a Linux machine: model, memory, renderer name, language and
 * region. The file roots are constructor arguments, so temporary directories can stand in for the
 * real system files, while the parsing rules are tested directly through static functions.
 * Language and region come from environment variables, which the locale test clears and then
 * restores. The last test installs a fixed set of facts process-wide and removes it again.
 */
#include "port/device/DeviceInfo.h"
#include "port/device/FixedDeviceInfo.h"
#include "port/device/LinuxDeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace ql {
namespace {

TEST(DeviceInfoTest, ReadsModelAndMemoryFromTheGivenRoots) {
    test::TempDir dir;
    ::system(("mkdir -p " + dir.file("sys/devices/virtual/dmi/id")).c_str());
    ASSERT_TRUE(test::writeFile(dir.file("sys/devices/virtual/dmi/id/product_name"), "Test Board 3\n"));
    ASSERT_TRUE(test::writeFile(dir.file("meminfo"), "MemTotal:        2097152 kB\nMemFree:  100 kB\n"));
    LinuxDeviceInfo info(dir.path(), dir.file("sys"));
    // The newline that ends the file is not part of the model name.
    EXPECT_EQ(info.modelIdentifier(), "Test Board 3");
    // 2097152 kB divided by 1024 gives 2048 MiB.
    EXPECT_EQ(info.memoryMiB(), 2048);
    // Read once: later changes of the files are not seen.
    ASSERT_TRUE(test::writeFile(dir.file("meminfo"), "MemTotal: 1024 kB\n"));
    EXPECT_EQ(info.memoryMiB(), 2048);
    EXPECT_EQ(info.rendererName(), "");
    info.setRendererName("vulkan");
    EXPECT_EQ(info.rendererName(), "vulkan");
}

TEST(DeviceInfoTest, WithoutDmiTheModelIsTheMachineName) {
    test::TempDir dir;
    LinuxDeviceInfo info(dir.path(), dir.path());
    EXPECT_FALSE(info.modelIdentifier().empty());
    // The directory holds no meminfo file, and a missing file reads as 0 instead of failing.
    EXPECT_EQ(info.memoryMiB(), 0);
}

TEST(DeviceInfoTest, TheRealMachineReportsMemory) {
    LinuxDeviceInfo info;
    EXPECT_GT(info.memoryMiB(), 0);
}

TEST(DeviceInfoTest, ParsesMemInfo) {
    struct Case {
        const char* text;
        int64_t mib;
    };
    // The value is in kB, so 16384000 / 1024 gives 16000. The key may stand on a later line and be
    // followed by a tab; missing digits, trailing letters and a number too large for 64 bits all
    // give 0.
    const Case cases[] = {
        {"MemTotal:       16384000 kB\n", 16000},
        {"MemFree: 5 kB\nMemTotal:\t1048576 kB\n", 1024},
        {"MemTotal: kB\n", 0},
        {"MemTotal: 12x kB\n", 0},
        {"MemTotal: 99999999999999999999 kB\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxDeviceInfo::parseMemInfoMiB(c.text), c.mib) << c.text;
    }
}

TEST(DeviceInfoTest, PreferredLanguageComesFromTheLocaleVariables) {
    struct Case {
        const char* value;
        const char* code;
    };
    // The encoding after the dot and the modifier after the at sign are cut off; C and POSIX name
    // no language.
    const Case cases[] = {{"pt_BR.UTF-8", "pt_BR"}, {"de_DE@euro", "de_DE"}, {"C", ""}, {"POSIX", ""}, {"ja", "ja"}};
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxDeviceInfo::languageOfLocale(c.value), c.code) << c.value;
    }
    // The region: what follows the language's underscore.
    const Case regions[] = {{"pt_BR.UTF-8", "BR"}, {"de_DE@euro", "DE"}, {"C", ""}, {"ja", ""}, {"en_US", "US"}};
    for (const Case& c : regions) {
        EXPECT_EQ(LinuxDeviceInfo::regionOfLocale(c.value), c.code) << c.value;
    }
    const char* saved[4];
    const char* names[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The pointers from getenv may become invalid once the environment changes, so the texts are
    // copied. Afterwards saved[i] only tells whether the variable was set.
    std::string copies[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = std::getenv(names[i]);
        if (saved[i] != nullptr) {
            copies[i] = saved[i];
        }
        ::unsetenv(names[i]);
    }
    // One object serves all the checks below, which works because the variables are read again on
    // each call, unlike the memory size.
    LinuxDeviceInfo info;
    EXPECT_EQ(info.preferredLanguage(), "");
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(info.preferredLanguage(), "fr_FR");
    EXPECT_EQ(info.countryCode(), "FR");
    ::setenv("LANGUAGE", "es:en", 1);
    // LANGUAGE is a colon-separated list whose first entry wins over LANG.
    EXPECT_EQ(info.preferredLanguage(), "es");
    EXPECT_EQ(info.countryCode(), "FR"); // the language list names no region
    // The environment belongs to the whole process, so later tests would otherwise see these
    // values.
    for (int i = 0; i < 4; ++i) {
        if (saved[i] != nullptr) {
            ::setenv(names[i], copies[i].c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
}

TEST(DeviceInfoTest, FixedFactsCanBeInstalled) {
    FixedDeviceInfo fixed;
    fixed.setModelIdentifier("Phone10,4");
    fixed.setMemoryMiB(1024);
    fixed.setRendererName("gl");
    fixed.setPreferredLanguage("de");
    setDeviceInfo(&fixed);
    EXPECT_EQ(getDeviceInfo().modelIdentifier(), "Phone10,4");
    EXPECT_EQ(getDeviceInfo().memoryMiB(), 1024);
    EXPECT_EQ(getDeviceInfo().rendererName(), "gl");
    EXPECT_EQ(getDeviceInfo().preferredLanguage(), "de");
    // The single modelIdentifier call above, made through getDeviceInfo, is the one counted here.
    EXPECT_EQ(fixed.modelReads(), 1);
    setDeviceInfo(nullptr);
    EXPECT_NE(&getDeviceInfo(), &fixed);
}

} // namespace
} // namespace ql
