#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QString>

// Configuration files the user exports and imports through the file panels.
namespace ConfigurationTransfer {

// The name the save panel offers.
inline constexpr const char *suggestedName = "Halvorn.json";

// Reads and validates a configuration file through the bounded reader, as the configuration file
// itself is read, so an exported file gives back what it holds. Throws DomainError with the
// sentence to show. It may wait for the disk: call it off the main thread.
DockConfiguration read(const QString &path);

// Writes the configuration, without the clipboard history, owner-only; throws DomainError with
// the sentence to show.
void write(DockConfiguration configuration, const QString &path);

} // namespace ConfigurationTransfer
