// The HK's replication record: the changes since the last record, and every 2 s the full flight state, written into
// the body's own bit stream and handed to its network record; a received record is read whole and checked before
// any of it is applied.
#include <cmath>

#include "kernel/Log.h"
#include "network/NetClient.h"
#include "network/NetRecord.h"
#include "physics/PhHK.h"

namespace {
constexpr u32 NET_MIN_STEPS = 20;    // records at least 210 ms apart
constexpr u32 NET_FULL_STEPS = 200;  // a full record after 2 s
// Times a record may carry (dying, beam move and wait); far beyond every curve and draw.
constexpr float TIME_BOUND = 1000.0f;
constexpr float AXIS_LENGTH_TOLERANCE = 0.01f;
constexpr float AXIS_PARALLEL_LIMIT = 0.1f;  // |X . Y| above this is no frame

// Written as "within the limit" rather than "not above it", so a NaN compares false and is
// refused. The other checks here do the same.
bool SpeedInBounds(const cVector& v) { return v.Len() <= PH_MAX_SPEED; }

bool TimeInBounds(float t) { return t >= 0 && t <= TIME_BOUND; }

// Lengths from 0.99 to 1.01 pass, and the axes may be about 6 degrees off square, which leaves
// room for rounding but keeps out a collapsed frame.
bool AxesSound(const cVector& x, const cVector& y) {
  return std::fabs(x.Len() - 1.0f) <= AXIS_LENGTH_TOLERANCE && std::fabs(y.Len() - 1.0f) <= AXIS_LENGTH_TOLERANCE &&
         std::fabs(x.Dotproduct(y)) <= AXIS_PARALLEL_LIMIT;
}

// The record's fields, as written in order.
struct sHKRecord {
  // A flag says whether its group of fields was in the record; without it those fields keep the
  // zeros or defaults they were created with and must not be applied.
  bool full, destinationChanged, beamsChanged, stateChanged;
  float time;
  cVector position, velocity, previousVelocity, x, y;
  float rollRate, pitchRate, roll, pitch, curveTime, turnBlend;
  bool turningAround;
  cVector destination;
  u8 attack;
  s32 owner;
  bool beamPresent[HK_BEAMS];
  sHKBeam beam[HK_BEAMS];
  float dyingTime;
};

// Reads in exactly the order PackState writes; a field added, dropped or moved on one side must
// change on the other, or the fields after it are misread.
bool ReadRecord(cNetBuffer* buffer, sHKRecord& r) {
  cRecordReader in(buffer);
  r.full = in.Bit();
  r.destinationChanged = in.Bit();
  r.beamsChanged = in.Bit();
  r.stateChanged = in.Bit();
  if (r.full) {
    r.time = in.Raw();
    r.position = in.RawVector();
    r.velocity = in.RawVector();
    r.previousVelocity = in.RawVector();
    r.x = in.RawVector();
    r.y = in.RawVector();
    for (float* v : {&r.rollRate, &r.pitchRate, &r.roll, &r.pitch, &r.curveTime, &r.turnBlend}) *v = in.Raw();
    r.turningAround = in.Bit();
  }
  if (r.destinationChanged) {
    r.destination = in.RawVector();
    r.attack = u8(in.Bits(8));
    // Sent as 32 unsigned bits, so the no-owner value -1 travels as 0xFFFFFFFF and comes back as
    // -1.
    r.owner = s32(in.Bits(32));
  }
  for (int i = 0; i < HK_BEAMS; ++i) r.beamPresent[i] = false;
  if (r.beamsChanged) {
    for (int i = 0; i < HK_BEAMS; ++i) {
      r.beamPresent[i] = in.Bit();
      if (!r.beamPresent[i]) continue;
      sHKBeam& b = r.beam[i];
      b.moveTime = in.Raw();
      b.waitTime = in.Raw();
      b.point = in.RawVector();
      b.velocity = in.RawVector();
    }
  }
  if (r.stateChanged) r.dyingTime = in.Raw();
  // One check after all reads is enough: the loops have fixed lengths and the values stay in r
  // until the caller applies them.
  if (!in.Valid()) return false;
  if (r.full && (!AxesSound(r.x, r.y) || !SpeedInBounds(r.velocity) || !SpeedInBounds(r.previousVelocity) ||
                 !TimeInBounds(r.curveTime) ||
                 !(r.turnBlend >= 0 && r.turnBlend <= 1.0f)))
    return false;
  for (int i = 0; i < HK_BEAMS; ++i)
    if (r.beamPresent[i] && (!TimeInBounds(r.beam[i].moveTime) || !TimeInBounds(r.beam[i].waitTime))) return false;
  return !r.stateChanged || TimeInBounds(r.dyingTime);
}
}  // namespace

