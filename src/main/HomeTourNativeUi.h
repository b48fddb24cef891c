#pragma once

// One step of the home popup walk: the platform's own services the screens reach for — the status bar's
// styles, the system settings page, outside addresses (which may leave and which may not) and the site's
// pages, the pasteboard with a text and then an image, the share sheet with its left-out activities, and
// the notification service's permission answer with a reminder scheduled at a fixed time and cancelled.
// Prints what happened, stamped `seconds`.
void runHomeTourNativeUi(double seconds);
