/*
 * Fills starting records for image and label pieces, which the caller adjusts and passes to the
 * piece's Init.
 */
#include "gui/PieceDesc.h"

#include "gui/Label.h"
#include "kernel/TextField.h"

sImageDesc PieceImageDesc(const char* name, float x, float y, float z, float width, float height) {
  // Fields not set below, such as the texture corners, keep the struct's defaults until the owner
  // fills them.
  sImageDesc d{};
  CopyTextField(d.name, name);
  CopyTextField(d.group, "NULL");
  d.position.Set(x, y, z);
  d.width = width;
  d.height = height;
  d.opacity = 255;
  d.color = 0xFFFFFF;
  d.visible = 1;
  // The image's "no clip rectangle" sentinel.
  d.clipRect[0] = -50;
  d.clipRect[1] = 50;
  d.clipRect[2] = 50;
  d.clipRect[3] = -50;
  return d;
}

sLabelDesc PieceLabelDesc(const char* name, const char* caption, const char* fontFile, float x, float y, float z) {
  sLabelDesc d{};
  CopyTextField(d.name, name);
  CopyTextField(d.caption, caption);
  CopyTextField(d.fontFile, fontFile);
  CopyTextField(d.group, "NULL");
  d.position.Set(x, y, z);
  // These are starting values; cPopUpMenu replaces the size and keeps the height.
  d.height = d.size = 1;
  d.visible = d.enabled = 1;
  d.opacity = 255;
  d.lengthLimit = LABEL_MAX_LENGTH;
  d.spaceChar = ' ';
  return d;
}
