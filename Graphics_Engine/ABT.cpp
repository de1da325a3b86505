/*
 * Reads a level's geometry section from text and turns it, frame by frame, into index batches for
 * the renderer. UpLoad drives the block readers, and at the closing brace it runs Check and sizes
 * the per-frame arrays from the totals they gathered. Update fills visible, sortKeys and batches
 * and writes the index array; Draw only reads the batches, so Update has to come first in a frame.
 * Both return at once until UpLoad has made an index array. isVisible answers from the frustum and
 * occluders as Update last set them.
 */
#include "Graphics_Engine/ABT.h"

#include <cstring>
#include <string>

#include "Graphics_Engine/IBufferManager.h"
#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VBufferManager.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

namespace {

constexpr int RADIX_START_SIZE = 2500;
constexpr int TEXCOORD_SETS = 4;
const char* const TexcoordKeys[TEXCOORD_SETS] = {"Textcoord0", "Textcoord1", "Textcoord2", "Textcoord3"};

// A braced run of exactly `count` integers within 0..limit; false with a log line otherwise.
bool ReadIndices(cFileParser& parser, const char* what, std::vector<u16>* out, int count, int limit) {
  // The output is sized before reading, so numbers beyond `count` are counted for the log line
  // below but not stored.
  out->assign(size_t(count), 0);
  if (!parser.GetToken(true) || !IsToken(&parser, "{")) {
    logWrite("***\t%s: a braced list expected!", what);
    return false;
  }
  int read = 0;
  while (parser.GetToken(true) && !IsToken(&parser, "}")) {
    const long long v = std::strtoll(parser.Token(), nullptr, 10);
    if (v < 0 || v > limit) {
      logWrite("***\t%s: index %lld out of range!", what, v);
      return false;
    }
    if (read < count) (*out)[size_t(read)] = u16(v);
    ++read;
  }
  if (read != count) {
    logWrite("***\t%s: %d numbers instead of %d!", what, read, count);
    return false;
  }
  return true;
}

// The limits leave out the lowest int, and anything outside them becomes -2 rather than -1,
// because -1 is the valid mark for "no child" in a leaf.
bool ReadId(cFileParser& parser, int* out) {
  if (!parser.GetToken(true)) return false;
  const long long v = std::strtoll(parser.Token(), nullptr, 10);
  *out = v < -0x7fffffff || v > 0x7fffffff ? -2 : int(v);  // names nothing: refused by the check
  return true;
}

}  // namespace

cABT::cABT() {
  culler.Init();
  radix.Init();
  radix.Resize(RADIX_START_SIZE);
}

