/*
 * Loads the effects placed in a level and passes start, drawing and shutdown on to the five kinds.
 * A file or a text in memory goes through one parser: ReadPlacements walks the "cEffects" blocks,
 * and ReadEntry stores what it reads in the placement group of the matching kind. LoadDefinitions
 * then uses the same parser for the kinds' own files, and the instances are built last. Entries
 * depend on their order in the text, since position, size and type carry over from one to the
 * next.
 */
#include "effects/Effects.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "effects/ParticleFamily.h"
#include "kernel/Log.h"

namespace {

constexpr int PLACEMENT_TOKEN_BUFFER = 2048;
// A "Size" of 400 in the file becomes 400 * 0.0025 = 1.0.
constexpr float SIZE_SCALE = 0.0025f;
// The last fire entry is written over by every fire after it and never counted.
constexpr int FIRES_DRAWN = PLACEMENTS - 1;

// In the order of KEYWORDS, because ReadPlacements passes the index of the matching word on as the
// kind.
enum ePlacedKeyword { PLACED_FIRE, PLACED_SMOKE, PLACED_ELECTRIC, PLACED_BOOM, PLACED_KEYWORDS };
constexpr const char* KEYWORDS[PLACED_KEYWORDS] = {"cFire", "cSmoke", "cElectric", "cBoom"};

bool Is(const cFileParser& p, const char* text) { return std::strcmp(p.Token(), text) == 0; }

}  // namespace

bool cEffects::Init(int capacity, int second) {
  cEffectFamily::Init(capacity, second);
  fire.Init();
  smoke.Init();
  electric.Init();
  boom.Init();
  signal.Init();
  return true;
}

void cEffects::Done() {
  cEffectFamily::Done();
  fire.Done();
  smoke.Done();
  electric.Done();
  boom.Done();
  signal.Done();
}

// Stops on the matching brace itself. The caller's loop then reads the next token, so that brace
// is not taken for the end of the enclosing block. Running out of tokens ends it too.
void cEffects::SkipBlock() {
  if (!Is(parser, "{")) return;
  for (int depth = 1; depth > 0 && parser.GetToken(true);) {
    if (Is(parser, "{")) ++depth;
    if (Is(parser, "}")) --depth;
  }
}

void cEffects::LoadPlacement(const char* path) {
  if (EffectsProbe) EffectsProbe("Effects.LoadPlacement", 0);
  parser.Init(PLACEMENT_TOKEN_BUFFER);
  // A level without the file has no placed effects: the reading below finds no token.
  if (path) parser.ParseFile(path);
  ReadPlacements(path ? path : "");
}

void cEffects::LoadPlacementText(const void* text, int size) {
  parser.Init(PLACEMENT_TOKEN_BUFFER);
  parser.ParseBuffer(text, size);
  ReadPlacements("(text)");
}

void cEffects::ReadPlacements(const char* name) {
  // Six groups for five kinds, because smoke keeps its type 1 in a second group.
  for (sPlacementGroup* g : {&fire.Arrays().group, &smoke.Arrays().group, &smoke.SecondArrays().group,
                             &electric.Arrays().group, &boom.Arrays().group, &signal.Arrays().group})
    g->count = 0;
  // What an entry leaves out comes from the entry before it in the same file.
  float position[3] = {0, 0, 0};
  float size = 0;
  int type = 0;
  bool logged = false;
  while (parser.GetToken(true)) {
    if (!Is(parser, "cEffects") || !parser.GetToken(true)) continue;  // the block's brace
    while (parser.GetToken(true) && !Is(parser, "}")) {
      // A word that is no keyword is passed over, and the block after it is skipped whole here, so
      // keywords nested inside it place nothing.
      if (Is(parser, "{")) {
        SkipBlock();
        continue;
      }
      for (int k = 0; k < PLACED_KEYWORDS; ++k) {
        if (!Is(parser, KEYWORDS[k])) continue;
        ReadEntry(k, position, size, type, logged, name);
        break;
      }
    }
  }
  // The definitions are read through this same parser, so the placement text is closed first.
  parser.Done();
  LoadDefinitions();
  fire.BuildInstances();
  electric.BuildInstances();
  smoke.BuildInstances();
  boom.BuildInstances();
  signal.BuildInstances();
}

