/*
 * Reads meshes and their sub-meshes from parsed model text, turns them into vertex and index
 * arrays and draws them by distance. cMesh::UpLoad passes each sub-mesh section to cSubMesh::Load,
 * which fills the data streams and takes hold of the textures. Link resolves bone names, and
 * CreateHardwareRepresentation has to come after loading because it picks the vertex components
 * from the streams that exist. Drawing goes through the level-of-detail test to each sub-mesh,
 * with the skinning constants sent first when they are wanted. Clones share streams and arrays,
 * and get their own copies only of what changes per instance.
 */
#include "Graphics_Engine/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

// The next physics id. CreatePhysicsRepresentation takes one per request, so ids are unique across
// all meshes.
u32 cMesh::GlobalPhysicsID = 0;

namespace {

constexpr u32 VS_SKIN_FORMAT = 0xC013;
// Registers 7 to 21 hold fog, eye, specular and light values, 15 in all, and the bones follow at 7
// + 15 = 22. StartVS sizes its constant block by the same sum.
constexpr int VS_FIRST_BONE_REGISTER = 22;
constexpr u32 MASK_BLEND = VF_BLEND4, MASK_PACKED = VF_LASTBETA_UBYTE4;

struct sMaterialType {
  const char* keyword;
  u32 type;
};
constexpr sMaterialType MaterialTypes[] = {{"NOZ", MATERIAL_NOZ},
                                           {"BASE", MATERIAL_BASE},
                                           {"DIFFUSE", MATERIAL_DIFFUSE},
                                           {"DIFFUSE_SPECULAR", MATERIAL_DIFFUSE_SPECULAR},
                                           {"DIFFUSE_UVANIM", MATERIAL_DIFFUSE_UVANIM},
                                           {"LIGHTMAP", MATERIAL_LIGHTMAP},
                                           {"SOUND", MATERIAL_SOUND}};

struct sPrimitiveType {
  const char* keyword;
  int type;
};
// The numbers are the primitive codes that the renderer's PrimitiveOf understands.
constexpr sPrimitiveType PrimitiveTypes[] = {
    {"TriangleList", 1}, {"TriangleStrip", 2}, {"PointList", 0}, {"LineList", 3}, {"LineStrip", 4}};

// A texture that can't be loaded is logged and comes back as null, and the material goes on
// without it. Folder "cars" and name "door.tga" give cars\door.tga.
sTexture* LoadModelTexture(const char* folder, const char* name, u32 flags) {
  if (!cRender::TempRender) return nullptr;
  // Without a folder the name stands alone (a leading backslash would make it a path from the root).
  const std::string path = folder && *folder ? std::string(folder) + "\\" + name : std::string(name);
  sTexture* t = cRender::TempRender->LoadTexture(path.c_str(), flags);
  if (!t) logWrite("***\t\"%s\" texture not found.", path.c_str());
  return t;
}

// A section naming a texture twice keeps the last one and gives back the reference the first one took.
void ReplaceTexture(sTexture** slot, sTexture* texture) {
  if (*slot && cRender::TempRender) cRender::TempRender->ReleaseTexture(*slot);
  *slot = texture;
}

// The values start at zero, so a stream that is never filled is still defined. Streams are held by
// shared pointer because clones use them together.
template <class T>
tShared<T> NewStream(size_t count) {
  return std::make_shared<std::vector<T>>(count, T{});
}

// The output pointer is passed by reference and moves on by what was written, so successive calls
// pack a vertex without gaps.
void PutFloats(u8*& out, const float* values, int count) {
  std::memcpy(out, values, sizeof(float) * size_t(count));
  out += sizeof(float) * size_t(count);
}
void PutWord(u8*& out, u32 value) {
  std::memcpy(out, &value, sizeof value);
  out += sizeof value;
}

}  // namespace

// A vertex array given back to the renderer when its last user goes.
std::shared_ptr<cVBuffer> MakeVertexArray(u32 format, int count, bool dynamic) {
  cRender* render = cRender::TempRender;
  cVBuffer* b = render ? render->CreateVertexArray(format, count, dynamic, false) : nullptr;
  if (!b) return nullptr;
  // After the renderer's Done its pools are gone: only the range record is left to free.
  return std::shared_ptr<cVBuffer>(b, [render](cVBuffer* v) {
    // The captured pointer is compared before it is followed, so a renderer that has since been
    // replaced is never touched.
    if (cRender::TempRender == render && render->GetDevice())
      render->DeleteVertexArray(v);
    else
      delete v;
  });
}
// Always 16-bit, to match the u16 index streams that UpdateDynamicIndexDatas copies byte for byte.
std::shared_ptr<cIBuffer> MakeIndexArray(int count, bool dynamic) {
  cRender* render = cRender::TempRender;
  cIBuffer* b = render ? render->CreateIndexArray(VF_INDEX16, count, dynamic, false) : nullptr;
  if (!b) return nullptr;
  return std::shared_ptr<cIBuffer>(b, [render](cIBuffer* i) {
    if (cRender::TempRender == render && render->GetDevice())
      render->DeleteIndexArray(i);
    else
      delete i;
  });
}

