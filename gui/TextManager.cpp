/*
 * Wraps a text by measuring it at each space with the first label, and passes the finished lines
 * on to be stored. Stored lines fill the rows from the top and then scroll. The labels are owned
 * here, and the row count tells how many exist, so with no rows the text calls do nothing.
 */
#include "gui/TextManager.h"

#include <cstring>

#include "kernel/FileParser.h"

void cTextManager::Init(const sTextManagerDesc& d) {
  // Frees the labels of an earlier Init before their pointers are overwritten below.
  Release();
  descriptor = d;
  SetName(d.name);
  SetPosition(d.position.x, d.position.y, d.position.z);
  SetVisible(d.visible != 0);
  SetWidth(d.width);
  // Clamped to the size of the label array, since later loops use the first `rows` entries without
  // a null test.
  rows = d.rows < 0 ? 0 : (d.rows > TEXT_MANAGER_ROWS ? TEXT_MANAGER_ROWS : d.rows);
  rowStep = d.rowsYOffset;
  for (int i = 0; i < rows; ++i) {
    cColorLabel::sInit c;
    c.fontFile = d.fontFile;
    c.layer = d.layer;
    c.size = d.size;
    c.spacing = d.spacing;
    c.color = d.color;
    c.align = d.align;
    c.width = d.width;
    c.height = d.height;
    c.texTopLeft = d.texTopLeft;
    c.texBottomRight = d.texBottomRight;
    c.position = cVector{0, -static_cast<float>(i) * rowStep, 0};
    lines[i] = new cColorLabel;
    lines[i]->Init(c);
    lines[i]->SetParent(this);
  }
  lineCount = 0;
}

void cTextManager::OnPageOffsetChanged() {
  for (cColorLabel* line : lines)
    if (line) line->SetPageOffset(pageOffset.x, pageOffset.y, pageOffset.z);
}

void cTextManager::Release() {
  for (auto*& l : lines) {
    if (l) l->Done();
    delete l;
    l = nullptr;
  }
  rows = lineCount = 0;
}

void cTextManager::Render() {
  if (!IsShown()) return;
  FrameHook();
  for (int i = 0; i < rows; ++i) lines[i]->Render();
}

void cTextManager::Clear() {
  for (int i = 0; i < rows; ++i) lines[i]->SetText("");
  lineCount = 0;
}

void cTextManager::PutLine(const std::string& text) {
  if (rows == 0) return;
  const std::string t = text.substr(0, TEXT_MANAGER_LINE);
  if (lineCount < rows) {
    lines[lineCount++]->SetText(t.c_str());
    return;
  }
  for (int j = 0; j + 1 < rows; ++j) lines[j]->SetColouredText(lines[j + 1]->GetColouredText());
  lines[rows - 1]->SetText(t.c_str());
}

void cTextManager::AddLine(const char* s) {
  if (rows == 0) return;
  PutLine(s ? s : "");
}

void cTextManager::SetText(const char* s) {
  if (rows == 0) return;
  if (!s) s = "";
  const std::string text(s, strnlen(s, TEXT_MANAGER_MAX_TEXT));
  const float w = GetWidth();
  const cColorLabel& measure = *lines[0];
  // Wrapping is decided at spaces only: the first added one closes the last word, the second
  // allows another width check after a break there.
  const std::string work = text + "  ";
  const std::string prefix = text[0] == '~' ? text.substr(0, 2) : std::string();
  std::string tag;
  bool carryPrefix = false, carryTag = false;
  size_t start = 0, lastFit = 0;

  auto emit = [&](size_t from, size_t to) {
    const std::string body = work.substr(from, to - from);
    // A part that starts with the tag sign sets its own colour, so no carried tag goes in front.
    if (!body.empty() && static_cast<u8>(body[0]) == COLOUR_TAG_SIGN) carryTag = false;
    std::string line;
    if (carryPrefix) line += prefix;
    if (carryTag) line += tag;
    PutLine(line + body);
    carryPrefix = !prefix.empty();
    carryTag = !tag.empty();
  };
  auto width = [&](size_t from, size_t to) { return measure.GetTextWidth(work.substr(from, to - from).c_str()); };

  for (size_t i = 0; i < work.size(); ++i) {
    const u8 c = static_cast<u8>(work[i]);
    if (c == COLOUR_TAG_SIGN) {
      const long end = cColorLabel::TagEnd(work.c_str(), static_cast<long>(i));
      if (end >= 0) {
        const size_t nameLen = static_cast<size_t>(end) - i - 1;
        tag = work.substr(i, (nameLen < COLOUR_TAG_NAME_MAX ? nameLen : COLOUR_TAG_NAME_MAX) + 1) + '\xA7';
        // Jumping to the tag's end keeps spaces inside its name from counting as places to break.
        i = static_cast<size_t>(end);
        continue;
      }
    }
    if (c != ' ') continue;
    // A width of 0 turns wrapping off.
    if (w == 0 || width(start, i) <= w) {
      lastFit = i;
      continue;
    }
    // Break at the last space that fitted and drop that space. The word that did not fit starts
    // the next line and is measured again at the next space.
    if (start < lastFit) {
      emit(start, lastFit);
      start = lastFit + 1;
    } else {
      // One word wider than the line: cut it after the last character that still fits (at least one character).
      // A line holds no more than 255 characters, so no longer cut is tried.
      size_t end = start + 1;
      const size_t last = i < start + TEXT_MANAGER_LINE ? i : start + TEXT_MANAGER_LINE;
      for (size_t e = start + 1; e <= last; ++e)
        if (width(start, e) <= w) end = e;
      emit(start, end);
      start = end;
    }
  }
  // Nothing is left when the last word was already emitted at an added space.
  if (start < text.size()) emit(start, text.size());
}

void cTextManager::LoadFile(const char* fileName) {
  if (rows == 0) return;
  Clear();
  cFileParser parser;
  parser.Init(2048);
  // Each token is wrapped as a text of its own and so starts a new line; a long file leaves its
  // last lines showing.
  if (parser.ParseFile(fileName))
    while (parser.GetToken(true)) SetText(parser.Token());
  parser.Done();
}
