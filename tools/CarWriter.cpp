// ravx_car: writes a car's physics data, the car block followed by one block for each wheel, through the car's and
// the wheels' own serialize routines; a description without wheels gives a gun base's block.
//
//   ravx_car car.txt out.bin
//
// The description's lines are those of tools/CarReader.h.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "physics/PhCar.h"
#include "tools/CarReader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ravx_car car.txt out.bin\n");
    return 2;
  }
  cPhCar car;
  if (!ReadCarDescription(argv[1], car)) return 1;
  const std::vector<u8> bytes = car.WriteBlocks();
  const std::filesystem::path out = argv[2];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "ravx_car: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
