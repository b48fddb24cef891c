#pragma once

#include <string>

namespace ql {

// Scans the meta files of an asset folder into the asset database on the worker pool, loads the assets'
// objects and prints the counts. With writeMeta, the assets without a meta file get one first. 0 when
// every meta file was read (and written), 1 otherwise.
int runScanAssets(const std::string& folder, bool writeMeta = false);

// While it lives, the document files of an asset folder are preloaded: the constructor starts the current
// document preloader over the folder (mounting the folder when no file system mount exists yet) and waits,
// bounded, for its parsing, so that the importers take the parsed documents from the preload cache; the
// preloader is disposed of when the loads are done (finish, or the destructor).
class ContentDocumentPreload {
public:
    explicit ContentDocumentPreload(const std::string& folder);
    ~ContentDocumentPreload();
    ContentDocumentPreload(const ContentDocumentPreload&) = delete;
    ContentDocumentPreload& operator=(const ContentDocumentPreload&) = delete;

    // Disposes of the preloader; the number of preloaded documents the loaders took.
    int finish();
    // The parsing jobs that ran (the scan counted as one).
    int jobs() const { return jobs_; }

private:
    bool mountedHere_ = false;
    bool finished_ = false;
    int jobs_ = 0;
};

} // namespace ql
