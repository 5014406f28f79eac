// The resource update for PE images (PE32 and PE32+), written for hosts without a resource
// API: the update replaces the image's resource tree with a new one, in the old resource
// section when that is the file's last, else in a section appended after the last one, so
// nothing else in the file moves. A certificate table, which any change invalidates, is
// dropped; the headers' sizes and the checksum are brought up to date.
#pragma once

#include "appbuild/iresourceupdater.h"
#include "appbuild/peimage.h"
#include "appbuild/resourcesection.h"

class PeResourceUpdater final : public IResourceUpdater {
public:
    bool begin(const QString& path) override;
    bool update(const QString& type, int id, int language, const QByteArray& data) override;
    // The new file is written beside the old one and renamed over it.
    bool commit() override;
    std::string errorText() const override { return error; }

private:
    bool fail(const std::string& reason);
    // The patched image, or false with the reason.
    bool patchedImage(QByteArray& out);
    void dropCertificate(QByteArray& out) const;
    int rewritableResourceSection(const QByteArray& out) const;  // -1: none

    QString path;
    QByteArray original;
    PeImage image;
    ResourceTable resources;
    bool begun = false;
    std::string error;
};
