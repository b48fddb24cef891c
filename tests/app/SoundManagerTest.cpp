/*
 * Drives the sound manager frame by frame over small CSV tables and generated tones, and checks
 * what it starts, refuses, queues, fades and stops. The fixture loads a sound table and a music
 * table, then starts an engine that mixes into a WAV sink, so game time moves with
 * update(seconds). Manager, tables, file system and engine are shared by the whole process, so
 * SetUp clears what an earlier test left and TearDown takes it down again. Tests that replace the
 * engine, its session, the hooks or the mode manager undo that themselves. The last test uses no
 * fixture.
 */
#include "app/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/AudioMixerSuspension.h"
#include "app/HomeScreenHolder.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppTestModes.h"
#include "TestSupport.h"
#include "app/ModeManager.h"
#include "TinyWav.h"
#include "assets/AudioFileCallbacks.h"
#include "data/CsvSection.h"
#include "ui/Button.h"
#include "ui/Panel.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/rows/EffectRowClasses.h"
#include "data/rows/ListRowClasses.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table12Data.h"
#include "files/VirtualFileSystem.h"
#include "port/audio/AudioEngine.h"

namespace ql {
namespace {

// Sound rows over tone files of a scratch folder mounted as the file system, an engine mixing into a WAV
// file in game time, and the sound manager driven frame by frame.
const char* const kSoundManagerTestSounds =
    "Name,Files,Optional,MinVolume,MaxVolume,MinPitch,MaxPitch,Priority,MaxInstances,Loop,Escalate,Sequential,"
    "MinDelay,MaxDelay,ExtraTime,BlockTime,Key\n"
    "String,String,Boolean,Int,Int,Int,Int,Int,Int,Boolean,Boolean,Boolean,Int,Int,Int,Int,String\n"
    "tone,sounds/a.wav,FALSE,100,100,100,100,5,2,,,,,,,,\n"
    "ten,sounds/a.wav,FALSE,100,100,100,100,5,0,,,,,,,,\n"
    "blocked,sounds/a.wav,FALSE,100,100,100,100,5,5,,,,,,,300,\n"
    "late,sounds/a.wav,FALSE,100,100,100,100,5,5,,,,200,200,,,\n"
    "long5,sounds/long.wav,FALSE,50,50,100,100,5,40,,,,,,,,\n"
    "long3,sounds/long.wav,FALSE,50,50,100,100,3,40,,,,,,,,\n"
    "long0,sounds/long.wav,FALSE,50,50,100,100,0,40,,,,,,,,\n"
    "steps,sounds/a.wav,FALSE,100,100,100,100,5,9,,,TRUE,,,,,\n"
    ",sounds/b.wav,FALSE,100,100,100,100,5,9,,,,,,,,\n"
    ",sounds/long.wav,FALSE,100,100,100,100,5,9,,,,,,,,\n";

// A line with an empty name adds a track to the row above, so pair holds one.wav and two.wav, each
// to be played twice. SetUp never writes gone.wav: partly has a second track to turn to, while
// absent has none and names backup as its fallback.
const char* const kSoundManagerTestMusic =
    "Name,Disabled,TrackFiles,OptionalTrack,VolumePercent,Loop,PlayCount,FadeSeconds,LengthSeconds,Text1,"
    "FallbackMusic\n"
    "String,Boolean,String,Boolean,Int,Boolean,Int,Int,Int,String,String\n"
    "pair,,music/one.wav,FALSE,80,FALSE,2,1,2,,\n"
    ",,music/two.wav,FALSE,80,FALSE,2,1,2,,\n"
    "partly,,music/gone.wav,TRUE,100,TRUE,1,,4,,\n"
    ",,music/two.wav,FALSE,100,TRUE,1,,4,,\n"
    "absent,,music/gone.wav,TRUE,100,TRUE,1,,4,,backup\n"
    "backup,,music/one.wav,FALSE,100,TRUE,1,,4,,\n"
    "off,TRUE,music/one.wav,FALSE,100,TRUE,1,,4,,\n";

// Builds the same starting state for each test. The engine writes into sink_ through a plain
// pointer, so the engine must be gone before the fixture's members are destroyed; TearDown sees to
// that.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mkdirs());
        ASSERT_TRUE(test::writeFile(dir_.file("sounds/a.wav"), test::makeSineWav(1000, 0.5)));
        ASSERT_TRUE(test::writeFile(dir_.file("sounds/b.wav"), test::makeSineWav(500, 0.5)));
        ASSERT_TRUE(test::writeFile(dir_.file("sounds/long.wav"), test::makeSineWav(1000, 4.0)));
        ASSERT_TRUE(test::writeFile(dir_.file("music/one.wav"), test::makeSineWav(300, 2.0)));
        ASSERT_TRUE(test::writeFile(dir_.file("music/two.wav"), test::makeSineWav(600, 2.0)));
        VirtualFileSystem::instance()->reset();
        // Makes the scratch folder the root for relative paths such as sounds/a.wav, which the
        // table rows use. It has to be in place before a test plays a row.
        VirtualFileSystem::instance()->setPrimary(dir_.path());
        DataTables::unloadAll();
        registerEffectRowClasses();
        registerListRowClasses();
        makeTable(kSoundManagerTestSounds, 4, "sounds.csv");
        makeTable(kSoundManagerTestMusic, 12, "music.csv");
        // Runs after both tables exist, since a row can name another one, as absent names backup.
        DataTables::resolveReferences();
        registerSoundFileKind();
        sink_ = std::make_unique<WavFileAudioSink>(dir_.file("out.wav"));
        // An engine an earlier test left running would be handed out again with its own sink.
        destroyGameAudioEngine();
        // createGameAudioEngine takes no sink, so the output has to be set before the engine is
        // created.
        setGameAudioOutput(sink_.get(), nullptr);
        ASSERT_NE(createGameAudioEngine(), nullptr);
        SoundManager& sounds = SoundManager::instance();
        sounds.stopAll();
        sounds.stopMusic();
        sounds.reset();
        // A draw of 0 gives a scheduled sound its shortest wait, which lets the tests state exact
        // times. The test of random delays sets its own draws.
        sounds.setRandom([] { return 0; });
        sounds.setMusicSwitch(true);
        sounds.setSoundSwitch(true);
        // The manager stores the next track of a music row in the keychain store, under the row's
        // index. Without clearing it, pair could begin with whichever track an earlier test had
        // reached.
        writeKeychainEntry(String::format("music_next_track_%d", music("pair")->getRowIndex()), String());
    }

