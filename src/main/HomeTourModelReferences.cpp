#include "main/HomeTourModelReferences.h"

#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "main/HomeTourLine.h"
#include "models/ModelResource.h"
#include "scene3d/Scene3DModelView.h"

namespace {

constexpr const char* kReferencedModel = "models/prop.qlm";

// "a view of its N parts" or "a view without a model", for the view the factory made of the reference,
// with the debug lines written while it was made.
void describeReferenceView(int kind, char* out, size_t size) {
    const int debugLinesBefore = ql::getDebugLogCount();
    ql::Scene3DDrawSettings settings;
    const std::unique_ptr<ql::Scene3DView> view = ql::getScene3DViewFactory().createForReference(
        ql::ModelReference{ql::String(kReferencedModel), kind}, nullptr, settings, nullptr);
    const ql::Scene3DModelView* content = view != nullptr ? ql::scene3DModelOf(*view) : nullptr;
    const int debugLines = ql::getDebugLogCount() - debugLinesBefore;
    if (content != nullptr && content->model() != nullptr) {
        std::snprintf(out, size, "a view of its %zu parts (%d debug line(s))", content->model()->parts().size(), debugLines);
    } else {
        std::snprintf(out, size, "a view without a model (%d debug line(s))", debugLines);
    }
}

} // namespace

void runHomeTourModelReferences(double seconds) {
    char asFile[64];
    char asOther[64];
    describeReferenceView(ql::kModelReferenceFile, asFile, sizeof asFile);
    describeReferenceView(7, asOther, sizeof asOther);
    printHomeTourLine(seconds, "model references: %s as a file: %s, as kind 7: %s", kReferencedModel, asFile, asOther);
}