// Gathers the vertex streams in separate arrays and interleaves them only at the closing brace,
// when it is known which streams exist. VertexNumber has to come before any stream, since it fixes
// how many numbers each one must hold.
int cABT::LoadVertexBuffer(cFileParser* parser) {
  cABT_VBuffer& vb = vbuffers[size_t(vbuffersRead)];
  int count = 0;
  std::vector<float> position;
  std::vector<float> sets[TEXCOORD_SETS];
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) {
      if (count == 0) {
        logWrite("***\tABT: VertexNumber missing!");
        return -1;
      }
      u32 format = position.empty() ? 0 : VF_POSITION;
      int pairs = 0;
      // The highest coordinate set present decides how many pairs a vertex carries. With only
      // Textcoord2 given, pairs becomes 3 and the format takes VF_TEX1 << 2.
      for (int s = TEXCOORD_SETS - 1; s >= 0 && pairs == 0; --s)
        if (!sets[s].empty()) pairs = s + 1;
      if (pairs) format |= VF_TEX1 << (pairs - 1);
      // One shader serves all buffers: the first buffer read loads it for its own format, and
      // later ones find the handle already set. Without a renderer it becomes 0, which ShaderPath
      // treats as no shader.
      if (vertexShader == u32(-1))
        vertexShader = cRender::TempRender ? cRender::TempRender->LoadVertexShader(format, "Shaders\\lightmap.vso") : 0;
      vb.format = format;
      vb.vertexCount = count;
      vb.array = MakeVertexArray(format, count, false);
      if (vb.array) {
        void* data = nullptr;
        // baseVertex is kept because the triangle indices count from this buffer's own first
        // vertex; Draw passes it on with the index array.
        vb.baseVertex = cRender::TempRender->LockVertexArray(vb.array.get(), &data);
        if (data) {
          auto* out = static_cast<u8*>(data);
          for (int i = 0; i < count; ++i) {
            if (!position.empty()) {
              std::memcpy(out, &position[size_t(3 * i)], 3 * sizeof(float));
              out += 3 * sizeof(float);
            }
            for (int s = 0; s < pairs; ++s) {
              // A set below the highest one may be missing, yet its pair still has to be written
              // as zeros, or the following pairs would land at the wrong offset in the vertex.
              float uv[2] = {0, 0};
              if (!sets[s].empty()) std::memcpy(uv, &sets[s][size_t(2 * i)], sizeof uv);
              std::memcpy(out, uv, sizeof uv);
              out += sizeof uv;
            }
          }
        }
        cRender::TempRender->UnlockVertexArray(vb.array.get());
      }
      return 0;
    }
    if (IsToken(parser, "VertexNumber")) {
      if (!ReadCount(*parser, "ABT: VertexNumber", MODEL_MAX_VERTICES, &count)) return -1;
      // Streams read under an earlier VertexNumber no longer match the new count, and the
      // interleaving loop would read past their ends, so they are dropped.
      position.clear();
      for (auto& s : sets) s.clear();
      continue;
    }
    std::vector<float>* target = nullptr;
    int width = 0;
    // Normals are read and checked like coordinates but have no target, so they are discarded
    // after the parser has moved past them.
    if (IsToken(parser, "Coordinates") || IsToken(parser, "Normals")) {
      target = IsToken(parser, "Coordinates") ? &position : nullptr;
      width = 3;
    } else if (IsToken(parser, "Colors")) {
      width = 1;  // read and dropped
    }
    for (int s = 0; s < TEXCOORD_SETS; ++s)
      if (IsToken(parser, TexcoordKeys[s])) {
        target = &sets[s];
        width = 2;
      }
    // Words that are not stream names, the opening brace among them, are skipped here.
    if (width == 0) continue;
    if (count == 0) {
      logWrite("***\tABT: VertexNumber missing!");
      return -1;
    }
    if (width == 1) {
      // Colours are integers of any size: the braced run is passed over.
      if (!parser->GetToken(true) || !IsToken(parser, "{")) return -1;
      while (parser->GetToken(true) && !IsToken(parser, "}")) {
      }
      continue;
    }
    // The run must hold exactly this many numbers: Coordinates for 100 vertices take 300 floats, a
    // texture set 200.
    std::vector<float> values(size_t(width) * size_t(count));
    if (!ReadFloats(*parser, "ABT: vertices", values.data(), width * count)) return -1;
    if (target) *target = std::move(values);
  }
  return -1;
}

// Reads one list up to its brace and keeps the tree-wide triangle tally in step. TriangleNumber
// has to precede Triangles, because it tells how many indices to expect.
int cABT::LoadList(cFileParser* parser, cABT_List* list) {
  bool haveTriangles = false;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "VBufferId")) {
      if (!ReadId(*parser, &list->vbuffer)) return -1;
    } else if (IsToken(parser, "ShaderId")) {
      if (!ReadId(*parser, &list->material)) return -1;
    } else if (IsToken(parser, "TriangleNumber")) {
      if (haveTriangles) {
        logWrite("***\tABT: TriangleNumber after Triangles!");
        return -1;
      }
      // The list's former count is taken back first, so a repeated TriangleNumber is not counted
      // twice. The limit is what the whole tree has left: with 1000000 triangles already taken,
      // 48576 more are accepted.
      totalTriangles -= list->triangleCount;
      if (!ReadCount(*parser, "ABT: TriangleNumber", ABT_MAX_TRIANGLES - totalTriangles, &list->triangleCount))
        return -1;
      totalTriangles += list->triangleCount;
    } else if (IsToken(parser, "Triangles")) {
      if (!ReadIndices(*parser, "ABT: Triangles", &list->triangles, 3 * list->triangleCount, 0xffff)) return -1;
      haveTriangles = true;
      // The start values lie outside the u16 range on either side, so the first index replaces
      // both. Check compares highest with the buffer's size, and Draw derives the vertex range
      // from the pair.
      list->lowest = 100000;
      list->highest = -1;
      for (u16 i : list->triangles) {
        list->lowest = std::min(list->lowest, int(i));
        list->highest = std::max(list->highest, int(i));
      }
    }
  }
  return -1;
}

