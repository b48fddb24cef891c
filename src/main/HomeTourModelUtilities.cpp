/*
 * Collects the messages for three type numbers and the availability of two features, then prints
 * them together in one line. Type 0 is asked for twice, with a name and with an empty string, to
 * show the two wordings next to each other.
 */
#include "main/HomeTourModelUtilities.h"

#include "app/GameInstance.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"
#include "main/HomeTourLine.h"
#include "models/ModelUtilities.h"

void runHomeTourModelUtilities(double seconds) {
    const ql::String sender("Ana");
    const ql::String named = ql::messageForType(0, sender);
    const ql::String unnamed = ql::messageForType(0, ql::String());
    const ql::String gift = ql::messageForType(1, sender);
    const ql::String other = ql::messageForType(7, sender);
    const ql::GameData* row = ql::getSelectedGameData();
    // Without a selected row the name reads "none". Keeping the string in a local holds its
    // characters valid until the line is printed.
    const ql::String rowName = row != nullptr ? row->getNameString() : ql::String("none");
    printHomeTourLine(seconds,
                      "type messages: 0 \"%s\", 0 without a sender \"%s\", 1 \"%s\", 7 \"%s\". community link "
                      "under row %s: %s, other features: %s",
                      named.c_str(), unnamed.c_str(), gift.c_str(), other.c_str(), rowName.c_str(),
                      ql::isFeatureAvailable(ql::kExternalLinkFeature, &ql::GameInstance::isOpenableUrl) ? "offered"
                                                                                                        : "not offered",
                      ql::isFeatureAvailable(2, &ql::GameInstance::isOpenableUrl) ? "offered" : "not offered");
}
