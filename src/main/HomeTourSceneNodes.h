#pragma once

// One step of the home popup walk (--home-popups): a scene document's node list, keyed by object ids, read
// into an id-keyed list, its links between nodes resolved through the list, then read again from a later
// version of the document (one node kept and renamed, one gone, one new) and written back. Prints each
// result, stamped `seconds`.
void runHomeTourSceneNodes(double seconds);
