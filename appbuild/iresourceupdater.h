// Writing resources into a Windows program file: the update the Windows build patches its
// copied player with.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

class IResourceUpdater {
public:
    virtual ~IResourceUpdater() = default;

    // Opens the program file for an update that discards every resource it holds.
    virtual bool begin(const QString& path) = 0;
    // Adds the resource (a second one with the same type, id and language replaces it).
    virtual bool update(const QString& type, int id, int language, const QByteArray& data) = 0;
    // Writes the file with its new resources; on failure the file stays as it was.
    virtual bool commit() = 0;

    // Why the last step failed: the file it concerns, whole, and the reason.
    virtual std::string errorText() const = 0;
};
