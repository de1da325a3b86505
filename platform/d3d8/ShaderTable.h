// The shaders a device has created, by handle: validated programs and declarations, shared by both backends so
// the recording device refuses exactly the streams the GL device would.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/VertexDeclaration.h"

namespace platform::d3d8 {

struct sVertexShaderObject {
  sShaderProgram program;
  sVertexDeclaration declaration;
  DWORD usage = 0;
};
struct sPixelShaderObject {
  sShaderProgram program;
};

class cShaderTable {
 public:
  // D3DERR_INVALIDCALL (logged with the reason) for a declaration or token stream the device cannot run.
  HRESULT AddVertex(DWORD handle, const DWORD* declaration, const DWORD* function, DWORD usage);
  HRESULT AddPixel(DWORD handle, const DWORD* function);
  const sVertexShaderObject* Vertex(DWORD handle) const;
  const sPixelShaderObject* Pixel(DWORD handle) const;
  bool RemoveVertex(DWORD handle);
  bool RemovePixel(DWORD handle);

 private:
  std::map<DWORD, std::unique_ptr<sVertexShaderObject>> vertex;
  std::map<DWORD, std::unique_ptr<sPixelShaderObject>> pixel;
};

}  // namespace platform::d3d8
