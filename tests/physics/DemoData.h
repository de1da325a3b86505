// The demo's vehicle content in the present folder, for tests and benchmarks: the "Vehicles" files, the curves the
// build writes (the ravx_curve lines of the data folder's build file, under "fv/"), and the request text of the
// demo car. Needs RAVX_DATA_FOLDER.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/Function.h"

namespace test {

// The name of the first curve that could not be written, or "" when all were.
inline std::string WriteDemoCurves() {
  std::ifstream in(std::string(RAVX_DATA_FOLDER) + "/CMakeLists.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("ravx_curve(", 0) != 0) continue;
    std::istringstream words(line.substr(11, line.find(')') - 11));
    std::string name;
    float range[4];
    words >> name >> range[0] >> range[1] >> range[2] >> range[3];
    std::vector<float> samples;
    for (float v; words >> v;) samples.push_back(v);
    std::filesystem::create_directories(std::filesystem::path("fv/" + name).parent_path());
    cFunction curve;
    if (!curve.Set(samples.data(), s32(samples.size()), range[0], range[1], range[2], range[3]) ||
        !curve.Save(("fv/" + name).c_str()))
      return name;
  }
  return "";
}

inline std::string CopyDemoData() {
  std::filesystem::copy(std::string(RAVX_DATA_FOLDER) + "/Game/Vehicles", "Vehicles",
                        std::filesystem::copy_options::recursive);
  return WriteDemoCurves();
}

// The request text of the demo car: its car, engine and drivetrain files and its tyre options.
constexpr const char* kDemoCarText =
    "Vehicles\\Car\\Config\\wolf4.car Vehicles\\Car\\Config\\V12.engine "
    "Vehicles\\Car\\Config\\wolfRacing.drivetrain Vehicles\\Car\\Config\\normal.tyre";

}  // namespace test
