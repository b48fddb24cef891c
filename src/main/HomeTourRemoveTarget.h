#pragma once

namespace ql {
class HomeMode;
}

// The last step of the home popup walk: once the commands queued before have run (a later frame), the
// question that removes the home's current cost target is opened over the home and answered with ok, so
// the removal is queued for the server; prints what it showed and queued.
void tourRemoveTarget(ql::HomeMode& home, double seconds);
