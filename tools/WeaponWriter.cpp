#include "tools/WeaponWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace weapon {

namespace {

std::string F(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

struct sBox {
  float lo[3], hi[3];
};
// A box centred on the barrel's line: `half` of its width to each side.
sBox Along(float half, float y0, float y1, float z0, float z1) { return {{-half, y0, z0}, {half, y1, z1}}; }

// A mesh of one material: its boxes share one sub-mesh, so a weapon of many parts is still one draw.
struct sMeshBoxes {
  const char* name;
  std::vector<sBox> boxes;
};

// Eight corners, twelve triangles a box; every vertex weighted to the "gun" bone. Each face turns about its outward
// normal as (b - a) x (c - a), as the level's faces do, for the renderer culls the faces that turn the other way; a
// model drawn through a mirror (`mirrored`) is wound the other way round, so that it shows the same faces.
void WriteMesh(std::ostringstream& o, const sMeshBoxes& m, bool bones, const std::string& shader = "BaseTexture base.tga",
               bool mirrored = false) {
  std::string coords, normals, uvs, indices, weights;
  static const int kFaces[12][3] = {{0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7}, {0, 5, 4}, {0, 1, 5},
                                    {2, 7, 3}, {2, 6, 7}, {0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}};
  int first = 0;
  for (const sBox& b : m.boxes) {
    for (int k = 0; k < 8; ++k) {
      const float x = k & 1 ? b.hi[0] : b.lo[0], y = k & 2 ? b.hi[1] : b.lo[1], z = k & 4 ? b.hi[2] : b.lo[2];
      coords += " " + F(x) + " " + F(y) + " " + F(z);
      normals += std::string(" ") + (k & 1 ? "0.577" : "-0.577") + (k & 2 ? " 0.577" : " -0.577") +
                 (k & 4 ? " 0.577" : " -0.577");
      uvs += std::string(" ") + (k & 1 ? "1" : "0") + " " + (k & 4 ? "1" : "0");
      weights += " 1";
    }
    for (const auto& t : kFaces)
      for (int k : {t[0], mirrored ? t[2] : t[1], mirrored ? t[1] : t[2]}) indices += " " + std::to_string(first + k);
    first += 8;
  }
  o << "  cMesh {\n    Name \"" << m.name << "\"\n    SubMeshNumber 1\n    cSubMesh {\n      Name \"" << m.name
    << "_sub\"\n      Shader { Type DIFFUSE " << shader << " }\n      Type TriangleList\n      VertexNumber " << first
    << "\n      Coordinates {" << coords << " }\n      Normals {" << normals << " }\n      Textcoord0 {" << uvs
    << " }\n      IndexNumber " << first / 8 * 36 << "\n      Indices {" << indices << " }\n";
  if (bones) o << "      WeightmapNumber 1\n      Weightmap { BoneName \"gun\" Weights {" << weights << " } }\n";
  o << "    }\n  }\n";
}

void WriteBounds(std::ostringstream& o, const std::vector<sMeshBoxes>& meshes) {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const sMeshBoxes& m : meshes)
    for (const sBox& b : m.boxes)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], b.lo[a]);
        hi[a] = std::max(hi[a], b.hi[a]);
      }
  o << "  cBoundingBox { cMin { " << F(lo[0]) << " " << F(lo[1]) << " " << F(lo[2]) << " } cMax { " << F(hi[0]) << " "
    << F(hi[1]) << " " << F(hi[2]) << " } }\n";
}

