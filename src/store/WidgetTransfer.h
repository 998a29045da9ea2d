#pragma once

#include "model/DockWidget.h"

#include <QString>

// The text a widget travels in from the library to a dock: "halvorn-widget:" followed by the
// Base64 form of the widget's JSON.
namespace WidgetTransfer {

// The widget the text carries, as validation leaves it, with the id written in the text.
// Throws DomainError("Invalid widget transfer.") for a missing prefix, a text over 65,535
// UTF-8 bytes or a payload that is not strict Base64; DecodingError for JSON that is not a
// widget record; the validation's DomainError for a widget validation refuses.
DockWidget decode(const QString &text);

// The transfer text of a widget.
QString encode(const DockWidget &widget);

} // namespace WidgetTransfer
