/*
 * Draws many small copies of a model's meshes in few draw calls. SetUp sorts the meshes into one
 * group per texture and each mesh's placed copies into a grid of cells over x and z, then chooses
 * between two ways of drawing. If the cells fit a budget, BuildCells bakes the copies, placed and
 * lit, into large chunks; otherwise BuildGeometry stores repeated unplaced copies that a shader
 * places from constants. Draw marks the visible cells and hands over to DrawPrebuilt or
 * DrawInstanced. Done gives back the arrays and textures.
 */
#include "world/DetailObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Frustum.h"
#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/TextureManager.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "world/Quality.h"
#include "world/WorldRender.h"

namespace {
constexpr u32 DETAIL_FORMAT = VF_POSITION | VF_NORMAL | VF_TEX2;
constexpr u32 INDEX_16BIT = 4096;
constexpr int TRIANGLE_LIST = 1;

// The texture name of a mesh: that of the first of its sub-meshes whose material names one, or null.
const char* MeshTexture(const cMesh& mesh) {
  for (const auto& sub : mesh.subMeshes)
    if (sub && sub->material.baseTexture && !sub->material.baseTexture->name.empty())
      return sub->material.baseTexture->name.c_str();
  return nullptr;
}

// The triangle-list sub-meshes with geometry: the parts of a mesh that are copied.
bool Copied(const cSubMesh& sub) {
  return sub.type == TRIANGLE_LIST && sub.positions && sub.indices && sub.vertexCount > 0 && sub.indexCount > 0;
}

// In 64 bits: a mesh of the file may hold 65,536 sub-meshes of up to 65,536 vertices each.
s64 VertexCount(const cMesh& mesh) {
  s64 n = 0;
  for (const auto& sub : mesh.subMeshes)
    if (sub && Copied(*sub)) n += sub->vertexCount;
  return n;
}

s64 IndexCount(const cMesh& mesh) {
  s64 n = 0;
  for (const auto& sub : mesh.subMeshes)
    if (sub && Copied(*sub)) n += sub->indexCount;
  return n;
}

// The box around a mesh's copied geometry in its own space; empty for a mesh without any.
cBox3d MeshBounds(const cMesh& mesh) {
  cBox3d box;
  for (const auto& sub : mesh.subMeshes) {
    if (!sub || !Copied(*sub)) continue;
    for (int v = 0; v < sub->vertexCount; ++v) {
      const float* p = &(*sub->positions)[size_t(v) * 3];
      box.Add(cVector(p[0], p[1], p[2]));
    }
  }
  return box;
}

// Grows `into` by the mesh box placed with an instance's matrix (its eight corners, so a turned or scaled copy is
// still enclosed).
void AddPlaced(cBox3d& into, const cBox3d& local, const cMatrix& m) {
  // Without geometry only the copy's origin is added, so the box still covers where it stands.
  if (local.IsEmpty()) {
    into.Add(m.GetTranslate());
    return;
  }
  // Each bit of c picks the high or low side of one axis: c = 5 takes max.x, min.y and max.z.
  for (int c = 0; c < 8; ++c) {
    const cVector p((c & 1) ? local.max.x : local.min.x, (c & 2) ? local.max.y : local.min.y,
                    (c & 4) ? local.max.z : local.min.z);
    into.Add(m.Row(0) * p.x + m.Row(1) * p.y + m.Row(2) * p.z + m.GetTranslate());
  }
}

// The lighting terms of a group: 0.75 x its material's diffuse and 0.25 x its ambient (the default material's when
// its texture has none).
void MaterialTerms(cRender* render, const sDetailGroup& group, float diffuse[4], float ambient[4]) {
  const D3DMATERIAL8* m = group.material.baseTexture && group.material.baseTexture->material
                              ? group.material.baseTexture->material
                              : render->GetDefaultMaterial();
  // Without any material the terms are those of a white one, 0.75 and 0.25.
  diffuse[0] = m ? 0.75f * m->Diffuse.r : 0.75f;
  diffuse[1] = m ? 0.75f * m->Diffuse.g : 0.75f;
  diffuse[2] = m ? 0.75f * m->Diffuse.b : 0.75f;
  ambient[0] = m ? 0.25f * m->Ambient.r : 0.25f;
  ambient[1] = m ? 0.25f * m->Ambient.g : 0.25f;
  ambient[2] = m ? 0.25f * m->Ambient.b : 0.25f;
  diffuse[3] = ambient[3] = 0.0f;
}

// Instances of a mesh per prebuilt chunk: within 16-bit indices and the index bound of a group; 0 for a mesh that
// cannot be prebuilt (none of its copies is drawn then).
s64 PerChunk(const cMesh& mesh) {
  const s64 vertices = VertexCount(mesh), indices = IndexCount(mesh);
  // These are the limits for a single copy; past them not even one fits a chunk. The callers only
  // ask whether the result is 0, and BuildCells counts the actual filling itself.
  if (vertices <= 0 || indices <= 0 || vertices > 65535 || indices > DETAIL_MAX_GROUP_INDICES) return 0;
  const s64 byVertices = 65535 / vertices, byIndices = DETAIL_MAX_GROUP_INDICES / indices;
  return byVertices < byIndices ? byVertices : byIndices;
}

// Copies at most size - 1 characters and always closes the name.
void CopyName(char* out, size_t size, const char* name) {
  std::strncpy(out, name, size - 1);
  out[size - 1] = 0;
}
}  // namespace

