// The file layer reads its JSON texts (mount and content manifests) through readers that the JSON library
// installs, as the client does at start; the suite installs them before any test runs.

#include "json/ContentManifestReader.h"
#include "json/MountManifestReader.h"

namespace {

const bool kReadersInstalled = [] {
    ql::installMountManifestReader();
    ql::installContentManifestReader();
    return true;
}();

} // namespace
