/*
 * Turns a stream of keywords into a model, one keyword per UpLoad call, then draws, searches and
 * copies the result. A count keyword sizes an array and resets its read counter, and the matching
 * blocks then fill the slots in file order, so counts must come before blocks. Names become
 * pointers while reading, which also makes meshes precede the instances that use them. UpLoaded
 * links bones and meshes once reading is done. Drawing puts the combined object matrix into the
 * shared renderer first, because level choice and shader constants are derived from it.
 */
#include "Graphics_Engine/Primitive.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Render.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

const cRTTI cPrimitive::myRTTI("cPrimitive", &cObject::myRTTI);

namespace {

constexpr u32 MODEL_FORMAT = 0xF7;  // position, normal, colour, every texture set

bool VsSkinning() { return cVariables::GetInt("Graphics.UseVSSkinning") == 1; }

// `d` as a direction in the object space of `world`, normalised.
cVector ToObject(cVector d, const cMatrix& world) {
  // The inverse world matrix takes the direction into object space. A zero vector comes back
  // unchanged, which avoids dividing by zero.
  d.Rotate_w0(world.Invert());
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return length > 0 ? d * (1.0f / length) : d;
}

// Reads a count and sizes `items` with it; false with a log line when it is out of range.
template <class T>
bool Resize(cFileParser* parser, const char* what, std::vector<T>& items, int* count, int* read) {
  // A refused count leaves the items as they were.
  if (!ReadCount(*parser, what, MODEL_MAX_ITEMS, count)) return false;
  // Clearing first makes every element a fresh default; resize alone would keep the values of
  // elements already there.
  items.clear();
  items.resize(size_t(*count));
  *read = 0;
  return true;
}

}  // namespace

// The library name starts as an empty string, not a null pointer, because ReadMesh dereferences it
// even when no TextureLibrary keyword came first.
cPrimitive::cPrimitive() : textureLibrary(std::make_shared<std::string>()) {
  matrix.Ident();
  box.Invalidate();
}

cPrimitive::~cPrimitive() = default;

int cPrimitive::RegisterFactory() {
  cObjectFactory::AddClass(myRTTI.GetName(), Factory);
  return 1;
}

cObject* cPrimitive::Factory(const char* file) { return cObjectFactory::Make<cPrimitive>(file); }

// Unknown tokens are skipped. The mesh pointers are borrowed from the model, which owns the meshes
// and must keep them while the instance is in use.
int cInstance::UpLoad(cFileParser* parser, const cPrimitive* model) {
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "Name")) {
      if (parser->GetToken(true)) name = parser->Token();
    } else if (IsToken(parser, "Mesh")) {
      if (!parser->GetToken(true)) return -1;
      // The name is copied because it is needed for four searches. "Body" also looks for
      // "BodyLOD1", "BodyLOD2" and "BodyLOD3"; a name not found leaves that pointer null, which
      // drawing tolerates.
      const std::string meshName = parser->Token();
      mesh = model->SearchMesh(meshName.c_str());
      for (int i = 0; i < 3; ++i) lod[i] = model->SearchMesh((meshName + "LOD" + std::to_string(i + 1)).c_str());
    } else if (IsToken(parser, "Matrix")) {
      if (!ReadFloats(*parser, "INSTANCE: Matrix", matrix.m, 16)) return -1;
    } else if (IsToken(parser, "Color")) {
      if (!ReadFloats(*parser, "INSTANCE: Color", color, 3)) return -1;
    }
  }
  return -1;
}

// Reads the world matrix from the renderer, so the caller must have set the object matrix already.
// Missing levels are passed over, and null means that nothing is in range.
cMesh* cInstance::Choose() const {
  if (!cRender::TempRender) return nullptr;
  cMatrix world;
  cRender::TempRender->GetWorldMatrix(&world);
  for (cMesh* m : {mesh, lod[0], lod[1], lod[2]}) {
    if (!m) continue;
    // The range test below has to see this instance's factor, since several instances may share
    // one mesh.
    m->SetLODMode(lodFactor);
    if (m->GetLOD(&world)) return m;
  }
  return nullptr;
}

