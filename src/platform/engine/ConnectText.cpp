/*
 * Writes and reads link text as a pair: connectText judges from the path alone whether it needs
 * braces, and connectPath scans left to right, one part per turn, until it meets a DATABASE key.
 */
#include "platform/engine/ConnectText.h"

namespace platform::engine {

QString connectText(const QString& path)
{
    // Read back unbraced, a value would stop at its first ";", lose its outer blanks, or have a
    // leading "{" taken as the opening brace.
    const bool braced = path.contains(u';') || path.startsWith(u'{') || path != path.trimmed();
    if (!braced)
        return QStringLiteral(";DATABASE=") + path;
    // The path a;b}c becomes ;DATABASE={a;b}}c}.
    return QStringLiteral(";DATABASE={") + QString(path).replace(u'}', QStringLiteral("}}")) + u'}';
}

QString connectPath(const QString& connect)
{
    // Parts "KEY=value" split at ";"; a value in braces runs to its closing brace ("}}" is a brace).
    const qsizetype n = connect.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && connect.at(j) != u';' && connect.at(j) != u'=')
            ++j;
        // A part without "=" is skipped, as is the empty one before the leading ";".
        if (j >= n || connect.at(j) == u';') {
            i = j + 1;
            continue;
        }
        const QString key = connect.mid(i, j - i).trimmed();
        qsizetype k = j + 1;
        while (k < n && connect.at(k).isSpace())
            ++k;
        QString value;
        if (k < n && connect.at(k) == u'{') {
            for (++k; k < n; ++k) {
                if (connect.at(k) == u'}') {
                    // The pair is tested first, or a doubled brace would end the value early.
                    if (k + 1 < n && connect.at(k + 1) == u'}') {
                        value += u'}';
                        ++k;
                        continue;
                    }
                    ++k;
                    break;
                }
                value += connect.at(k);
            }
            while (k < n && connect.at(k) != u';')
                ++k;
        } else {
            const qsizetype start = k;
            while (k < n && connect.at(k) != u';')
                ++k;
            value = connect.mid(start, k - start).trimmed();
        }
        // The first DATABASE part decides, even when its value is empty.
        if (key.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
            return value;
        i = k + 1;
    }
    return {};
}

} // namespace platform::engine