// Leaves data untouched unless the current token is "Shader"; after that it starts from a fresh
// record and reads up to the closing brace. When the text ends early it returns false, but data
// may already hold textures, which the caller has to take over. Unknown tokens are passed over.
bool LoadShaderData(cFileParser* parser, const char* folder, cShaderData* data) {
  if (!IsToken(parser, "Shader")) return false;
  *data = cShaderData{};
  data->type = MATERIAL_BASE;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return true;
    if (IsToken(parser, "Type")) {
      if (!parser->GetToken(true)) return false;
      // An unknown keyword matches nothing and leaves the type as it was, which is BASE at the
      // start of a section.
      for (const auto& m : MaterialTypes)
        if (IsToken(parser, m.keyword)) data->type = m.type;
      // The current token is still the type keyword, since the loop above only compared it.
      if (IsToken(parser, "LIGHTMAP") && cRender::TempRender) {
        const char* detail = cVariables::GetString("Graphics.DetailTextureTga");
        if (*detail) ReplaceTexture(&data->detailTexture, cRender::TempRender->LoadTexture(detail, 0));
      }
    } else if (IsToken(parser, "basetexture") || IsToken(parser, "BaseTexture")) {
      if (parser->GetToken(true)) ReplaceTexture(&data->baseTexture, LoadModelTexture(folder, parser->Token(), 0));
    } else if (IsToken(parser, "proceduraltexture") || IsToken(parser, "ProceduralTexture")) {
      // A base texture the renderer fills itself with moving noise; the name only shares it between materials.
      if (parser->GetToken(true))
        ReplaceTexture(&data->baseTexture, LoadModelTexture(folder, parser->Token(), TEXTURE_PROCEDURAL));
    } else if (IsToken(parser, "basetexture_uvset") || IsToken(parser, "BaseTexture_uvset")) {
      // A vertex has four coordinate sets at most, so a value of 7 is brought down to 3 and a
      // negative one up to 0.
      if (parser->GetToken(true)) data->baseSet = std::clamp(parser->GetTokenAsInt(), 0, 3);
    } else if (IsToken(parser, "lightmap_uvset") || IsToken(parser, "Lightmap_uvset")) {
      if (parser->GetToken(true)) data->lightmapSet = std::clamp(parser->GetTokenAsInt(), 0, 3);
    } else if (IsToken(parser, "lightmap") || IsToken(parser, "Lightmap")) {
      if (parser->GetToken(true))
        ReplaceTexture(&data->lightmapTexture, LoadModelTexture(folder, parser->Token(), TEXTURE_KEEPSIZE));
    }
  }
  return false;
}

// Succeeds only if a Weights entry gave one weight per vertex. A section without one leaves the
// list empty, so its size differs from the count and the closing brace returns -1, as does a count
// of 0.
int cBoneWM::UpLoad(cFileParser* parser, int count) {
  vertexCount = count;
  if (count == 0) return -1;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return weights.size() == size_t(count) ? 0 : -1;
    if (IsToken(parser, "BoneName")) {
      if (parser->GetToken(true)) boneName = parser->Token();
    } else if (IsToken(parser, "Weights")) {
      weights.assign(size_t(count), 0.0f);
      if (!ReadFloats(*parser, "CSUBMESH: Weights", weights.data(), count)) return -1;
    }
  }
  return -1;
}

// ---- sub-meshes

cSubMesh::cSubMesh() { material.type = MATERIAL_BASE; }

// Records the material's textures so that their references are given back once. Clones share the
// list, so the release happens when the last sub-mesh using it goes, not with each copy.
void cSubMesh::HoldMaterialTextures() {
  cRender* render = cRender::TempRender;
  if (!render) return;
  if (!textureRefs) {
    using tRefs = std::vector<std::pair<sTexture*, std::string>>;
    // A record is released only while the renderer that made it still lists it under its name: after its Done
    // (or a DeleteAllTexture) the record is gone and must not be touched.
    textureRefs = std::shared_ptr<tRefs>(new tRefs, [render](tRefs* refs) {
      if (cRender::TempRender == render && render->GetDevice())
        for (const auto& [texture, name] : *refs)
          if (render->SearchTexture(name.c_str()) == texture) render->ReleaseTexture(texture);
      delete refs;
    });
  }
  // The name is copied beside the pointer because the release must look the record up by name
  // before it may touch it.
  for (sTexture* t : {material.baseTexture, material.lightmapTexture, material.detailTexture})
    if (t) textureRefs->emplace_back(t, t->name);
}

cSubMesh::~cSubMesh() = default;

