#include "ai/WaypointGraph.h"

bool cWaypointGraph::Build(cPhEngine&, const cBox3d&) { return false; }
void cWaypointGraph::Clear() { points.clear(); }
int cWaypointGraph::LinkTotal() const { return 0; }
int cWaypointGraph::Nearest(cPhEngine&, const cVector&) const { return -1; }
bool cWaypointGraph::FindPath(int, int, std::vector<int>&) const { return false; }
bool cWaypointGraph::PathFree(cPhEngine&, const cVector&, const cVector&) { return false; }