void cInstance::Draw(const cMatrix* m) {
  if (!cRender::TempRender || !mesh) return;
  // The instance's own placement is applied first, then the matrix passed in.
  cMatrix object = matrix;
  if (m) object.Concat(*m);
  cRender::TempRender->SetObjectMatrix(&object);
  // A mesh with level -1 is drawn without a range test, so its twins are not considered.
  if (mesh->lodLevel == -1) {
    mesh->DrawFast();
  } else if (cMesh* chosen = Choose()) {
    chosen->DrawFast();
  }
}

// Draws the named part from the base mesh; unlike Draw, it does not turn to the lower-detail
// twins.
void cInstance::DrawMesh(const char* part, const cMatrix* m) {
  if (!cRender::TempRender || !mesh) return;
  cMatrix object = matrix;
  if (m) object.Concat(*m);
  cRender::TempRender->SetObjectMatrix(&object);
  mesh->SetLODMode(lodFactor);
  mesh->DrawMesh(part);
}

int cPrimitive::ReadMesh(cFileParser* parser) {
  if (meshes.empty()) {
    logWrite("***\tMESH: MeshNumber unknown!\n");
    return -1;
  }
  if (meshesRead >= meshCount) {
    logWrite("***\tMESH: MeshNumber too small (%d < %d )!", meshCount, meshesRead + 1);
    return -1;
  }
  // The slot was created by MeshNumber. The counter moves on only after a successful load, so a
  // failed mesh does not use up its slot.
  cMesh& mesh = *meshes[size_t(meshesRead)];
  if (mesh.UpLoad(parser, textureLibrary->c_str()) != 0) {
    logWrite("***\tMESH: can't load (%s )!", GetName() ? GetName() : "");
    return -1;
  }
  ++meshesRead;
  // This depends on the bone count read so far, so BoneNumber must precede the meshes for them to
  // get the skinned set-up.
  hasBones = boneCount != 0;
  if (hasBones) {
    // With vertex-shader skinning the skinning set-up builds the arrays.
    if (!VsSkinning()) mesh.CreateGraphicsRepresentation(0, MODEL_FORMAT, false, true);
  } else {
    mesh.CreateGraphicsRepresentation(MODEL_FORMAT, 0, false, false);
  }
  return 0;
}

