// Records the composite elements fill for their pieces (knobs, borders, read-outs, rods): shown, opaque, white,
// unclipped, in group "NULL", without a layer; the owner sets what differs.
#pragma once
#include "gui/MenuDescs.h"

sImageDesc PieceImageDesc(const char* name, float x, float y, float z, float width, float height);
sLabelDesc PieceLabelDesc(const char* name, const char* caption, const char* fontFile, float x, float y, float z);