// Reads keys until the closing brace, which returns 0; bad data or the end of the text returns -1.
// The counts must come before the data they size, since each stream is allocated from the count
// known at that moment.
int cSubMesh::Load(cFileParser* parser, const char* folder) {
  box.Invalidate();
  bool sized = false, indexed = false;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "Name")) {
      if (parser->GetToken(true)) name = parser->Token();
      continue;
    }
    if (IsToken(parser, "Shader")) {
      const bool read = LoadShaderData(parser, folder, &material);
      HoldMaterialTextures();  // also what a section cut short took
      if (read) continue;
    }
    if (IsToken(parser, "Type")) {
      if (!parser->GetToken(true)) return -1;
      for (const auto& p : PrimitiveTypes)
        if (IsToken(parser, p.keyword)) type = p.type;
    } else if (IsToken(parser, "VertexNumber")) {
      int count = 0;
      if (!ReadCount(*parser, "CSUBMESH: VertexNumber", MODEL_MAX_VERTICES, &count)) return -1;
      // Indices were checked against the count they came after: lowering it afterwards would leave them past the end.
      if ((sized || indexed) && count != vertexCount) {
        logWrite("***\tCSUBMESH: VertexNumber changed after its data (submesh: %s)!", name.c_str());
        return -1;
      }
      vertexCount = count;
    } else if (IsToken(parser, "Coordinates") || IsToken(parser, "Normals")) {
      const bool coordinates = IsToken(parser, "Coordinates");
      auto stream = NewStream<float>(size_t(vertexCount) * 3);
      if (!ReadFloats(*parser, "CSUBMESH: Coordinates", stream->data(), vertexCount * 3)) return -1;
      // The loaded values are kept a second time, so positions or normals can be changed later
      // without losing the rest pose.
      auto copy = std::make_shared<std::vector<float>>(*stream);
      if (coordinates) {
        positions = stream;
        restPositions = copy;
        // Weights and bone indices are created as zeros along with the coordinates. GetFVF
        // therefore reports the blend components for every sub-mesh that has positions.
        blendWeights = NewStream<float>(size_t(vertexCount) * 3);
        packedIndices = NewStream<u32>(size_t(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
          box.Add(cVector((*stream)[size_t(v) * 3], (*stream)[size_t(v) * 3 + 1], (*stream)[size_t(v) * 3 + 2]));
      } else {
        normals = stream;
        restNormals = copy;
      }
      // From here on another VertexNumber is accepted only if it repeats the same count.
      sized = true;
    } else if (std::strncmp(parser->Token(), "Textcoord", 9) == 0 && parser->Token()[9] >= '0' &&
               parser->Token()[9] <= '3' && parser->Token()[10] == 0) {
      // In "Textcoord2" the character at position 9 names set 2. The check that the token ends
      // right after it keeps "Textcoord12" from being read as set 1.
      const int set = parser->Token()[9] - '0';
      texture[set] = NewStream<float>(size_t(vertexCount) * 2);
      if (!ReadFloats(*parser, "CSUBMESH: Textcoord", texture[set]->data(), vertexCount * 2)) return -1;
      sized = true;
    } else if (IsToken(parser, "Colors")) {
      // Colours are read as signed numbers and then reinterpreted, so -1 becomes 0xFFFFFFFF.
      std::vector<s32> read(size_t(vertexCount), 0);
      DwordLoader(*parser, read.data(), vertexCount);
      colors = NewStream<u32>(size_t(vertexCount));
      for (int v = 0; v < vertexCount; ++v) (*colors)[size_t(v)] = u32(read[size_t(v)]);
      sized = true;
    } else if (IsToken(parser, "IndexNumber")) {
      int count = 0;
      if (!ReadCount(*parser, "CSUBMESH: IndexNumber", MODEL_MAX_INDICES, &count)) return -1;
      if (indexed && count != indexCount) {
        logWrite("***\tCSUBMESH: IndexNumber changed after its data (submesh: %s)!", name.c_str());
        return -1;
      }
      indexCount = count;
    } else if (IsToken(parser, "Indices")) {
      indices = NewStream<u16>(size_t(indexCount));
      WordLoader(*parser, indices->data(), indexCount);
      // Every index must name an existing vertex: with 4 vertices, 3 passes and 4 fails the load.
      // Drawing relies on this and doesn't check again.
      for (u16 i : *indices)
        if (i >= vertexCount) {
          logWrite("***\tCSUBMESH: index %d past the vertex count %d (submesh: %s)!", int(i), vertexCount,
                   name.c_str());
          return -1;
        }
      indexed = true;
    } else if (IsToken(parser, "WeightmapNumber")) {
      if (!ReadCount(*parser, "CSUBMESH: WeightmapNumber", MODEL_MAX_ITEMS, &weightMapCount)) return -1;
      // A repeated WeightmapNumber starts over with a fresh, empty list.
      weightMaps = std::make_shared<std::vector<cBoneWM>>(size_t(weightMapCount));
      weightMapsRead = 0;
    } else if (IsToken(parser, "Weightmap")) {
      if (!weightMaps || weightMapsRead >= weightMapCount) {
        logWrite("***\tCSUBMESH: WeightMapNumber too small (%d < %d ) submeh: %s!", weightMapCount,
                 weightMapsRead + 1, name.c_str());
        return -1;
      }
      // A sub-mesh without vertices reads nothing here; the section's tokens then read as sub-mesh keys.
      if (vertexCount == 0) continue;
      if ((*weightMaps)[size_t(weightMapsRead)].UpLoad(parser, vertexCount) != 0) {
        logWrite("***\tCSUBMESH: weight map %d does not match the %d vertices (submesh: %s)!", weightMapsRead,
                 vertexCount, name.c_str());
        return -1;
      }
      ++weightMapsRead;
    }
  }
  return -1;
}

