#pragma once
// The naming invariant: a path built below a base folder stays below it.
#include "support/FuzzCheck.h"

#include <QString>
#include <QStringList>

namespace gsfuzz {

// `path` is `base`, "/", then components none of which is "." or ".." (so it cannot climb out);
// an empty path (no file to be written) is allowed too.
inline void checkStaysBelow(const QString &base, const QString &path)
{
    if (path.isEmpty())
        return;
    FUZZ_CHECK(path.startsWith(base + QLatin1Char('/')));
    const QStringList components = path.mid(base.size() + 1).split(QLatin1Char('/'));
    for (const QString &component : components)
        FUZZ_CHECK(component != QLatin1String(".") && component != QLatin1String(".."));
}

} // namespace gsfuzz
