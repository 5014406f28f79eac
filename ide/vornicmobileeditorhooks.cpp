// The main window's hooks on the output window: the GL objects it owns are made when a
// window opens and released before it closes; a presented frame ends the time slice; an
// ended program's window shows its last frame again; a lost focus is the phone's suspension.
#include <GL/glew.h>

#include "base/qt/messagebox.h"
#include "host/basic2dshader.h"
#include "host/openglspriteengine.h"
#include "host/opengltextgrid.h"
#include "host/vrnctexturestore.h"
#include "ide/vornicmobileeditor.h"
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"

void VornicMobileEditor::outputWindowCreated() {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    textGrid->createBuffers();
    spriteEngine->createBuffers();
    presentedFrame.createBuffers();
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
    spriteEngine->freeBuffers();
    presentedFrame.freeBuffers();
    glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
    glBindVertexArray(0);
}

// What a phone reports when the user leaves the program: programs may pause themselves.
void VornicMobileEditor::outputWindowFocusChanged(bool focused) {
    if (!focused) mobileNotifyProgramSuspended(true);
}

// While a program runs or is paused its own frames are all the window shows; after it, the
// last one it presented.
void VornicMobileEditor::outputWindowRefreshNeeded() {
    if (runState != Stopped || !display->window) return;
    presentedFrame.show(display->width(), display->height(), [this] { display->swapBuffers(); });
}