// Describes the components the sub-mesh has. Only the highest coordinate set is marked, and that
// bit stands for all sets up to it: with sets 0 and 2 present the result is VF_TEX1 << 2, meaning
// three sets.
u32 cSubMesh::GetFVF() const {
  u32 bits = 0;
  if (positions) bits |= VF_POSITION;
  if (normals) bits |= VF_NORMAL;
  if (colors) bits |= VF_DIFFUSE;
  for (int set = 3; set >= 0; --set)
    if (texture[set]) {
      bits |= VF_TEX1 << set;
      break;
    }
  if (blendWeights) bits |= VF_BLEND4;
  if (packedIndices) bits |= VF_LASTBETA_UBYTE4;
  return bits;
}

// Looks each weight map's bone up by name in the owner. A bone that isn't found is logged and left
// null, and a null owner clears the links; linking again replaces the old result.
void cSubMesh::Link(const cPrimitive* owner) {
  model = owner;
  if (!weightMaps) return;
  for (cBoneWM& wm : *weightMaps) {
    wm.bone = owner ? owner->SearchBone(wm.boneName.c_str()) : nullptr;
    if (!wm.bone && !wm.boneName.empty())
      logWrite("***\tCSUBMESH: bone %s of submesh %s not found!", wm.boneName.c_str(), name.c_str());
  }
}

// Packs the streams into one interleaved array in the component order Direct3D expects: position,
// blend data, normal, colour, coordinates. Position, normal and one set take 12 + 12 + 8 = 32
// bytes per vertex. Missing normals and coordinate sets are written as zeros, but the other
// components named in the mask must exist.
void cSubMesh::WriteVertices(u8* out, u32 mask) const {
  int sets = 0;
  // Finds the highest coordinate bit in the mask; VF_TEX1 << 1 gives two sets.
  for (int set = 3; set >= 0 && !sets; --set)
    if (mask & (VF_TEX1 << set)) sets = set + 1;
  for (int v = 0; v < vertexCount; ++v) {
    const size_t i = size_t(v);
    if (mask & VF_POSITION) PutFloats(out, &(*positions)[i * 3], 3);
    // The blend part is always 16 bytes, three weights and one word. The word is written as zero
    // when packed indices aren't asked for, so the later components keep their place.
    if (mask & MASK_BLEND) {
      PutFloats(out, &(*blendWeights)[i * 3], 3);
      PutWord(out, (mask & MASK_PACKED) ? (*packedIndices)[i] : 0u);
    } else if (mask & MASK_PACKED) {
      PutWord(out, (*packedIndices)[i]);
    }
    static const float none[3] = {0, 0, 0};
    if (mask & VF_NORMAL) PutFloats(out, normals ? &(*normals)[i * 3] : none, 3);
    if (mask & VF_DIFFUSE) PutWord(out, (*colors)[i]);
    // The texture bit names how many sets follow; a set the sub-mesh lacks is written as zeros.
    for (int set = 0; set < sets; ++set) {
      static const float zero[2] = {0, 0};
      PutFloats(out, texture[set] ? &(*texture[set])[i * 2] : zero, 2);
    }
  }
}

// Builds the arrays for the requested formats, narrowed to the components that exist. Static
// vertices and fixed indices are written once here; dynamic ones are filled later by Update or
// Draw.
void cSubMesh::CreateHardwareRepresentation(u32 staticFormat, u32 dynamicFormat, bool dynamicIdx, bool flag) {
  // Without positions there is nothing to draw (and no vertex size to make arrays of).
  if (vertexCount == 0 || !positions) return;
  hardwareFlag = flag;
  dynamicIndices = dynamicIdx;
  cRender* render = cRender::TempRender;
  if (!render) return;
  const u32 have = GetFVF();
  if (staticFormat) {
    // The skinning shaders are declared for exactly this layout: components a sub-mesh lacks are written as zeros.
    staticMask = staticFormat == VS_SKIN_FORMAT ? VS_SKIN_FORMAT : staticFormat & have;
    staticArray = MakeVertexArray(staticMask, vertexCount, false);
  }
  if (dynamicFormat) {
    // Update and Clone take a mask other than 0 as the sign that the sub-mesh has dynamic
    // vertices.
    dynamicMask = dynamicFormat & have;
    dynamicArray = MakeVertexArray(dynamicMask, vertexCount, true);
  }
  if (indices && indexCount > 0) indexArray = MakeIndexArray(indexCount, dynamicIndices);
  if (staticArray) UpdateStaticVertexDatas();
  if (indexArray && !dynamicIndices) UpdateDynamicIndexDatas();
}

