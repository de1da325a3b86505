// The HUD's minimap records: their icon elements on the Minimap page and their in-world markers.
#include <cstring>

#include "gui/MenuDescs.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "kernel/Log.h"
#include "menus/GameImage.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/MinimapIcon.h"

namespace {
// Keeps a doubly linked list of nodes, each tying a minimap record to its icon on the Minimap
// page. A new record goes on the tail, and unlinking drops its markers, its icon and its node but
// leaves the record itself to be deleted separately. The two in-world markers are images made on
// demand and stored in the record, so the setters do nothing until the matching create call has
// run. Drawing walks the same list, which means an unlinked record is no longer drawn.
constexpr const char* MARKER_TEXTURE = "Graphics\\MenuTextures\\HUD_all.tga";
constexpr float PICKUP_MARKER_LIFT = 2.0f;

// A marker's rectangle on the shared texture, its opacity and its size. The pickup look, for
// instance, cuts out 446 - 427 = 19 by 157 - 132 = 25 texture units.
struct sMarkerLook {
  float left, top, right, bottom;
  int alpha;
  float width, height;
};
constexpr sMarkerLook PICKUP_LOOK = {427, 132, 446, 157, 255, 0.25f, 0.25f};
constexpr sMarkerLook OBJECTIVE_LOOK = {150, 491, 151, 492, 180, 1.0f, 0.125f};

// The marker starts at the origin with a scale of 1; the record's own position is not used, so the
// caller has to place it afterwards. The caller owns the returned image.
cGameImage* MakeMarker(const sMarkerLook& look) {
  sGameImageDesc desc{};
  // The descriptor was zeroed and the last byte is never written, so the name stays terminated.
  std::strncpy(desc.textureName, MARKER_TEXTURE, sizeof desc.textureName - 1);
  desc.textureTopLeft.Set(look.left, look.top, 0);
  desc.textureBottomRight.Set(look.right, look.bottom, 0);
  desc.position.Set(0, 0, 0);
  desc.scale.Set(1, 1, 1);
  desc.colour = 0xFFFFFF;
  desc.alpha = look.alpha;
  desc.width = look.width;
  desc.height = look.height;
  auto* marker = new cGameImage;
  marker->Create(desc);
  return marker;
}

// Takes the pointer by reference and nulls the caller's field, which makes a second release of the
// same marker harmless.
void FreeMarker(cGameImage*& marker) {
  if (!marker) return;
  marker->Release();
  delete marker;
  marker = nullptr;
}
}  // namespace

// Returns null when a second own-player record is asked for. Without a Minimap page the record is
// still made and listed, but with no icon.
sMinimapObject* cHud::AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) {
  if (own) {
    if (OwnPlayerIconExists == 1) {
      logWrite("***\tError: Iam Object is Exist!!! Object skipped!!! ");
      return nullptr;
    }
    OwnPlayerIconExists = 1;
  }
  auto* object = new sMinimapObject{kind, position, team, shown ? 1 : 0, 0, cVector(0, 0, 0), own ? 1 : 0, nullptr, nullptr};
  sMenuNode* iconNode = nullptr;
  if (cMenuPage* page = Pages[HUD_PAGE_MINIMAP]) {
    sImageDesc desc{};
    std::strcpy(desc.name, "MinimapObject");
    desc.opacity = 120;
    desc.texTopLeft.Set(413, 3, 0);
    desc.texBottomRight.Set(424, 14, 0);
    desc.width = desc.height = -1;
    std::strcpy(desc.group, "MinimapGroup");
    // Kinds 0 and 15 are the ones ClickSpawnBase accepts as bases; they go on the base layer, the
    // rest on the objects layer.
    sMenuNode* layer = page->FindByName(kind == 0 || kind == 15 ? "MinimapBaseLayer" : "MinimapObjectsLayer");
    desc.layer = layer ? layer->element : nullptr;
    auto* icon = new cMinimapIcon;
    icon->Init(desc, object);
    iconNode = page->AddMinimapIcon(icon);
  }
  // The node takes the old tail as its previous one, so the tail may move only after this.
  auto* node = new sMinimapNode{object, iconNode, nullptr, MinimapTail};
  (MinimapTail ? MinimapTail->next : MinimapHead) = node;
  MinimapTail = node;
  // Kept as it always was: the other page's order, harmless since the icon's own page sorted itself.
  if (Pages[HUD_PAGE_IN_GAME_OBJECTS]) Pages[HUD_PAGE_IN_GAME_OBJECTS]->SortByZOrder();
  return object;
}

