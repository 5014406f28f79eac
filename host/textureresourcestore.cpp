// The texture store: handle rules, loading files into frames, and uploading images to GL.
#include "host/textureresourcestore.h"

#include <GL/glew.h>

#include <utility>

#include "base/debuglog.h"
#include "base/numbertext.h"
#include "host/ifilesystem.h"
#include "host/imageloader.h"
#include "host/imageoperations.h"

TextureResourceStore::TextureResourceStore(std::shared_ptr<IReadOnlyFileSystem> fileSystem)
    : fileSystem(std::move(fileSystem)) {
    initStorage(TextureResource{});
    reset();
}

// ---------------------------------------------------------------------------------------------
// Handles

void TextureResourceStore::releaseElement(TextureResource& element) {
    // Only raw GL entries own their texture name here; a file frame's textures belong to its
    // shared TextureFile, which deletes them itself.
    if (element.kind == TEXTURE_KIND_GL && element.texture != 0)
        glDeleteTextures(1, &element.texture);
    // Overwriting with an empty element drops this slot's share of the file; the file's destructor
    // deletes its textures once no other frame holds it.
    element = TextureResource{};
}

void TextureResourceStore::deleteElement(int32_t handle) {
    if (!isValid(handle))
        return;
    releaseElement(slots[handle]);
}

void TextureResourceStore::deleteHandle(int32_t handle) {
    if (!isValid(handle))
        return;
    const TextureResource& element = slots[handle];
    // A frame of a kept file survives the program's delete, so the handle still looks up after the
    // call.
    if (element.kind == TEXTURE_KIND_FILE_FRAME && element.file && element.file->keepOnClear)
        return;
    // Release comes before free, so the slot is already empty when the handle can be handed out
    // again.
    deleteElement(handle);
    free(handle);
}

int TextureResourceStore::addFileFrame(std::shared_ptr<TextureFile> file, int frame) {
    // The frame is not checked against the file's textures here; lookup checks it at each use, so
    // frame 3 of a three-frame strip looks up as 0.
    int handle = alloc();
    TextureResource& element = slots[handle];
    element.kind = TEXTURE_KIND_FILE_FRAME;
    element.file = std::move(file);
    element.frame = frame;
    return handle;
}

int TextureResourceStore::addGLTexture(unsigned int texture) {
    // The store deletes this name when the handle is released or the context's raw textures are
    // dropped, so from here on it is the store's.
    int handle = alloc();
    slots[handle].kind = TEXTURE_KIND_GL;
    slots[handle].texture = texture;
    return handle;
}

unsigned int TextureResourceStore::lookup(int handle) {
    if (!isValid(handle))
        return 0;
    const TextureResource& element = slots[handle];
    switch (element.kind) {
    case TEXTURE_KIND_FILE_FRAME:
        // A file's textures are empty while it is unloaded, so its frames look up as 0 until
        // reloadTextureFile rebuilds them.
        if (element.file && element.frame >= 0
            && static_cast<size_t>(element.frame) < element.file->textures.size())
            return element.file->textures[element.frame];
        return 0;
    case TEXTURE_KIND_GL:
        return element.texture;
    default:
        return 0;
    }
}

void TextureResourceStore::clear() {
    // Kept files lose only their GL textures; everything else is released.
    for (TextureResource& element : slots) {
        // Kept files keep their object and load options, so a later reload can rebuild them.
        if (element.kind == TEXTURE_KIND_FILE_FRAME && element.file && element.file->keepOnClear)
            element.file->deleteTextures();
        else
            releaseElement(element);
    }
    // Only the unbroken run of kept entries from handle 1 survives, in its order.
    std::vector<TextureResource> kept;
    // Handle 0 is skipped, and the scan stops at the first entry that is not a kept file frame:
    // with kept frames at 1 and 2, a raw texture at 3 and a kept frame at 4, only 1 and 2 survive,
    // and 4 goes with the reset.
    for (size_t handle = 1; handle < slots.size(); ++handle) {
        const TextureResource& element = slots[handle];
        if (!inUse[handle] || element.kind != TEXTURE_KIND_FILE_FRAME || !element.file
            || !element.file->keepOnClear)
            break;
        // The copy holds its own share of the file, so the file outlives reset.
        kept.push_back(element);
    }
    reset();
    // The run began at handle 1 without gaps, so allocating in order after the reset gives each
    // survivor the handle it had.
    for (TextureResource& element : kept)
        slots[alloc()] = std::move(element);
}

void TextureResourceStore::releaseGLTextures() {
    // Files keep their handles and options; reloadMissingTextures later finds their empty texture
    // lists and rebuilds them.
    for (TextureResource& element : slots)
        if (element.kind == TEXTURE_KIND_FILE_FRAME && element.file)
            element.file->deleteTextures();
    // Raw textures cannot be rebuilt, so their handles die with the context. They join the
    // end of the free list in ascending order: handles freed earlier are reused first.
    for (size_t handle = 1; handle < slots.size(); ++handle) {
        if (!inUse[handle] || slots[handle].kind != TEXTURE_KIND_GL)
            continue;
        releaseElement(slots[handle]);
        inUse[handle] = false;
        // With raw textures at 3 and 5 and an earlier free list holding 7, the list becomes 5, 3,
        // 7.
        freeSlots.insert(freeSlots.begin(), static_cast<int32_t>(handle));
    }
}

