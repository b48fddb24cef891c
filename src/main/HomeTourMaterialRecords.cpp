/*
 * Imports one model file twice, first alone and then with a material library passed to the
 * importer, and prints the first material of both results for comparison. The library has to be
 * read before the second import, which receives a pointer to it. A library that can't be read, a
 * failed import or a model without materials ends the step early with a single line.
 */
#include "main/HomeTourMaterialRecords.h"

#include <cstdio>
#include <string>

#include "main/HomeTourLine.h"
#include "models/MaterialRecords.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"

namespace {

constexpr const char* kLibraryFile = "models/materials.json";
constexpr const char* kModelFile = "models/prop.qlm";

std::string describeMaterial(const ql::ModelMaterial& material) {
    // snprintf cuts the text at 255 characters, so a long name shortens the description and can't
    // overrun the buffer.
    char line[256];
    std::snprintf(line, sizeof(line), "'%s' shader %s mode %d flags 0x%X colour 0x%08X", material.name.c_str(),
                  material.shaderName.c_str(), static_cast<int>(material.renderMode()),
                  static_cast<unsigned>(material.featureFlags()), static_cast<unsigned>(material.colour1));
    return line;
}

} // namespace

void runHomeTourMaterialRecords(double seconds) {
    ql::MaterialRecordLibrary library;
    std::string problem;
    if (!library.readFile(ql::String(kLibraryFile), problem)) {
        printHomeTourLine(seconds, "material records: %s", problem.c_str());
        return;
    }
    ql::ModelResource own;
    ql::ModelResource fromLibrary;
    const ql::ImportResult plain = ql::ModelImporter::importFile(ql::String(kModelFile), own);
    const ql::ImportResult taken = ql::ModelImporter::importFile(ql::String(kModelFile), fromLibrary, &library);
    if (!plain.ok || !taken.ok || own.materials().empty() || fromLibrary.materials().empty()) {
        // If both imports failed, the message of the one without the library is printed.
        printHomeTourLine(seconds, "material records: %d read, %s does not import: %s", library.count(), kModelFile,
                          (plain.ok ? taken.message : plain.message).c_str());
        return;
    }
    printHomeTourLine(seconds, "material records: %d read from %s. %s's own material %s, from the library %s",
                      library.count(), kLibraryFile, kModelFile, describeMaterial(*own.materials()[0]).c_str(),
                      describeMaterial(*fromLibrary.materials()[0]).c_str());
}