// Builds everything from the model, whose meshes the records point to rather than copy. enabled is
// set only at the very end, so every early return leaves Draw doing nothing.
void cDetailObjects::SetUp(cPrimitive* model, float red, float green, float blue) {
  Done();
  if (!model) return;
  cRender* render = WorldRender();
  if (!render) return;
  // Each instance takes four constants after the first eight; with fewer than twelve there is no batch at all.
  const int registers = render->GetMaxVertexShaderConst();
  const bool shaders = render->InSoftwareVPMode() || render->GetCaps().VertexShaderVersion >= D3DVS_VERSION(1, 1);
  if (!shaders || registers < DETAIL_FIRST_INSTANCE_CONSTANT + 4) {
    logWrite("***\tDetailObjects: no vertex shaders or too few constants (%d)! DetailObjects disabled!", registers);
    return;
  }
  // Copies per draw call: 96 registers less the first 8 leave room for (96 - 8) / 4 = 22.
  batch = unsigned(registers - DETAIL_FIRST_INSTANCE_CONSTANT) / 4;
  colour[0] = red;
  colour[1] = green;
  colour[2] = blue;
  structure = model;

  // One mesh without a texture turns the whole set off. Past this loop no mesh is null and
  // MeshTexture gives a name for each, which the loops below rely on.
  for (const auto& mesh : model->meshes)
    if (!mesh || !MeshTexture(*mesh)) {
      logWrite("***\tDetailObjects texture not found! DetailObjects disabled!");
      structure = nullptr;
      return;
    }

  // The texture names in mesh order; a seventeenth has no room and leaves its meshes out.
  bool full = false;
  for (const auto& mesh : model->meshes) {
    const char* name = MeshTexture(*mesh);
    bool listed = false;
    // Stored names are cut to the size of their array, so only that many characters are compared;
    // longer names that agree up to there share a group.
    for (int t = 0; t < textureCount && !listed; ++t) listed = std::strncmp(textureNames[t], name, DETAIL_TEXTURE_NAME - 1) == 0;
    if (listed) continue;
    if (textureCount == DETAIL_MAX_TEXTURES) {
      if (!full) logWrite("***\tDetailObjects: more than %d textures, the meshes of the rest are left out!", DETAIL_MAX_TEXTURES);
      full = true;
      continue;
    }
    CopyName(textureNames[textureCount++], DETAIL_TEXTURE_NAME, name);
  }

  groups.resize(size_t(textureCount));
  for (int t = 0; t < textureCount; ++t) {
    sDetailGroup& group = groups[size_t(t)];
    group.material.type = MATERIAL_DIFFUSE;
    group.material.baseTexture = render->GetTextureManager().Load(textureNames[t], 0);
    // Each mesh is counted batch times, as BuildGeometry stores it: 100 vertices with a batch of
    // 22 take 2200.
    s64 vertexTotal = 0, indexTotal = 0;
    for (size_t m = 0; m < model->meshes.size(); ++m) {
      const cMesh& mesh = *model->meshes[m];
      if (std::strncmp(MeshTexture(mesh), textureNames[t], DETAIL_TEXTURE_NAME - 1) != 0) continue;
      group.meshIndices.push_back(int(m));
      sDetailMesh& record = group.meshes.emplace_back();
      CopyName(record.name, sizeof record.name, mesh.name.c_str());
      record.mesh = &mesh;
      vertexTotal += VertexCount(mesh) * s64(batch);
      indexTotal += IndexCount(mesh) * s64(batch);
    }
    // Totals beyond what a group's arrays may hold are kept only as "too many", which leaves the group without arrays.
    group.vertexTotal = int(vertexTotal < DETAIL_MAX_GROUP_INDICES ? vertexTotal : DETAIL_MAX_GROUP_INDICES + 1);
    group.indexTotal = int(indexTotal < DETAIL_MAX_GROUP_INDICES ? indexTotal : DETAIL_MAX_GROUP_INDICES + 1);
    group.meshCount = int(group.meshes.size());
  }

  // Which record an instance belongs to, by its mesh's name.
  auto recordOf = [this](const cInstance& instance) -> sDetailMesh* {
    // The first record with a matching name wins, so meshes that share a name send all their
    // copies to one record. A mesh left out for want of a texture place gives null, and its copies
    // are skipped.
    for (auto& group : groups)
      for (auto& record : group.meshes)
        if (std::strncmp(record.name, instance.mesh->name.c_str(), sizeof record.name - 1) == 0) return &record;
    return nullptr;
  };
  // The extent of the copies' positions over x and z, counting only those with a record. The
  // reversed start values let the first copy set all four limits.
  float minX = 1000000.0f, maxX = -1000000.0f, minZ = 1000000.0f, maxZ = -1000000.0f;
  for (size_t i = 0; i < model->instances.size(); ++i) {
    const cInstance& instance = model->instances[i];
    if (!instance.mesh || instance.mesh->name.empty()) {
      logWrite("***\tDetail objects: Instance error! %d", int(i));
      continue;
    }
    if (!recordOf(instance)) continue;
    const float x = instance.matrix.m[12], z = instance.matrix.m[14];
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (z < minZ) minZ = z;
    if (z > maxZ) maxZ = z;
  }
  // Every record gets the same grid, so a cell number means the same ground for all meshes. With
  // minX 0 and dx 80, the cells of i = 3 span x from 30 to 40.
  const float dx = maxX - minX, dz = maxZ - minZ;
  for (auto& group : groups)
    for (auto& record : group.meshes)
      for (int i = 0; i < DETAIL_CELLS; ++i)
        for (int k = 0; k < DETAIL_CELLS; ++k) {
          sDetailCell& cell = record.cells[i * DETAIL_CELLS + k];
          cell.x0 = minX + dx * float(i) / DETAIL_CELLS;
          cell.x1 = minX + dx * float(i + 1) / DETAIL_CELLS;
          cell.z0 = minZ + dz * float(k) / DETAIL_CELLS;
          cell.z1 = minZ + dz * float(k + 1) / DETAIL_CELLS;
          // The height is 0, so the distance test in Draw also counts how far the eye is above or
          // below zero.
          cell.centre = cVector((cell.x0 + cell.x1) / 2, 0, (cell.z0 + cell.z1) / 2);
        }
  for (size_t i = 0; i < model->instances.size(); ++i) {
    const cInstance& instance = model->instances[i];
    if (!instance.mesh || instance.mesh->name.empty()) continue;
    sDetailMesh* record = recordOf(instance);
    if (!record) continue;
    const cBox3d local = MeshBounds(*record->mesh);
    const float x = instance.matrix.m[12], z = instance.matrix.m[14];
    // Both bounds inclusive: an instance on a shared border lands in both cells. Along an axis without extent
    // (every instance on one line) all eight cells share their bounds; only the first takes the instance, or
    // it would be stored and drawn eight times over.
    for (int c = 0; c < DETAIL_CELLS * DETAIL_CELLS; ++c) {
      const sDetailCell& cell = record->cells[c];
      if (!(cell.x0 <= x && x <= cell.x1 && cell.z0 <= z && z <= cell.z1)) continue;
      if ((!(dx > 0) && c / DETAIL_CELLS > 0) || (!(dz > 0) && c % DETAIL_CELLS > 0)) continue;
      sDetailCell& into = record->cells[c];
      sDetailInstance& out = into.instances.emplace_back();
      out.index = int(i);
      out.matrix = instance.matrix;
      for (int k = 0; k < 3; ++k) out.colour[k] = instance.color[k] / 255.0f;
      AddPlaced(out.bounds, local, instance.matrix);
      into.instanceCount = int(into.instances.size());
      // The two extreme corners are enough to enclose the copy's whole box.
      into.bounds.Add(out.bounds.min);
      into.bounds.Add(out.bounds.max);
    }
  }

  // This choice decides which arrays, shader and constants are made, so Draw must follow it until
  // the next SetUp.
  prebuilt = allowPrebuilt && PrebuiltFits();
  if (allowPrebuilt && !prebuilt)
    logWrite("DetailObjects: the cells exceed the prebuilt budget, drawn instanced");
  if (prebuilt) {
    for (auto& group : groups) BuildCells(group, render->InSoftwareVPMode());
    vertexShader = render->LoadVertexShader(DETAIL_FORMAT, "Shaders/details_static.vso");
  } else {
    for (auto& group : groups) {
      // 16-bit indices; the index count bounded as the file's own sub-meshes are.
      if (group.vertexTotal > 65535 || group.vertexTotal == 0 || group.indexTotal > DETAIL_MAX_GROUP_INDICES) continue;
      BuildGeometry(group, render->InSoftwareVPMode());
    }
    vertexShader = render->LoadVertexShader(DETAIL_FORMAT, "Shaders/details.vso");
    // Sixteen floats are four constants of four components, the share of one copy.
    constants.assign(size_t(batch) * 16, 0.0f);
  }
  enabled = 1;
}