// The look of each hand weapon, so that a player sees which one he holds. Every muzzle ends at (0, 0, 0.45), where
// the shot points have always been: the looks change nothing of the play. A weapon without a look of its own is
// the plain stock box.
struct sHandLook {
  const char* name;
  std::vector<sBox> boxes;
};
const std::vector<sHandLook>& HandLooks() {
  static const std::vector<sHandLook> looks = {
      // Rifle: receiver, barrel, stock, magazine, grip, the launcher under the barrel, the sight.
      {"M4",
       {Along(0.03f, -0.05f, 0.04f, -0.08f, 0.22f), Along(0.012f, -0.012f, 0.012f, 0.22f, 0.45f),
        Along(0.022f, -0.09f, 0.02f, -0.32f, -0.08f), Along(0.018f, -0.2f, -0.05f, 0.04f, 0.11f),
        Along(0.016f, -0.14f, -0.05f, -0.06f, -0.01f), Along(0.024f, -0.075f, -0.025f, 0.14f, 0.36f),
        Along(0.008f, 0.04f, 0.08f, -0.02f, 0.12f)}},
      // Pistol, held out: slide, frame, grip, trigger guard.
      {"DESERTEAGLE",
       {Along(0.018f, -0.02f, 0.035f, 0.18f, 0.45f), Along(0.016f, -0.045f, -0.02f, 0.2f, 0.42f),
        Along(0.017f, -0.19f, -0.045f, 0.19f, 0.26f), Along(0.006f, -0.08f, -0.045f, 0.26f, 0.31f)}},
      // Hand grenade: body, fuse cap, lever.
      {"GRENADE",
       {Along(0.04f, -0.05f, 0.06f, -0.04f, 0.04f), Along(0.015f, 0.06f, 0.09f, -0.015f, 0.015f),
        Along(0.008f, 0.0f, 0.085f, 0.04f, 0.055f)}},
      // The machines' rifle: a bulky body, the barrel's shroud, a drum, a fin on top.
      {"T_RSB80",
       {Along(0.045f, -0.07f, 0.05f, -0.34f, 0.26f), Along(0.025f, -0.03f, 0.025f, 0.26f, 0.45f),
        Along(0.04f, -0.17f, -0.07f, -0.06f, 0.1f), Along(0.005f, 0.05f, 0.11f, -0.25f, 0.15f)}},
      // Launcher: a wide tube on the shoulder, two grips, the sight.
      {"EMP",
       {Along(0.065f, -0.065f, 0.065f, -0.42f, 0.45f), Along(0.018f, -0.19f, -0.065f, -0.02f, 0.04f),
        Along(0.018f, -0.16f, -0.065f, 0.16f, 0.22f), Along(0.012f, 0.065f, 0.11f, 0.05f, 0.17f)}},
      // The FK machine's twin gun and its rocket pod.
      {"FK0",
       {Along(0.06f, -0.05f, 0.04f, -0.2f, 0.15f), {{-0.045f, -0.015f, 0.15f}, {-0.02f, 0.01f, 0.45f}},
        {{0.02f, -0.015f, 0.15f}, {0.045f, 0.01f, 0.45f}}}},
      {"FK1", {Along(0.08f, -0.08f, 0.08f, -0.15f, 0.45f), Along(0.02f, 0.08f, 0.11f, -0.1f, 0.3f)}},
      // Heavy cannon: body, barrel, a coil about it, grip.
      {"VORNCANNON",
       {Along(0.07f, -0.09f, 0.07f, -0.38f, 0.2f), Along(0.035f, -0.035f, 0.035f, 0.2f, 0.45f),
        Along(0.09f, -0.06f, 0.06f, 0.05f, 0.12f), Along(0.02f, -0.2f, -0.09f, -0.1f, -0.04f)}},
      // Mine: a flat disc with its sensor.
      {"PROXY", {Along(0.09f, -0.02f, 0.02f, -0.09f, 0.09f), Along(0.015f, 0.02f, 0.06f, -0.015f, 0.015f)}},
      // Charge: a block, its detonator and aerial.
      {"PLASTIC",
       {Along(0.06f, -0.035f, 0.035f, -0.04f, 0.12f), Along(0.015f, 0.035f, 0.07f, 0.0f, 0.03f),
        Along(0.003f, 0.07f, 0.16f, 0.01f, 0.016f)}},
      // Medical case: the case, its handle and a cross on its face.
      {"MEDKIT",
       {Along(0.1f, -0.08f, 0.06f, -0.03f, 0.07f), Along(0.05f, 0.06f, 0.085f, 0.0f, 0.04f),
        Along(0.02f, -0.06f, 0.04f, 0.07f, 0.08f), Along(0.06f, -0.03f, 0.01f, 0.07f, 0.08f)}},
      // Ammunition box: box, lid, strap.
      {"AMMOPACK",
       {Along(0.08f, -0.07f, 0.07f, -0.05f, 0.12f), Along(0.085f, 0.07f, 0.09f, -0.055f, 0.125f),
        Along(0.02f, 0.09f, 0.11f, -0.03f, 0.1f)}},
      // The machines' ammunition: a canister with two rings.
      {"T_AMMO",
       {Along(0.05f, -0.1f, 0.1f, -0.05f, 0.05f), Along(0.058f, 0.05f, 0.07f, -0.058f, 0.058f),
        Along(0.058f, -0.07f, -0.05f, -0.058f, 0.058f)}},
  };
  return looks;
}

