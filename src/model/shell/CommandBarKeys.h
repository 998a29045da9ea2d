#pragma once

#include <QtGlobal>

// What a key pressed in the command bar does before the search field sees it. Modifier masks
// use the classic bits and must match exactly.
namespace CommandBarKeys {

enum class Action
{
    // Not handled here: the key goes on to the field.
    none,
    next,
    previous,
    close,
    copyPath,
    reveal,
};

Action of(quint32 key, quint32 modifiers);

} // namespace CommandBarKeys