// Counts the copies as the cells hold them, so one on a shared border counts twice, just as
// BuildCells bakes it twice. Meshes that cannot be prebuilt are left out here as they are there.
bool cDetailObjects::PrebuiltFits() const {
  s64 vertices = 0, indices = 0;
  for (const auto& group : groups)
    for (const auto& record : group.meshes) {
      if (PerChunk(*record.mesh) == 0) continue;
      for (const auto& cell : record.cells) {
        vertices += VertexCount(*record.mesh) * cell.instanceCount;
        indices += IndexCount(*record.mesh) * cell.instanceCount;
        if (vertices > DETAIL_MAX_PREBUILT_VERTICES || indices > DETAIL_MAX_PREBUILT_INDICES) return false;
      }
    }
  return true;
}

// Works in three steps: a layout pass that sizes the chunks and records each cell's pieces, then
// the making and locking of the arrays at those sizes, then the filling. Layout and filling must
// walk meshes, cells and copies in the same order, as a piece holds only ranges and no list of its
// copies.
void cDetailObjects::BuildCells(sDetailGroup& group, bool software) {
  cRender* render = WorldRender();
  float diffuse[4], ambient[4];
  MaterialTerms(render, group, diffuse, ambient);
  // The layout first: cells in order, a new chunk when the next instance would pass 65,535 vertices or the index
  // bound.
  sDetailChunk* open = nullptr;
  for (auto& record : group.meshes) {
    if (PerChunk(*record.mesh) == 0) continue;
    const int meshVertices = int(VertexCount(*record.mesh)), meshIndices = int(IndexCount(*record.mesh));
    for (int s = 0; s < DETAIL_CELLS * DETAIL_CELLS; ++s) {
      sDetailCell& cell = record.cells[DetailCellOrder(s)];
      for (size_t i = 0; i < cell.instances.size(); ++i) {
        // Where the index bound allows, a mesh of 300 vertices fits 218 times (65400) and the next
        // copy opens a new chunk. Growing the vector may move the chunks, but open is replaced at
        // that same moment.
        if (!open || open->vertexCount + meshVertices > 65535 || open->indexCount + meshIndices > DETAIL_MAX_GROUP_INDICES)
          open = &group.chunks.emplace_back();
        const int chunk = int(group.chunks.size() - 1);
        // A cell that spills into a new chunk gets a further piece there, starting at the chunk's
        // current fill.
        if (cell.pieces.empty() || cell.pieces.back().chunk != chunk)
          cell.pieces.push_back({chunk, open->indexCount, 0, open->vertexCount, 0});
        cell.pieces.back().indexCount += meshIndices;
        cell.pieces.back().vertexCount += meshVertices;
        open->vertexCount += meshVertices;
        open->indexCount += meshIndices;
      }
    }
  }
  // A null entry marks a chunk whose array could not be made or locked.
  std::vector<sDetailVertex*> vertexOf(group.chunks.size(), nullptr);
  std::vector<u16*> indexOf(group.chunks.size(), nullptr);
  for (size_t c = 0; c < group.chunks.size(); ++c) {
    sDetailChunk& chunk = group.chunks[c];
    chunk.vertices = render->CreateVertexArray(DETAIL_FORMAT, chunk.vertexCount, false, software);
    chunk.indices = render->CreateIndexArray(INDEX_16BIT, chunk.indexCount, false, software);
    void* data = nullptr;
    if (chunk.vertices) chunk.firstVertex = render->LockVertexArray(chunk.vertices, &data);
    vertexOf[c] = static_cast<sDetailVertex*>(data);
    data = nullptr;
    if (chunk.indices) chunk.firstIndex = render->LockIndexArray(chunk.indices, &data);
    indexOf[c] = static_cast<u16*>(data);
  }

  for (auto& record : group.meshes) {
    if (PerChunk(*record.mesh) == 0) continue;
    const int meshVertices = int(VertexCount(*record.mesh));
    for (int s = 0; s < DETAIL_CELLS * DETAIL_CELLS; ++s) {
      const sDetailCell& cell = record.cells[DetailCellOrder(s)];
      // Goes on across the pieces of a cell, so the second piece starts with the copy after the
      // first one's last.
      size_t next = 0;
      for (const sDetailPiece& piece : cell.pieces) {
        sDetailVertex* vertex = vertexOf[size_t(piece.chunk)];
        u16* index = indexOf[size_t(piece.chunk)];
        // Whole copies in this piece: 900 vertices of a 300-vertex mesh are 3.
        const size_t end = next + size_t(piece.vertexCount / meshVertices);
        int vertices = piece.firstVertex, indices = piece.firstIndex;
        for (; next < end; ++next) {
          // Only the writing is skipped: next must still advance, or the following piece would
          // bake the wrong copies.
          if (!vertex || !index) continue;
          const sDetailInstance& instance = cell.instances[next];
          const float* m = instance.matrix.m;
          const float tint[3] = {colour[0] * instance.colour[0], colour[1] * instance.colour[1],
                                 colour[2] * instance.colour[2]};
          for (const auto& sub : record.mesh->subMeshes) {
            if (!sub || !Copied(*sub)) continue;
            // A sub-mesh counts its indices from its own first vertex, so each is raised by that
            // vertex's place in the chunk: index 5 becomes 1205 when subStart is 1200.
            const int subStart = vertices;
            for (int v = 0; v < sub->vertexCount; ++v, ++vertices) {
              sDetailVertex& out = vertex[vertices];
              const float* p = &(*sub->positions)[size_t(v) * 3];
              // The copy's matrix is applied once here, row vector times matrix, with the
              // translation in m[12] to m[14].
              out.x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
              out.y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
              out.z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
              // Lit from above as the instanced shader does: the placed normal's upward facing scales the diffuse.
              const float* n = sub->normals ? &(*sub->normals)[size_t(v) * 3] : nullptr;
              const float nx = n ? n[0] : 0, ny = n ? n[1] : 1, nz = n ? n[2] : 0;
              const float wx = nx * m[0] + ny * m[4] + nz * m[8], wy = nx * m[1] + ny * m[5] + nz * m[9],
                          wz = nx * m[2] + ny * m[6] + nz * m[10];
              // Dividing by the length takes an even scale in the matrix back out; a zero length
              // gives a facing of 0 instead of a division by zero.
              const float length = std::sqrt(wx * wx + wy * wy + wz * wz);
              const float facing = length > 0 && wy > 0 ? wy / length : 0.0f;
              // The normal's place carries the finished colour. With a white material and tint, a
              // vertex facing up gets 0.75 + 0.25 = 1 and one facing down only 0.25.
              out.nx = (diffuse[0] * facing + ambient[0]) * tint[0];
              out.ny = (diffuse[1] * facing + ambient[1]) * tint[1];
              out.nz = (diffuse[2] * facing + ambient[2]) * tint[2];
              const float* t = sub->texture[0] ? &(*sub->texture[0])[size_t(v) * 2] : nullptr;
              out.u = t ? t[0] : 0;
              out.v = t ? t[1] : 0;
              out.base = out.unused = 0;
            }
            for (int k = 0; k < sub->indexCount; ++k, ++indices)
              index[indices] = u16((*sub->indices)[size_t(k)] + subStart);
          }
        }
      }
    }
  }
  // A chunk whose arrays could not be made or filled draws nothing.
  for (size_t c = 0; c < group.chunks.size(); ++c) {
    sDetailChunk& chunk = group.chunks[c];
    // Arrays are unlocked before they are deleted, and both of a chunk go together, since
    // DrawPrebuilt needs the pair.
    if (chunk.vertices) render->UnlockVertexArray(chunk.vertices);
    if (chunk.indices) render->UnlockIndexArray(chunk.indices);
    if (vertexOf[c] && indexOf[c]) continue;
    if (chunk.vertices) render->DeleteVertexArray(chunk.vertices);
    if (chunk.indices) render->DeleteIndexArray(chunk.indices);
    chunk.vertices = nullptr;
    chunk.indices = nullptr;
  }
}

