#pragma once

// One step of the home popup walk (--home-popups): the content's material library read, and the sample
// prop imported with it as its material source, so that its material comes from the library's record of
// that name instead of the file. Prints one line, stamped `seconds`.
void runHomeTourMaterialRecords(double seconds);
