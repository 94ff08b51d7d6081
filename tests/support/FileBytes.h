#pragma once

// A file's bytes as a test writes and reads them.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

// Writes the bytes into a new or emptied file; false when it cannot be written.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's bytes, or "<none>" when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Something stands at the path: a file, a folder, or a link (to something or to nothing).
inline bool entryThere(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

} // namespace testsupport
