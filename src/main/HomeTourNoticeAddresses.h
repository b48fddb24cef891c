#pragma once

// The home popup walk's notice addresses: where the notices of each sample language come from.
void runHomeTourNoticeAddresses(double seconds);
