// ravx_eaxdata <description.txt> <data set out>: writes a level's reverb data set from a text description.
//
//   # comment
//   factors <distance> <rolloff> <doppler>
//   geometry <occlusion mB> <occlusion LF> <occlusion room> <obstruction mB> <obstruction LF>
//   environment <name> <id 0..31> <min x y z> <max x y z> <preset name> [<property> <value>]...
//   occluder <min x y z> <max x y z> <occlusion mB> <occlusion LF> <occlusion room> <obstruction mB> <obstruction LF>
//
// Coordinates are game units; the data set holds the library's units (ten times larger). Properties are the
// EAX 2 listener property names (Room, RoomHF, DecayTime ...).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/eax/EaxDataSet.h"

namespace {

constexpr float LIBRARY_UNITS = 10.0f;

struct sProperty {
  const char* name;
  bool integer;
  size_t offset;
};

#define PROP(field, isInt) \
  { #field, isInt, offsetof(sEaxListenerProperties, field) }
const sProperty PROPERTIES[] = {
    PROP(Room, true),
    PROP(RoomHF, true),
    PROP(RoomRolloffFactor, false),
    PROP(DecayTime, false),
    PROP(DecayHFRatio, false),
    PROP(Reflections, true),
    PROP(ReflectionsDelay, false),
    PROP(Reverb, true),
    PROP(ReverbDelay, false),
    PROP(Environment, true),
    PROP(EnvironmentSize, false),
    PROP(EnvironmentDiffusion, false),
    PROP(AirAbsorptionHF, false),
    PROP(Flags, true),
};
#undef PROP

bool Number(std::istringstream& in, float& out) {
  std::string token;
  if (!(in >> token)) return false;
  char* end = nullptr;
  out = std::strtof(token.c_str(), &end);
  return end && *end == 0;
}

bool Numbers(std::istringstream& in, float* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!Number(in, out[i])) return false;
  return true;
}

bool Box(std::istringstream& in, sEaxBox& box) {
  if (!Numbers(in, box.min, 3) || !Numbers(in, box.max, 3)) return false;
  for (int i = 0; i < 3; ++i) {
    box.min[i] *= LIBRARY_UNITS;
    box.max[i] *= LIBRARY_UNITS;
  }
  return true;
}

bool Occlusion(std::istringstream& in, sEaxOcclusion& o) {
  float v[5];
  if (!Numbers(in, v, 5)) return false;
  o = sEaxOcclusion{int(v[0]), v[1], v[2], int(v[3]), v[4]};
  return true;
}

bool Environment(std::istringstream& in, sEaxEnvironment& e) {
  float id;
  std::string preset;
  if (!(in >> e.name) || !Number(in, id) || !Box(in, e.box) || !(in >> preset)) return false;
  e.id = int(id);
  if (!EaxPropsFromPreset(EaxPresetByName(preset.c_str()), &e.props)) return false;
  std::string key;
  while (in >> key) {
    const sProperty* p = nullptr;
    for (const sProperty& candidate : PROPERTIES)
      if (key == candidate.name) p = &candidate;
    float value;
    if (!p || !Number(in, value)) return false;
    char* field = reinterpret_cast<char*>(&e.props) + p->offset;
    if (p->integer)
      *reinterpret_cast<int*>(field) = int(value);
    else
      *reinterpret_cast<float*>(field) = value;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ravx_eaxdata <description.txt> <data set>\n");
    return 2;
  }
  std::ifstream text(argv[1]);
  if (!text) {
    std::fprintf(stderr, "ravx_eaxdata: cannot read %s\n", argv[1]);
    return 1;
  }
  sEaxDataSet data;
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    std::istringstream in(line);
    std::string keyword;
    if (!(in >> keyword) || keyword[0] == '#') continue;
    bool ok = false;
    if (keyword == "factors") {
      float f[3];
      ok = Numbers(in, f, 3);
      data.attributes = sEaxListenerAttributes{f[0], f[1], f[2]};
    } else if (keyword == "geometry") {
      ok = Occlusion(in, data.geometry);
    } else if (keyword == "environment") {
      sEaxEnvironment e;
      ok = Environment(in, e);
      data.environments.push_back(e);
    } else if (keyword == "occluder") {
      sEaxOccluder o;
      ok = Box(in, o.box) && Occlusion(in, o.values);
      data.occluders.push_back(o);
    }
    if (!ok) {
      std::fprintf(stderr, "ravx_eaxdata: %s:%d: bad line: %s\n", argv[1], number, line.c_str());
      return 1;
    }
  }
  std::string why;
  if (!EaxDataCheck(data, &why)) {
    std::fprintf(stderr, "ravx_eaxdata: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::vector<u8> image;
  EaxDataWrite(data, image);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  if (!out) {
    std::fprintf(stderr, "ravx_eaxdata: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