    // The engine goes first, while sink_ still exists; the fixture's members are destroyed only
    // after TearDown has returned.
    void TearDown() override {
        destroyGameAudioEngine();
        setGameAudioOutput(nullptr, nullptr);
        SoundManager::instance().setRandom(nullptr);
        ResourceRegistry::instance().clearAll();
        DataTables::unloadAll();
        VirtualFileSystem::instance()->reset();
    }

    bool mkdirs() {
        // The quotes keep a folder path with spaces as one shell argument. A result of 0 means
        // that both folders exist.
        return std::system(("mkdir -p '" + dir_.file("sounds") + "' '" + dir_.file("music") + "'").c_str()) == 0;
    }

    // Parses the text into a section owned by a shared payload, then hands createTable the section
    // together with that payload, so the owner is passed along with what it owns.
    void makeTable(const char* text, int id, const char* name) {
        const std::string csv(text);
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String(name)));
        DataTables::createTable(payload->section(), id, payload);
    }

    static const Table04Data* sound(const char* name) { return findInTable4(String(name), nullptr); }
    static const Table12Data* music(const char* name) { return findInTable12(String(name), nullptr); }
    static SoundManager& manager() { return SoundManager::instance(); }
    // Plays a row with neutral arguments: -1 leaves variant and limit to the row, and volume 1,
    // delay 0 and pitch 1 change nothing. The answer is null when the sound is refused and also
    // when the row's own delay makes it start later.
    static SoundEntry* play(const char* name, int32_t limit = -1) {
        return manager().playSoundEntry(sound(name), -1, limit, 1.0f, 0.0f, 1.0f);
    }
    // Counts by row id and not by file, because tone, ten, blocked and late all play sounds/a.wav.
    static size_t entriesOf(const char* name) {
        size_t n = 0;
        for (const SoundEntry* e : manager().entries()) {
            n += e->soundId == sound(name)->getGlobalId() ? 1 : 0;
        }
        return n;
    }

    test::TempDir dir_;
    std::unique_ptr<WavFileAudioSink> sink_;
};