// Stores batch copies of each mesh one after another, unplaced, so that one draw can cover
// several. Each record keeps its range inside the group's arrays for Flush.
bool cDetailObjects::BuildGeometry(sDetailGroup& group, bool software) {
  cRender* render = WorldRender();
  group.vertices = render->CreateVertexArray(DETAIL_FORMAT, group.vertexTotal, false, software);
  group.indices = render->CreateIndexArray(INDEX_16BIT, group.indexTotal, false, software);
  // If only one array was made it stays in the group: DrawInstanced skips the group and Done frees
  // the array.
  if (!group.vertices || !group.indices) return false;
  void* vertexData = nullptr;
  void* indexData = nullptr;
  group.firstVertex = render->LockVertexArray(group.vertices, &vertexData);
  group.firstIndex = render->LockIndexArray(group.indices, &indexData);
  auto* vertex = static_cast<sDetailVertex*>(vertexData);
  auto* index = static_cast<u16*>(indexData);
  int vertices = 0, indices = 0;
  for (auto& record : group.meshes) {
    record.firstIndex = indices;
    record.firstVertex = vertices;
    record.vertexCount = int(VertexCount(*record.mesh) * batch);  // within the group's checked totals
    record.indexCount = int(IndexCount(*record.mesh) * batch);
    for (unsigned c = 0; c < batch; ++c) {
      for (const auto& sub : record.mesh->subMeshes) {
        if (!sub || !Copied(*sub)) continue;
        const int subStart = vertices;
        for (int v = 0; v < sub->vertexCount; ++v, ++vertices) {
          if (!vertex) continue;
          sDetailVertex& out = vertex[vertices];
          const float* p = &(*sub->positions)[size_t(v) * 3];
          out.x = p[0];
          out.y = p[1];
          out.z = p[2];
          const float* n = sub->normals ? &(*sub->normals)[size_t(v) * 3] : nullptr;
          out.nx = n ? n[0] : 0;
          out.ny = n ? n[1] : 1;
          out.nz = n ? n[2] : 0;
          const float* t = sub->texture[0] ? &(*sub->texture[0])[size_t(v) * 2] : nullptr;
          out.u = t ? t[0] : 0;
          out.v = t ? t[1] : 0;
          // Tells the copies apart: copy 3 gets 12, and Flush uploads that copy's constants 12
          // registers after the first instance constant.
          out.base = float(4 * c);
        }
        for (int i = 0; i < sub->indexCount; ++i, ++indices)
          if (index) index[indices] = u16((*sub->indices)[size_t(i)] + subStart);
      }
    }
  }
  render->UnlockVertexArray(group.vertices);
  render->UnlockIndexArray(group.indices);
  return vertex && index;
}

