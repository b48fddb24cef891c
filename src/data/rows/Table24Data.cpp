#include "data/rows/Table24Data.h"

#include <cmath>
#include <limits>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "data/CachedColumn.h"
#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/rows/Table24DataTexts.h"

namespace ql {

using namespace table24_texts;

namespace {

// The columns a row reads, by name, looked up once per file; the indexes below are their places in it.
const CachedColumnIndexes sClipColumns{kFile,  kStart, kEnd,   kInt3,    kPercent,       kTime1,
                                       kTime2, kTime3, kFlag1, kMarkers, kAnimationFlags};
enum ClipColumn {
    kFileAt,
    kStartAt,
    kEndAt,
    kInt3At,
    kPercentAt,
    kTime1At,
    kTime2At,
    kTime3At,
    kFlag1At,
    kMarkersAt,
    kAnimationFlagsAt
};

// A player value as an int: truncated (rounded when asked) and clamped; NaN gives 0.
int32_t toInt(double value, bool round) {
    if (std::isnan(value)) {
        return 0;
    }
    value = round ? std::nearbyint(value) : std::trunc(value);
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

} // namespace

Table24Data::Table24Data(DataTable* table) : GameData(table) {}

Table24Data::~Table24Data() {
    tellListenersGone();
}

void Table24Data::tellListenersGone() {
    // Whoever still listens loses the row before it goes: no listener keeps a pointer to a destroyed row.
    Array<Table24Listener*> gone = listeners;
    listeners.clear();
    for (int i = 0; i < gone.count(); ++i) {
        gone[i]->onRowGone(*this);
    }
}

void Table24Data::resetMembers() {
    file.clearToEmpty();
    start = 0;
    end = 0;
    int3 = -1;
    percent = 0;
    time1 = 0;
    time2 = 0;
    time3 = 0;
    flag1 = false;
    markers.clearToEmpty();
    animationFlags = 0;
}

void Table24Data::reset() {
    // A reset row is on its way out with its table: its listeners are told, as when it is destroyed.
    tellListenersGone();
    GameData::reset();
    resetMembers();
}

void Table24Data::prepare() {
    GameData::prepare();
    // The listeners stay: they are bound to the row, not derived from its cells. So does int3, which a
    // reload whose Int3 cell is empty leaves as the earlier file set it.
    const int32_t keptInt3 = int3;
    resetMembers();
    int3 = keptInt3;
}

void Table24Data::createReferences() {
    GameData::createReferences();
    if (const CsvRow* record = getCsvRow()) {
        const int* columns = sClipColumns.indexesFor(*record);
        file = record->getStringAt(columns[kFileAt], 0);
        start = record->getIntAt(columns[kStartAt], 0);
        end = record->getIntAt(columns[kEndAt], 0);
        if (!record->isEmptyAt(columns[kInt3At], 0)) {
            int3 = record->getIntAt(columns[kInt3At], 0);
        }
        percent = record->getIntAt(columns[kPercentAt], 0);
        time1 = record->getIntAt(columns[kTime1At], 0);
        time2 = record->getIntAt(columns[kTime2At], 0);
        time3 = record->getIntAt(columns[kTime3At], 0);
        flag1 = record->getBoolAt(columns[kFlag1At], 0);
        markers = record->getStringAt(columns[kMarkersAt], 0);
        animationFlags = record->getIntAt(columns[kAnimationFlagsAt], 0);
    }
}

void Table24Data::finishReferences() {
    // The listeners (views that play the clip) learn of the row's settings once every table has read its
    // rows, on the thread that resolves them: the reference pass may read tables on several threads.
    notifyListeners();
}

void Table24Data::addListener(Table24Listener* listener) {
    if (listener == nullptr) {
        return;
    }
    for (Table24Listener* known : listeners) {
        if (known == listener) {
            debugLog(String::format(kDuplicateListener, getName().c_str()));
            return;
        }
    }
    listeners.add(listener);
}

void Table24Data::removeListener(Table24Listener* listener) {
    for (int i = 0; i < listeners.count(); ++i) {
        if (listeners[i] == listener) {
            listeners.removeAt(i);
            return;
        }
    }
}

void Table24Data::notifyListeners() {
    // By index: a listener may add or remove listeners while it is called.
    for (int i = 0; i < listeners.count(); ++i) {
        listeners[i]->onClipSettingsChanged(kChangedByReload);
    }
}

void Table24Data::setFile(const String& text) {
    file = text;
    if (CsvRow* record = getCsvRow()) {
        record->setStringByName(kFile, text);
    }
}

void Table24Data::setMarkers(const String& text) {
    markers = text;
    if (CsvRow* record = getCsvRow()) {
        record->setStringByName(kMarkers, text);
    }
}

#define QL_TABLE24_INT_SETTER(method, member, column)    \
    void Table24Data::method(int32_t value) {            \
        member = value;                                  \
        if (CsvRow* record = getCsvRow()) {              \
            record->setIntByName(column, value);         \
        }                                                \
    }
QL_TABLE24_INT_SETTER(setStart, start, kStart)
QL_TABLE24_INT_SETTER(setEnd, end, kEnd)
QL_TABLE24_INT_SETTER(setInt3, int3, kInt3)
QL_TABLE24_INT_SETTER(setPercent, percent, kPercent)
QL_TABLE24_INT_SETTER(setTime1, time1, kTime1)
QL_TABLE24_INT_SETTER(setTime2, time2, kTime2)
QL_TABLE24_INT_SETTER(setTime3, time3, kTime3)
#undef QL_TABLE24_INT_SETTER

void Table24Data::setFlag1(bool value) {
    flag1 = value;
    if (CsvRow* record = getCsvRow()) {
        record->setBoolByName(kFlag1, value);
    }
}

void Table24Data::storeSettings(const ClipPlayerSettings& player) {
    setStart(toInt(player.getStartPosition(), false));
    setEnd(toInt(player.getEndPosition(), false));
    const float factor = player.getFactor();
    setPercent(factor == 1.0f ? 0 : toInt(static_cast<double>(factor) * 100.0, true));
    setTime1(toInt(static_cast<double>(player.getTimeSeconds(0)) * 1000.0, false));
    setTime2(toInt(static_cast<double>(player.getTimeSeconds(1)) * 1000.0, false));
    setTime3(toInt(static_cast<double>(player.getTimeSeconds(2)) * 1000.0, false));
    setFlag1(player.getFlag());
    setMarkers(player.getMarkerText());
}

void Table24Data::writeDefaults(CsvRow& record, const String& name, const String& file) {
    record.setName(name);
    record.setStringByName(kFile, file);
    record.setIntByName(kStart, -1);
    record.setIntByName(kEnd, -1);
    record.setIntByName(kInt3, -1);
    record.setIntByName(kPercent, 0);
    record.setIntByName(kTime1, 0);
    record.setIntByName(kTime2, 0);
    record.setIntByName(kTime3, 0);
    record.setBoolByName(kFlag1, false);
    record.setStringByName(kMarkers, String());
}

String Table24Data::clipPath(const String& file) {
    const String folder(kClipFolder);
    if (folder.endsWith(kPathSeparator) || file.startsWith(kPathSeparator)) {
        return folder + file;
    }
    if (!folder.isEmpty()) {
        return folder + kPathSeparator + file;
    }
    return file;
}

void Table24Data::queueFile(ResourceLoadBatch& batch, const String& name, const GameData* requester) {
    const Table24Data* row = findInTable24(name, requester);
    if (row == nullptr || row->file.isEmpty()) {
        return;
    }
    const String path = clipPath(row->file);
    if (!isSafeRelativeName(path.view())) {
        reportError(String::format(kUnsafeClipFile, row->file.c_str(), row->getName().c_str()));
        return;
    }
    batch.addPath(path, -1, -1, -1, -1, 0);
}

Table24Data* findInTable24(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table24Data>(name, 24, requester);
}

} // namespace ql
