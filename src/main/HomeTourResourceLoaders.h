#pragma once

// One step of the home popup walk (--home-popups): the resource loaders chosen for sample names, by
// extension and through the plain-file factory (which hands only '+' names to the choice by extension),
// with each loader's kind number; then the sample texture pair loads, lists its two textures under its
// name while it is loaded and takes them out when it is unloaded. Prints each result, stamped `seconds`.
void runHomeTourResourceLoaders(double seconds);
