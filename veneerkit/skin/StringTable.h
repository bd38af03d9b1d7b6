#pragma once

// The string table: texts by resource id, registered by the program at start-up and looked up by
// the library (the message boxes load their caption by id from here).
#include "veneerkit/platform/VeneerkitExport.h"

#include <QString>

VENEERKIT_API void SetResourceString(quint32 id, const QString &text);
// The text of that id; an empty (not null) text when there is none.
VENEERKIT_API QString LoadResourceString(quint32 id);
