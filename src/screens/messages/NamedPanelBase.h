#pragma once

#include "core/String.h"
#include "ui/ClipWidget.h"

// The base of the named panels: a widget that carries a name (and, made from a clip file and an export,
// that export's clip). It is abstract: a named panel tells what it is by its own class. Going, it empties
// its name before its widget part goes. Main thread only.

namespace ql {

class NamedPanelBase : public ScalableWidget {
public:
    const String& name() const { return name_; }
    // What the panel is (each named panel answers with its own kind of panel).
    virtual int namedPanelKind() const = 0;

protected:
    explicit NamedPanelBase(const String& name) : name_(name) {}
    NamedPanelBase(const String& name, const String& clipFile, const String& exportName)
        : ScalableWidget(clipFile, exportName), name_(name) {}
    ~NamedPanelBase() override { name_ = String(); }

private:
    String name_;
};

} // namespace ql