// Fills one leaf. listsRead counts the lists of the current leaf only and therefore starts again
// at 0 here, while totalLists runs on over the whole tree.
int cABT::LoadLeaf(cFileParser* parser, cABT_leaf* leaf) {
  int listsInLeaf = 0;
  listsRead = 0;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "LeafId")) {
      if (!ReadId(*parser, &leaf->id)) return -1;
    } else if (IsToken(parser, "LeftId")) {
      if (!ReadId(*parser, &leaf->left)) return -1;
    } else if (IsToken(parser, "RightId")) {
      if (!ReadId(*parser, &leaf->right)) return -1;
    } else if (IsToken(parser, "cBoundingBox")) {
      // The box block is consumed up to its own brace, so that brace is not taken for the end of
      // the leaf.
      while (parser->GetToken(true) && !IsToken(parser, "}")) {
        if (IsToken(parser, "cMin") || IsToken(parser, "cMax")) {
          const bool minimum = IsToken(parser, "cMin");
          float v[3];
          if (!ReadFloats(*parser, "ABT: cBoundingBox", v, 3)) return -1;
          (minimum ? leaf->box.min : leaf->box.max) = cVector(v[0], v[1], v[2]);
          leaf->box.valid = true;
        }
      }
    } else if (IsToken(parser, "ListNumber")) {
      // As with triangles, the leaf's earlier count is given back before the new one is checked
      // against what the tree may still hold. The leaf's lists then start over as empty ones.
      totalLists -= leaf->listCount;
      if (!ReadCount(*parser, "ABT: ListNumber", ABT_MAX_LISTS - totalLists, &listsInLeaf)) return -1;
      totalLists += listsInLeaf;
      leaf->listCount = listsInLeaf;
      leaf->lists.assign(size_t(listsInLeaf), cABT_List{});
      listsRead = 0;
    } else if (IsToken(parser, "List")) {
      if (listsRead >= leaf->listCount) {
        logWrite("***\tABT: ListNumber too small (%d < %d )!", leaf->listCount, listsRead + 1);
        return -1;
      }
      if (LoadList(parser, &leaf->lists[size_t(listsRead)]) != 0) return -1;
      ++listsRead;
    }
  }
  return -1;
}

// Proves what Update and Draw rely on without testing again. Each child may be named once and leaf
// 0 never, so the walk from leaf 0 cannot loop or reach a leaf twice. Buffers and materials are
// compared with the number actually read, not with the number announced.
bool cABT::Check() const {
  std::vector<u8> named(leaves.size(), 0);
  for (size_t i = 0; i < leaves.size(); ++i) {
    const cABT_leaf& leaf = leaves[i];
    for (int child : {leaf.left, leaf.right}) {
      if (child == -1) continue;
      if (child < 0 || child >= leavesRead || child == 0 || named[size_t(child)]) {
        logWrite("***\tABT: leaf %d names child %d wrongly!", int(i), child);
        return false;
      }
      named[size_t(child)] = 1;
    }
    for (const cABT_List& list : leaf.lists) {
      if (list.vbuffer < 0 || list.vbuffer >= vbuffersRead || list.material < 0 || list.material >= materialsRead) {
        logWrite("***\tABT: list names vertex buffer %d or material %d that does not exist!", list.vbuffer,
                 list.material);
        return false;
      }
      if (int(list.triangles.size()) != 3 * list.triangleCount) {
        // A list without "Triangles" draws nothing.
        if (!list.triangles.empty()) return false;
        continue;
      }
      // Testing the highest index alone is enough, as the indices are unsigned. In a buffer of 100
      // vertices, 99 passes and 100 is refused.
      if (list.highest >= vbuffers[size_t(list.vbuffer)].vertexCount) {
        logWrite("***\tABT: triangle index %d past vertex buffer %d!", list.highest, list.vbuffer);
        return false;
      }
    }
  }
  return true;
}

