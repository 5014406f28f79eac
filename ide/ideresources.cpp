// Registers the icon resource; nothing else references it, so the linker would drop it.
#include "ide/ideresources.h"

#include <QtCore/qglobal.h>

void initIdeResources() { Q_INIT_RESOURCE(ideicons); }
