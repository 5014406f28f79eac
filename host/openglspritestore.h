// The handles programs name sprites and tile maps by. Releasing an element deletes its object,
// which unlinks itself from the draw list.
#pragma once

#include "host/openglspritebase.h"
#include "vm/vmresourcestore.h"

class OpenGLSpriteStore : public vmPointerResourceStore<OpenGLSpriteBase> {};