// The quality value indexes the four names, so it must lie in 0..3; 0 picks Details.LOD4.
void cDetailObjects::ApplySettings() {
  static const char* const Distances[] = {"Details.LOD4", "Details.LOD3", "Details.LOD2", "Details.LOD1"};
  detailDistance = cVariables::GetFloat(Distances[QualityVariable("Graphics.EffectQuality")]);
}

// Draws only the first gathered copies of the record. With 792 indices stored for a batch of 22
// and 5 gathered, 264 x 5 / 22 gives 60 triangles, 12 a copy. The product is taken in 64 bits
// before the division.
void cDetailObjects::Flush(sDetailGroup& group, const sDetailMesh& record, int gathered) {
  cRender* render = WorldRender();
  render->SetVertexShaderConstant(DETAIL_FIRST_INSTANCE_CONSTANT, constants.data(), 4 * gathered);
  const long long triangles = (long long)(record.indexCount / 3) * gathered / int(batch);
  render->ShowIndexedPrimitive(&group.material, TRIANGLE_LIST, group.firstIndex + record.firstIndex, int(triangles),
                               record.firstVertex, record.vertexCount);
}

// Sets the shader and the shared constants, then gives each cell its visible flag before either
// drawing path reads it. The flags are worked out anew in each call.
void cDetailObjects::Draw(const cCamera* camera) {
  cRender* render = WorldRender();
  if (!enabled || !render || !camera) return;
  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  cMatrix viewProjection, projection;
  render->GetViewMatrix(&viewProjection);
  render->GetProjectionMatrix(&projection);
  viewProjection.Concat(projection);
  // Transposed so that each of the four registers holds one column of the row-vector matrix, ready
  // for a dot product.
  viewProjection.Transpose();
  render->SetVertexShaderConstant(0, viewProjection.m, 4);
  const float c4[4] = {1.0f, 10.0f, 0.0f, 255.01f}, c5[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  render->SetVertexShaderConstant(4, c4, 1);
  render->SetVertexShaderConstant(5, c5, 1);

  // A cell is drawn when its bounds touch the view frustum (a cell partly in view is drawn whole) and its middle
  // is within the detail distance.
  sFrustrum frustum;
  render->MakeFrustrum(&frustum);
  const cVector& eye = camera->position;
  constexpr int ALL_PLANES = (1 << 6) - 1;
  for (auto& group : groups)
    for (auto& record : group.meshes)
      for (auto& cell : record.cells) {
        cell.visible = 0;
        if (cell.instanceCount == 0) continue;
        const cVector toCentre = cell.centre - eye;
        // Written with a negation so that a NaN distance leaves the cell out.
        if (!(std::sqrt(toCentre.Dotproduct(toCentre)) <= detailDistance)) continue;
        int lastFailing = -1;
        // The call also fills cell.planes with the planes the cell straddles, which DrawInstanced
        // uses to test the single copies.
        if (frustum.CullBBox(cell.bounds, ALL_PLANES, &cell.planes, &lastFailing) == CULL_OUTSIDE) continue;
        cell.visible = 1;
      }

  if (prebuilt)
    DrawPrebuilt();
  else
    DrawInstanced(frustum);
  render->EndCustomShaderDraw();
}

// Gathers visible copies into the constants and flushes whenever a batch is full. The gathering
// does not run over from one mesh to the next, because a draw covers the index range of a single
// record.
void cDetailObjects::DrawInstanced(const sFrustrum& frustum) {
  cRender* render = WorldRender();
  for (auto& group : groups) {
    // A group too large for 16-bit indices has no arrays and is passed over.
    if (!group.vertices || !group.indices) continue;
    render->SetVertexArray(group.vertices);
    render->SetIndexArray(group.indices, group.firstVertex);
    float diffuse[4], ambient[4];
    MaterialTerms(render, group, diffuse, ambient);
    render->SetVertexShaderConstant(6, diffuse, 1);
    render->SetVertexShaderConstant(7, ambient, 1);
    for (auto& record : group.meshes) {
      int gathered = 0;
      for (auto& cell : record.cells) {
        if (!cell.visible) continue;
        int lastFailing = -1;
        for (const sDetailInstance& instance : cell.instances) {
          // Only the planes the cell straddles can cut its instances; a cell wholly inside needs no test.
          int straddled = 0;
          if (cell.planes &&
              frustum.CullBBox(instance.bounds, cell.planes, &straddled, &lastFailing) == CULL_OUTSIDE)
            continue;
          // Three registers take the matrix by columns, the translation last: the first holds
          // m[0], m[4], m[8] and m[12]. The fourth carries the tint.
          float* slot = constants.data() + size_t(gathered) * 16;
          for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 4; ++c) slot[row * 4 + c] = instance.matrix.m[c * 4 + row];
          slot[12] = colour[0] * instance.colour[0];
          slot[13] = colour[1] * instance.colour[1];
          slot[14] = colour[2] * instance.colour[2];
          slot[15] = 0.0f;
          if (unsigned(++gathered) == batch) {
            Flush(group, record, gathered);
            gathered = 0;
          }
        }
      }
      if (gathered > 0) Flush(group, record, gathered);
    }
  }
}

