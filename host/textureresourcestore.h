// The texture store: integer handles for frames of image files and for raw GL textures, turned
// into GL texture names on demand. Files remember how they were loaded, so their textures can
// be dropped with a GL context and rebuilt in the next one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/iimage.h"
#include "host/itexturelookup.h"
#include "host/texturefile.h"
#include "vm/vmresourcestore.h"

class IReadOnlyFileSystem;

enum TextureKind : int {
    TEXTURE_KIND_EMPTY = 0,
    TEXTURE_KIND_FILE_FRAME = 1,
    TEXTURE_KIND_GL = 2,       // a raw texture a program made itself; cannot be rebuilt
};

struct TextureResource {
    int kind = TEXTURE_KIND_EMPTY;
    std::shared_ptr<TextureFile> file;   // kind 1; frames of a strip share it
    int frame = 0;                       // kind 1: index into the file's textures
    unsigned int texture = 0;            // kind 2
};

class TextureResourceStore : public vmResourceStore<TextureResource>, public ITextureLookup {
public:
    std::shared_ptr<IReadOnlyFileSystem> fileSystem;

    explicit TextureResourceStore(std::shared_ptr<IReadOnlyFileSystem> fileSystem);

    // Between programs: releases everything but the unbroken run of keep-on-clear entries from
    // handle 1, which get back handles 1, 2, ... with their GL textures dropped.
    void clear() override;
    // Releases a used handle's element; freeing the handle is the caller's step.
    void deleteElement(int32_t handle) override;
    // A program's delete: a used handle is released and freed, unless its file is kept (the
    // character set must outlive every program); any other value is ignored.
    void deleteHandle(int32_t handle);
    // (Re)builds the file's GL textures in the current context.
    virtual void reloadTextureFile(const std::shared_ptr<TextureFile>& file);

    int addFileFrame(std::shared_ptr<TextureFile> file, int frame);
    int addGLTexture(unsigned int texture);
    unsigned int lookup(int handle) override;

    // How many frames the file would give as a strip; nothing is kept.
    int countFrames(const std::string& fileName, const TextureLoadOptions& options);
    // Rebuilds every file whose textures are missing, in handle order, once per file.
    void reloadMissingTextures();
    // Before the GL context goes away for a recreated window: files drop their textures but
    // keep their handles; raw textures are deleted and their handles freed.
    void releaseGLTextures();

    // Uploads the image as a 2D texture and leaves it bound; 0 on failure.
    static unsigned int createTextureFromImage(const IImage& image, bool mipmap, bool linear);

protected:
    std::unique_ptr<IImage> loadImageFile(const std::string& fileName,
                                          const TextureLoadOptions& options);
    std::vector<std::unique_ptr<IImage>> loadFrames(const std::string& fileName,
                                                    const TextureLoadOptions& options);
    void releaseElement(TextureResource& element);
};