void cSubMesh::UpdateStaticVertexDatas() {
  if (!staticArray || !cRender::TempRender) return;
  void* data = nullptr;
  // The lock returns where the range starts in its shared buffer; Draw needs that number as the
  // base vertex.
  staticFirst = cRender::TempRender->LockVertexArray(staticArray.get(), &data);
  if (data) WriteVertices(static_cast<u8*>(data), staticMask);
  cRender::TempRender->UnlockVertexArray(staticArray.get());
}

void cSubMesh::UpdateDynamicVertexDatas() {
  if (!dynamicArray || !cRender::TempRender) return;
  void* data = nullptr;
  dynamicFirst = cRender::TempRender->LockVertexArray(dynamicArray.get(), &data);
  if (data) WriteVertices(static_cast<u8*>(data), dynamicMask);
  cRender::TempRender->UnlockVertexArray(dynamicArray.get());
}

void cSubMesh::UpdateDynamicIndexDatas() {
  if (!indexArray || !indices || !cRender::TempRender) return;
  void* data = nullptr;
  firstIndex = cRender::TempRender->LockIndexArray(indexArray.get(), &data);
  if (data) std::memcpy(data, indices->data(), sizeof(u16) * size_t(indexCount));
  cRender::TempRender->UnlockIndexArray(indexArray.get());
}

// Sends the current streams to the card again, for the dynamic parts only.
void cSubMesh::Update() {
  if (dynamicMask) UpdateDynamicVertexDatas();
  if (dynamicIndices) UpdateDynamicIndexDatas();
}

// Twelve indices make 4 triangles as a list and 10 as a strip. Too few give a result below 1, at
// which Draw stops.
int cSubMesh::PrimitiveCount() const { return type == 1 ? indexCount / 3 : indexCount - 2; }

// Draws with the dynamic vertices when there are any, rewriting them first, and with the static
// ones otherwise. Without an index array nothing is drawn.
void cSubMesh::Draw() {
  cRender* render = cRender::TempRender;
  if (vertexCount == 0 || !render) return;
  const int primitives = PrimitiveCount();
  if (primitives < 1 || !indexArray) return;
  int first = staticFirst;
  if (dynamicArray) {
    UpdateDynamicVertexDatas();
    render->SetVertexArray(dynamicArray.get());
    first = dynamicFirst;
  } else if (staticArray) {
    render->SetVertexArray(staticArray.get());
  } else {
    return;
  }
  if (first < 0) return;
  // The range's first vertex goes along as the base vertex: if the range starts at 100, index 3
  // reads vertex 103. The indices can therefore stay counted from 0.
  render->SetIndexArray(indexArray.get(), first);
  render->ShowIndexedPrimitive(&material, type, firstIndex, primitives, 0, vertexCount);
}

// The weight count picks the file, so 2 loads Shaders/vs2.vso. Outside 1 to 4 the present shader
// is kept.
void cSubMesh::LoadVS() {
  if (weightsPerVertex < 1 || weightsPerVertex > 4 || !cRender::TempRender) return;
  const std::string shader = "Shaders/vs" + std::to_string(weightsPerVertex) + ".vso";
  vertexShader = cRender::TempRender->LoadVertexShader(VS_SKIN_FORMAT, shader.c_str());
}

// Stores pointers to the bones' matrices and not copies, so StartVS sees each new pose without
// rebuilding the list. An unknown bone keeps its place as null, because the position in the list
// decides which registers a bone gets.
void cSubMesh::GenerateResultMatrixBuffer() {
  boneMatrices.clear();
  for (int id : boneSet) {
    const cBone* bone = model ? model->SearchBoneById(id) : nullptr;
    boneMatrices.push_back(bone ? &bone->skinMatrix : nullptr);
  }
  matricesBuilt = true;
}