// The outdated Ogg suffix makes a sound entry like the others, with one warning per entry and no error.
TEST_F(SoundManagerTest, TheOutdatedSuffixLoadsAsASoundWithAWarning) {
    // The counters run on across tests, so the checks below compare differences. The second entry,
    // with the current suffix, must leave the difference at 1.
    const int warnings = getWarningCount();
    const int errors = getErrorCount();
    const auto old = ResourceFactory::instance().createEntry(ResourcePathRecord("sounds/hit.OGA"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->resourceKind(), ResourceLoaderKind::kSound);
    EXPECT_EQ(getWarningCount() - warnings, 1);
    const auto current = ResourceFactory::instance().createEntry(ResourcePathRecord("sounds/hit.ogg"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->resourceKind(), ResourceLoaderKind::kSound);
    EXPECT_EQ(getWarningCount() - warnings, 1);
    EXPECT_EQ(getErrorCount(), errors);
}

// a.wav lasts 0.5 s and the longest case takes 14 frames of 0.02 s, or 0.28 s, so no sound ends
// before the count and the limits alone explain it. Five plays of blocked span 0.08 s, well inside
// its block of 0.3 s.
TEST_F(SoundManagerTest, InstanceLimitsRepeatGuardAndBlocks) {
    struct Case {
        const char* row;
        int32_t limit; // the caller's maximum (-1: the row's)
        int plays;     // one play per 0.02 s frame
        size_t running;
    };
    const Case cases[] = {
        {"tone", -1, 5, 2},     // the row's maximum of 2
        {"ten", -1, 14, 10},    // 0 in the row means 10
        {"tone", 4, 5, 4},      // the caller's maximum wins
        {"blocked", -1, 5, 1},  // its block time of 0.3 s holds the same sound back
        {"blocked", 5, 5, 5},   // an explicit maximum gets no block
    };
    for (const Case& c : cases) {
        manager().stopAll();
        manager().update(1.0f); // blocks of the case before run out
        for (int i = 0; i < c.plays; ++i) {
            manager().playSoundEntry(sound(c.row), -1, c.limit, 1.0f, 0.0f, 1.0f);
            manager().update(0.02f);
        }
        EXPECT_EQ(entriesOf(c.row), c.running) << c.row << " limit " << c.limit;
    }
    // Two starts in one frame: the second comes before 0.01 s of the first has run.
    manager().stopAll();
    ASSERT_NE(play("ten"), nullptr);
    EXPECT_EQ(play("ten"), nullptr);
    manager().update(0.02f);
    EXPECT_NE(play("ten"), nullptr);
    EXPECT_TRUE(manager().isAnyPlaying({sound("ten")}));
    // A null row in the set is passed over; the answer is false because tone is not running.
    EXPECT_FALSE(manager().isAnyPlaying({sound("tone"), nullptr}));
}

// A sound counts as playing while it runs, waits for its row's delay or is queued; one of a set of rows
// is played at once (its row's delay skipped) only while none of them is.
TEST_F(SoundManagerTest, OneOfSeveralRowsPlaysAtOnceOnlyWhileNoneOfThemIsPlayingOrQueued) {
    // late waits 0.2 s and then sounds for 0.5 s, so one update of 0.3 s leaves it running and no
    // update leaves it waiting. The queued case goes through scheduleSound with 500 ms, so it is
    // pending without having an entry.
    const struct {
        const char* name;
        std::function<void()> before;
        bool busy;
    } cases[] = {
        {"silent", [] {}, false},
        {"running", [] { play("late"); manager().update(0.3f); }, true},
        {"waiting for its delay", [] { play("late"); }, true},
        {"queued", [] { manager().scheduleSound(sound("late"), 500, 500, true, -1, 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager().stopAll();
        manager().update(1.0f);
        c.before();
        EXPECT_EQ(manager().isAnyPlaying({sound("tone"), sound("late")}), c.busy);
        const size_t running = entriesOf("late");
        EXPECT_EQ(manager().playOneAtOnce({sound("late")}, 0.5f), !c.busy);
        // Checked whether or not the sound was started. If the switch stayed off, later plays of
        // late would skip their 200 ms.
        EXPECT_TRUE(manager().rowDelays()) << "the switch is back on";
        if (!c.busy) {
            EXPECT_EQ(entriesOf("late"), running + 1) << "started now, not after its row's delay";
            EXPECT_TRUE(manager().delayed().empty());
            EXPECT_EQ(manager().playing().back().volume, 0.5f);
            // late is running from the call above, and one busy row is enough to hold back the
            // whole set, even though tone is idle.
            EXPECT_FALSE(manager().playOneAtOnce({sound("tone"), sound("late")}, 1.0f)) << "one of them plays";
        }
    }
    // In an empty set nothing is playing, but there is nothing to pick either, so the answer is
    // false.
    EXPECT_FALSE(manager().playOneAtOnce({}, 1.0f));
}

TEST_F(SoundManagerTest, ASoundPlaysByItsRowNameAndAnUnknownNamePlaysNothing) {
    manager().stopAll();
    EXPECT_TRUE(manager().playNamedSound(String("tone")));
    EXPECT_EQ(entriesOf("tone"), 1u);
    EXPECT_FALSE(manager().playNamedSound(String("no_such_sound")));
    EXPECT_FALSE(manager().playNamedSound(String()));
    // The single entry is tone from the first call: neither the unknown name nor the empty one
    // left anything behind.
    EXPECT_EQ(manager().entries().size(), 1u);
}

// playSound answers with the entry it started now: none for no row, a row of another table, a sound waiting
// for its delay or one that is refused.
TEST_F(SoundManagerTest, PlayingARowGivesTheEntryStartedNow) {
    manager().stopAll();
    SoundEntry* first = manager().playSound(sound("tone"), -1, -1, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->soundId, sound("tone")->getGlobalId());
    // tone allows two instances, so it is not the limit that refuses this call but the guard
    // against a second start within 0.01 s.
    EXPECT_EQ(manager().playSound(sound("tone"), -1, -1, 1.0f, 0.0f, 1.0f), nullptr) << "a second start in the frame";
    EXPECT_EQ(manager().playSound(sound("late"), -1, -1, 1.0f, 0.0f, 1.0f), nullptr) << "starts after its delay";
    // playSound accepts rows of different tables, so it has to recognise a music row and turn it
    // down.
    EXPECT_EQ(manager().playSound(music("pair"), -1, -1, 1.0f, 0.0f, 1.0f), nullptr) << "no sound row";
    EXPECT_EQ(manager().playSound(nullptr, -1, -1, 1.0f, 0.0f, 1.0f), nullptr);
}

TEST_F(SoundManagerTest, AClosingPanelPlaysItsOwnSoundRowOnce) {
    // Connects the static sound hook through which a closing panel reaches the manager. Without it
    // close() would play nothing here.
    installGameButtonFeedback();
    manager().stopAll();
    struct Case {
        const char* row; // the panel's close sound, null for none
        bool animatesClose;
    };
    for (const Case& c : {Case{"ten", false}, Case{"ten", true}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.row != nullptr ? c.row : "(none)");
        manager().stopAll();
        manager().update(0.02f);
        const int64_t before = manager().playCount();
        Panel panel;
        panel.setAnimatesClose(c.animatesClose);
        panel.setCloseSound(c.row != nullptr ? sound(c.row) : nullptr);
        // No update runs between close() and the checks, so the sound must be asked for by close()
        // itself, even for a panel that animates its closing.
        panel.close();
        EXPECT_EQ(manager().playCount() - before, c.row == nullptr ? 0 : 1);
        if (c.row != nullptr) {
            // The request carries the neutral values, which leaves variant and instance limit to
            // the row.
            const SoundManager::Playing& asked = manager().playing().back();
            EXPECT_EQ(asked.row, sound(c.row));
            EXPECT_EQ(asked.variant, -1);
            EXPECT_EQ(asked.instanceLimit, -1);
            EXPECT_EQ(asked.volume, 1.0f);
            EXPECT_EQ(asked.delay, 0.0f);
            EXPECT_EQ(asked.pitch, 1.0f);
        }
        EXPECT_EQ(manager().isAnyPlaying({sound("ten")}), c.row != nullptr);
    }
    // The hooks are static and would stay connected for the tests that follow.
    Panel::setSoundHook(nullptr);
    GameButton::setSoundHook(nullptr);
    GameButton::setMessageHook(nullptr);
}

TEST_F(SoundManagerTest, AFullTableEvictsTheLeastImportantOrRefuses) {
    // 30 running sounds need more channels than the game's 16: an engine around a system of 40.
    destroyGameAudioEngine();
    NullAudioSink sink;
    ManualAudioClock clock;
    AudioSystem* system = nullptr;
    ASSERT_EQ(AudioSystem::create(&system, kAudioEngineVersion, &sink, &clock), AudioResult::kOk);
    ASSERT_EQ(system->init(40, 0, nullptr), AudioResult::kOk);
    AudioEngineOutput files;
    files.files = gameAudioFileCallbacks();
    createAudioEngineForSystem(system, 2048, files)->createChannelGroups();
    struct Case {
        const char* filler;
        const char* newcomer;
        bool started;
    };
    // A larger priority number means less important. long3 pushes out a long5, an equal priority
    // is refused, and long3 cannot push out a long0. These rows allow 40 instances and the system
    // has 40 channels, so with 30 entries it is the full table that decides.
    const Case cases[] = {{"long5", "long3", true}, {"long5", "long5", false}, {"long0", "long3", false}};
    for (const Case& c : cases) {
        manager().stopAll();
        std::vector<int> ids;
        for (size_t i = 0; i < SoundManager::kMaxEntries; ++i) {
            SoundEntry* entry = play(c.filler);
            ASSERT_NE(entry, nullptr) << i;
            ids.push_back(entry->id);
            // Passes the 0.01 s repeat guard, which would refuse the next start of the same row.
            // Thirty steps take 0.6 s, so none of the 4 s sounds has ended when the newcomer
            // arrives.
            manager().update(0.02f);
        }
        const int firstHandle = manager().entries().front()->handle;
        SoundEntry* entry = play(c.newcomer);
        EXPECT_EQ(entry != nullptr, c.started) << c.filler << " then " << c.newcomer;
        EXPECT_EQ(manager().entries().size(), SoundManager::kMaxEntries);
        if (c.started) {
            EXPECT_EQ(manager().entries().back(), entry);
            EXPECT_NE(manager().entries().front()->id, ids.front()) << "the earliest of the largest number left";
            // Entries stay in the order they started, so with the first one evicted the second is
            // now in front.
            EXPECT_EQ(manager().entries().front()->id, ids[1]);
            EXPECT_EQ(entry->handle, firstHandle) << "its channel was stopped and reused";
        }
    }
    // The order matters: the sounds stop while their engine exists, the engine goes before the
    // system it was built around, and the system is released while the local sink and clock are
    // still alive. The test created the system, so it also releases it.
    manager().stopAll();
    destroyAudioEngine();
    system->release();
}

// A music file becomes one engine stream, made on first use and released when the manager drops it; a
// file that does not play is reported and still kept (as id 0); without an engine nothing is made.
TEST_F(SoundManagerTest, MusicStreamsAreMadeOncePerPathAndReleasedWhenDropped) {
    AudioEngine* engine = getAudioEngine();
    ASSERT_NE(engine, nullptr);
    // Streams are counted as a difference, so the check does not depend on what the engine already
    // holds.
    const int before = engine->streamCount();
    const int one = manager().streamIdForPath(String("music/one.wav"));
    EXPECT_NE(one, 0);
    EXPECT_EQ(manager().streamIdForPath(String("music/one.wav")), one);
    EXPECT_NE(manager().streamIdForPath(String("music/two.wav")), 0);
    EXPECT_EQ(engine->streamCount(), before + 2);
    // Clears the counts so that the one error below belongs to the missing file.
    resetLogCounters();
    EXPECT_EQ(manager().streamIdForPath(String("music/none.wav")), 0);
    EXPECT_EQ(getErrorCount(), 1);
    EXPECT_EQ(manager().streamIdForPath(String("music/none.wav")), 0);
    // reset() drops the manager's paths and with them both streams, which brings the engine back
    // to its earlier count.
    manager().reset();
    EXPECT_EQ(engine->streamCount(), before);

    String failure;
    destroyGameAudioEngine();
    // Called directly, the loader reports a missing engine through a null stream and a reason in
    // failure.
    EXPECT_EQ(loadMusicStream(String("music/one.wav"), failure), nullptr);
    EXPECT_FALSE(failure.isEmpty());
}

// A sound file answers the sound kind whether it became an engine sound or, with no audio engine, its bytes.
TEST_F(SoundManagerTest, ASoundFileAnswersTheSoundKindWithOrWithoutAnEngine) {
    // The case with an engine has to come first, because the engine destroyed for the second case
    // is not made again in this test.
    for (const bool withEngine : {true, false}) {
        if (!withEngine) {
            destroyGameAudioEngine();
        }
        auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("sounds/b.wav").c_str()));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->complete().isEmpty()) << withEngine;
        ASSERT_NE(entry->payload(), nullptr) << withEngine;
        EXPECT_EQ(entry->payload()->payloadKind(), ResourceLoaderKind::kSound) << withEngine;
        // Only the payload made without an engine holds the file's bytes, so this tells the two
        // forms apart although both answer the same kind.
        EXPECT_EQ(dynamic_cast<const BytesPayload*>(entry->payload().get()) != nullptr, !withEngine);
    }
}

TEST_F(SoundManagerTest, DelaysSequencesAndStopAllLeavesTheMusic) {
    EXPECT_EQ(play("late"), nullptr) << "a delayed sound starts later";
    ASSERT_EQ(manager().delayed().size(), 1u);
    manager().update(0.1f);
    EXPECT_EQ(entriesOf("late"), 0u);
    // 0.1 s and 0.15 s make 0.25 s, past the row's delay of 200 ms.
    manager().update(0.15f);
    EXPECT_EQ(entriesOf("late"), 1u);
    EXPECT_TRUE(manager().delayed().empty());

    // The length shows which file was played: a.wav and b.wav last 0.5 s, long.wav 4 s. The 4.0 in
    // third place followed by 0.5 shows that the row steps through its files in order and then
    // wraps.
    std::vector<float> lengths;
    for (int i = 0; i < 4; ++i) {
        SoundEntry* entry = play("steps");
        ASSERT_NE(entry, nullptr);
        lengths.push_back(entry->total);
        manager().update(0.02f);
    }
    EXPECT_EQ(lengths, (std::vector<float>{0.5f, 0.5f, 4.0f, 0.5f})) << "variants 0, 1, 2, 0";

    ASSERT_TRUE(manager().playMusic(music("backup")));
    manager().update(0.1f);
    EXPECT_TRUE(getAudioEngine()->isMusicPlaying());
    manager().stopAll();
    EXPECT_TRUE(manager().entries().empty());
    manager().update(0.1f);
    EXPECT_TRUE(getAudioEngine()->isMusicPlaying()) << "stopAll leaves the music";
    int playing = 0;
    // An empty entry list does not prove that the channels are silent, so the audio system is
    // asked too. The one channel left is the music.
    getAudioEngine()->system()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 1);
}

// A battle mode whose outcome a test sets.
class OutcomeMode : public test::RecordingMode {
public:
    OutcomeMode(test::ModeLog& log, bool& decided) : RecordingMode(log, "battle", 0, true), decided_(decided) {}
    bool battleOutcomeDecided() const override { return decided_; }

private:
    // Refers to the test's own flag, so a case can change the outcome after the factory has made
    // the mode. The flag must outlive the mode, and the test declares it before the mode manager
    // for that.
    bool& decided_;
};

// A sound waits only for a battle still being fought or for the home; under another mode, or once the
// battle's outcome is known, scheduling it does nothing.
TEST_F(SoundManagerTest, ASoundIsScheduledOnlyInAFoughtBattleOrTheHome) {
    test::ModeLog log;
    bool decided = false;
    ModeManager modes;
    setModeManager(&modes);
    ModeManager::setModeFactory(ModeKind::kBattle, [&](ModeManager&) { return std::make_unique<OutcomeMode>(log, decided); });
    ModeManager::setModeFactory(ModeKind::kHome, [&](ModeManager&) { return std::make_unique<test::RecordingMode>(log, "home", 0); });
    ModeManager::setModeFactory(ModeKind::kTitle, [&](ModeManager&) { return std::make_unique<test::RecordingMode>(log, "title", 0); });
    const struct {
        const char* what;
        ModeKind kind;
        bool decided;
        bool scheduled;
    } cases[] = {
        {"a battle being fought", ModeKind::kBattle, false, true},
        {"a battle whose outcome is known", ModeKind::kBattle, true, false},
        {"the home", ModeKind::kHome, false, true},
        {"the title", ModeKind::kTitle, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decided = c.decided;
        ASSERT_TRUE(modes.setPendingKind(c.kind));
        // The change of mode happens in update and may take several frames. The bound of 8 turns a
        // change that never comes into a failed assertion instead of an endless loop.
        for (int i = 0; i < 8 && !modes.isModeKind(c.kind); ++i) modes.update(0.0f, 0.016f);
        ASSERT_TRUE(modes.isModeKind(c.kind));
        // Drops the sound left pending by the case before, which would otherwise make
        // scheduleSound refuse whatever the mode is.
        manager().reset();
        EXPECT_EQ(manager().scheduleSound(sound("tone"), 0, 0, false, -1, 0), c.scheduled);
        EXPECT_EQ(manager().hasPendingSound(), c.scheduled);
    }
    // modes is a local, so the global pointer to it has to be cleared before the test returns.
    setModeManager(nullptr);
    manager().reset();
    EXPECT_TRUE(manager().scheduleSound(sound("tone"), 0, 0, false, -1, 0)) << "without modes nothing stops it";
    // The factories capture log and decided by reference. Left registered, they would refer to
    // locals that no longer exist.
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    ModeManager::setModeFactory(ModeKind::kTitle, nullptr);
    manager().reset();
}

TEST_F(SoundManagerTest, AScheduledSoundWaitsItsRandomDelayAndHoldsBackAnotherUnlessForced) {
    struct Case {
        int32_t draw; // what the random source gives
        int32_t minMs, maxMs;
        float delay;  // seconds
    };
    // The wait is the minimum plus the draw modulo the span, so the maximum itself is never
    // reached. For 150 to 300 ms, a draw of 149 gives 299 and 150 wraps to 150. In C++ -7 % 50 is
    // -7, so a negative remainder must be lifted by the span: 43, which gives 643 ms.
    const Case cases[] = {
        {0, 150, 300, 0.15f},
        {149, 150, 300, 0.299f}, // the last draw below the span
        {150, 150, 300, 0.15f},  // the span wraps
        {-7, 600, 650, 0.643f},  // a negative draw still lands inside the span
        {99, 200, 200, 0.2f},    // no span: the shortest wait
    };
    for (const Case& c : cases) {
        manager().reset();
        // The draw is captured by value because the manager keeps the function after this round of
        // the loop has ended.
        manager().setRandom([d = c.draw] { return d; });
        ASSERT_TRUE(manager().scheduleSound(sound("tone"), c.minMs, c.maxMs, false, -1, 0)) << c.draw;
        EXPECT_NEAR(manager().pendingSoundDelay(), c.delay, 1e-4f) << c.draw;
    }
    manager().reset();
    manager().setRandom([] { return 0; });
    // Forcing overrides a pending sound, not a missing row.
    EXPECT_FALSE(manager().scheduleSound(nullptr, 0, 10, true, -1, 0));
    ASSERT_TRUE(manager().scheduleSound(sound("tone"), 100, 100, false, -1, 0));
    EXPECT_FALSE(manager().scheduleSound(sound("ten"), 0, 0, false, -1, 0)) << "one sound is pending";
    manager().update(0.05f);
    EXPECT_EQ(entriesOf("tone"), 0u) << "not before its delay";
    ASSERT_TRUE(manager().scheduleSound(sound("ten"), 50, 50, true, -1, 0)) << "forced over the pending one";
    manager().update(0.03f);
    EXPECT_EQ(entriesOf("ten"), 0u);
    // ten's 50 ms are over after two steps of 0.03 s. Counted from tone's scheduling, 0.11 s have
    // passed, more than its 100 ms, so its absence below shows that it was replaced and not merely
    // late.
    manager().update(0.03f);
    EXPECT_EQ(entriesOf("ten"), 1u);
    EXPECT_EQ(entriesOf("tone"), 0u) << "the replaced sound never plays";
    EXPECT_FALSE(manager().hasPendingSound());
    ASSERT_TRUE(manager().scheduleSound(sound("tone"), 100, 100, false, -1, 0)) << "once played, another may wait";
    manager().stopAll();
    EXPECT_FALSE(manager().hasPendingSound()) << "stopping everything drops what waits";
    // Twice the wait of the dropped sound, so it would have started by now if it were still
    // pending.
    manager().update(0.2f);
    EXPECT_EQ(entriesOf("tone"), 0u);
}

TEST_F(SoundManagerTest, FadesMoveEntriesAndTheMusicVolume) {
    SoundEntry* entry = play("long5");
    ASSERT_NE(entry, nullptr);
    const int handle = entry->handle;
    manager().fadeOutAll(2.0f);
    manager().update(0.125f);
    // The volume is read from the engine's channel, to show that the fade reaches what is mixed
    // and not just the entry.
    AudioChannel* channel = getAudioEngine()->getChannel(handle);
    float volume = -1.0f;
    ASSERT_EQ(channel->getVolume(&volume), AudioResult::kOk);
    EXPECT_FLOAT_EQ(volume, 0.25f) << "0.5 at 2 units per second for 0.125 s";
    // The remaining 0.25 fades out in 0.125 s, and the mark lets the entry end there although its
    // file lasts 4 s.
    manager().entries().front()->stopWhenSilent = true;
    manager().update(0.5f);
    EXPECT_TRUE(manager().entries().empty()) << "silent and marked: finished";

    // Music: the fade times the track volume (80 %); the part fades out over its last second.
    ASSERT_TRUE(manager().playMusic(music("pair")));
    EXPECT_FLOAT_EQ(getAudioEngine()->musicVolume(), 0.8f);
    // Goes from 1 to 0.4 in 2 s. After 0.5 s a quarter of the way is done: 1 - 0.6 * 0.25 = 0.85,
    // which is then multiplied by the track's 0.8.
    manager().startVolumeFade(1.0f, 0.4f, 2.0f);
    manager().update(0.5f);
    EXPECT_NEAR(manager().musicFadeVolume(), 0.85f, 1e-5f);
    EXPECT_NEAR(getAudioEngine()->musicVolume(), 0.85f * 0.8f, 1e-5f);
    manager().setMusicSwitch(false);
    manager().update(0.5f);
    EXPECT_EQ(getAudioEngine()->musicVolume(), 0.0f) << "music off: silent whatever the fade says";
    manager().setMusicSwitch(true);
    // A step of 0 s applies the switch to the engine's volume without moving the fade on.
    manager().update(0.0f);
    EXPECT_NEAR(getAudioEngine()->musicVolume(), manager().musicFadeVolume() * 0.8f, 1e-5f);
    // The track's repeat count (2) is not reached by its first start: no part fade-out yet.
    manager().update(0.9f);
    // The part has played for 1.9 s of its 2 s. A part fading over its last second would be down
    // to about a tenth of 0.8 by now.
    EXPECT_NEAR(manager().partVolume(), 0.8f, 1e-5f);
    manager().stopMusic();
    // The second start reaches the track's play count of 2, so this time the part does fade before
    // it ends.
    manager().playMusic(music("pair"));
    manager().update(1.5f);
    EXPECT_NEAR(manager().partVolume(), 0.5f * 0.8f, 1e-5f) << "halfway through the last second";
}

TEST_F(SoundManagerTest, DuckingCountsCallersAndFadesTheMusic) {
    struct Case {
        int counter;
        void (*op)(int&);
        int counterAfter;
        float fadeAfter; // musicFadeVolume 0.5 s later, from 0.6
    };
    // Each begin silences the music, but an end brings it back only when the counter reaches 0:
    // from 2 to 1 the volume stays at 0.6. An end at 0 does not go negative and still fades in,
    // and a reset clears whatever count is left.
    const Case cases[] = {{0, &musicDuckBegin, 1, 0.0f}, {1, &musicDuckBegin, 2, 0.0f}, {2, &musicDuckEnd, 1, 0.6f},
                          {1, &musicDuckEnd, 0, 1.0f},   {0, &musicDuckEnd, 0, 1.0f},   {3, &musicDuckReset, 0, 1.0f},
                          {0, &musicDuckReset, 0, 1.0f}};
    for (const Case& c : cases) {
        // A fade from 0.6 to 0.6 in no time pins the volume, so a case that starts no fade can be
        // recognised by that value.
        manager().startVolumeFade(0.6f, 0.6f, 0.0f);
        manager().update(0.01f);
        ASSERT_NEAR(manager().musicFadeVolume(), 0.6f, 1e-6f);
        int counter = c.counter;
        c.op(counter);
        manager().update(0.5f);
        EXPECT_EQ(counter, c.counterAfter) << c.counter;
        EXPECT_NEAR(manager().musicFadeVolume(), c.fadeAfter, 1e-5f) << c.counter;
    }
    manager().startVolumeFade(0.2f, 0.2f, 0.0f);
    manager().update(0.01f);
    musicFadeIn();
    // Reaching 0.6 from 0.2 is half of the way to 1, so the whole fade-in takes 0.5 s. That is why
    // the cases above wait 0.5 s before they compare.
    manager().update(0.25f);
    EXPECT_NEAR(manager().musicFadeVolume(), 0.6f, 1e-5f) << "halfway from 0.2 to 1";
}

TEST_F(SoundManagerTest, MusicTracksRepeatThenMoveOnAndFallBack) {
    std::vector<std::string> heard;
    for (int i = 0; i < 4; ++i) {
        // Each start counts as one play of the current track, even though it is stopped at once.
        // With a play count of 2, the third start moves on to two.wav.
        ASSERT_TRUE(manager().playMusic(music("pair")));
        heard.push_back(manager().currentMusicPath().c_str());
        manager().stopMusic();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"music/one.wav", "music/one.wav", "music/two.wav", "music/two.wav"}));
    // After the second play of two.wav the stored index wraps from 1 back to 0.
    EXPECT_EQ(readKeychainEntry(String::format("music_next_track_%d", music("pair")->getRowIndex())).c_str(),
              std::string("0")) << "the next launch begins with the track after the last";

    struct Case {
        const char* row;
        const char* path; // "" = nothing plays
    };
    // partly skips its missing optional track, absent plays the track of its fallback row, and off
    // is a disabled row, so it leaves the path empty and the engine silent.
    const Case cases[] = {{"partly", "music/two.wav"}, {"absent", "music/one.wav"}, {"off", ""}};
    for (const Case& c : cases) {
        manager().stopMusic();
        manager().reset();
        manager().playMusic(music(c.row));
        EXPECT_EQ(std::string(manager().currentMusicPath().c_str()), c.path) << c.row;
        EXPECT_EQ(getAudioEngine()->isMusicPlaying(), *c.path != '\0') << c.row;
    }
}

