// The records a menu description block fills for its element type and hands to the page's factory. The controller
// keeps one of each kind and refills it block after block: a block resets only some fields, the rest keep what the
// previous block of the same kind left.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuUtils.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

// A forward declaration is enough here because the records store only the address of a page. Code
// that reads the page's members has to include its full header.
class cMenuPage;

// The size counts the terminating zero, so a text field holds at most 255 characters. Changing it
// resizes almost every record below, as the buffers lie inside them.
constexpr int MENU_DESC_TEXT = 256;
// Room for 63 characters and the terminator. Element names mostly get 256 bytes, so a name of 64
// characters or more fits its own record but not the `parentName` of a child.
constexpr int MENU_DESC_PARENT = 64;
// Holds 31 characters and the terminator, the tightest of the three limits.
constexpr int MENU_DESC_GROUP = 32;

// Serves both labels and input boxes: GetLabelDesc and GetInputBoxDesc each return one, and
// WriteLabelLines tells them apart by a flag. It is returned by value, with more than 1600 bytes
// of text inside it, so the copy has its own strings but still points at the same page, layers and
// tooltip monitor.
struct sLabelDesc {
  char name[MENU_DESC_TEXT];
  char caption[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  char fontFile[MENU_DESC_TEXT];
  cVector position;
  cVector outPosition;
  float height;
  float size;
  float spacing;
  s32 tabStop;
  s32 align;
  u32 color;
  s32 upCase;
  u32 hiColor;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  s32 boxLengthLimit;
  cMenuPage* page;
  // A plain pointer which the record neither creates nor frees. The layer has to exist before this
  // is set and must outlive the use of the record, which matters because the record is refilled
  // rather than rebuilt.
  cMenuObject* layer;
  cMenuObject* grLayer;
  char group[MENU_DESC_GROUP];
  s32 enabled;
  char tooltip[MENU_DESC_TEXT];
  s32 inMouseLength;
  cMenuObject* tooltipMonitor;
  char slideCurve[MENU_DESC_TEXT];
  // One byte, so the range is 0 to 255 and a larger number wraps when stored: 256 becomes 0.
  u8 opacity;
  u8 opacityLow;
  s32 width;
  cMenuObject* yScroll;
  char charset[MENU_DESC_TEXT];
  s32 autoUp;
  s32 groupId;
  s32 shadow;
  s32 textXOffset;
  s32 textYOffset;
  s32 lengthLimit;
  // A single byte, so it cannot hold a character that takes several bytes in its encoding.
  u8 spaceChar;
  s32 emptyStringAccepted;
};

struct sImageDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  char shader[MENU_DESC_TEXT];
  cVector position;
  cVector outPosition;
  float width;
  float height;
  u8 opacity;
  u8 opacityLow;
  char curve[MENU_DESC_TEXT];
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  s32 pingpong;
  s32 flash;
  u32 color;
  float angle;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
  char tooltip[MENU_DESC_TEXT];
  cMenuObject* tooltipMonitor;
  float clipRect[4];  // left, top, right, bottom
  cMenuObject* yScroll;
  cMenuPage* page;
};

struct sButtonDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  char mask[MENU_DESC_TEXT];
  cVector position;
  float width;
  float height;
  s32 stateCount;
  s32 enabled;
  s32 groupId;
  s32 autoUp;
  char parentName[MENU_DESC_PARENT];
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
  s32 visible;
  s32 checked;
  float angle;
  // One rectangle for each pairing of up or down with mouse out or over, and a fifth for the
  // disabled button. A change to how the states are drawn has to keep all five in step.
  sMenuRect upMouseOut, upMouseOver, downMouseOut, downMouseOver, disabledRect;
  char tooltip[MENU_DESC_TEXT];
  cMenuObject* tooltipMonitor;
  cMenuObject* yScroll;
  cMenuPage* page;
};

struct sMenuLapDesc {
  char name[MENU_DESC_TEXT];
  char caption[MENU_DESC_TEXT];
  cVector position;
  cVector outPosition;
  s32 enabled;
  s32 sliderAlign;
  char buttonTexture[MENU_DESC_TEXT];
  char sliderTexture[MENU_DESC_TEXT];
  char oSliderTexture[MENU_DESC_TEXT];
  char mask[MENU_DESC_TEXT];
  s32 kind;
  s32 states;
  s32 tag;
  s32 value;
  s32 groupId;
  s32 function;
  u32 captionColor;
  u32 captionHiColor;
  float height;
  float width;
  cMenuPage* page;
  char parentName[MENU_DESC_PARENT];
  float captionSize;
  s32 maxValue;
  s32 step;
  char textureFile[MENU_DESC_TEXT];
  char fontFile[MENU_DESC_TEXT];
  float captionHeight;
  float captionSpacing;
  float captionYOffset;
  s32 lengthLimit;
  // Typed as a plain element, so the compiler accepts an object that is not a layer.
  cMenuObject* layer;  // "layer": the layer of the texts (caption, input, key name, read-out)
};

struct sCounterDesc {
  char name[MENU_DESC_TEXT];
  cVector position;
  char baseFile[MENU_DESC_TEXT];
  char fontFile[MENU_DESC_TEXT];
  s32 value;
};

struct sHPipeDesc {
  char name[MENU_DESC_TEXT];
  cVector position;
  cVector outPosition;
  char sliderFile[MENU_DESC_TEXT];
  char rodFile[MENU_DESC_TEXT];
  s32 tag;
};