// Sets the skinning shader and sends its constants, registers 7 to 21 and then three per bone. It
// must run just before this sub-mesh's Draw, after the world matrix, lights and fog are set, since
// it reads them from the renderer.
void cSubMesh::StartVS() {
  cRender* render = cRender::TempRender;
  if (boneSet.empty() || !render) return;
  if (!matricesBuilt) GenerateResultMatrixBuffer();
  int bones = int(boneSet.size());
  const int registers = render->GetMaxVertexShaderConst();
  // Bones that don't fit are left out: with 96 registers there is room for (96 - 22) / 3 = 24.
  if (registers < VS_FIRST_BONE_REGISTER + 3 * bones) bones = std::max(0, (registers - VS_FIRST_BONE_REGISTER) / 3);
  render->SetVertexShader(vertexShader);
  const D3DMATERIAL8* mat = material.baseTexture && material.baseTexture->material ? material.baseTexture->material
                                                                                     : render->GetDefaultMaterial();
  D3DMATERIAL8 m{};
  if (mat) m = *mat;
  cMatrix world, inverse;
  render->GetWorldMatrix(&world);
  inverse = world.Invert();
  std::vector<float> c(size_t(15 + 3 * bones) * 4, 0.0f);
  // Lets the code below use real register numbers; register 22 starts at float (22 - 7) x 4 = 60.
  // The block begins as zeros, so a light that is off contributes black.
  auto at = [&](int reg) { return &c[size_t(reg - 7) * 4]; };
  const float fogStart = render->GetFogStart(), fogEnd = render->GetFogEnd();
  at(7)[0] = fogEnd;
  // A fog range of 50 to 250 gives 0.005. Equal ends give 0 in place of a division by zero.
  at(7)[1] = fogEnd != fogStart ? 1.0f / (fogEnd - fogStart) : 0.0f;
  if (material.type == MATERIAL_DIFFUSE_UVANIM) {
    at(7)[2] = material.uOffset;
    at(7)[3] = material.vOffset;
  }
  const cVector eye = render->GetCameraPos();
  at(8)[0] = eye.x;
  at(8)[1] = eye.y;
  at(8)[2] = eye.z;
  const sSpecularLight& specular = render->GetSpecularLight();
  at(9)[0] = specular.r * m.Specular.r / 256.0f;
  at(9)[1] = specular.g * m.Specular.g / 256.0f;
  at(9)[2] = specular.b * m.Specular.b / 256.0f;
  at(9)[3] = m.Power;
  // The six lights are treated as shining along the six axis directions, light i belonging to axis
  // i.
  static const cVector axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    const D3DLIGHT8* light = render->GetLight(i);
    if (render->GetLightEnable(i) && light) {
      at(10 + i)[0] = light->Diffuse.r * m.Diffuse.r;
      at(10 + i)[1] = light->Diffuse.g * m.Diffuse.g;
      at(10 + i)[2] = light->Diffuse.b * m.Diffuse.b;
      at(10 + i)[3] = light->Diffuse.a * m.Diffuse.a;
    }
    cVector d = axes[i];
    // The inverse world matrix turns the axis into the object's own space, so the normals needn't
    // be transformed. Rotating without translation keeps it a direction, and any scale in the
    // matrix is removed by the normalising below.
    d.Rotate_w0(inverse);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0) d = d * (1.0f / length);
    at(16 + i)[0] = d.x;
    at(16 + i)[1] = d.y;
    at(16 + i)[2] = d.z;
  }
  for (int b = 0; b < bones; ++b) {
    // A bone without a matrix gets the identity, which leaves its vertices in place. Only three
    // columns are sent, as the fourth is constant in such a matrix; register row 0 holds m[0],
    // m[4], m[8] and m[12], so one dot product with the position gives x, translation included.
    cMatrix skin;
    skin.Ident();
    if (size_t(b) < boneMatrices.size() && boneMatrices[size_t(b)]) skin = *boneMatrices[size_t(b)];
    // The first three columns: rows of the transpose.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) at(VS_FIRST_BONE_REGISTER + 3 * b + row)[col] = skin.m[col * 4 + row];
  }
  // The last argument counts registers of four floats, not floats.
  render->SetVertexShaderConstant(7, c.data(), 15 + 3 * bones);
}

// Copies the record but shares streams, textures and static arrays through their shared pointers,
// so a clone costs little and the shared data lives until its last user goes.
void cSubMesh::Clone(cSubMesh* out) const {
  out->name = name;
  out->material = material;
  out->textureRefs = textureRefs;
  out->vertexCount = vertexCount;
  out->positions = positions;
  out->restPositions = restPositions;
  out->normals = normals;
  out->restNormals = restNormals;
  for (int s = 0; s < 4; ++s) out->texture[s] = texture[s];
  out->colors = colors;
  out->blendWeights = blendWeights;
  out->packedIndices = packedIndices;
  out->weightMaps = weightMaps;
  out->weightMapCount = weightMapCount;
  out->weightMapsRead = weightMapsRead;
  out->boneSet = boneSet;
  out->indexCount = indexCount;
  out->indices = indices;
  out->type = type;
  out->staticArray = staticArray;
  out->indexArray = indexArray;
  out->staticFirst = staticFirst;
  out->staticMask = staticMask;
  out->dynamicMask = dynamicMask;
  out->firstIndex = firstIndex;
  out->dynamicIndices = dynamicIndices;
  out->box = box;
  out->vertexShader = vertexShader;
  out->weightsPerVertex = weightsPerVertex;
  out->hardwareFlag = hardwareFlag;
  // The list points to the bones of the source's model; the clone must build its own from the
  // model it is linked to.
  out->matricesBuilt = false;
  // Dynamic vertices change per instance, so the clone gets its own positions, normals and vertex
  // array. The new array is empty until Update or Draw fills it.
  if (dynamicMask) {
    if (positions) out->positions = std::make_shared<std::vector<float>>(*positions);
    if (normals) out->normals = std::make_shared<std::vector<float>>(*normals);
    out->dynamicArray = MakeVertexArray(dynamicMask, vertexCount, true);
  }
  if (dynamicIndices) {
    if (indices) out->indices = std::make_shared<std::vector<u16>>(*indices);
    logWrite("NINCS MEGIRVA RENDESEN A DINAMIKUS INDEX BUFFFER KEZELES A SUBMESH CLONE-BAN!");
  }
}