void cEffects::ReadEntry(int kind, float position[3], float& size, int& type, bool& logged, const char* name) {
  // If the text ends inside the entry, the loop is left and the entry is still placed with the
  // values held by then.
  if (parser.GetToken(true)) {  // the entry's brace
    while (parser.GetToken(true) && !Is(parser, "}")) {
      if (Is(parser, "{")) {
        SkipBlock();
      } else if (Is(parser, "Position")) {
        if (!parser.GetToken(true)) break;
        int read = 0;
        // One token is passed over before the three numbers and one after them.
        for (; read < 3 && parser.GetToken(true); ++read) position[read] = DefinitionFloat(parser.Token());
        if (read < 3 || !parser.GetToken(true)) break;
      } else if (Is(parser, "Size")) {
        if (!parser.GetToken(true)) break;
        size = DefinitionFloat(parser.Token()) * SIZE_SCALE;
      } else if (Is(parser, "Type") && (kind == PLACED_SMOKE || kind == PLACED_BOOM)) {
        // Smoke and bursts share the carried type: a "cBoom" without "Type" that follows a
        // "cSmoke" of type 1 becomes a signal light. A "Type" inside a fire or a spark leaves it
        // unchanged.
        if (!parser.GetToken(true)) break;
        type = DefinitionInt(parser.Token());
      } else if (Is(parser, "Direction") && kind == PLACED_ELECTRIC) {
        int read = 0;
        while (read < 5 && parser.GetToken(true)) ++read;
        if (read < 5) break;
      }
    }
  }
  sPlacementGroup* group = nullptr;
  if (kind == PLACED_FIRE) group = &fire.Arrays().group;
  if (kind == PLACED_ELECTRIC) group = &electric.Arrays().group;
  // Another type, such as 2, finds no group and the entry is dropped, but its values still carry
  // over to the next one.
  if (kind == PLACED_SMOKE && (type == 0 || type == 1))
    group = type == 0 ? &smoke.Arrays().group : &smoke.SecondArrays().group;
  if (kind == PLACED_BOOM && (type == 0 || type == 1)) group = type == 0 ? &boom.Arrays().group : &signal.Arrays().group;
  if (!group) return;
  const sPlacement placement{position[0], position[1], position[2], size};
  if (kind == PLACED_FIRE) {
    // The count stops at PLACEMENTS - 1, which is also the last index, so further fires land there
    // without raising it.
    group->entries[group->count < FIRES_DRAWN ? group->count++ : FIRES_DRAWN] = placement;
    return;
  }
  if (group->count >= PLACEMENTS) {
    // Reported once per load, whichever kind overflows first.
    if (!logged) logWrite("***\t%s: more than %d placements of one kind; the rest are left out.", name, PLACEMENTS);
    logged = true;
    return;
  }
  group->entries[group->count++] = placement;
}

void cEffects::LoadDefinitions() {
  // Each key gives its number of values and where they go, so the number must fit the field: 4 for
  // a colour, 3 for the diversity.
  const sBlockKey fireKeys[] = {
      {"ColorAdd", 4, fire.colorAdd}, {"ColorMul", 4, fire.colorMul}, {"DiversityXYZ", 3, fire.diversity},
      {"Gravity", 1, &fire.gravity},  {"YAdd", 1, &fire.yAdd},        {"YPos", 1, &fire.yPos},
      {"ParticleSize", 1, &fire.particleSize}};
  const sDefinitionBlock fireBlocks[] = {DefinitionBlock("cStaticFire", fireKeys)};
  ReadDefinitionBlocks(parser, "Particles\\StaticFire.dat", fireBlocks, 1);

  const sBlockKey electricKeys[] = {{"NumberofParticles", 1, &electric.numberOfParticles}};
  const sBlockKey boomKeys[] = {{"TimeScale", 1, &boom.timeScale}};
  const sDefinitionBlock staticBlocks[] = {DefinitionBlock("cElectric", electricKeys), DefinitionBlock("cBoom", boomKeys)};
  ReadDefinitionBlocks(parser, "Particles\\Static.dat", staticBlocks, 2);

  const sBlockKey signalKeys[] = {
      {"ColorAdd", 4, signal.colorAdd},   {"ColorMul", 4, signal.colorMul},         {"Up", 1, &signal.up},
      {"ScaleXYZ", 3, signal.scale},      {"Length", 1, &signal.length},            {"Gravity", 1, &signal.gravity},
      {"Vibration", 1, &signal.vibration}, {"Dynpars", 2, signal.dynpars},
      {"RotationSpeed", 1, &signal.rotationSpeed}, {"NumParams", 2, signal.numParams},
      {"TimeScale", 2, signal.timeScale}, {"Random", 1, &signal.random},
      {"ParticleSize", 1, &signal.particleSize},   {"PdScale", 1, &signal.pdScale},
      {"PdAlpha", 1, &signal.pdAlpha}};
  const sDefinitionBlock signalBlocks[] = {DefinitionBlock("cStaticSignalLike", signalKeys)};
  ReadDefinitionBlocks(parser, "Particles\\StaticSignalLike.dat", signalBlocks, 1);
}

void cEffects::Draw() {
  if (EffectsProbe) EffectsProbe("Effects.Draw", 0);
  electric.Draw();
  smoke.Draw();
  signal.Draw();
  boom.Draw();
  fire.Draw();
}

// Takes the kinds in the order Draw uses.
void cEffects::Warm() {
  for (cPlacedKind* kind : std::initializer_list<cPlacedKind*>{&electric, &smoke, &signal, &boom, &fire}) kind->Warm();
}