// Expects the keyword as the parser's current token and handles that one entry. Returns 0 when the
// entry was dealt with and -1 for an unknown keyword or failed data.
int cPrimitive::UpLoad(cFileParser* parser) {
  if (IsToken(parser, "Version")) {
    float version = 0;
    // The value 1.0 is exact in a float, so comparing for equality accepts "1.0" and "1.00" alike.
    if (!ReadFloat(*parser, &version) || version != 1.0f) {
      logWrite("***\tWRONG PRIMITIVE FILE VERSION! USE %.2f VERSION!", 1.0);
      FatalError("WRONG PRIMITIVE FILE VERSION! USE 1.00 VERSION!");
    }
    return 0;
  }
  if (IsToken(parser, "TextureLibrary")) {
    if (!parser->GetToken(true)) return -1;
    // A new string replaces the pointer instead of changing the text in place, because clones
    // share the old one.
    textureLibrary = std::make_shared<std::string>(parser->Token());
    return 0;
  }
  if (IsToken(parser, "MeshNumber")) {
    if (!meshes.empty()) logWrite("***\tMESHNUMBER: redefinied!");
    meshes.clear();
    if (!ReadCount(*parser, "MESH: MeshNumber", MODEL_MAX_ITEMS, &meshCount)) return -1;
    // Each mesh is allocated separately, so its address stays fixed when the vector grows;
    // instances hold plain pointers to meshes.
    for (int i = 0; i < meshCount; ++i) meshes.push_back(std::make_unique<cMesh>());
    meshesRead = 0;
    return 0;
  }
  if (IsToken(parser, "cMesh")) return ReadMesh(parser);
  if (IsToken(parser, "InstanceNumber"))
    return Resize(parser, "PRIMITIVE: InstanceNumber", instances, &instanceCount, &instancesRead) ? 0 : -1;
  if (IsToken(parser, "cInstance")) {
    if (instances.empty()) {
      logWrite("***\tPRIMITIVE: InstanceNumber unknown!\n");
      return -1;
    }
    if (instancesRead >= instanceCount) {
      logWrite("***\tINSTANCE: InstanceNumber too small (%d < %d )!", instanceCount, instancesRead + 1);
      return -1;
    }
    // The slot counts as used even if its block fails, unlike a locator, which is counted at its
    // closing brace.
    return instances[size_t(instancesRead++)].UpLoad(parser, this);
  }
  if (IsToken(parser, "LocatorNumber")) {
    int count = 0;
    if (!ReadCount(*parser, "PRIMITIVE: LocatorNumber", MODEL_MAX_ITEMS, &count)) return -1;
    // A count of zero still creates the array, so a following cLocator is reported as one too
    // many, not as an unknown count.
    locators = std::make_shared<std::vector<sLocator>>(size_t(count));
    locatorCount = count;
    locatorsRead = 0;
    return 0;
  }
  if (IsToken(parser, "cLocator")) {
    if (!locators) {
      logWrite("***\tPRIMITIVE: LocatorNumber unknown!\n");
      return -1;
    }
    if (locatorsRead >= locatorCount) {
      logWrite("***\tINSTANCE: LocatorNumber too small (%d < %d )!", locatorCount, locatorsRead + 1);
      return -1;
    }
    sLocator& l = (*locators)[size_t(locatorsRead)];
    while (parser->GetToken(true)) {
      if (IsToken(parser, "}")) {
        ++locatorsRead;
        return 0;
      }
      if (IsToken(parser, "ID")) {
        if (parser->GetToken(true)) l.id = parser->GetTokenAsInt();
      } else if (IsToken(parser, "Position") || IsToken(parser, "Direction")) {
        if (!ReadFloats(*parser, "LOCATOR", IsToken(parser, "Position") ? l.position : l.direction, 3)) return -1;
      } else if (IsToken(parser, "Data")) {
        // Six numbers in one entry: "1 2 3 0 0 1" gives position (1, 2, 3) and direction (0, 0,
        // 1).
        float data[6];
        if (!ReadFloats(*parser, "LOCATOR", data, 6)) return -1;
        std::memcpy(l.position, data, sizeof l.position);
        std::memcpy(l.direction, data + 3, sizeof l.direction);
      }
    }
    return -1;
  }
  if (IsToken(parser, "cBinaryTree")) {
    tree = std::make_unique<cABT>();
    if (tree->UpLoad(parser, textureLibrary ? textureLibrary->c_str() : nullptr) == 0) return 0;
    logWrite("***\tPRIMITIVE: cBinaryTree refused (%s )!", GetName() ? GetName() : "");
    // Dropping a half-read tree makes the model behave as one without a tree, for example in
    // isVisible and canClone.
    tree.reset();
    return -1;
  }
  // Bones are stored by value, so resizing destroys the old ones; the root pointer is cleared
  // because it pointed into them.
  if (IsToken(parser, "BoneNumber"))
    return Resize(parser, "PRIMITIVE: BoneNumber", bones, &boneCount, &bonesRead) ? (rootBone = nullptr, 0) : -1;
  if (IsToken(parser, "cBoundingBox")) {
    while (parser->GetToken(true)) {
      if (IsToken(parser, "}")) return 0;
      if (IsToken(parser, "cMin") || IsToken(parser, "cMax")) {
        // The keyword is remembered before the numbers are read, as reading moves the parser to
        // other tokens.
        const bool minimum = IsToken(parser, "cMin");
        float v[3];
        if (!ReadFloats(*parser, "BOUNDINGBOX", v, 3)) return -1;
        (minimum ? box.min : box.max) = cVector(v[0], v[1], v[2]);
        box.valid = true;
      }
    }
    return -1;
  }
  if (IsToken(parser, "cBone")) {
    if (bones.empty()) {
      logWrite("***\tPRIMITIVE: BoneNumber unknown!\n");
      return -1;
    }
    if (bonesRead >= boneCount) {
      logWrite("***\tBONE: BoneNumber too small (%d < %d )!", boneCount, bonesRead + 1);
      return -1;
    }
    cBone& bone = bones[size_t(bonesRead)];
    // The id equals the bone's index and is set before its block is read.
    bone.id = bonesRead++;
    return bone.UpLoad(parser, this);
  }
  if (IsToken(parser, "RootBone")) {
    if (!parser->GetToken(true)) return -1;
    // Searches the bones read so far, so this keyword belongs after the root's own block. An
    // unknown name gives a null root but is not an error.
    rootBone = SearchBone(parser->Token());
    return 0;
  }
  if (IsToken(parser, "Matrix")) return ReadFloats(*parser, "PRIMITIVE: Matrix", matrix.m, 16) ? 0 : -1;
  if (IsToken(parser, "CarPhysicsSize") || IsToken(parser, "WheelPhysicsSize")) {
    const bool car = IsToken(parser, "CarPhysicsSize");
    int size = 0;
    if (!ReadCount(*parser, "PRIMITIVE: PhysicsSize", MODEL_MAX_BYTES, &size)) return -1;
    (car ? carPhysics : wheelPhysics) = std::make_shared<std::vector<u8>>(size_t(size));
    return 0;
  }
  if (IsToken(parser, "CarPhysics") || IsToken(parser, "WheelPhysics")) {
    const bool car = IsToken(parser, "CarPhysics");
    // A reference to the pointer lets one path serve both blocks. Data without a preceding size is
    // logged, yet loading is not refused.
    auto& block = car ? carPhysics : wheelPhysics;
    if (!block) {
      logWrite(car ? "***\tCarPhysicsSize Not FOUND!" : "***\tWheelPhysicsSize Not FOUND!");
      return 0;
    }
    ByteLoader(*parser, block->data(), int(block->size()));
    return 0;
  }
  return -1;
}