// ---- meshes

int cMesh::UpLoad(cFileParser* parser, const char* folder) {
  request.scale = 1.0f;
  box.Invalidate();
  groundBox.Invalidate();
  // Level -1 means the mesh belongs to no level of detail and is drawn at every distance.
  lodLevel = -1;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "Name")) {
      if (parser->GetToken(true)) name = parser->Token();
    } else if (IsToken(parser, "LODLevel")) {
      if (parser->GetToken(true)) lodLevel = parser->GetTokenAsInt();
    } else if (IsToken(parser, "LODMin")) {
      if (!ReadFloat(*parser, &lodMin)) return -1;
    } else if (IsToken(parser, "LODMax")) {
      if (!ReadFloat(*parser, &lodMax)) return -1;
    } else if (IsToken(parser, "SubMeshNumber")) {
      if (!subMeshes.empty()) {
        logWrite("***\tSUBMESHNUMBER: redefinied! (Mesh: %s)", name.c_str());
        // A second SubMeshNumber throws away the sub-meshes read so far and starts over.
        subMeshes.clear();
      }
      if (!ReadCount(*parser, "SUBMESH: SubMeshNumber", MODEL_MAX_ITEMS, &subMeshCount)) return -1;
      for (int i = 0; i < subMeshCount; ++i) subMeshes.push_back(std::make_unique<cSubMesh>());
      subMeshesRead = 0;
    } else if (IsToken(parser, "cSubMesh")) {
      if (subMeshes.empty() && subMeshCount == 0) {
        logWrite("***\tSUBMESH: SubMeshNumber unknown! (mesh: %s)", name.c_str());
        return -1;
      }
      // More sections than announced fail the load, while fewer are accepted and leave the
      // remaining sub-meshes empty.
      if (subMeshesRead >= subMeshCount) {
        logWrite("***\tSUBMESH: SubMeshNumber too small (%d < %d )! (mesh: %s)", subMeshCount, subMeshesRead + 1,
                 name.c_str());
        return -1;
      }
      cSubMesh& sub = *subMeshes[size_t(subMeshesRead)];
      if (sub.Load(parser, folder) != 0) return -1;
      ++subMeshesRead;
      // The box stays invalid until a coordinate is added. The ground box is the footprint, taken
      // from x and z only.
      if (sub.box.valid) {
        box.Add(sub.box.min);
        box.Add(sub.box.max);
        groundBox.Add(sub.box.min.x, sub.box.min.z);
        groundBox.Add(sub.box.max.x, sub.box.max.z);
      }
      // The request points into this very object, which is why Clone has to set the pointer again.
      request.argument = &groundBox;
    } else if (IsToken(parser, "PhysicsSize")) {
      if (!ReadCount(*parser, "PHYSICS: PhysicsSize", MODEL_MAX_BYTES, &physicsSize)) return -1;
      physics = NewStream<u8>(size_t(physicsSize));
    } else if (IsToken(parser, "Physics")) {
      if (!physics) {
        logWrite("***\tPHYSICS: PhysicsSize unknown! (mesh: %s)", name.c_str());
        return -1;
      }
      ByteLoader(*parser, physics->data(), physicsSize);
    }
  }
  return -1;
}

void cMesh::CreateGraphicsRepresentation(u32 staticFormat, u32 dynamicFormat, bool dynamicIndices, bool flag) {
  skinning = flag;
  for (auto& sub : subMeshes) sub->CreateHardwareRepresentation(staticFormat, dynamicFormat, dynamicIndices, flag);
}

// Asks the physics side for a static object at the matrix, or at the last one stored if none is
// given. The request carries pointers to this mesh's matrix, ground box and data block. False
// means the mesh has no physics data.
bool cMesh::CreatePhysicsRepresentation(const cMatrix* matrix) {
  if (!physics || physicsSize == 0) return false;
  if (matrix) requestMatrix = *matrix;
  // The translation sits in elements 12 to 14.
  request.position = cVector(requestMatrix.m[12], requestMatrix.m[13], requestMatrix.m[14]);
  request.id = GlobalPhysicsID++;
  request.gameId = 0;
  request.matrix = &requestMatrix;
  request.block = physics->data();
  request.blockSize = physicsSize;
  request.scale = 1.0f;
  request.hasBody = 0;
  cGameEngine::AddEvent(EV_OBJ_CREATE_STATIC, &request);
  return true;
}

