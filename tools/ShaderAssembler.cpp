// ravx_shasm: assembles one vs.1.x / ps.1.x source into the token file the device takes (".vso" / ".pso").
//   ravx_shasm <source> <out>
// A bad source fails with "<source>: line N: reason" and writes nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d8/ShaderAssembler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ravx_shasm <source> <out>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<DWORD> tokens;
  std::string error;
  if (!platform::d3d8::AssembleShader(text.data(), text.size(), &tokens, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::filesystem::path out = argv[2];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  // Tokens are stored little-endian, as the device reads them.
  std::vector<unsigned char> bytes;
  for (DWORD token : tokens)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(token >> (8 * i)));
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    std::filesystem::remove(out);
    return 1;
  }
  return 0;
}