struct sProgressBarDesc {
  char name[MENU_DESC_TEXT];
  cVector position;
  float width;
  float height;
  s32 enabled;
  s32 visible;
  s32 value;
  s32 maxValue;
  u32 color;
  s32 flash;
  char textureFile[MENU_DESC_TEXT];
  char parentName[MENU_DESC_PARENT];
  char group[MENU_DESC_GROUP];
};

struct sListBoxDesc {
  char name[MENU_DESC_TEXT];
  char fontFile[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  float width;
  float height;
  float fontSize;
  s32 rows;
  s32 columns;
  char parentName[MENU_DESC_PARENT];
  // Kept as one text rather than an array of numbers, so the entries for all columns together must
  // fit in 255 characters.
  char columnsSize[MENU_DESC_TEXT];
  // A name rather than an address, unlike `yScroll` below, so renaming the bar means changing this
  // text as well.
  char scrollBarName[MENU_DESC_TEXT];
  cMenuPage* page;
  cMenuObject* textLayer;
  cMenuObject* grLayer;
  char group[MENU_DESC_GROUP];
  u32 color;
  u32 hiColor;
  s32 sortedColumn;
  s32 visible;
  s32 enabled;
  float textYOffset;
  s32 upCase;
  char tooltip[MENU_DESC_TEXT];
  cMenuObject* tooltipMonitor;
  cMenuObject* yScroll;
};

// Other records point at a layer by address, so a layer has to be created before the elements that
// are to use it.
struct sLayerDesc {
  char name[MENU_DESC_TEXT];
  char texture[MENU_DESC_TEXT];
  char shader[MENU_DESC_TEXT];
  float angle;
  s32 function;
  s32 visible;
  char group[MENU_DESC_GROUP];
  cMenuPage* page;
  s32 releasePass;
};

struct sGridDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  float width;
  float height;
  u8 opacity;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  u32 color;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
};

struct sTextManagerDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  char fontFile[MENU_DESC_TEXT];
  cVector position;
  float height;
  float width;
  float size;
  float spacing;
  s32 align;
  u32 color;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
  s32 rows;
  float rowsYOffset;
};

struct sTextListDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  char fontFile[MENU_DESC_TEXT];
  cVector position;
  float height;
  float size;
  float spacing;
  u32 color;
  u32 hiColor;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  cMenuPage* page;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
};

// Shared by vertical and horizontal bars; nothing in the record says which one it describes, so
// WriteScrollBarLines takes that as a separate argument, along with the "Base" grid.
struct sScrollBarDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector buttonsPos;
  cVector position;
  float width;
  float height;
  u8 opacity;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  u32 color;
  cMenuPage* page;
  // For a horizontal bar this is exclusive: if the largest value is 9, GetHScrollBarDesc gives 10.
  s32 maxValue;
  s32 minValue;
  s32 value;
  cMenuObject* layer;
  cMenuObject* valueLabel;
  char group[MENU_DESC_GROUP];
  char tooltip[MENU_DESC_TEXT];
  cMenuObject* tooltipMonitor;
  cVector area;
  cMenuObject* yScroll;
};

struct sFrameDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  float width;
  float height;
  u8 opacity;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  u32 color;
  cMenuPage* page;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
};

struct sLabelBackEffectDesc {
  // Shorter than the name in the other records: 63 characters at most instead of 255.
  char name[MENU_DESC_PARENT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  float width;
  float height;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  u32 color;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
  s32 cellLifeTime;
  s32 iteration;
};

struct sPopUpMenuDesc {
  char name[MENU_DESC_TEXT];
  char fontFile[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  float size;
  cMenuObject* textLayer;
  cMenuObject* frameLayer;
  char group[MENU_DESC_GROUP];
  cMenuPage* page;
  u32 color;
  u32 hiColor;
  s32 visible;
  float textYOffset;
  s32 upCase;
  float spacing;
  char menuFile[MENU_DESC_TEXT];
};

// The cells are not part of the record, so copying it does not carry them; WriteImageGridLines
// takes the grid itself as a further argument.
struct sImageGridDesc {
  char name[MENU_DESC_TEXT];
  cVector position;
  cMenuObject* layer;
  char group[MENU_DESC_GROUP];
  cMenuPage* page;
  s32 visible;
  s32 enabled;
  s32 rows;
  s32 columns;
  s32 hAlign;
  s32 vAlign;
  char parentName[MENU_DESC_PARENT];
  u32 color;
  s32 xOffset;
  s32 yOffset;
  cMenuObject* yScroll;
};

struct s3DObjectDesc {
  char name[MENU_DESC_TEXT];
  cVector position;
  cVector scale;
  char parentName[MENU_DESC_PARENT];
  s32 visible;
  // A vector, where the image, button and layer records hold a single float, so code for their
  // `angle` cannot be reused here unchanged.
  cVector angle;
  char group[MENU_DESC_GROUP];
  char mesh[MENU_DESC_TEXT];
  char shader[MENU_DESC_TEXT];
};

// The cheat block has no record of its own: its name and cheat string go to the factory.
struct sCheatDesc {
  char name[MENU_DESC_TEXT];
  char cheatString[MENU_DESC_TEXT];
};

// One line of a cell list: the texel rectangle, a value kept with the cell, and the cell's size (-1: the
// rectangle's width or height).
struct sMenuCell {
  float left, top, right, bottom;
  u16 value;
  // Each is replaced on its own when it is -1. With left 10, right 42, top 5 and bottom 21, a
  // width of -1 means 32 and a height of -1 means 16, while a width of 40 with a height of -1
  // gives 40 by 16.
  s32 width, height;
};