void cMesh::Link(const cPrimitive* model) {
  for (auto& sub : subMeshes) sub->Link(model);
}

// The lower limit is left out and the upper one included, so with levels of 10 to 50 and 50 to 100
// only the first is drawn at exactly 50. A lodFactor of 0 means no scaling; at 0.5 a distance of
// 80 counts as 40.
bool cMesh::InRange(const cVector& position) const {
  if (!cRender::TempRender) return false;
  const cVector d = position - cRender::TempRender->GetCameraPos();
  float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (lodFactor != 0.0f) distance *= lodFactor;
  return lodMin < distance && distance <= lodMax;
}

bool cMesh::GetLOD(const cMatrix* matrix) const {
  return matrix && InRange(cVector(matrix->m[12], matrix->m[13], matrix->m[14]));
}

// A mesh without a level always draws, a forced level overrides distance, and only then is the
// distance tested. It is measured from the renderer's world matrix, so that must be set before
// Draw.
bool cMesh::DrawsAtCurrentMatrix() const {
  if (lodLevel == -1) return true;
  if (forcedLevel != -1) return lodLevel == forcedLevel;
  if (!cRender::TempRender) return false;
  cMatrix world;
  cRender::TempRender->GetWorldMatrix(&world);
  return GetLOD(&world);
}

void cMesh::DrawSubMeshes() {
  const bool vs = skinning && cVariables::GetInt("Graphics.UseVSSkinning") == 1;
  for (auto& sub : subMeshes) {
    // Sent for each sub-mesh, since each has its own bones and material.
    if (vs) sub->StartVS();
    sub->Draw();
  }
}

void cMesh::Draw() {
  if (DrawsAtCurrentMatrix()) DrawSubMeshes();
}

// Matches any part of the name, so "wheel" also draws "wheel_left". The level-of-detail test still
// applies.
void cMesh::DrawMesh(const char* part) {
  if (part && name.find(part) != std::string::npos) Draw();
}

// Skips the level-of-detail test, for callers that have already decided what to draw.
void cMesh::DrawFast() { DrawSubMeshes(); }

void cMesh::Update() {
  for (auto& sub : subMeshes) sub->Update();
}

void cMesh::UpdateStatic() {
  for (auto& sub : subMeshes) sub->UpdateStaticVertexDatas();
}

// Returns the first sub-mesh with exactly this name, or null. The mesh keeps ownership, so the
// pointer is good only as long as its sub-mesh list isn't rebuilt.
cSubMesh* cMesh::SearchSubMesh(const char* wanted) const {
  for (const auto& sub : subMeshes)
    if (wanted && sub->name == wanted) return sub.get();
  return nullptr;
}

int cMesh::VertexNumber() const {
  int n = 0;
  for (const auto& sub : subMeshes) n += sub->vertexCount;
  return n;
}

// Copies the mesh record and clones every sub-mesh, replacing those the target had. The physics
// block is shared.
void cMesh::Clone(cMesh* out) const {
  out->name = name;
  out->physics = physics;
  out->physicsSize = physicsSize;
  out->request = request;
  out->requestMatrix = requestMatrix;
  out->box = box;
  out->groundBox = groundBox;
  // The copied request still points to the source's ground box, which may go before the clone
  // does.
  out->request.argument = &out->groundBox;
  out->lodLevel = lodLevel;
  out->lodMin = lodMin;
  out->lodMax = lodMax;
  out->forcedLevel = forcedLevel;
  out->skinning = skinning;
  // The scale isn't inherited: the clone starts with unscaled distances.
  out->lodFactor = 0.0f;
  out->subMeshCount = subMeshCount;
  out->subMeshesRead = subMeshesRead;
  out->subMeshes.clear();
  for (const auto& sub : subMeshes) {
    out->subMeshes.push_back(std::make_unique<cSubMesh>());
    sub->Clone(out->subMeshes.back().get());
  }
}

cSubMesh_MemoryPool& cSubMesh::mem_pool() { return cSubMesh_MemoryPool::Instance(); }
// Every sub-mesh, including those from make_unique, comes from the shared pool, so it must be
// freed through the matching delete, which hands the same size back to that pool.
void* cSubMesh::operator new(size_t size) { return mem_pool().newObject(size); }
void cSubMesh::operator delete(void* pointer, size_t size) { mem_pool().deleteObject(pointer, size); }

cMesh_MemoryPool& cMesh::mem_pool() { return cMesh_MemoryPool::Instance(); }
void* cMesh::operator new(size_t size) { return mem_pool().newObject(size); }
void cMesh::operator delete(void* pointer, size_t size) { mem_pool().deleteObject(pointer, size); }
