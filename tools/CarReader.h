// The text description of a car's physics data (its body mesh, weight point, locators and wheels), read into a car
// body whose WriteBlocks then gives the car block and its wheel blocks. A description without wheel lines is a gun
// base's: its block has the car block's layout with a wheel count of 0.
//
// Lines:
//   mesh <file>                               the body's mesh (the text mesh of ravx_hull), relative to the file
//   weightpoint <x> <y> <z>
//   locator <n> <x> <y> <z> <dx> <dy> <dz>    locator n (0-15) and its direction, in model coordinates
//   wheel <x> <y> <z> <side> <steering> [<hub x> <hub y> <hub z>]   mount point, side 0/1, steering factor, hub
// Wheels are numbered in the order given: the rear pair first, then the front pair. Faults go to stderr.
#pragma once
#include <filesystem>

class cPhCar;

bool ReadCarDescription(const std::filesystem::path& path, cPhCar& car);