// The switches live in the player's settings, kept in the keychain store: a stored "0" is off, anything
// else (nothing stored, "1", an unexpected text) is on; the engine's start-up reads them and the sound
// manager follows them at its next frame.
TEST_F(SoundManagerTest, TheSwitchesComeFromThePlayersStoredSettings) {
    // The stored text is compared as a whole, so "00" and "no" both leave a switch on.
    const struct {
        const char* storedSound;
        const char* storedMusic;
        bool soundOn;
        bool musicOn;
    } cases[] = {
        {"", "", true, true}, {"0", "1", false, true}, {"1", "0", true, false}, {"no", "00", true, true}, {"0", "0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedSound) + "/" + c.storedMusic);
        // The settings are read when the engine is created, so each case stores its texts between
        // destroying the old engine and making the new one.
        destroyGameAudioEngine();
        writeKeychainEntry(String(PlayerSettings::kSoundEffectsEntry), String(c.storedSound));
        writeKeychainEntry(String(PlayerSettings::kMusicEntry), String(c.storedMusic));
        ASSERT_NE(createGameAudioEngine(), nullptr);
        EXPECT_EQ(PlayerSettings::instance().soundEffectsOn(), c.soundOn);
        EXPECT_EQ(PlayerSettings::instance().musicOn(), c.musicOn);
        ASSERT_TRUE(manager().playMusic(music("pair")));
        // The manager takes over the switches in update. Without this frame play() would still
        // follow the case before.
        manager().update(0.1f);
        EXPECT_EQ(play("tone") != nullptr, c.soundOn);
        EXPECT_EQ(getAudioEngine()->musicVolume() > 0.0f, c.musicOn);
    }
    // Changing a switch stores it: the next start-up finds it.
    PlayerSettings::instance().setMusicOn(false);
    PlayerSettings::instance().setSoundEffectsOn(true);
    EXPECT_EQ(readKeychainEntry(String(PlayerSettings::kMusicEntry)), String("0"));
    EXPECT_EQ(readKeychainEntry(String(PlayerSettings::kSoundEffectsEntry)), String("1"));
    // load() reads the store again, so the check shows that the setter wrote the value and did not
    // merely keep it in memory. It also leaves both switches stored as on for the tests that
    // follow.
    PlayerSettings::instance().setMusicOn(true);
    PlayerSettings::instance().load();
    EXPECT_TRUE(PlayerSettings::instance().musicOn());
}

// The battle hints switch is stored the same way: off only for a stored "0".
TEST_F(SoundManagerTest, TheHintsSwitchIsStoredWithTheOthers) {
    // Here load() is called directly, so no engine has to be rebuilt to read the stored text.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"", true}, {"0", false}, {"1", true}, {"off", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeKeychainEntry(String(PlayerSettings::kHintsEntry), String(c.stored));
        PlayerSettings::instance().load();
        EXPECT_EQ(PlayerSettings::instance().hintsOn(), c.on);
    }
    PlayerSettings::instance().setHintsOn(false);
    EXPECT_EQ(readKeychainEntry(String(PlayerSettings::kHintsEntry)), String("0"));
    PlayerSettings::instance().setHintsOn(true);
    PlayerSettings::instance().load();
    EXPECT_TRUE(PlayerSettings::instance().hintsOn());
}

