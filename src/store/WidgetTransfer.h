#pragma once

#include "model/configuration/DockWidget.h"

#include <QString>

// The text a widget travels in from the library to a dock: "halvorn-widget:" followed by the
// Base64 form of the widget's JSON.
namespace WidgetTransfer {

// Where a transfer text comes from. Text from outside (a drop from another program, a paste)
// may have been written by anyone; a card of the program's own library carries a widget the
// library made.
enum class Origin
{
    outside,
    library,
};

// The widget the text carries, as validation leaves it, with the id written in the text and
// without what it may not bring along (see received()).
// Throws DomainError("Invalid widget transfer.") for a missing prefix, a text over 65,535
// UTF-8 bytes or a payload that is not strict Base64; DecodingError for JSON that is not a
// widget record; the validation's DomainError for a widget validation refuses.
DockWidget decode(const QString &text, Origin origin = Origin::outside);

// The transfer text of a widget: the JSON compact, its id upper-case, the Base64 padded and on
// one line.
QString encode(const DockWidget &widget);

// A widget arriving from elsewhere keeps nothing that reaches into this computer or that the
// editor would not save: a Codex executable, a workflow's steps, a local reader's connection
// mode, an endpoint or dashboard that is not HTTPS with a host and without credentials, and,
// unless it comes from the library (whose launchers carry their app or folder), a path. The
// user sets these in the editor.
DockWidget received(DockWidget widget, Origin origin);

} // namespace WidgetTransfer
