// A vehicle body's drawn model made from its physics mesh, so that what a player sees of it is what stops him.
#pragma once
#include <string>

class cPhCar;

// The body's faces as a flat-shaded model text (".sca"): three corners of its own for every face, each face's
// texture mapped along the axis it faces least, and the bounding box of the points the faces use. The body's matrix
// places it as the physics places the points.
std::string MeshModelText(const std::string& name, const cPhCar& body);
