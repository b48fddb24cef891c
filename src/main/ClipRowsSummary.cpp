/*
 * Prints one line in two halves: how many rows of table 48 refer to the first row of table 54,
 * then how the first row with a usable clip file fits the screens' placeholder and slots. The
 * search walks the tables in order and may read and register clip files on the way, so the call
 * also changes what later screens find loaded. It needs the data tables to be loaded first and
 * prints nothing when either table is missing or table 54 is empty.
 */
#include "main/ClipRowsSummary.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/Panel.h"
#include "ui/ScreenClipOps.h"

namespace {

// The row's clip file: loaded, kept from an earlier read, or read now from the data folder (a file that
// does not read or decode leaves the row without its clip).
bool clipFileAvailable(const ql::String& name, const std::string& dataDir) {
    if (name.isEmpty()) {
        return false;
    }
    if (ql::isClipFileRegistered(name)) {
        return true;
    }
    // Names read by this function are remembered for the life of the process, so a file is decoded
    // at most once here however many rows name it. Names that failed are not kept and are tried
    // again for the next row.
    static std::vector<std::string> kept;
    for (const std::string& k : kept) {
        if (k == name.c_str()) {
            return true;
        }
    }
    const std::string text(name.c_str());
    if (text.find("..") != std::string::npos || text.empty() || text[0] == '/') {
        return false; // names stay inside the data folder
    }
    std::FILE* file = std::fopen((dataDir + "/" + text).c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    // Reads in pieces of 64 KiB and stops once 64 MiB are held, so a huge file cannot fill the
    // memory.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (64u << 20)) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    std::shared_ptr<ql::ClipFile> clips(ql::ClipFile::fromBytes(bytes.data(), bytes.size(), name));
    if (clips == nullptr) {
        return false;
    }
    ql::registerBuiltInClipFile(name, clips);
    kept.push_back(text);
    return true;
}

} // namespace

void printClipRowsSummary(const std::string& dataDir) {
    const ql::DataTable* pairings = ql::DataTables::getTable(54);
    const ql::DataTable* modes = ql::DataTables::getTable(48);
    if (pairings == nullptr || modes == nullptr || pairings->rowCount() == 0) {
        return;
    }
    const ql::GameData* pairing = pairings->rowAt(0);
    std::vector<ql::GameData*> referring;
    if (pairing != nullptr) {
        ql::collectReferencingRows(*pairing, *modes, ql::String("Ref1"), ql::String("Flag1"), referring);
    }
    // The line stays open here; the found row's newline or the closing text after the loops ends
    // it.
    std::printf("  rows:       %zu mode row(s) refer to %s", referring.size(),
                pairing != nullptr ? pairing->getName().c_str() : "-");
    // The first row whose clip file is loaded, shown in the screens' placeholder and slots.
    ql::registerScreenClipParts();
    for (int table = 1; table < ql::DataTables::kSlotCount; ++table) {
        const ql::DataTable* rows = ql::DataTables::getTable(table);
        for (int i = 0; rows != nullptr && i < rows->rowCount(); ++i) {
            const ql::GameData* row = rows->rowAt(i);
            // Rows without an export name are passed over before the file check, so their clip
            // files are not read.
            if (row == nullptr || row->getExportName().isEmpty() || !clipFileAvailable(row->getClipFileName(), dataDir)) {
                continue;
            }
            std::unique_ptr<ql::MovieClip> holder =
                ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile), ql::String(ql::screen_parts::kHolderExport));
            std::unique_ptr<ql::MovieClip> triple =
                ql::instantiatePanelPart(ql::String(ql::screen_parts::kClipFile), ql::String(ql::screen_parts::kTripleExport));
            // A missing part does not stop the report: it then says "nowhere" or 0 times.
            const bool placed = holder != nullptr && ql::placeDataClip(row->getGlobalId(), *holder) != nullptr;
            const int copies = triple != nullptr ? ql::buildTripleClip(*row, *triple, 0, true) : 0;
            std::printf("; %s shown %s and %d time(s) in three slots", row->getName().c_str(),
                        placed ? "in its placeholder" : "nowhere", copies);
            std::printf("\n");
            // One row is enough; the remaining tables are not searched and their files stay
            // unread.
            return;
        }
    }
    std::printf("; no row's clip file is loaded\n");
}