// BuildCells laid the pieces down in the same mesh and cell order as this walk, which is what lets
// neighbours join. A piece with 900 indices from 0 and one starting at 900 in the same chunk
// become one draw.
void cDetailObjects::DrawPrebuilt() {
  cRender* render = WorldRender();
  for (auto& group : groups) {
    // Neighbouring visible cells lie next to each other in a chunk: their pieces join into one draw.
    sDetailPiece run{-1};
    auto flush = [&] {
      if (run.chunk < 0) return;
      const sDetailChunk& chunk = group.chunks[size_t(run.chunk)];
      // Marks the run as empty before the early return, so a chunk without arrays is not tried
      // again.
      run.chunk = -1;
      if (!chunk.vertices || !chunk.indices) return;
      render->SetVertexArray(chunk.vertices);
      render->SetIndexArray(chunk.indices, chunk.firstVertex);
      render->ShowIndexedPrimitive(&group.material, TRIANGLE_LIST, chunk.firstIndex + run.firstIndex,
                                   run.indexCount / 3, run.firstVertex, run.vertexCount);
    };
    for (const auto& record : group.meshes)
      for (int s = 0; s < DETAIL_CELLS * DETAIL_CELLS; ++s) {
        const sDetailCell& cell = record.cells[DetailCellOrder(s)];
        if (!cell.visible) {
          // A hidden cell with no pieces takes up no room in the chunk and need not break the run.
          if (!cell.pieces.empty()) flush();
          continue;
        }
        for (const sDetailPiece& piece : cell.pieces) {
          if (piece.chunk == run.chunk && run.firstIndex + run.indexCount == piece.firstIndex) {
            run.indexCount += piece.indexCount;
            run.vertexCount += piece.vertexCount;
            continue;
          }
          flush();
          run = piece;
        }
      }
    // Chunk numbers and material belong to the group, so the run ends with it.
    flush();
  }
}

