#pragma once

// One step of the home popup walk: the small services of the arena map and its screens. A gate across a small
// arena closed and opened, a numbered tile's record through its byte form and back, a failure reported
// through the failure hook to the walk's own handler, a file held by a map of held names (acquired once,
// acquired again, released as the map goes) and the clock in UTC. Prints what came of each, stamped
// `seconds`.
void runHomeTourMapServices(double seconds);
