#pragma once

#include <string>

namespace ql {
class Sprite;
}

// The widgets below `root` whose label shows a text ("FIELD=TEXT": the field FIELD, else the default
// label field) containing the asked one in any letter case: a count line, then each widget's export name
// and shown text, in the tree's order (client --find-text).
void printWidgetsShowingText(const ql::Sprite& root, const std::string& asked, double t);
