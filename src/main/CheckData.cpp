#include "main/CheckData.h"

#include <cstdio>
#include <cstdlib>

#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "datatools/DataCheckReport.h"
#include "datatools/DataChecker.h"
#include "datatools/ModelSummaryReader.h"
#include "main/ModelScan.h"
#include "models/ModelPayload.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

int runCheckData(const std::string& dir) {
    char* resolved = ::realpath(dir.c_str(), nullptr);
    const std::string root = resolved != nullptr ? std::string(resolved) : std::string();
    std::free(resolved);
    if (root.empty() || !ql::hasDataSet(ql::String(root.c_str()))) {
        std::fprintf(stderr, "client: no data set in %s\n", dir.c_str());
        return 2;
    }
    // The data set's folder is the data root: files are opened and looked for below it (as the primary
    // mount and as the root of plain paths) and its folders are listed.
    ql::registerAllDataClasses();
    ql::VirtualFileSystem::instance()->setPrimary(root);
    ql::setWritableRoot(ql::String(root.c_str()));
    ql::setDataRootPath(ql::String(root.c_str()));
    ql::ResourceLoader::instance().setWorkerCount(ql::ResourceLoader::defaultWorkerCount());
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
