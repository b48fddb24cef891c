#include "main/CheckData.h"

#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "datatools/DataCheckReport.h"
#include "datatools/DataChecker.h"
#include "datatools/DataReports.h"
#include "datatools/ModelSummaryReader.h"
#include "main/ModelScan.h"
#include "models/ModelPayload.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace {

// The data set's folder becomes the data root: files are opened and looked for below it (as the primary
// mount and as the root of plain paths) and its folders are listed. Empty when it holds no data set.
std::string checkDataOpenFolder(const std::string& dir) {
    char* resolved = ::realpath(dir.c_str(), nullptr);
    const std::string root = resolved != nullptr ? std::string(resolved) : std::string();
    std::free(resolved);
    if (root.empty() || !ql::hasDataSet(ql::String(root.c_str()))) {
        std::fprintf(stderr, "client: no data set in %s\n", dir.c_str());
        return std::string();
    }
    ql::registerAllDataClasses();
    ql::VirtualFileSystem::instance()->setPrimary(root);
    ql::setWritableRoot(ql::String(root.c_str()));
    ql::setDataRootPath(ql::String(root.c_str()));
    ql::ResourceLoader::instance().setWorkerCount(ql::ResourceLoader::defaultWorkerCount());
    return root;
}

} // namespace

int runCheckData(const std::string& dir) {
    const std::string root = checkDataOpenFolder(dir);
    if (root.empty()) {
        return 2;
    }
    ql::installModelSummaryReader(); // the item rule reads the model files that table 44 names
    ql::installBinaryModelFileKind(); // binary model files import into model resources
    ql::setModelSummaryReader(&ql::readModelFileSummary);

    std::printf("Checking the data set in %s\n", root.c_str());
    ql::DataChecker checker;
    const bool clean = checker.runAndKeep();
    const int findings = checker.countMessages();
    const std::string report = ql::formatCheckReport(checker);
    checker.writeReport();
    ql::DataTables::unloadAll();
    ql::ResourceRegistry::instance().shutdown();

    std::fputs(report.c_str(), stdout);
    if (clean) {
        std::printf("The data set checks clean.\n");
        return 0;
    }
    std::printf("%d findings.\n", findings);
    return 1;
}

int runDataReport(const std::string& dir, const std::string& kind, const std::string& argument,
                  const std::string& reportDir) {
    if (checkDataOpenFolder(dir).empty()) {
        return 2;
    }
    // The reports load the data through the program's one data loader.
    ql::DataLoader loader;
    ql::DataLoader::setGlobal(&loader);
    ql::exportDirectory() = ql::String(reportDir.c_str());
    const ql::String text(argument.c_str());
    const int errorsBefore = ql::getErrorCount();
    bool written = false;
    if (kind == "usage") {
        written = ql::runTextUsageCommand(text);
    } else if (kind == "row") {
        written = ql::exportRowAsCsv(text);
    } else if (kind == "ids") {
        written = ql::exportTextsByGlobalId(text);
    } else if (kind == "texts") {
        written = ql::exportTextsTable(text);
    } else {
        std::fprintf(stderr, "client: unknown data report '%s' (usage, row, ids or texts)\n", kind.c_str());
    }
    const int errors = ql::getErrorCount() - errorsBefore;
    ql::DataLoader::setGlobal(nullptr);
    ql::DataTables::unloadAll();
    ql::ResourceRegistry::instance().shutdown();
    std::printf("data report %s: %s, %d errors reported\n", kind.c_str(), written ? "written" : "not written", errors);
    return written ? 0 : 1;
}
