// Saves the page the menu editor works on as a menu description file that the loader reads back: a language line,
// the page as an included block, one block per element written from a file, and "END". Captions and tooltips are
// written as keys of the front-end menu's language file. Also the extraction of each type's description record
// from a live element, which the editor's "Duplicate" hands to the page's factory.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "gui/Language.h"
#include "gui/MenuDescs.h"
#include "gui/MenuFlags.h"  // EditedMenuPage, ActiveGameMenu

class cFile;
class cImageGrid;
class cMenuControll;
class cMenuObject;
class cMenuPage;

// The folder the editor started in, which every load and save of the editor is relative to.
constexpr int EDITOR_START_DIRECTORY_SIZE = 256;
extern char EditorStartDirectory[EDITOR_START_DIRECTORY_SIZE];

// The writer's file choice: the chosen path, or false for a cancel. The editor binds it to the save-file dialog;
// unbound, it cancels. Returns the previous binding.
using DescriptionFileChooser = std::function<bool(std::string& path)>;
DescriptionFileChooser SetDescriptionFileChooser(DescriptionFileChooser chooser);

void GenerateMenuDescription();
// One line, any length, ended by CR LF; nothing without a file.
void WriteDescriptionLine(cFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

sLabelDesc GetLabelDesc(const cMenuObject* element);
sLabelDesc GetInputBoxDesc(const cMenuObject* element);
sImageDesc GetImageDesc(const cMenuObject* element);
sLayerDesc GetLayerDesc(const cMenuObject* element);
sTextManagerDesc GetTextManagerDesc(const cMenuObject* element);
sImageGridDesc GetImageGridDesc(const cMenuObject* element);
sButtonDesc GetButtonDesc(const cMenuObject* element);
// The linked scroll bar is kept by name.
sListBoxDesc GetListBoxDesc(const cMenuObject* element);
sScrollBarDesc GetScrollBarDesc(const cMenuObject* element);
// The maximum is the largest value plus one, the exclusive maximum the loader reads.
sScrollBarDesc GetHScrollBarDesc(const cMenuObject* element);
sFrameDesc GetFrameDesc(const cMenuObject* element);

// The block bodies of the types, from their records. `language` turns captions and tooltips into keys.
struct sDescriptionOutput {
  cFile* file;
  const sLanguageRecord* language;
  const char* pageName;
};
void WriteLabelLines(const sDescriptionOutput& out, const sLabelDesc& d, bool inputBox);
void WriteImageLines(const sDescriptionOutput& out, const sImageDesc& d);
void WriteLayerLines(const sDescriptionOutput& out, const sLayerDesc& d);
void WriteButtonLines(const sDescriptionOutput& out, const sButtonDesc& d);
void WriteFrameLines(const sDescriptionOutput& out, const sFrameDesc& d);
void WriteTextManagerLines(const sDescriptionOutput& out, const sTextManagerDesc& d);
void WriteImageGridLines(const sDescriptionOutput& out, const sImageGridDesc& d, const cImageGrid* grid);
// Each row holds its column texts and its selectable flag; the rows are written only on a Yes to the question.
struct sListBoxRow {
  std::vector<std::string> columns;
  int selectable;
};
// Every row of a list box, its columns up to the list's column count; none for another element.
std::vector<sListBoxRow> GetListBoxRows(const cMenuObject* element);
// "@ ", each of the first `columns` texts in double quotes and a blank, then "@": one row as the loader's
// tokenizer reads it back (also the editor's text for a list box's rows).
std::string ListBoxRowText(const sListBoxRow& row, int columns);
void WriteListBoxLines(const sDescriptionOutput& out, const sListBoxDesc& d, const std::vector<sListBoxRow>& rows);
// Vertical or horizontal; `base` is the bar's "Base" grid or null.
void WriteScrollBarLines(const sDescriptionOutput& out, const sScrollBarDesc& d, bool horizontal,
                         const cImageGrid* base);
