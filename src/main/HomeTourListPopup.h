#pragma once

// One step of the home popup walk: a forced overlay request without a target opens the list popup (kind 4)
// through the installed hook; its title, description, list view and hidden hint are read, its button closes
// it. Prints what showed, stamped `seconds`.
void runHomeTourListPopup(double seconds);