// A single sub-mesh that does not draw opaque decides the answer; a model without sub-meshes and
// tree counts as opaque.
bool cPrimitive::DrawsOnlyOpaque() const {
  for (const auto& mesh : meshes)
    for (const auto& sub : mesh->subMeshes)
      if (!MaterialDrawsOpaque(sub->material.type)) return false;
  return !tree || tree->DrawsOnlyOpaque();
}

// Must run when the bones and meshes are in place: after loading, and again in a clone so that its
// links are made against its own parts.
void cPrimitive::LinkAll() {
  for (cBone& bone : bones) bone.Link(this);
  for (auto& mesh : meshes) mesh->Link(this);
}

void cPrimitive::UpLoaded(const char* file) {
  LinkAll();
  if (tree) tree->LoadOcclusion(file);
}

// The first match wins. The pointer leads into the bone vector and becomes invalid when that is
// resized.
cBone* cPrimitive::SearchBone(const char* wanted) const {
  if (!wanted) return nullptr;
  for (const cBone& bone : bones)
    if (bone.name == wanted) return const_cast<cBone*>(&bone);
  return nullptr;
}

const cBone* cPrimitive::SearchBoneById(int id) const {
  for (const cBone& bone : bones)
    if (bone.id == id) return &bone;
  return nullptr;
}

cMesh* cPrimitive::SearchMesh(const char* wanted) const {
  if (!wanted) return nullptr;
  for (const auto& mesh : meshes)
    if (mesh->name == wanted) return mesh.get();
  return nullptr;
}

// Compares the part after the last bar: "rig|arm|hand" is found as "hand". A name without a bar is
// compared whole, and the first match wins.
cBone* cPrimitive::SearchBoneLocalName(const char* wanted) const {
  if (!wanted) return nullptr;
  for (const cBone& bone : bones) {
    const size_t bar = bone.name.rfind('|');
    const std::string local = bar == std::string::npos ? bone.name : bone.name.substr(bar + 1);
    if (local == wanted) return const_cast<cBone*>(&bone);
  }
  return nullptr;
}