TEST_F(SoundManagerTest, TheMixHoldsWhatPlaysAndTheSoundSwitchStopsIt) {
    ASSERT_NE(play("long5"), nullptr);
    manager().update(0.5f);
    // Takes effect in the next update, before that step is mixed: the second half of the recording
    // has to be exactly 0.
    manager().setSoundSwitch(false);
    manager().update(0.5f);
    EXPECT_TRUE(manager().entries().empty());
    EXPECT_EQ(play("long5"), nullptr) << "sound off: nothing starts";
    // The file is read back while the sink is still open, so its pending data has to be written
    // out first.
    ASSERT_TRUE(sink_->flush());
    const std::string bytes = test::readFile(dir_.file("out.wav"));
    DecodedAudio mixed;
    std::string error;
    ASSERT_TRUE(decodeAudio(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mixed, error)) << error;
    ASSERT_EQ(mixed.frames, 48000u) << "one second of game time";
    double early = 0.0;
    double late = 0.0;
    // Samples are interleaved in pairs, so i * 2 picks one channel. 24000 frames are half a second
    // at 48000 per second: the first sum covers the time before the switch, the second the time
    // after it.
    for (size_t i = 0; i < 24000; ++i) {
        early += std::abs(mixed.samples[i * 2]);
        late += std::abs(mixed.samples[(24000 + i) * 2]);
    }
    EXPECT_GT(early / 24000, 0.1) << "the tone at half volume";
    EXPECT_EQ(late, 0.0) << "switched off after half a second";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(SoundManagerTest, ResigningActiveSuspendsTheMixerUntilTheGameIsActiveAgain) {
    AudioMixerSuspension& suspension = gameAudioSuspension();
    suspension.onResignActive();
    EXPECT_TRUE(getAudioEngine()->isSuspended());
    EXPECT_EQ(play("long5"), nullptr) << "nothing starts while suspended";
    manager().update(0.5f);
    EXPECT_EQ(sink_->framesWritten(), 0u);
    suspension.onBecomeActive();
    EXPECT_FALSE(getAudioEngine()->isSuspended());
    EXPECT_NE(play("long5"), nullptr);
    manager().update(0.5f);
    // Half a second at 48000 frames per second. If the suspended step were caught up later, 48000
    // frames would have been written.
    EXPECT_EQ(sink_->framesWritten(), 24000u) << "the suspended half second is not mixed afterwards";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The platform's session around the game's engine: set up before the mixer exists, ended after it went.
struct EngineOrderSession : IAudioSession {
    bool isOtherAudioPlaying() const override { return true; }
    Activation activate() override {
        // Whether an engine exists at the moment of the call shows on which side of its life the
        // session is used, and the log keeps the order.
        log += getAudioEngine() == nullptr ? "activate-before " : "activate-after ";
        Activation a;
        a.ok = false; // refused: the engine still starts
        a.hasError = true;
        a.errorDescription = "busy";
        return a;
    }
    bool deactivate() override {
        log += getAudioEngine() == nullptr ? "deactivate-after" : "deactivate-before";
        return true;
    }
    std::string log;
};

TEST_F(SoundManagerTest, TheEngineStartsInsideThePlatformsAudioSessionAndEndsIt) {
    // SetUp has already started an engine without a session. It has to go first, so that the next
    // start takes up the one set below.
    destroyGameAudioEngine();
    EngineOrderSession session;
    setGameAudioSession(&session);
    ASSERT_NE(createGameAudioEngine(), nullptr) << "a refused session does not keep the engine from starting";
    EXPECT_TRUE(gameAudioSuspension().otherAudioPlaying());
    EXPECT_TRUE(getAudioEngine()->otherAudioPlaying()) << "the engine keeps the session's answer";
    EXPECT_EQ(gameAudioSuspension().session(), &session);
    destroyGameAudioEngine();
    destroyGameAudioEngine(); // no engine: the session is not ended twice
    // The session is a local, so the pointer to it must be dropped before the test ends and
    // TearDown destroys the next engine.
    setGameAudioSession(nullptr);
    EXPECT_EQ(session.log, "activate-before deactivate-after");
    EXPECT_EQ(gameAudioSuspension().session(), nullptr);
    // Starting once more shows that the new engine does not pick up the earlier session.
    ASSERT_NE(createGameAudioEngine(), nullptr);
    EXPECT_EQ(gameAudioSuspension().session(), nullptr);
}

TEST_F(SoundManagerTest, FilesPlayDirectlyWithoutAnEntryAboveTheSmallestSpeedAndVolume) {
    struct Case {
        float speed, volume;
        bool plays;
    };
    const Case cases[] = {{1.0f, 1.0f, true}, {1.5f, 0.5f, true}, {0.005f, 1.0f, false}, {1.0f, 0.005f, false}};
    for (const Case& c : cases) {
        // stopAll also has to reach files played without an entry. The first case's 4 s file would
        // otherwise still sound and make the second case count two channels.
        manager().stopAll();
        manager().playFileAtSpeed(String("sounds/long.wav"), false, c.speed, c.volume);
        int playing = 0;
        getAudioEngine()->system()->getChannelsPlaying(&playing);
        EXPECT_EQ(playing, c.plays ? 1 : 0) << c.speed << " " << c.volume;
        EXPECT_TRUE(manager().entries().empty()) << "no entry: it counts toward no limit";
        if (c.plays) {
            AudioChannel* channel = getAudioEngine()->getChannel(1);
            float frequency = 0.0f;
            float volume = 0.0f;
            channel->getFrequency(&frequency);
            channel->getVolume(&volume);
            // The speed scales the channel's frequency: 1.5 turns 48000 into 72000.
            EXPECT_FLOAT_EQ(frequency, 48000.0f * c.speed);
            EXPECT_FLOAT_EQ(volume, c.volume);
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(SoundManagerTest, SoundsLoadedUnderAnEarlierEngineNeitherPlayNorReleaseTheNewEnginesSounds) {
    ASSERT_NE(play("tone"), nullptr); // sounds/a.wav is sound 1 of the first engine
    // Sound ids begin at 1 again in each engine, so an id alone cannot tell which engine it came
    // from. The serial number can, and it must differ after a restart.
    const uint64_t first = getAudioEngine()->serial();
    destroyGameAudioEngine();
    ASSERT_NE(createGameAudioEngine(), nullptr);
    EXPECT_NE(getAudioEngine()->serial(), first);
    EXPECT_EQ(soundIdForPath("sounds/a.wav"), 0) << "an id of the engine before";
    SoundEntry* longer = play("long5"); // sound 1 of this engine
    ASSERT_NE(longer, nullptr);
    const int handle = longer->handle;
    // The stale file is loaded again; dropping its old payload must not release this engine's sound 1.
    SoundEntry* again = play("tone");
    ASSERT_NE(again, nullptr);
    // long.wav and the reloaded a.wav: the new engine holds its own two sounds.
    EXPECT_EQ(getAudioEngine()->soundCount(), 2);
    // This handle plays the new engine's sound 1. It would have gone silent if dropping the old
    // payload had released a sound by its bare number.
    EXPECT_TRUE(getAudioEngine()->isPlaying(handle));
    EXPECT_NE(soundIdForPath("sounds/a.wav"), soundIdForPath("sounds/long.wav"));
}

// The home's music after its track has played its full length: the home starts its row again (the row's
// next part), and leaves other music and stopped music alone.
TEST_F(SoundManagerTest, TheHomeStartsItsMusicAgainOnceTheTrackHasPlayedItsLength) {
    ASSERT_TRUE(manager().playMusic(music("pair"))); // 2 s, no loop
    manager().update(1.5f);
    EXPECT_FALSE(HomeScreenHolder::restartMusicWhenFinished(music("pair"))) << "1.5 s of a 2 s track";
    const int64_t starts = manager().musicStarts();
    const int plays = manager().musicPlayCount();
    // Brings the track to 2.1 s, past its length of 2 s. From here on only the row passed in
    // decides whether the music is started again.
    manager().update(0.6f);
    EXPECT_FALSE(HomeScreenHolder::restartMusicWhenFinished(music("backup"))) << "not the music playing";
    EXPECT_FALSE(HomeScreenHolder::restartMusicWhenFinished(nullptr));
    ASSERT_TRUE(HomeScreenHolder::restartMusicWhenFinished(music("pair")));
    EXPECT_GT(manager().musicStarts(), starts);
    EXPECT_EQ(manager().musicPlayCount(), plays + 1) << "the track's second play";
    EXPECT_EQ(manager().currentMusic(), music("pair"));
    EXPECT_FALSE(HomeScreenHolder::restartMusicWhenFinished(music("pair"))) << "the new part has just begun";
    // Plays the new part to its end as well, so the refusal below comes from the stop and not from
    // a track still running.
    manager().update(2.1f);
    manager().stopMusic();
    EXPECT_FALSE(HomeScreenHolder::restartMusicWhenFinished(music("pair"))) << "stopped music stays stopped";
}

} // namespace
} // namespace ql

namespace {

TEST(GameButtonFeedback, NewGameButtonsStartWithTheButtonRowUnlessAnotherSoundWasChosen) {
    const ql::String before = ql::getGameButtonSound();
    struct Case {
        const char* chosen; // the game-button sound set before the feedback is installed
        const char* expected;
    };
    // An empty setting takes the default click, while a name chosen earlier survives the
    // installation.
    for (const Case& c : {Case{"", "click"}, Case{"chime", "chime"}}) {
        ql::setGameButtonSound(ql::String(c.chosen));
        ql::installGameButtonFeedback();
        // Made after the feedback is installed, because a new button takes its sound from the
        // setting of that moment.
        ql::GameButton button;
        EXPECT_STREQ(button.getSound().c_str(), c.expected) << c.chosen;
    }
    ql::GameButton::setSoundHook(nullptr);
    ql::GameButton::setMessageHook(nullptr);
    // The chosen sound and the two hooks are shared by the whole process, so the earlier name is
    // put back for other tests.
    ql::setGameButtonSound(before);
}

} // namespace