std::vector<sBox> HandBoxes(const std::string& name) {
  for (const sHandLook& look : HandLooks())
    if (name == look.name) return look.boxes;
  return {Along(0.03f, -0.06f, 0.04f, -0.3f, 0.45f)};
}

}  // namespace

const std::vector<std::string>& StateNames() {
  static const std::vector<std::string> names = {
      "WEAPON_IDLE", "WEAPON_RELOAD_FPS", "WEAPON_RELOAD_TPS", "WEAPON_LAY_RELOAD_FPS", "WEAPON_LAY_RELOAD_TPS",
      "WEAPON_FIRE", "WEAPON_LAY_FIRE",   "WEAPON_SECONDARY_FIRE", "WEAPON_LAY_SECONDARY_FIRE"};
  return names;
}

std::string ModelText(const std::string& name, bool mounted) {
  std::vector<sMeshBoxes> meshes;
  if (mounted)
    meshes = {{"Foot", {{{-0.4f, 0, -0.4f}, {0.4f, 0.1f, 0.4f}}}},
              {"Stand", {{{-0.05f, 0.1f, -0.05f}, {0.05f, 0.9f, 0.05f}}}},
              {"Gun", {{{-0.08f, 0.9f, -0.2f}, {0.08f, 1.05f, 1.0f}}}}};
  else
    meshes = {{"Body", HandBoxes(name)}};
  const float muzzle = mounted ? 1.0f : 0.45f;
  const float height = mounted ? 0.97f : 0.0f;
  std::ostringstream o;
  o << "// The " << name << " weapon model, written by ravx_weapon.\ncPrimitive {\n  Name \"" << name
    << "\"\n  Version 1.0\n  TextureLibrary \"Scene\\\\Demo\"\n  BoneNumber 2\n"
    << "  cBone {\n    Name \"gun\"\n    ChildNumber 1\n    Childs { \"bolt\" }\n"
    << "    Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 " << F(height) << " 0 1 }\n  }\n"
    << "  cBone {\n    Name \"bolt\"\n    ChildNumber 0\n    Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0.03 0 1 }\n  }\n"
    << "  RootBone \"gun\"\n  MeshNumber " << meshes.size() << "\n";
  // A weapon in hand is drawn through the x mirror its shot points are read with; a mounted gun is not.
  for (const sMeshBoxes& m : meshes) WriteMesh(o, m, true, "BaseTexture base.tga", !mounted);
  // 0 muzzle, 1 pivot, 2/3 standing shot, 4/5 lying shot, 6 case ejection.
  const struct {
    float position[3], direction[3];
  } locators[7] = {{{0, height, muzzle}, {0, 0, 1}},        {{0, mounted ? 0.9f : 0.0f, 0}, {0, 0, 1}},
                   {{0, height, muzzle}, {0, 0, 1}},        {{0, height - 0.02f, muzzle}, {0, 0, 1}},
                   {{0, height, muzzle}, {0, 0, 1}},        {{0, height - 0.02f, muzzle}, {0, 0, 1}},
                   {{0.03f, height + 0.02f, 0.05f}, {1, 0.3f, 0}}};
  o << "  LocatorNumber 7\n";
  for (int i = 0; i < 7; ++i)
    o << "  cLocator { ID " << i << " Position { " << F(locators[i].position[0]) << " " << F(locators[i].position[1])
      << " " << F(locators[i].position[2]) << " } Direction { " << F(locators[i].direction[0]) << " "
      << F(locators[i].direction[1]) << " " << F(locators[i].direction[2]) << " } }\n";
  WriteBounds(o, meshes);
  o << "}\n";
  return o.str();
}

