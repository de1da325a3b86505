/*
 * Reads a car description line by line, with the first word choosing how the rest is parsed. Mesh,
 * weight point and locators go into the body at once, while wheels are gathered until the end
 * because they are created by count. The first fault stops the reading and returns false, leaving
 * what was already stored in the body.
 */
#include "tools/CarReader.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "physics/PhCar.h"
#include "physics/PhWheel.h"
#include "tools/MeshReader.h"

namespace {
struct sWheelLine {
  cVector attach, hub{0, 0, 0};
  int side = 0;
  float steering = 0;
};

// Returns false so that a caller can report and leave in one statement.
bool Fail(const std::string& where, const char* what) {
  std::fprintf(stderr, "ravx_car: %s: %s\n", where.c_str(), what);
  return false;
}
}  // namespace

bool ReadCarDescription(const std::filesystem::path& path, cPhCar& car) {
  std::ifstream in(path);
  if (!in) return Fail(path.string(), "cannot open");
  std::vector<sWheelLine> wheels;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string kind;
    const std::string where = path.string() + ":" + std::to_string(number);
    // Blank lines and # lines are skipped but still counted, so reported numbers match the text.
    if (!(words >> kind) || kind[0] == '#') continue;
    if (kind == "mesh") {
      std::string file;
      words >> file;
      sHullMesh mesh;
      if (!ReadMesh((path.parent_path() / file).string().c_str(), 0, mesh)) return false;
      std::vector<u16> faces;
      // Four entries per face, the stride MeshModelText steps by.
      for (const auto& t : mesh.triangles) faces.insert(faces.end(), {t.index[0], t.index[1], t.index[2], t.flags});
      car.SetPoints(mesh.points.data(), int(mesh.points.size()));
      car.SetFaces(faces.data(), int(mesh.triangles.size()));
    } else if (kind == "weightpoint") {
      cVector& w = car.weightPointInput;
      if (!(words >> w.x >> w.y >> w.z)) return Fail(where, "bad weight point");
    } else if (kind == "locator") {
      int n = -1;
      cVector p, d;
      // Checked before n indexes the arrays; a repeated number overwrites the earlier locator.
      if (!(words >> n >> p.x >> p.y >> p.z >> d.x >> d.y >> d.z) || n < 0 || n >= PH_LOCATORS) {
        return Fail(where, "bad locator");
      }
      car.locatorPoint[n] = p;
      car.locatorDirection[n] = d;
    } else if (kind == "wheel") {
      sWheelLine w;
      if (!(words >> w.attach.x >> w.attach.y >> w.attach.z >> w.side >> w.steering) || (w.side != 0 && w.side != 1)) {
        return Fail(where, "bad wheel");
      }
      // The hub is optional, so this read isn't tested: missing numbers stay 0.
      words >> w.hub.x >> w.hub.y >> w.hub.z;
      wheels.push_back(w);
    } else {
      return Fail(where, "unknown line");
    }
  }
  if (wheels.size() > size_t(CAR_MAX_WHEELS)) return Fail(path.string(), "more than 10 wheels");
  // Without wheel lines the count is 0, which ravx_car takes as a gun base.
  car.CreateWheels(int(wheels.size()));
  for (size_t i = 0; i < wheels.size(); ++i) {
    cPhWheel* w = car.Wheel(int(i));
    w->attach = wheels[i].attach;
    w->side = wheels[i].side;
    w->steeringFactor = wheels[i].steering;
    w->hubOffset = wheels[i].hub;
  }
  return true;
}