// Passes the factor on at once, to instances or meshes by the same test as Draw, whereas
// SetLODMode just stores it until the next draw. GetLOD relies on what the meshes hold.
void cPrimitive::SetLODModePre(float factor) {
  lodFactor = factor;
  if (!directDraw && !instances.empty())
    for (cInstance& i : instances) i.SetLODMode(factor);
  else
    for (auto& m : meshes) m->SetLODMode(factor);
}

// Returns the index of the first mesh in range, measured with the model's own matrix and without
// any parent matrix, or -1.
int cPrimitive::GetLOD() const {
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i]->GetLOD(&matrix)) return int(i);
  return -1;
}

int cPrimitive::GetVertexNumber() const {
  const int lod = GetLOD();
  return lod < 0 ? -1 : meshes[size_t(lod)]->VertexNumber();
}

// An unknown id yields the origin and the x axis. If either pointer is null, neither output is
// written.
void cPrimitive::GetLocator(int id, cVector* position, cVector* direction) const {
  if (!position || !direction) return;
  *position = cVector(0, 0, 0);
  *direction = cVector(1, 0, 0);
  if (!locators) return;
  for (const sLocator& l : *locators)
    if (l.id == id) {
      *position = cVector(l.position[0], l.position[1], l.position[2]);
      *direction = cVector(l.direction[0], l.direction[1], l.direction[2]);
      return;
    }
}

// The cursor survives between calls, and each true return stands for one instance handled. With
// three instances, the second lacking a mesh, and both others accepted, successive calls return
// true, true, false.
bool cPrimitive::CreatePhysicsRepresentation() {
  while (physicsCursor < instances.size()) {
    cInstance& instance = instances[physicsCursor++];
    if (!instance.mesh) continue;
    if (instance.mesh->CreatePhysicsRepresentation(&instance.matrix)) return true;
  }
  return false;
}

void cPrimitive::SetDrawConstants() {
  cRender* render = cRender::TempRender;
  // The world matrix returned here is needed to bring light and view into object space, so the
  // object matrix must be set before this method runs.
  const cMatrix world = render->SetWorldViewProjectionConstants();
  const float c4[4] = {1.0f, 10.0f, 0.0f, 255.01f};
  render->SetVertexShaderConstant(4, c4, 1);
  const cVector light = ToObject(render->GetSpecularLight().direction, world);
  const float c5[4] = {light.x, light.y, light.z, 0.0f};
  render->SetVertexShaderConstant(5, c5, 1);
  // The camera controller publishes the viewing direction itself in CAMERA_TARGET.
  const cVector target(cVariables::GetFloat("CAMERA_TARGET_X"), cVariables::GetFloat("CAMERA_TARGET_Y"),
                       cVariables::GetFloat("CAMERA_TARGET_Z"));
  const cVector viewDirection = ToObject(target, world);
  const float c6[4] = {viewDirection.x, viewDirection.y, viewDirection.z, 0.0f};
  render->SetVertexShaderConstant(6, c6, 1);
}

void cPrimitive::DrawMeshes(const char* part) {
  cRender* render = cRender::TempRender;
  const bool vs = skinController && VsSkinning();
  // Once is enough for the whole loop, since the meshes share one object matrix.
  if (vs) SetDrawConstants();
  for (auto& mesh : meshes) {
    mesh->SetLODMode(lodFactor);
    mesh->SetActLODLevel(forcedLevel);
    // Decided per mesh, because a model with a controller can contain meshes without skinning
    // data.
    const bool skinned = vs && mesh->skinning;
    if (skinned) render->UseVertexShader(true);
    if (part)
      mesh->DrawMesh(part);
    else
      mesh->Draw();
    // The vertex shader is switched off again so that the next mesh or object does not inherit it.
    if (skinned) {
      render->UseVertexShader(false);
      render->SetLastFVF();  // also forgets the shader manager's device state
    }
  }
}