std::string HKModelText(const std::vector<unsigned char>& physics) {
  const std::vector<sMeshBoxes> meshes = {{"Body", {{{-4, -0.8f, -1.2f}, {4, 0.7f, 1.2f}}}},
                                          {"EngineLeft", {{{-1.5f, -0.4f, -2.8f}, {2, 0.6f, -1.2f}}}},
                                          {"EngineRight", {{{-1.5f, -0.4f, 1.2f}, {2, 0.6f, 2.8f}}}},
                                          {"Gun", {{{-4.6f, -1.0f, -0.15f}, {-3.6f, -0.8f, 0.15f}}}}};
  std::ostringstream o;
  o << "// The HK machine, written by ravx_weapon.\ncPrimitive {\n  Name \"HK\"\n  Version 1.0\n"
    << "  TextureLibrary \"Scene\\\\Demo\"\n  MeshNumber " << meshes.size() << "\n";
  for (const sMeshBoxes& m : meshes) WriteMesh(o, m, false);
  struct sLocatorText {
    float position[3], direction[3];
  };
  std::vector<sLocatorText> locators = {{{-4.6f, -0.9f, 0}, {-1, 0, 0}},
                                        {{2, 0.1f, -2}, {1, 0, 0}},
                                        {{2, 0.1f, 2}, {1, 0, 0}},
                                        {{4, 0, 0}, {1, 0, 0}}};
  for (float x : {-2.0f, 0.0f, 2.0f})
    for (float z : {-1.0f, 1.0f}) locators.push_back({{x, -0.8f, z}, {0, -1, 0}});
  o << "  LocatorNumber " << locators.size() << "\n";
  for (size_t i = 0; i < locators.size(); ++i) {
    const sLocatorText& l = locators[i];
    o << "  cLocator { ID " << i << " Position { " << F(l.position[0]) << " " << F(l.position[1]) << " "
      << F(l.position[2]) << " } Direction { " << F(l.direction[0]) << " " << F(l.direction[1]) << " "
      << F(l.direction[2]) << " } }\n";
  }
  WriteBounds(o, meshes);
  if (!physics.empty()) o << PhysicsText(physics);
  o << "}\n";
  return o.str();
}

std::string BoxModelText(const std::string& name, float width, float height, float depth, const std::string& texture) {
  const sMeshBoxes box{"Body", {{{-width / 2, 0, -depth / 2}, {width / 2, height, depth / 2}}}};
  std::ostringstream o;
  o << "// " << name << ", written by ravx_weapon.\ncPrimitive {\n  Name \"" << name
    << "\"\n  Version 1.0\n  TextureLibrary \"Scene\\\\Demo\"\n  MeshNumber 1\n";
  WriteMesh(o, box, false, texture);
  WriteBounds(o, {box});
  o << "}\n";
  return o.str();
}

std::string AnmText(const std::string& state, int frames) {
  std::ostringstream o;
  o << "// " << state << ", written by ravx_weapon.\nAnimation\n{\n\tMaxTimeValue " << frames << "\n\tFps 10\n";
  for (int f = 0; f < frames; ++f) {
    // The bolt slides back and returns once over the clip.
    const float back = f == 0 || f == frames - 1 ? 0.0f : -0.05f;
    o << "\tTime " << f * 160 << "\n\t{\n\t\tJoint { Name \"bolt\" TransformationMatrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0.03 "
      << F(back) << " 1 } }\n\t}\n";
  }
  o << "}\n";
  return o.str();
}

std::string LibText(const std::string& folder, const std::vector<std::string>& states, int frames) {
  std::ostringstream o;
  o << "// The weapon's animations by state, written by ravx_weapon.\nAnimationLib\n{\n\tAnimNum " << states.size()
    << "\n";
  for (const std::string& s : states)
    o << "\tAnim { Name " << s << " File " << folder << "\\" << s << ".anm Speed 1.0 Len " << F(float(frames) * 0.1f)
      << " }\n";
  o << "}\n";
  return o.str();
}

std::string PhysicsText(const std::vector<unsigned char>& bytes) {
  std::ostringstream o;
  o << "  CarPhysicsSize " << bytes.size() << "\n  CarPhysics {";
  for (size_t i = 0; i < bytes.size(); ++i) o << (i % 32 ? " " : "\n   ") << int(bytes[i]);
  o << "\n  }\n";
  return o.str();
}

std::string WithExtras(std::string model, const std::string& extras) {
  const size_t end = model.rfind('}');
  model.insert(end, extras);
  return model;
}

bool WriteWeapon(const std::string& out, const std::string& anmFolder, const std::string& name, bool mounted,
                 bool bullets, const std::vector<std::string>& states, const std::vector<unsigned char>& physics) {
  constexpr int FRAMES = 4;
  const auto write = [&](const std::string& file, const std::string& text) {
    std::ofstream f(out + "/" + file, std::ios::binary);
    f << text;
    return bool(f);
  };
  const std::string model =
      physics.empty() ? ModelText(name, mounted) : WithExtras(ModelText(name, mounted), PhysicsText(physics));
  bool ok = write("model.sca", model) && write("anim.lib", LibText(anmFolder, states, FRAMES));
  for (const std::string& s : states) ok = ok && write(s + ".anm", AnmText(s, FRAMES));
  if (bullets) ok = ok && write("bullets.sca", BoxModelText(name + "Bullet", 0.02f, 0.02f, 0.3f));
  return ok;
}

}  // namespace weapon
