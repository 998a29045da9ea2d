#pragma once

#include "model/configuration/DockConfiguration.h"

// The part of a configuration that matters for the docks' layout: everything but the to-dos,
// the shelf, the old clipboard list and the option keys widgets rewrite as they run. The store
// compares signatures to tell a layout change from a content change.
struct LayoutSignature
{
    explicit LayoutSignature(const DockConfiguration &configuration);

    DockConfiguration stable;

    bool operator==(const LayoutSignature &) const = default;
};
