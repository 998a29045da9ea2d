#pragma once

#include "model/configuration/DockWidget.h"
#include "model/configuration/ReceivedWidget.h"

#include <QString>

// The text a widget travels in from the library to a dock: "halvorn-widget:" followed by the
// Base64 form of the widget's JSON.
namespace WidgetTransfer {

using Origin = ReceivedWidget::Origin;

// The widget the text carries, as validation leaves it, with the id written in the text and
// without what it may not bring along (see received()).
// Throws DomainError("Invalid widget transfer.") for a missing prefix, a text over 65,535
// UTF-8 bytes or a payload that is not strict Base64; DecodingError for JSON that is not a
// widget record; the validation's DomainError for a widget validation refuses.
DockWidget decode(const QString &text, Origin origin = Origin::outside);

// The transfer text of a widget: the JSON compact with the keys id, kind, title and options in
// that order, "/" escaped, its id upper-case; the Base64 padded and on one line.
QString encode(const DockWidget &widget);

// The widget as the rule for received widgets leaves it (ReceivedWidget).
inline DockWidget received(DockWidget widget, Origin origin)
{
    return ReceivedWidget::received(std::move(widget), origin);
}

} // namespace WidgetTransfer
