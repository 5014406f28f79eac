// Writing a file over from Qt's paths and bytes.
#include "base/qt/filereplacing.h"


#include "base/qt/qtstrings.h"
#include "platform/linuxfilewrite.h"

// Converts the path to the file system's bytes and hands the array's bytes and size straight to
// the platform write. The mode is used only when the file is created.
QString writeFileReplacing(const QString& path, const QByteArray& bytes, unsigned newFileMode, QString* notKept) {
    const platform::FileWrite write = platform::writeFileReplacing(
        toStdStringPath(path), bytes.constData(), std::size_t(bytes.size()), newFileMode);
    // notKept is filled whether or not the write succeeded, so a caller's earlier text is replaced
    // even on failure.
    if (notKept) *notKept = QString::fromLocal8Bit(write.notKept.c_str());
    return write.written() ? QString() : fileWriteReason(write);
}

QString fileWriteReason(const platform::FileWrite& write) {
    return QString::fromLocal8Bit(write.reason.c_str());
}