void cPhHK::PackState() {
  if (!(id & PH_ID_NETMAIN)) return;
  // Tried again in each step until a running client takes the record. The client is kept so that
  // the destructor can tell whether it is still the one running.
  if (!netRegistered) {
    netClient = RegisterWithActiveClient(&network, id);
    netRegistered = netClient != nullptr;
  }
  // The full counter starts at 1000, so the first record sent is a full one.
  ++netFullSteps;
  ++netSteps;
  // Changes made during this pause are not lost: their flags stay up, and the first record after
  // it carries the latest values.
  if (netSteps <= NET_MIN_STEPS) return;
  const bool full = netFullSteps > NET_FULL_STEPS;
  if (!full && !destinationChanged && !beamsChanged && !stateChanged) return;
  netSteps = 0;
  netBuffer.Clean();
  cNetBuffer* b = &netBuffer;
  // The four flag bits go out before the flags are cleared below, as the reader needs them to know
  // which groups follow.
  b->WriteBit(full);
  b->WriteBit(destinationChanged != 0);
  b->WriteBit(beamsChanged != 0);
  b->WriteBit(stateChanged != 0);
  if (full) {
    netFullSteps = 0;
    WriteRaw(b, time);
    for (const cVector* v : {&position, &velocity, &previousVelocity, &axis[0], &axis[1]}) WriteRawVector(b, *v);
    for (const float v : {rollRate, pitchRate, roll, pitch, curveTime, turnBlend}) WriteRaw(b, v);
    b->WriteBit(turningAround != 0);
  }
  // A full record does not include the destination, beams or dying time by itself; those go out
  // when their own flags are up.
  if (destinationChanged) {
    destinationChanged = 0;
    WriteRawVector(b, destination);
    b->WriteUnsignedINT(attack, 8);
    b->WriteUnsignedINT(u32(owner), 32);
  }
  if (beamsChanged) {
    beamsChanged = 0;
    for (sHKBeam& beam : beams) {
      b->WriteBit(beam.changed != 0);
      // One bit for each beam, so a beam that got no new point costs a single bit.
      if (!beam.changed) continue;
      beam.changed = 0;
      WriteRaw(b, beam.moveTime);
      WriteRaw(b, beam.waitTime);
      WriteRawVector(b, beam.point);
      WriteRawVector(b, beam.velocity);
    }
  }
  if (stateChanged) {
    stateChanged = 0;
    WriteRaw(b, dyingTime);
  }
  b->BeginRead();
  network.UnPack(b);
}

bool cPhHK::UnpackState(cNetBuffer* buffer) {
  if (!buffer) return false;
  // Everything lands in this local copy first, so a refused record leaves the body untouched.
  sHKRecord r{};
  if (!ReadRecord(buffer, r)) {
    u32 unlogged = 0;
    if (AllowRecordRefusalLine("PHYSICS HK", &unlogged))
      logWrite("***\tPHYSICS: HK record for %x refused: cut short or with a bad value (%u more)", id, unlogged);
    return false;
  }
  destinationChanged = r.destinationChanged;
  beamsChanged = r.beamsChanged;
  stateChanged = r.stateChanged;
  if (r.full) {
    time = r.time;
    position = r.position;
    velocity = r.velocity;
    previousVelocity = r.previousVelocity;
    axis[0] = r.x;
    axis[1] = r.y;
    // The third axis is not sent; it follows from the other two by the same product Attitude uses.
    axis[2] = r.x % r.y;
    rollRate = r.rollRate;
    pitchRate = r.pitchRate;
    roll = r.roll;
    pitch = r.pitch;
    curveTime = r.curveTime;
    turnBlend = r.turnBlend;
    turningAround = r.turningAround ? 1 : 0;
  }
  if (r.destinationChanged) {
    destination = r.destination;
    attack = r.attack;
    owner = r.owner;
    // Steering fades in again as in SetTarget. This must stay after the full block, which would
    // otherwise put the sender's blend back.
    turnBlend = 0;
  }
  for (int i = 0; i < HK_BEAMS; ++i) {
    if (!r.beamPresent[i]) continue;
    beams[i].moveTime = r.beam[i].moveTime;
    beams[i].waitTime = r.beam[i].waitTime;
    beams[i].point = r.beam[i].point;
    beams[i].velocity = r.beam[i].velocity;
    // Without this mark MoveBeams would not carry the beam along its received velocity.
    beams[i].initialised = 1;
  }
  if (r.stateChanged) {
    if (r.dyingTime == 0) {
      Revive();
    } else {
      // Kill does nothing while dyingTime is nonzero, hence the reset. The received time serves
      // only as a sign: with 4.2 received and a curve 6 s long, the course starts at the full 6,
      // and the kill event is posted here too.
      dyingTime = 0;
      Kill();
    }
  }
  return true;
}