void cPrimitive::Draw(cMatrix* m) {
  cRender* render = cRender::TempRender;
  if (render) {
    cMatrix object = matrix;
    if (m) object.Concat(*m);
    // Without vertex-shader skinning the controller has to update the model before its meshes are
    // drawn, or they would show the previous pose.
    if (skinController && !VsSkinning()) skinController->Update(this);
    if (directDraw || instances.empty()) {
      render->SetObjectMatrix(&object);
      DrawMeshes(nullptr);
    } else {
      for (cInstance& instance : instances) {
        // Overwrites the instance's factor on every draw, so the model's value wins over one set
        // on the instance.
        instance.lodFactor = lodFactor;
        instance.Draw(&object);
      }
    }
  }
  // The base class receives the caller's matrix, without this model's own. This and the tree also
  // run when there is no renderer.
  cObject::Draw(m);
  if (tree) tree->Draw();
}

void cPrimitive::DrawMesh(const char* part, cMatrix* m) {
  cRender* render = cRender::TempRender;
  // A model with a level tree draws nothing here, nor does a null part name.
  if (!render || !part || tree) return;
  cMatrix object = matrix;
  if (m) object.Concat(*m);
  if (skinController && !VsSkinning()) skinController->Update(this);
  if (directDraw || instances.empty()) {
    render->SetObjectMatrix(&object);
    DrawMeshes(part);
    return;
  }
  for (cInstance& instance : instances) instance.DrawMesh(part, &object);
}

void cPrimitive::Update() {
  if (tree) tree->Update();
  cObject::Update();
}

// Bones and meshes are copied, while the texture library name, physics blocks and locators are
// shared. The tree and skin controller are not carried over; canClone refuses a model with a tree.
void cPrimitive::Clone(cObject** out) {
  auto* clone = new cPrimitive;
  *out = clone;
  cObject::Clone(out);
  clone->hasBones = hasBones;
  clone->meshCount = meshCount;
  clone->boneCount = boneCount;
  clone->instanceCount = instanceCount;
  clone->meshesRead = meshesRead;
  clone->bonesRead = bonesRead;
  clone->instancesRead = instancesRead;
  clone->textureLibrary = textureLibrary;
  clone->matrix = matrix;
  clone->box = box;
  clone->directDraw = directDraw;
  clone->carPhysics = carPhysics;
  clone->wheelPhysics = wheelPhysics;
  clone->locators = locators;
  clone->locatorCount = locatorCount;
  clone->locatorsRead = locatorsRead;
  clone->forcedLevel = forcedLevel;
  clone->lodFactor = 1.0f;
  clone->boneLimit = 0;
  clone->isClone = 1;
  // Starting at zero lets the clone request collision for its own instances, however far the
  // source has got.
  clone->physicsCursor = 0;
  // Sized once before any pointer to a bone is taken, so the root and the links stay valid.
  clone->bones.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) bones[i].Clone(&clone->bones[i]);
  clone->rootBone = rootBone ? clone->SearchBone(rootBone->name.c_str()) : nullptr;
  for (const auto& mesh : meshes) {
    clone->meshes.push_back(std::make_unique<cMesh>());
    mesh->Clone(clone->meshes.back().get());
  }
  clone->LinkAll();
  clone->instances.resize(instances.size());
  for (size_t i = 0; i < instances.size(); ++i) {
    const cInstance& from = instances[i];
    cInstance& to = clone->instances[i];
    to.name = from.name;
    to.lodFactor = from.lodFactor;
    to.matrix = from.matrix;
    std::memcpy(to.color, from.color, sizeof to.color);
    // Pointers are found again by name among the clone's meshes; copying them would tie the clone
    // to meshes that die with the source.
    to.mesh = from.mesh ? clone->SearchMesh(from.mesh->name.c_str()) : nullptr;
    for (int l = 0; l < 3; ++l) to.lod[l] = from.lod[l] ? clone->SearchMesh(from.lod[l]->name.c_str()) : nullptr;
  }
}
