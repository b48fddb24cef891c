/*
 * Answers start-up questions from whatever source is ready at the time: the settings file, the
 * keychain, cache markers or the registered table 9. Four file-level flags carry results from one
 * call to later ones without any locking. The fresh-start calls work as a pair:
 * noteDeveloperFreshStart decides the flag and resolveDeveloperStartFlag later uses it up. The
 * device check builds its own temporary table 9, writes its findings to the owner and can raise
 * the low-capability flag, which the setter can also change.
 */
#include "data/StartupChecks.h"

#include <regex>
#include <string>

#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/rows/DataTable09.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSelection.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table01Data.h"
#include "files/VirtualFileSystem.h"
#include "port/device/DeviceInfo.h"

namespace ql {

namespace {

namespace lt = language_texts;

bool gOnDemandResourceLoading = false;
bool gGameInstanceStarted = false;
bool gFreshStartFlag = false;
bool gLowCapabilityDevice = false;

// Device texts longer than this are not matched (they are short system names).
constexpr size_t kMaxMatchedText = 256;

// The first pattern of the list that matches the whole text.
bool anyMatches(const StringArray& patterns, const String& text) {
    // The search stops at the first hit, so later patterns are not even compiled; an empty list
    // matches nothing.
    for (const String& pattern : patterns) {
        if (matchesWholeText(pattern, text)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Only a setting that is found and false turns the feature off at once; a missing row or table
// falls through to the tests below. Alternate columns then answer true before the game instance or
// the stored language is looked at.
bool isStoredLanguageFeatureEnabled() {
    if (!DataTables::isReady()) {
        const CsvRow* row = findRowInSettingsFile(String(lt::kFeatureSettingName));
        if (row != nullptr && !row->getBoolByName(lt::kBoolValueColumn)) {
            return false;
        }
    } else if (const DataTable09* settings = DataTable09::getRegistered()) {
        if (!settings->languageFeature()) {
            return false;
        }
    }
    if (useAlternateColumns()) {
        return true;
    }
    if (!gGameInstanceStarted) {
        return false;
    }
    return readLanguageSetting().equals(lt::kFeatureLanguageName);
}

bool ensureResourceRegistered(const String& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    {
        // The lock covers this test only and is released before the disk lookup and the load.
        auto held = registry.lock();
        if (registry.isRegistered(path)) {
            return true;
        }
    }
    // The file is looked for where the loader will read it: the file system's mounts.
    VirtualFileSystem* files = VirtualFileSystem::instance();
    if (!gOnDemandResourceLoading || files == nullptr || !files->exists(path.c_str())) {
        return false;
    }
    registry.registerAndLoadNow(ResourcePathRecord(std::string(path.view())));
    // The registry is asked again, so the answer reflects what it holds after the load rather than
    // assuming success.
    return registry.isRegistered(path);
}

void setOnDemandResourceLoading(bool on) {
    gOnDemandResourceLoading = on;
}

bool isOnDemandResourceLoading() {
    return gOnDemandResourceLoading;
}

void deleteDeviceCheckMarker() {
    const String marker(lt::kDeviceCheckMarker);
    if (keychainHasItem(marker)) {
        keychainDeleteItem(marker);
    }
}

void resetDebugOptionsIfRequested(IDebugOptions* options) {
    if (options == nullptr || !options->isEnabled()) {
        return;
    }
    // The entry is read but not deleted, so a later call that still finds it resets the options
    // again.
    if (readKeychainEntry(String(lt::kDebugResetKey)).equals(lt::kDebugResetValue)) {
        options->reset();
    }
}

void noteDeveloperFreshStart() {
    const String key(lt::kFreshStartKey);
    // A present entry counts once: this call deletes it and clears the flag, and the next call
    // sets the flag unless the entry has been written again.
    if (keychainEntryExists(key)) {
        deleteKeychainEntry(key);
        gFreshStartFlag = false;
    } else {
        gFreshStartFlag = true;
    }
}

bool isFreshStartFlagSet() {
    return gFreshStartFlag;
}

void setFreshStartFlag(bool set) {
    gFreshStartFlag = set;
}

void recordDeveloperFirstStart(bool serverEntryFlag) {
    if (isKeychainFlagSet(firstStartFlagName())) {
        return;
    }
    if (cacheMarkerAExists() || serverEntryFlag) {
        writeKeychainFlag(keychainFlagBName());
    }
    // Written last, because this flag ends the function early on later calls; a run stopped before
    // this point repeats the step for flag B.
    writeKeychainFlag(firstStartFlagName());
}

bool resolveDeveloperStartFlag(IDebugOptions* options) {
    if (!cacheMarkerCExists()) {
        gFreshStartFlag = false;
        return true;
    }
    if (options != nullptr) {
        options->markStartMarkerSeen();
    }
    if (!gFreshStartFlag) {
        return true;
    }
    // Cleared before the answer, so false is given once: a second call returns true unless the
    // flag has been set again.
    gFreshStartFlag = false;
    resetDebugOptionsIfRequested(options);
    return false;
}

void markGameInstanceStarted(bool started) {
    gGameInstanceStarted = started;
}

bool hasGameInstanceStarted() {
    return gGameInstanceStarted;
}

bool matchesWholeText(const String& pattern, const String& text) {
    if (static_cast<size_t>(text.length()) > kMaxMatchedText) {
        return false;
    }
    // Both building the expression and matching can throw regex_error, so either failure counts as
    // no match and a list search goes on with its next pattern.
    try {
        const std::regex expression(pattern.c_str(), static_cast<size_t>(pattern.length()),
                                    std::regex::ECMAScript);
        return std::regex_match(text.c_str(), text.c_str() + text.length(), expression);
    } catch (const std::regex_error&) {
        return false;
    }
}

void runDeviceCheck(DeviceCheckOwner& owner) {
    if (owner.done) {
        return;
    }
    const char* path = data_texts::kDataFileNames[9];
    {
        ResourceLoadBatch batch;
        batch.addPath(String(path));
        // Waits for the load to end, because the payload is looked up right after this block.
        batch.startAndWait();
    }
    std::shared_ptr<CsvPayload> payload = ResourceRegistry::instance().getCsvPayload(path);
    CsvTable* csvTable = payload ? payload->section()->getTable() : nullptr;
    DataTable09* settings = nullptr;
    if (csvTable != nullptr) {
        settings = new DataTable09(csvTable, 9, payload, String(path));
        settings->createReferences();
    } else {
        // The check still goes on without the table: no pattern can match, and the memory test
        // uses the setting's built-in default.
        reportError(String::format(lt::kDeviceCheckNoTable, path));
    }
    owner.deviceResult = DeviceCheckOwner::kUndecided;

    IDeviceInfo& device = getDeviceInfo();
    const String model(device.modelIdentifier().c_str());
    if (settings != nullptr && anyMatches(settings->deviceModelPatterns(), model)) {
        owner.deviceResult = DeviceCheckOwner::kLow;
    }
    const int64_t memory = device.memoryMiB();
    // An unknown size (0 or less) leaves memoryResult as it was. The comparison is strict: with a
    // threshold of 1000, 999 is low and 1000 is capable.
    if (memory > 0) {
        const int32_t defaultThreshold =
            kTable09SettingDefs[static_cast<int>(Table09Setting::MinimumMemoryMiB)].initialValue;
        const int32_t threshold = settings != nullptr ? settings->minimumMemoryMiB() : defaultThreshold;
        owner.memoryResult = memory < threshold ? DeviceCheckOwner::kLow : DeviceCheckOwner::kCapable;
    }
    // The renderer is asked for only when the model matched nothing, and this step always replaces
    // kUndecided with a final result.
    if (owner.deviceResult == DeviceCheckOwner::kUndecided) {
        const String renderer(device.rendererName().c_str());
        owner.deviceResult = settings != nullptr && anyMatches(settings->rendererPatterns(), renderer)
                                 ? DeviceCheckOwner::kLow
                                 : DeviceCheckOwner::kCapable;
    }
    if (settings != nullptr) {
        settings->unloadRows();
        delete settings;
    }
    // One low result is enough. Otherwise the flag is left alone, so a value set earlier is not
    // cleared here.
    if (owner.deviceResult == DeviceCheckOwner::kLow || owner.memoryResult == DeviceCheckOwner::kLow) {
        gLowCapabilityDevice = true;
    }
    deleteDeviceCheckMarker();
    owner.done = true;
}

bool isLowCapabilityDevice() {
    return gLowCapabilityDevice;
}

void setLowCapabilityDevice(bool low) {
    gLowCapabilityDevice = low;
}

} // namespace ql
