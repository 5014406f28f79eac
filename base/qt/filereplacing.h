// The Qt side of writing a file over: every file the IDE and the builders write over on the
// user's behalf goes through here, under the rule of platform/linuxfilewrite.h.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
struct FileWrite;
}

// Why the file could not be written: the system's own text ("No space left on device") or
// "Not a regular file"; empty when it was written. newFileMode is for a file not there yet.
// notKept, when given, gets what a written file could not keep (mode bits the system would
// not put back), or empty.
QString writeFileReplacing(const QString& path, const QByteArray& bytes, unsigned newFileMode = 0666,
                           QString* notKept = nullptr);

// A platform write's reason in the interface's text (the system speaks the locale's encoding).
QString fileWriteReason(const platform::FileWrite& write);
