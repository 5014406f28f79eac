// Shared pieces of the 2D drawing tests: files served from memory, glyph sheets made in
// memory, a caught debug log, and an output window with the shader, texture store and text
// screen built in its hooks as the main window builds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "glfixture.h"
#include "host/basic2dshader.h"
#include "host/ifilesystem.h"
#include "host/image.h"
#include "host/opengltextgrid.h"
#include "host/vrnctexturestore.h"

class MemoryFileSystem : public IReadOnlyFileSystem {
public:
    std::map<std::string, std::string> files;
    std::unique_ptr<std::istream> openForInput(std::string path) override;
    std::string getError() override { return "No such file"; }
};

// Lines written to the debug log while the object lives.
struct CaughtDebugLog {
    std::vector<std::string> lines;
    CaughtDebugLog();
    ~CaughtDebugLog();
    std::string text() const;
};

// A solid RGBA picture.
std::unique_ptr<Image> solidImage(int width, int height, Rgba colour);

// A 16 by 16 glyph sheet of cellSize pixels a cell; pixel (x, y) of the glyph for code c is
// opaque white where ink(c, x, y) holds, transparent black elsewhere.
std::unique_ptr<Image> glyphSheet(int cellSize, const std::function<bool(int c, int x, int y)>& ink);
// The sheet the text tests draw with: every code from 33 up is a solid cell, except 'H',
// whose left half only is inked.
std::unique_ptr<Image> testSheet();

// The texture store's charset handle.
constexpr int charsetHandle = 1;

class Gfx2DFixture : public GlFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the main window does in the window hooks; recreating keeps file textures.
    void contextCreated(GLFWwindow* window) override;
    void contextClosing(GLFWwindow* window) override;
    // Closes the window and opens a new one of the same size, as "recreate" does.
    void recreateWindow();

    // Opens a window of width x height and makes the text grid rows x columns.
    void openGrid(int width, int height, int rows, int columns);
    // Clears the read-back frame to the colour.
    void clearTo(Rgba colour);
    // The centre pixel of text cell (column, row), as drawn into a width x height window.
    Rgba cellPixel(int column, int row, double fx = 0.5, double fy = 0.5);

    std::shared_ptr<MemoryFileSystem> files;
    std::shared_ptr<VrncTextureStore> store;
    std::shared_ptr<Basic2DShader> shader;
    std::shared_ptr<OpenGLTextGrid> grid;

private:
    bool recreating = false;
};
