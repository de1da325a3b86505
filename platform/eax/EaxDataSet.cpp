/*
 * Turns a reverb data set into a little-endian byte image and back, and applies the bounds a data
 * set must meet. EaxDataRead pulls fields through a reader that keeps yielding zeros after an
 * overrun, builds a local set, passes it to EaxDataCheck and only then hands it to the caller.
 * EaxDataWrite appends the same fields in the same order, so the reading and writing sequences
 * must change together. Nothing is kept between calls.
 */
#include "platform/eax/EaxDataSet.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr char MAGIC[4] = {'R', 'E', 'A', 'X'};
// Keeps box arithmetic well within float range: the widest box allowed is 2e7 on a side, so its
// volume is at most 8e21.
constexpr float COORDINATE_LIMIT = 1.0e7f;

// A reader that cannot pass its image: once a read would overrun, every later read yields 0.
class cReader {
 public:
  cReader(const u8* d, size_t n) : data(d), size(n) {}
  bool Take(void* out, size_t n) {
    // Comparing with size - at avoids the wrap that at + n could have; at never exceeds size, so
    // the subtraction cannot go below zero. The flag is sticky, so callers may read a whole run of
    // fields and test Overflow once.
    if (overflow || n > size - at) {
      overflow = true;
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, data + at, n);
    at += n;
    return true;
  }
  u32 U32() {
    // Building the value by shifts makes it independent of the host's byte order: 2C 01 00 00
    // gives 300.
    u8 b[4];
    Take(b, 4);
    return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
  }
  s32 S32() { return s32(U32()); }
  float F32() {
    const u32 bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  bool Overflow() const { return overflow; }
  bool AtEnd() const { return at == size; }

 private:
  const u8* data;
  size_t size;
  size_t at = 0;
  bool overflow = false;
};

class cWriter {
 public:
  explicit cWriter(std::vector<u8>& o) : out(o) {}
  void U32(u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
  }
  void S32(s32 v) { U32(u32(v)); }
  void F32(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void Bytes(const void* p, size_t n) { out.insert(out.end(), (const u8*)p, (const u8*)p + n); }

 private:
  std::vector<u8>& out;
};

// Both limits are inclusive, and NaN and infinities fail. A float value needs float limits, as
// integer ones would make the overload ambiguous.
bool In(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

// A max below its min is refused but an equal one passes, so a box may be flat: min 5 with max 5
// is accepted.
bool BoxOk(const sEaxBox& b) {
  for (int i = 0; i < 3; ++i)
    if (!In(b.min[i], -COORDINATE_LIMIT, COORDINATE_LIMIT) || !In(b.max[i], b.min[i], COORDINATE_LIMIT)) return false;
  return true;
}

bool OcclusionOk(const sEaxOcclusion& o) {
  return In(o.occlusion, -10000, 0) && In(o.occlusionLF, 0.0f, 1.0f) && In(o.occlusionRoom, 0.0f, 10.0f) &&
         In(o.obstruction, -10000, 0) && In(o.obstructionLF, 0.0f, 1.0f);
}

// The EAX 2 ranges of each listener property.
bool PropsOk(const sEaxListenerProperties& p) {
  return In(p.Room, -10000, 0) && In(p.RoomHF, -10000, 0) && In(p.RoomRolloffFactor, 0.0f, 10.0f) &&
         In(p.DecayTime, 0.1f, 20.0f) && In(p.DecayHFRatio, 0.1f, 2.0f) && In(p.Reflections, -10000, 1000) &&
         In(p.ReflectionsDelay, 0.0f, 0.3f) && In(p.Reverb, -10000, 2000) && In(p.ReverbDelay, 0.0f, 0.1f) &&
         p.Environment <= 25 && In(p.EnvironmentSize, 1.0f, 100.0f) && In(p.EnvironmentDiffusion, 0.0f, 1.0f) &&
         In(p.AirAbsorptionHF, -100.0f, 0.0f) && p.Flags <= 0xFF;
}

void ReadBox(cReader& r, sEaxBox& b) {
  for (float& v : b.min) v = r.F32();
  for (float& v : b.max) v = r.F32();
}

void ReadOcclusion(cReader& r, sEaxOcclusion& o) {
  o.occlusion = r.S32();
  o.occlusionLF = r.F32();
  o.occlusionRoom = r.F32();
  o.obstruction = r.S32();
  o.obstructionLF = r.F32();
}

void WriteBox(cWriter& w, const sEaxBox& b) {
  for (float v : b.min) w.F32(v);
  for (float v : b.max) w.F32(v);
}

void WriteOcclusion(cWriter& w, const sEaxOcclusion& o) {
  w.S32(o.occlusion);
  w.F32(o.occlusionLF);
  w.F32(o.occlusionRoom);
  w.S32(o.obstruction);
  w.F32(o.obstructionLF);
}

}  // namespace

bool EaxDataCheck(const sEaxDataSet& d, std::string* why) {
  const sEaxListenerAttributes& a = d.attributes;
  if (!In(a.DistanceFactor, 0.0001f, 1000.0f) || !In(a.RolloffFactor, 0.0f, 10.0f) || !In(a.DopplerFactor, 0.0f, 10.0f))
    return Fail(why, "listener factors out of range");
  if (!OcclusionOk(d.geometry)) return Fail(why, "geometry occlusion out of range");
  if (d.environments.size() > size_t(EAX_MAX_ENVIRONMENTS)) return Fail(why, "too many environments");
  if (d.occluders.size() > size_t(EAX_MAX_OCCLUDERS)) return Fail(why, "too many occluders");
  for (size_t i = 0; i < d.environments.size(); ++i) {
    const sEaxEnvironment& e = d.environments[i];
    // The name must leave room for its terminator in the fixed field, so at most 31 characters
    // pass.
    if (e.name.empty() || e.name.size() >= size_t(EAX_NAME_SIZE)) return Fail(why, "bad environment name");
    if (e.id < 0 || e.id >= EAX_ENVIRONMENT_IDS) return Fail(why, "environment id out of range: " + e.name);
    if (!BoxOk(e.box)) return Fail(why, "bad environment box: " + e.name);
    if (!PropsOk(e.props)) return Fail(why, "environment properties out of range: " + e.name);
    // Comparing each entry with those before it covers every pair once. The manager's lookup by
    // name ignores case and stops at the first match, so "Cave" beside "CAVE" would leave the
    // second unreachable; a repeated id would do the same.
    for (size_t j = 0; j < i; ++j) {
      if (EqualNoCase(d.environments[j].name, e.name)) return Fail(why, "environment name twice: " + e.name);
      if (d.environments[j].id == e.id) return Fail(why, "environment id twice: " + e.name);
    }
  }
  for (const sEaxOccluder& o : d.occluders)
    if (!BoxOk(o.box) || !OcclusionOk(o.values)) return Fail(why, "bad occluder");
  return true;
}

bool EaxDataRead(const u8* image, size_t size, sEaxDataSet& out, std::string* why) {
  if (!image) return Fail(why, "no data set image");
  cReader r(image, size);
  char magic[4];
  r.Take(magic, 4);
  if (r.Overflow() || std::memcmp(magic, MAGIC, 4) != 0) return Fail(why, "not a data set");
  if (r.U32() != EAX_DATA_VERSION) return Fail(why, "unsupported data set version");
  // Filled locally so that out keeps its old content on every failure path.
  sEaxDataSet d;
  d.attributes.DistanceFactor = r.F32();
  d.attributes.RolloffFactor = r.F32();
  d.attributes.DopplerFactor = r.F32();
  ReadOcclusion(r, d.geometry);
  const u32 environments = r.U32();
  const u32 occluders = r.U32();
  if (r.Overflow()) return Fail(why, "data set truncated");
  // The counts are bounded before the loops, so a corrupt count cannot drive the reading or the
  // growth of the vectors.
  if (environments > u32(EAX_MAX_ENVIRONMENTS)) return Fail(why, "too many environments");
  if (occluders > u32(EAX_MAX_OCCLUDERS)) return Fail(why, "too many occluders");
  for (u32 i = 0; i < environments && !r.Overflow(); ++i) {
    sEaxEnvironment e;
    char name[EAX_NAME_SIZE];
    r.Take(name, sizeof name);
    // A name cut off by the end of the image arrives as zeros and passes here; the overflow test
    // after the loops reports it. Bytes after the first zero are ignored.
    if (!std::memchr(name, 0, sizeof name)) return Fail(why, "environment name without end");
    e.name = name;
    e.id = r.S32();
    ReadBox(r, e.box);
    sEaxListenerProperties& p = e.props;
    p.Room = r.S32();
    p.RoomHF = r.S32();
    p.RoomRolloffFactor = r.F32();
    p.DecayTime = r.F32();
    p.DecayHFRatio = r.F32();
    p.Reflections = r.S32();
    p.ReflectionsDelay = r.F32();
    p.Reverb = r.S32();
    p.ReverbDelay = r.F32();
    p.Environment = r.U32();
    p.EnvironmentSize = r.F32();
    p.EnvironmentDiffusion = r.F32();
    p.AirAbsorptionHF = r.F32();
    p.Flags = r.U32();
    d.environments.push_back(std::move(e));
  }
  for (u32 i = 0; i < occluders && !r.Overflow(); ++i) {
    sEaxOccluder o;
    ReadBox(r, o.box);
    ReadOcclusion(r, o.values);
    d.occluders.push_back(o);
  }
  if (r.Overflow()) return Fail(why, "data set truncated");
  // The image must be used up exactly: 48 bytes of header, 116 per environment and 44 per
  // occluder, so one environment and two occluders take 252.
  if (!r.AtEnd()) return Fail(why, "bytes after the data set");
  if (!EaxDataCheck(d, why)) return false;
  out = std::move(d);
  return true;
}

// Replaces whatever out held. The set is written as given, so run EaxDataCheck first when the
// image must be readable again.
void EaxDataWrite(const sEaxDataSet& d, std::vector<u8>& out) {
  out.clear();
  cWriter w(out);
  w.Bytes(MAGIC, 4);
  w.U32(EAX_DATA_VERSION);
  w.F32(d.attributes.DistanceFactor);
  w.F32(d.attributes.RolloffFactor);
  w.F32(d.attributes.DopplerFactor);
  WriteOcclusion(w, d.geometry);
  w.U32(u32(d.environments.size()));
  w.U32(u32(d.occluders.size()));
  for (const sEaxEnvironment& e : d.environments) {
    // The zero fill and the copy of at most 31 characters guarantee the terminator EaxDataRead
    // looks for, and give the padding a fixed value.
    char name[EAX_NAME_SIZE] = {};
    std::strncpy(name, e.name.c_str(), sizeof name - 1);
    w.Bytes(name, sizeof name);
    w.S32(e.id);
    WriteBox(w, e.box);
    const sEaxListenerProperties& p = e.props;
    w.S32(p.Room);
    w.S32(p.RoomHF);
    w.F32(p.RoomRolloffFactor);
    w.F32(p.DecayTime);
    w.F32(p.DecayHFRatio);
    w.S32(p.Reflections);
    w.F32(p.ReflectionsDelay);
    w.S32(p.Reverb);
    w.F32(p.ReverbDelay);
    w.U32(p.Environment);
    w.F32(p.EnvironmentSize);
    w.F32(p.EnvironmentDiffusion);
    w.F32(p.AirAbsorptionHF);
    w.U32(p.Flags);
  }
  for (const sEaxOccluder& o : d.occluders) {
    WriteBox(w, o.box);
    WriteOcclusion(w, o.values);
  }
}