// The three counts start at -1, which does two jobs: a block arriving before its count fails the
// "too small" test, and a count given a second time is refused because it is no longer negative.
int cABT::UpLoad(cFileParser* parser, const char* textureFolder) {
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) {
      if (!Check()) return -1;
      // Lists read without their triangles count nothing.
      totalTriangles = 0;
      for (const cABT_leaf& leaf : leaves)
        for (const cABT_List& l : leaf.lists)
          if (int(l.triangles.size()) == 3 * l.triangleCount) totalTriangles += l.triangleCount;
      // The file's own maximum may be too low. Raising it to the number of lists read gives
      // visible and sortKeys room for a frame in which every list is seen.
      if (maximumListNumber < totalLists) maximumListNumber = totalLists;
      // The index array holds every triangle of the tree at once, so Update can copy any set of
      // visible lists without checking for space.
      if (totalTriangles > 0) indexArray = MakeIndexArray(3 * totalTriangles, true);
      visible.assign(size_t(maximumListNumber), nullptr);
      // One slot for each pair of material and vertex buffer: 3 materials and 2 buffers give 6.
      // Sorting brings equal pairs together, so a frame needs no more.
      batches.assign(size_t(std::max(materialsRead, 0)) * size_t(std::max(vbuffersRead, 0)), cABT_Drawable{});
      sortKeys.assign(size_t(maximumListNumber), sSortKeys{});
      return 0;
    }
    if (IsToken(parser, "MaximumListNumber")) {
      if (!ReadCount(*parser, "ABT: MaximumListNumber", ABT_MAX_LISTS, &maximumListNumber)) return -1;
    } else if (IsToken(parser, "VertexBufferNumber")) {
      if (vbufferCount >= 0 || !ReadCount(*parser, "ABT: VertexBufferNumber", ABT_MAX_BUFFERS, &vbufferCount)) {
        logWrite("***\tABT: VertexBufferNumber refused!");
        return -1;
      }
      vbuffers.assign(size_t(vbufferCount), cABT_VBuffer{});
    } else if (IsToken(parser, "cVertexBuffer")) {
      if (vbuffersRead >= vbufferCount) {
        logWrite("***\tABT: VertexBufferNumber too small (%d < %d )!", vbufferCount, vbuffersRead + 1);
        return -1;
      }
      if (LoadVertexBuffer(parser) != 0) return -1;
      ++vbuffersRead;
    } else if (IsToken(parser, "ShaderNumber")) {
      if (materialCount >= 0 || !ReadCount(*parser, "ABT: ShaderNumber", ABT_MAX_BUFFERS, &materialCount)) {
        logWrite("***\tABT: ShaderNumber refused!");
        return -1;
      }
      materials.assign(size_t(materialCount), cShaderData{});
    } else if (IsToken(parser, "Shader")) {
      if (materialsRead >= materialCount) {
        logWrite("***\tABT: ShaderNumber too small (%d < %d )!", materialCount, materialsRead + 1);
        return -1;
      }
      if (!LoadShaderData(parser, textureFolder, &materials[size_t(materialsRead)])) return -1;
      ++materialsRead;
    } else if (IsToken(parser, "LeafNumber")) {
      if (leafCount >= 0 || !ReadCount(*parser, "ABT: LeafNumber", ABT_MAX_LEAVES, &leafCount)) {
        logWrite("***\tABT: LeafNumber refused!");
        return -1;
      }
      leaves.assign(size_t(leafCount), cABT_leaf{});
    } else if (IsToken(parser, "cLeaf")) {
      if (leafCount < 0) {
        logWrite("***\tABT: LeafNumber unknown!");
        return -1;
      }
      if (leavesRead >= leafCount) {
        logWrite("***\tABT: LeafNumber too small (%d < %d )!", leafCount, leavesRead + 1);
        return -1;
      }
      if (LoadLeaf(parser, &leaves[size_t(leavesRead)]) != 0) return -1;
      ++leavesRead;
    }
  }
  return -1;
}

// Swaps the last three characters and keeps the dot: "level.abt" becomes "level.ocl".
int cABT::LoadOcclusion(const char* fileName) {
  const size_t n = fileName ? std::strlen(fileName) : 0;
  if (n < 3) return -1;
  std::string name(fileName, n - 3);
  culler.Load((name + "ocl").c_str());
  return 0;
}

