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
  const char* mesh;
  float lo[3], hi[3];
};

// Eight corners, twelve triangles; every vertex weighted to the "gun" bone. Each face turns about its outward normal as
// (b - a) x (c - a), as the level's faces do, for the renderer culls the faces that turn the other way; a model drawn
// through a mirror (`mirrored`) is wound the other way round, so that it shows the same faces.
void WriteMesh(std::ostringstream& o, const sBox& b, bool bones, const std::string& shader = "BaseTexture base.tga",
               bool mirrored = false) {
  std::string coords, normals, uvs, indices, weights;
  for (int k = 0; k < 8; ++k) {
    const float x = k & 1 ? b.hi[0] : b.lo[0], y = k & 2 ? b.hi[1] : b.lo[1], z = k & 4 ? b.hi[2] : b.lo[2];
    coords += " " + F(x) + " " + F(y) + " " + F(z);
    normals += std::string(" ") + (k & 1 ? "0.577" : "-0.577") + (k & 2 ? " 0.577" : " -0.577") +
               (k & 4 ? " 0.577" : " -0.577");
    uvs += std::string(" ") + (k & 1 ? "1" : "0") + " " + (k & 4 ? "1" : "0");
    weights += " 1";
  }
  static const int kFaces[12][3] = {{0, 3, 1}, {0, 2, 3}, {4, 7, 6}, {4, 5, 7}, {0, 5, 4}, {0, 1, 5},
                                    {2, 7, 3}, {2, 6, 7}, {0, 6, 2}, {0, 4, 6}, {1, 7, 5}, {1, 3, 7}};
  for (const auto& t : kFaces)
    for (int k : {t[0], mirrored ? t[2] : t[1], mirrored ? t[1] : t[2]}) indices += " " + std::to_string(k);
  o << "  cMesh {\n    Name \"" << b.mesh << "\"\n    SubMeshNumber 1\n    cSubMesh {\n      Name \"" << b.mesh
    << "_sub\"\n      Shader { Type DIFFUSE " << shader << " }\n      Type TriangleList\n      VertexNumber 8\n"
    << "      Coordinates {" << coords << " }\n      Normals {" << normals << " }\n      Textcoord0 {" << uvs
    << " }\n      IndexNumber 36\n      Indices {" << indices << " }\n";
  if (bones) o << "      WeightmapNumber 1\n      Weightmap { BoneName \"gun\" Weights {" << weights << " } }\n";
  o << "    }\n  }\n";
}

void WriteBounds(std::ostringstream& o, const std::vector<sBox>& boxes) {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const sBox& b : boxes)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], b.lo[a]);
      hi[a] = std::max(hi[a], b.hi[a]);
    }
  o << "  cBoundingBox { cMin { " << F(lo[0]) << " " << F(lo[1]) << " " << F(lo[2]) << " } cMax { " << F(hi[0]) << " "
    << F(hi[1]) << " " << F(hi[2]) << " } }\n";
}

}  // namespace

const std::vector<std::string>& StateNames() {
  static const std::vector<std::string> names = {
      "WEAPON_IDLE", "WEAPON_RELOAD_FPS", "WEAPON_RELOAD_TPS", "WEAPON_LAY_RELOAD_FPS", "WEAPON_LAY_RELOAD_TPS",
      "WEAPON_FIRE", "WEAPON_LAY_FIRE",   "WEAPON_SECONDARY_FIRE", "WEAPON_LAY_SECONDARY_FIRE"};
  return names;
}

std::string ModelText(const std::string& name, bool mounted) {
  std::vector<sBox> boxes;
  if (mounted)
    boxes = {{"Foot", {-0.4f, 0, -0.4f}, {0.4f, 0.1f, 0.4f}},
             {"Stand", {-0.05f, 0.1f, -0.05f}, {0.05f, 0.9f, 0.05f}},
             {"Gun", {-0.08f, 0.9f, -0.2f}, {0.08f, 1.05f, 1.0f}}};
  else
    boxes = {{"Body", {-0.03f, -0.06f, -0.3f}, {0.03f, 0.04f, 0.45f}}};
  const float muzzle = mounted ? 1.0f : 0.45f;
  const float height = mounted ? 0.97f : 0.0f;
  std::ostringstream o;
  o << "// The " << name << " weapon model, written by ravx_weapon.\ncPrimitive {\n  Name \"" << name
    << "\"\n  Version 1.0\n  TextureLibrary \"Scene\\\\Demo\"\n  BoneNumber 2\n"
    << "  cBone {\n    Name \"gun\"\n    ChildNumber 1\n    Childs { \"bolt\" }\n"
    << "    Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 " << F(height) << " 0 1 }\n  }\n"
    << "  cBone {\n    Name \"bolt\"\n    ChildNumber 0\n    Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0.03 0 1 }\n  }\n"
    << "  RootBone \"gun\"\n  MeshNumber " << boxes.size() << "\n";
  // A weapon in hand is drawn through the x mirror its shot points are read with; a mounted gun is not.
  for (const sBox& b : boxes) WriteMesh(o, b, true, "BaseTexture base.tga", !mounted);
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
  WriteBounds(o, boxes);
  o << "}\n";
  return o.str();
}

std::string HKModelText(const std::vector<unsigned char>& physics) {
  const std::vector<sBox> boxes = {{"Body", {-4, -0.8f, -1.2f}, {4, 0.7f, 1.2f}},
                                   {"EngineLeft", {-1.5f, -0.4f, -2.8f}, {2, 0.6f, -1.2f}},
                                   {"EngineRight", {-1.5f, -0.4f, 1.2f}, {2, 0.6f, 2.8f}},
                                   {"Gun", {-4.6f, -1.0f, -0.15f}, {-3.6f, -0.8f, 0.15f}}};
  std::ostringstream o;
  o << "// The HK machine, written by ravx_weapon.\ncPrimitive {\n  Name \"HK\"\n  Version 1.0\n"
    << "  TextureLibrary \"Scene\\\\Demo\"\n  MeshNumber " << boxes.size() << "\n";
  for (const sBox& b : boxes) WriteMesh(o, b, false);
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
  WriteBounds(o, boxes);
  if (!physics.empty()) o << PhysicsText(physics);
  o << "}\n";
  return o.str();
}

std::string BoxModelText(const std::string& name, float width, float height, float depth, const std::string& texture) {
  const sBox box{"Body", {-width / 2, 0, -depth / 2}, {width / 2, height, depth / 2}};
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