// Returns 1 if the record was in the list and 0 otherwise. The record stays allocated either way.
int cHud::UnlinkMinimapObject(sMinimapObject* object) {
  if (!object) return 0;
  // Done before the search, so a record whose node is already gone still frees the single
  // own-player slot.
  if (object->own == 1) OwnPlayerIconExists = 0;
  sMinimapNode* n = MinimapHead;
  while (n && n->object != object) n = n->next;
  if (!n) return 0;
  ReleaseObjectiveMarker(object);
  ReleasePickupMarker(object);
  (n->previous ? n->previous->next : MinimapHead) = n->next;
  (n->next ? n->next->previous : MinimapTail) = n->previous;
  // Both spawn base pointers refer to nodes, not records, and would dangle once this node is
  // deleted.
  if (SelectedSpawnBase == n) SelectedSpawnBase = nullptr;
  if (PendingSpawnBase == n) PendingSpawnBase = nullptr;
  if (n->icon && Pages[HUD_PAGE_MINIMAP]) Pages[HUD_PAGE_MINIMAP]->Remove(n->icon);
  delete n;
  return 1;
}

// The record is deleted last, because unlinking still reads its markers and its own flag. The
// pointer is invalid to the caller afterwards.
void cHud::RemoveMinimapObject(sMinimapObject* object) {
  if (!object) return;
  if (!UnlinkMinimapObject(object)) {
    // A record the HUD let go of already (its end cleared the list): only its markers may be left.
    ReleaseObjectiveMarker(object);
    ReleasePickupMarker(object);
  }
  delete object;
}

// Searches the list from its head. The result is null for an unlisted record, a record without an
// icon, or an element of another type.
cMinimapIcon* cHud::IconOf(const sMinimapObject* object) const {
  for (const sMinimapNode* n = MinimapHead; n; n = n->next)
    if (n->object == object && n->icon) return dynamic_cast<cMinimapIcon*>(n->icon->element);
  return nullptr;
}

bool cHud::IconUnderMouse(const sMinimapNode* node) const {
  if (!node || !node->icon || !node->icon->element) return false;
  auto* icon = dynamic_cast<cMinimapIcon*>(node->icon->element);
  return icon && icon->IsVisible() && icon->Contains(MenuMouseX, MenuMouseY);
}

// Replaces an existing marker rather than leaking it, so a new call also resets position, scale
// and visibility settings made on the old one.
void cHud::CreatePickupMarker(sMinimapObject* object) {
  if (!object) return;
  FreeMarker(object->pickupMarker);
  object->pickupMarker = MakeMarker(PICKUP_LOOK);
}

void cHud::CreateObjectiveMarker(sMinimapObject* object) {
  if (!object) return;
  FreeMarker(object->objectiveMarker);
  object->objectiveMarker = MakeMarker(OBJECTIVE_LOOK);
}

void cHud::ReleasePickupMarker(sMinimapObject* object) {
  if (object) FreeMarker(object->pickupMarker);
}

void cHud::ReleaseObjectiveMarker(sMinimapObject* object) {
  if (object) FreeMarker(object->objectiveMarker);
}

// The marker floats above the given point: a height of 10 puts it at 12.
void cHud::SetPickupMarkerPosition(sMinimapObject* object, const cVector& at) {
  if (object && object->pickupMarker) object->pickupMarker->SetPosition(cVector(at.x, at.y + PICKUP_MARKER_LIFT, at.z));
}

void cHud::SetObjectiveMarkerPosition(sMinimapObject* object, const cVector& at) {
  if (object && object->objectiveMarker) object->objectiveMarker->SetPosition(at);
}

void cHud::SetObjectiveMarkerScale(sMinimapObject* object, const cVector& scale) {
  if (object && object->objectiveMarker) object->objectiveMarker->SetScale(scale);
}

void cHud::ShowPickupMarker(sMinimapObject* object, bool on) {
  if (object && object->pickupMarker) object->pickupMarker->SetVisible(on ? 1 : 0);
}

void cHud::ShowObjectiveMarker(sMinimapObject* object, bool on) {
  if (object && object->objectiveMarker) object->objectiveMarker->SetVisible(on ? 1 : 0);
}

void cHud::SetObjectiveMarkerColour(sMinimapObject* object, u32 colour) {
  if (object && object->objectiveMarker) object->objectiveMarker->SetColour(colour);
}

void cHud::SetObjectiveMarkerAlpha(sMinimapObject* object, int alpha) {
  if (object && object->objectiveMarker) object->objectiveMarker->SetAlpha(alpha);
}

void cHud::DrawGameImages() {
  for (sMinimapNode* n = MinimapHead; n; n = n->next) {
    if (!n->object) continue;
    if (n->object->pickupMarker) n->object->pickupMarker->Draw();
    if (n->object->objectiveMarker) n->object->objectiveMarker->Draw();
  }
}