void TextureResourceStore::reloadMissingTextures() {
    // By index: a reload runs owner code and must not be left holding a stale reference.
    for (size_t handle = 0; handle < slots.size(); ++handle) {
        // The shared_ptr copy keeps the file alive even if the reload changes the slot it came
        // from.
        std::shared_ptr<TextureFile> file = slots[handle].file;
        // Once a strip's first frame has reloaded it, the file's textures are no longer empty, so
        // the other frames sharing it skip it when the load gave frames.
        if (slots[handle].kind == TEXTURE_KIND_FILE_FRAME && file && file->textures.empty())
            reloadTextureFile(file);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading files

std::unique_ptr<IImage> TextureResourceStore::loadImageFile(const std::string& fileName,
                                                            const TextureLoadOptions& options) {
    // Without a file system the stream is null, and the call ends as for a file that cannot be
    // opened: logged, with a null image.
    std::unique_ptr<std::istream> stream = fileSystem ? fileSystem->openForInput(fileName) : nullptr;
    if (!stream) {
        debugOutput("Unable to open file stream");
        return nullptr;
    }
    std::unique_ptr<IImage> image = loadImage(*stream, fileName, false);
    // The stream is closed as soon as the pixels are decoded, before the colour key and any
    // splitting.
    stream.reset();
    if (!image) {
        debugOutput("Image failed to load correctly");
        return nullptr;
    }
    // The key is applied to the whole image before splitting, so every frame of a strip gets the
    // same key.
    if (options.useColourKey)
        image = imageApplyColourKey(std::move(image), options.keyColour);
    return image;
}

std::vector<std::unique_ptr<IImage>> TextureResourceStore::loadFrames(
    const std::string& fileName, const TextureLoadOptions& options) {
    std::vector<std::unique_ptr<IImage>> frames;
    std::unique_ptr<IImage> image = loadImageFile(fileName, options);
    if (!image)
        return frames;
    frames = imageSplitTiles(*image, options.frameWidth, options.frameHeight);
    image.reset();
    // Only trailing frames go: with frames A, blank, B, blank, blank, the strip keeps three
    // frames, the inner blank one included.
    if (options.trimBlankFrames)
        while (!frames.empty() && imageAlphaAllZero(*frames.back()))
            frames.pop_back();
    return frames;
}

int TextureResourceStore::countFrames(const std::string& fileName,
                                      const TextureLoadOptions& options) {
    // The file is decoded and split in full, but nothing reaches GL, so no current context is
    // needed.
    return static_cast<int>(loadFrames(fileName, options).size());
}

void TextureResourceStore::reloadTextureFile(const std::shared_ptr<TextureFile>& file) {
    if (!file)
        return;
    // Old textures go first, so a reload never leaves a second set behind; if loading fails, the
    // list stays empty and every frame looks up as 0.
    file->deleteTextures();
    std::vector<std::unique_ptr<IImage>> images;
    if (file->isFrameStrip) {
        // The file itself is passed as its TextureLoadOptions base, so its colour key, frame size
        // and trimming apply.
        images = loadFrames(file->filename, *file);
    } else if (std::unique_ptr<IImage> image = loadImageFile(file->filename, *file)) {
        images.push_back(std::move(image));
    }
    for (std::unique_ptr<IImage>& image : images) {
        image = imageResizePowerOfTwo(std::move(image));
        // A failed upload still pushes its 0, keeping frame numbers lined up with texture indices.
        file->textures.push_back(createTextureFromImage(*image, file->mipmap, file->linearFilter));
        image.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Upload

unsigned int TextureResourceStore::createTextureFromImage(const IImage& image, bool mipmap,
                                                          bool linear) {
    GLenum format;
    std::vector<unsigned char> expanded;
    const unsigned char* pixels = image.pixels();
    // A negative width or height counts as 0 pixels, so the grey expansion then writes nothing.
    size_t count = size_t(image.width() > 0 ? image.width() : 0)
                   * size_t(image.height() > 0 ? image.height() : 0);
    switch (image.format()) {
    case IMAGE_FORMAT_RGBA:
        format = GL_RGBA;
        break;
    case IMAGE_FORMAT_RGB:
        format = GL_RGB;
        break;
    case IMAGE_FORMAT_GREY:
        // The core profile has no luminance format: grey becomes opaque RGBA.
        format = GL_RGBA;
        // Each grey byte fills red, green and blue with full alpha: grey 200 becomes 200, 200,
        // 200, 255.
        expanded.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            expanded[i * 4] = expanded[i * 4 + 1] = expanded[i * 4 + 2] = pixels[i];
            expanded[i * 4 + 3] = 255;
        }
        pixels = expanded.data();
        break;
    default:
        debugOutputError("Unknown pixel format: " + intToString(image.format()));
        return 0;
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The new texture stays bound on return; the previous binding is not restored.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        // With mipmaps, minification picks the nearest level and filters within it only when
        // linear is set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    }
    // Rows are packed; programs share this state through the GL library, so it goes back.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Alignment 1 lets rows of any byte width, such as an RGB row 3 pixels wide (9 bytes), be read
    // without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width(), image.height(), 0,
                 format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // Mipmaps are built from level 0, so this must follow the upload.
    if (mipmap)
        glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}
