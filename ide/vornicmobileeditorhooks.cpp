// The main window's hooks on the output window: the GL objects it owns are made when a
// window opens and released before it closes; a presented frame ends the time slice.
#include <GL/glew.h>

#include "base/qt/messagebox.h"
#include "host/basic2dshader.h"
#include "host/opengltextgrid.h"
#include "host/vrnctexturestore.h"
#include "ide/vornicmobileeditor.h"

void VornicMobileEditor::outputWindowCreated() {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    textGrid->createBuffers();
    shader->error = false;
    shader->build();
    if (shader->error) showMessageBox("Error compiling shader: " + shader->getError());
}

void VornicMobileEditor::outputWindowClosing() {
    shader->freeProgram();
    // A recreated window reloads the same files; otherwise only the kept entries stay.
    if (recreatingWindow)
        textureStore->releaseGLTextures();
    else
        textureStore->clear();
    textGrid->freeBuffers();
    glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
    glBindVertexArray(0);
}

void VornicMobileEditor::outputWindowFocusChanged(bool focused) {
    // Losing the focus is reported to programs once the mobile library is in the system.
    (void)focused;
}