// Also run at the start of SetUp, so it must work on an object that holds nothing. Without a
// renderer the records are cleared with no release calls.
void cDetailObjects::Done() {
  cRender* render = WorldRender();
  for (auto& group : groups) {
    if (!render) continue;
    for (const sDetailChunk& chunk : group.chunks) {
      if (chunk.vertices) render->DeleteVertexArray(chunk.vertices);
      if (chunk.indices) render->DeleteIndexArray(chunk.indices);
    }
    if (group.vertices) render->DeleteVertexArray(group.vertices);
    if (group.indices) render->DeleteIndexArray(group.indices);
    if (group.material.baseTexture) render->GetTextureManager().Release(group.material.baseTexture);
  }
  groups.clear();
  constants.clear();
  textureCount = 0;
  std::memset(textureNames, 0, sizeof textureNames);
  structure = nullptr;
  enabled = 0;
  prebuilt = false;
}

// Returns the group's index, as groups and texture names share their order, or -1. Only the stored
// length of a name is compared.
int cDetailObjects::FindTexture(const char* name) const {
  if (!name) return -1;
  for (int t = 0; t < textureCount; ++t)
    if (std::strncmp(textureNames[t], name, DETAIL_TEXTURE_NAME - 1) == 0) return t;
  return -1;
}