void cABT::Update() {
  cRender* render = cRender::TempRender;
  if (!indexArray || !render) return;
  // Cleared before the lock, so a failed lock leaves Draw with no batches instead of those of the
  // last frame.
  visibleCount = 0;
  batchCount = 0;
  void* locked = nullptr;
  const int base = render->LockIndexArray(indexArray.get(), &locked);
  if (!locked) return;
  render->MakeFrustrum(&frustum);
  culler.InitFrame(&frustum);
  struct sStep {
    int leaf;
    int state, planeMask;
    tOccluderMask occluderMask;
  };
  std::vector<sStep> stack;
  // The root starts as intersecting, with the full plane mask and all occluder bits set, so
  // nothing is assumed about it.
  if (!leaves.empty()) stack.push_back({0, CULL_INTERSECTING, 255, tOccluderMask().set()});
  while (!stack.empty()) {
    sStep step = stack.back();
    stack.pop_back();
    cABT_leaf& leaf = leaves[size_t(step.leaf)];
    int state = step.state, mask = step.planeMask;
    // Only a box that crosses the frustum needs testing. Once a leaf lies wholly inside, its
    // children inherit that state and skip the test; otherwise they inherit the mask this test
    // returned. lastFailing stays in the leaf from frame to frame.
    if (state == CULL_INTERSECTING) {
      int out = 0;
      state = frustum.CullBBox(leaf.box, step.planeMask, &out, &leaf.lastFailing);
      if (state == CULL_OUTSIDE) continue;
      mask = out;
    }
    tOccluderMask occluders = step.occluderMask;
    if (!leaf.lists.empty()) {
      tOccluderMask out;
      // Occluders are tried only on leaves that hold lists. Such a leaf ends its branch, so its
      // children are not visited.
      if (culler.IsOccludee(leaf.box, step.occluderMask, &out) == -1) continue;
      for (const cABT_List& l : leaf.lists)
        if (visibleCount < int(visible.size())) visible[size_t(visibleCount++)] = &l;
      continue;
    }
    // Right is pushed before left, so left is taken off the stack first.
    if (leaf.right != -1) stack.push_back({leaf.right, state, mask, occluders});
    if (leaf.left != -1) stack.push_back({leaf.left, state, mask, occluders});
  }
  for (int i = 0; i < visibleCount; ++i) {
    const cABT_List& l = *visible[size_t(i)];
    sortKeys[size_t(i)] = {u32(l.highest), u32(l.lowest), u32(l.material), u32(l.vbuffer)};
  }
  radix.Reset();
  const int stride = sizeof(sSortKeys);
  // The keys are sorted from least to most important, each pass building on the one before. The
  // buffer comes last and so dominates, then the material, which places lists of the same pair
  // next to each other.
  radix.Sort(0, &sortKeys[0].highest, stride, visibleCount)
      .Sort(0, &sortKeys[0].lowest, stride, visibleCount)
      .Sort(0, &sortKeys[0].material, stride, visibleCount)
      .Sort(0, &sortKeys[0].vbuffer, stride, visibleCount);
  auto* out = static_cast<u16*>(locked);
  int copied = 0;
  cABT_Drawable* current = nullptr;
  for (int i = 0; i < visibleCount; ++i) {
    const cABT_List& l = *visible[size_t(radix.GetIndex(i))];
    if (l.triangleCount == 0 || l.triangles.empty()) continue;
    if (current && current->vbuffer == l.vbuffer && current->material == l.material) {
      // A list joining the batch may widen its vertex range: 10 to 20 joined by 15 to 40 becomes
      // 10 to 40.
      current->lowest = std::min(current->lowest, l.lowest);
      current->highest = std::max(current->highest, l.highest);
    } else {
      if (batchCount >= int(batches.size())) break;  // cannot happen: one batch per pair at most
      // The batch starts where copying stands, counted from the locked base. With base 600 and 30
      // indices already copied, firstIndex is 630.
      current = &batches[size_t(batchCount++)];
      *current = {l.vbuffer, l.material, base + copied, 0, l.lowest, l.highest};
    }
    current->triangleCount += l.triangleCount;
    std::memcpy(out + copied, l.triangles.data(), l.triangles.size() * sizeof(u16));
    copied += int(l.triangles.size());
  }
  render->UnlockIndexArray(indexArray.get());
}

