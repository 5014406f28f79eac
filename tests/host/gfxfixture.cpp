// Shared pieces of the 2D drawing tests.
#include "gfxfixture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <sstream>

#include "base/debuglog.h"

// A name not in the map gives null, with getError reporting "No such file"; the stream holds its
// own copy of the text, so later changes to the map do not reach an open stream.
std::unique_ptr<std::istream> MemoryFileSystem::openForInput(std::string path) {
    auto it = files.find(path);
    if (it == files.end())
        return nullptr;
    return std::make_unique<std::istringstream>(it->second);
}

CaughtDebugLog::CaughtDebugLog() {
    // The sink captures this, so the log must not outlive the object; the destructor removes it.
    setDebugSink([this](const std::string& line) { lines.push_back(line); });
}

CaughtDebugLog::~CaughtDebugLog() {
    setDebugSink(nullptr);
}

std::string CaughtDebugLog::text() const {
    // Lines are joined with nothing between them, relying on each line's own ending.
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

std::unique_ptr<Image> solidImage(int width, int height, Rgba colour) {
    auto image = std::make_unique<Image>(IMAGE_FORMAT_RGBA, width, height);
    unsigned char* p = image->pixels();
    // Four bytes a pixel in R, G, B, A order, each channel cast to a byte.
    for (int i = 0; i < width * height; ++i) {
        p[i * 4] = static_cast<unsigned char>(colour.r);
        p[i * 4 + 1] = static_cast<unsigned char>(colour.g);
        p[i * 4 + 2] = static_cast<unsigned char>(colour.b);
        p[i * 4 + 3] = static_cast<unsigned char>(colour.a);
    }
    return image;
}

std::unique_ptr<Image> glyphSheet(int cellSize, const std::function<bool(int, int, int)>& ink) {
    int side = cellSize * 16;
    auto image = std::make_unique<Image>(IMAGE_FORMAT_RGBA, side, side);
    unsigned char* p = image->pixels();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (ink((y / cellSize) * 16 + x / cellSize, x % cellSize, y % cellSize)) {
                unsigned char* texel = p + (size_t(y) * side + x) * 4;
                texel[0] = texel[1] = texel[2] = texel[3] = 255;
            }
    return image;
}

std::unique_ptr<Image> testSheet() {
    // Eight-pixel cells: codes up to 32 stay blank, and 'H' is inked only for x below 4.
    return glyphSheet(8, [](int c, int x, int) { return c > 32 && (c != 'H' || x < 4); });
}

void Gfx2DFixture::SetUp() {
    GlFixture::SetUp();
    files = std::make_shared<MemoryFileSystem>();
    store = std::make_shared<VrncTextureStore>(files, std::shared_ptr<IImage>(testSheet()));
    auto charset = std::make_shared<TextureFile>(VrncTextureStore::charsetName);
    charset->keepOnClear = true;
    // The charset is the first entry added, so it must get handle 1; keepOnClear lets it survive
    // the store->clear in openGrid.
    EXPECT_EQ(store->addFileFrame(charset, 0), charsetHandle);
    // Built with false, the shader gets its program only in contextCreated, once a window and its
    // context exist.
    shader = std::make_shared<Basic2DShader>(false);
    grid = std::make_shared<OpenGLTextGrid>(shader, store, charsetHandle, 48, 64, 16, 16, false);
}

void Gfx2DFixture::TearDown() {
    // Destroying the window first runs contextClosing, which still uses grid, shader and store, so
    // they are reset only afterwards.
    GlFixture::TearDown();
    grid.reset();
    shader.reset();
    store.reset();
}

void Gfx2DFixture::contextCreated(GLFWwindow*) {
    shader->build();
    grid->createBuffers();
    // Only a recreate reloads, restoring the textures that contextClosing released while keeping
    // their entries.
    if (recreating)
        store->reloadMissingTextures();
}

void Gfx2DFixture::contextClosing(GLFWwindow*) {
    // A recreate drops only the GL textures and keeps every entry; a plain close clears the store,
    // keeping only entries marked keepOnClear.
    if (recreating)
        store->releaseGLTextures();
    else
        store->clear();
    grid->freeBuffers();
    shader->freeProgram();
}

void Gfx2DFixture::recreateWindow() {
    // The size is read before the window goes, since the new window must match it.
    int width = display->width(), height = display->height();
    // The flag spans both the destroy and the create so that both hooks take the keep-and-reload
    // branch.
    recreating = true;
    display->destroyWindow();
    display->createWindow(width, height);
    recreating = false;
    // The closing hook released the old read-back framebuffer, so the new context needs one of its
    // own.
    bindReadbackFramebuffer();
}

void Gfx2DFixture::openGrid(int width, int height, int rows, int columns) {
    openWindow(width, height);
    // As at a program start: only the kept entries, rebuilt in this context.
    store->clear();
    store->reloadMissingTextures();
    grid->resize(rows, columns);
}

void Gfx2DFixture::clearTo(Rgba colour) {
    // Clears whichever framebuffer is bound, which after openWindow is the read-back one.
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Rgba Gfx2DFixture::cellPixel(int column, int row, double fx, double fy) {
    // A 128 by 64 window with 8 columns and 4 rows has 16 by 16 cells, so the centre of column 2,
    // row 1 is pixel (40, 24).
    double cellWidth = double(display->width()) / grid->columns;
    double cellHeight = double(display->height()) / grid->rows;
    return pixelAt(int((column + fx) * cellWidth), int((row + fy) * cellHeight));
}