// The shader path needs version 1.1 vertex and pixel shaders, hardware vertex processing and a
// loaded shader. The renderer is used unchecked, so callers must know that it exists.
bool cABT::ShaderPath() const {
  const cRender* render = cRender::TempRender;
  const D3DCAPS8& caps = render->GetCaps();
  return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) && caps.PixelShaderVersion >= D3DPS_VERSION(1, 1) &&
         !(render->GetBehaviorFlags() & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
         render->HasLightmapShader() && vertexShader != 0 && vertexShader != u32(-1);
}

void cABT::Draw() {
  cRender* render = cRender::TempRender;
  if (!indexArray || !render) return;
  const bool shaders = ShaderPath();
  if (shaders) {
    render->UseVertexShader(true);
    render->SetVertexShader(vertexShader);
    render->SetWorldViewProjectionConstants();
    const float c5[4] = {512.0f, 16.0f, 0.0f, 255.01f};
    render->SetVertexShaderConstant(5, c5, 1);
    const float start = render->GetFogStart(), end = render->GetFogEnd();
    const float range = end - start;
    // Passes the fog end and the inverse of the fog range: start 100 and end 300 give 300 and
    // 0.005. Equal distances give 0 instead of a division by zero.
    const float c6[4] = {end, range != 0.0f ? 1.0f / range : 0.0f, 0.0f, 1.0f};
    render->SetVertexShaderConstant(6, c6, 1);
    const float p0[4] = {-0.5f, -0.5f, -0.5f, -0.5f};
    render->SetPixelShaderConstant(0, p0, 1);
  }
  int drawn = 0;
  for (int i = 0; i < batchCount; ++i) {
    const cABT_Drawable& b = batches[size_t(i)];
    if (b.triangleCount <= 0) continue;
    const cABT_VBuffer& vb = vbuffers[size_t(b.vbuffer)];
    // A buffer whose vertex array could not be made keeps its place, so the numbers in the lists
    // stay right; its batches are passed over here.
    if (!vb.array) continue;
    render->SetVertexArray(vb.array.get());
    render->SetIndexArray(indexArray.get(), vb.baseVertex);
    // The last argument is the size of the vertex range, both ends included: 10 to 40 is 31
    // vertices.
    render->ShowIndexedPrimitive(&materials[size_t(b.material)], 1, b.firstIndex, b.triangleCount, b.lowest,
                                 b.highest - b.lowest + 1);
    drawn += b.triangleCount;
  }
  if (shaders) {
    render->UseVertexShader(false);
    render->SetLastFVF();  // also forgets the shader manager's device state and the pixel shader
  }
  cVariables::CreateAVar("TRINUM", drawn);
}

// Returns -1 for a box outside the frustum and otherwise the occluders' answer, except that a 1 is
// lowered to 0 when the box crosses the frustum's edge.
int cABT::isVisible(const cBox3d& box) const {
  const int cull = frustum.CullBBox(box);
  if (cull == CULL_OUTSIDE) return -1;
  const int r = culler.IsOccludee(box);
  return r == 1 && cull == CULL_INTERSECTING ? 0 : r;
}

// One material that is not opaque is enough for false; with no materials at all the answer is
// true.
bool cABT::DrawsOnlyOpaque() const {
  for (const cShaderData& m : materials)
    if (!MaterialDrawsOpaque(m.type)) return false;
  return true;
}

// Textures go back to the renderer before the materials that name them are cleared. Since the list
// is then empty, the destructor's later call does not release them again.
void cABT::Done() {
  if (cRender* render = cRender::TempRender)
    for (cShaderData& m : materials) {
      if (m.baseTexture) render->ReleaseTexture(m.baseTexture);
      if (m.lightmapTexture) render->ReleaseTexture(m.lightmapTexture);
      m.baseTexture = m.lightmapTexture = nullptr;
    }
  materials.clear();
  leaves.clear();
  batches.clear();
  visible.clear();
  sortKeys.clear();
  vbuffers.clear();
  indexArray.reset();
  visibleCount = batchCount = 0;
  culler.Done();
  radix.Done();
}
