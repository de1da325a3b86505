/*
 * Builds a driveable car from a binary block and text option files, and places it on the ground.
 * Create adds the car to the world, reads the body block, which makes the wheels, and then takes
 * in the engine, drivetrain, wheel blocks, car data and curves in an order where later steps build
 * on earlier ones. Wheel attachments and locators are kept from the centre of mass, so a change of
 * the weight point has to move them too. Finally the car is set on the ground under its wheels,
 * and SetupControl publishes pointers to its live state. The car's block goes through the same
 * code for reading and writing, so both directions share one layout.
 */
#include "physics/PhCar.h"

#include <cmath>
#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "kernel/TextField.h"
#include "network/NetClient.h"
#include "physics/BlockWriter.h"
#include "physics/CarControl.h"
#include "physics/DataBlock.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhTurretCar.h"
#include "physics/PhWheel.h"

namespace {
const char* const kBadCar =
    "\xc9rv\xe9nytelen aut\xf3"
    "form\xe1tum";
constexpr int CAR_TOKEN_SIZE = 2048;
// Level contacts and the sphere pre-test.
constexpr u32 CAR_COLLISION_FLAGS = PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST;

// The stream decides the direction. A failing component stops the rest, so on reading v may be
// left partly filled.
bool SerializeVector(cFileInfo* stream, cVector& v) {
  return SerializeValue(stream, v.x) && SerializeValue(stream, v.y) && SerializeValue(stream, v.z);
}
bool SaneVector(const cVector& v) { return IsSaneCoordinate(v.x) && IsSaneCoordinate(v.y) && IsSaneCoordinate(v.z); }
// The target changes only when all three numbers were read, so a broken entry leaves the previous
// value standing.
bool ReadVector(cDataBlock& block, cVector& out) {
  float v[3];
  if (!block.Float(v[0]) || !block.Float(v[1]) || !block.Float(v[2])) return false;
  out.Set(v[0], v[1], v[2]);
  return true;
}
}  // namespace

// The control is bound here although the car is in no world yet; Create binds it again after
// AddObject.
cPhCar::cPhCar(u32 number) {
  id = number | PH_TYPE_CAR;
  collideMask = CAR_COLLIDE_MASK;
  gearbox.id = number;
  auto* carControl = new cCarControl;
  SetControl(carControl);
  carControl->Set(&gearbox, &carEngine, this);
}

cPhCar::~cPhCar() {
  // Only a client still running holds the record; a closed session has dropped it already.
  if (netClient && ActiveNetClient() == netClient) netClient->RemoveInteligentObject(&network);
  delete[] wheels;
  FreeDrivetrain();
}

// Clearing the pointers makes a second call harmless: ReadDrivetrain frees before it builds, and
// the destructor frees again.
void cPhCar::FreeDrivetrain() {
  delete rearLink;
  delete frontLink;
  delete centreLink;
  rearLink = frontLink = nullptr;
  centreLink = nullptr;
}

cCarControl* cPhCar::Control() const { return static_cast<cCarControl*>(GetControl()); }

// A count outside 1 to CAR_MAX_WHEELS leaves the car without wheels. Each wheel copies the car's
// engine and collide mask at this moment, so the car must already be in its world. The drivetrain
// links are given pointers into this array, so the wheels have to exist before ReadDrivetrain.
void cPhCar::CreateWheels(int count) {
  delete[] wheels;
  wheels = nullptr;
  wheelCount = 0;
  if (count <= 0 || count > CAR_MAX_WHEELS) return;
  wheels = new cPhWheel[count];
  wheelCount = float(count);
  for (int i = 0; i < count; ++i) {
    wheels[i].car = this;
    wheels[i].index = i;
    wheels[i].engine = cPhBase::engine;
    wheels[i].collideMask = collideMask;
  }
}

// Null for an index the car does not have; the axle reader and SetupControl rely on this to handle
// cars with fewer wheels.
cPhWheel* cPhCar::Wheel(int i) const { return i >= 0 && i < WheelCount() ? &wheels[i] : nullptr; }

// The mean rim speed of wheels 0 and 1, the rear axle: spins of 50 and 54 on a radius of 0.3 give
// 15 and 16.2, so 15.6. The sum is halved even when a wheel is missing, which then counts as
// standing still.
float cPhCar::GetSpeedLength() {
  float sum = 0;
  for (int i = 0; i < 2; ++i) {
    if (const cPhWheel* w = Wheel(i)) sum += w->spin * w->tyre.radius;
  }
  return sum / 2;
}

bool cPhCar::Serialize(cFileInfo* stream) {
  const bool reading = !stream->IsWriting();
  if (reading && wheels) FatalError("Dupla tolt\xe9s !!!");
  // A copy, so that wheelCount changes only in CreateWheels, once the block has passed its checks.
  float count = wheelCount;
  if (!SerializeBlock(stream, count)) return false;
  if (reading) CreateWheels(int(count));
  return true;
}

// The layout is version, shape, weight point, locator points, locator directions, wheel count.
// When reading, the weight point and locators go to the car only after the whole block has been
// checked.
bool cPhCar::SerializeBlock(cFileInfo* stream, float& count) {
  const bool reading = !stream->IsWriting();
  u32 version = CAR_BLOCK_VERSION;
  bool ok = SerializeValue(stream, version);
  if (reading && ok && version != CAR_BLOCK_VERSION) FatalError(kBadCar);
  ok = ok && SerializeShape(stream);
  // Locators are stored mirrored in x.
  cVector weight = weightPointInput;
  // Row 0 holds the points and row 1 the directions. Writing mirrors this copy and leaves the
  // car's own locators alone; reading mirrors on the way back into the members.
  cVector points[2][PH_LOCATORS];
  for (int i = 0; i < PH_LOCATORS; ++i) {
    points[0][i] = locatorPoint[i];
    points[1][i] = locatorDirection[i];
  }
  if (!reading) {
    for (auto& set : points) {
      for (auto& p : set) p.x = -p.x;
    }
  }
  ok = ok && SerializeVector(stream, weight);
  for (auto& set : points) {
    for (auto& p : set) ok = ok && SerializeVector(stream, p);
  }
  ok = ok && SerializeValue(stream, count);
  if (!reading) return ok;

  // The count test is phrased as a negated range so that a NaN, which fails every comparison, is
  // refused as well; 4.5 is in range but fails the comparison with its floor.
  bool sane = ok && SaneVector(weight);
  for (const auto& set : points) {
    for (const auto& p : set) sane = sane && SaneVector(p);
  }
  // The count is stored as a float: a whole number from 0 to the size of the information block's wheel arrays.
  if (!sane || !(count >= 0 && count <= CAR_MAX_WHEELS) || count != std::floor(count)) FatalError(kBadCar);
  if (!sane) return false;
  weightPointInput = weight;
  for (int i = 0; i < PH_LOCATORS; ++i) {
    locatorPoint[i] = cVector(-points[0][i].x, points[0][i].y, points[0][i].z);
    locatorDirection[i] = cVector(-points[1][i].x, points[1][i].y, points[1][i].z);
  }
  return true;
}

// Moves the wheels and locators by old minus new, so they stay where they were on the model.
// Lowering the weight point from 0 to -0.2 raises an attachment at -0.3 to -0.1, and -0.1 plus
// -0.2 is again -0.3. The shift must be taken before the base class receives the new point.
void cPhCar::SetWeightPoint(const cVector* w) {
  const cVector shift = weightPoint - *w;
  for (int i = 0; i < WheelCount(); ++i) wheels[i].attach += shift;
  for (auto& p : locatorPoint) p += shift;
  cPhObject::SetWeightPoint(w);
}

// Reads one axle's block into the wheels first and first + 1; a wheel the car lacks is passed
// over. The last two arguments choose which of the car's curve names this axle fills.
void cPhCar::ReadAxle(cDataBlock& block, int first, CarBodyCurves stabilizer, CarBodyCurves downForce) {
  cPhWheel* pair[2] = {Wheel(first), Wheel(first + 1)};
  if (!block.parser.GetToken(true) || std::strcmp(block.parser.Token(), "{") != 0) return;
  while (block.NextKey()) {
    float v;
    char name[FUNCTION_NAME_SIZE];
    if (block.Is("wheels")) {
      char file[FUNCTION_PATH_SIZE];
      if (block.Name(file, sizeof file)) {
        for (cPhWheel* w : pair) {
          if (w) w->LoadData(file);
        }
      }
    } else if (block.Is("brake") || block.Is("brakeMax") || block.Is("friction") || block.Is("rideHeight") ||
               block.Is("steering")) {
      if (!block.Float(v)) continue;
      for (cPhWheel* w : pair) {
        if (!w) continue;
        if (block.Is("brake")) w->brakeShare = v;
        if (block.Is("brakeMax")) w->brakeMax = v;
        if (block.Is("friction")) w->friction = v;
        // Added to the height from the wheel's block, not put in its place: -0.4 with a rideHeight
        // of 0.05 becomes -0.35. Reading the same file twice would therefore raise the attachment
        // twice.
        if (block.Is("rideHeight")) w->attach.y += v;
        if (block.Is("steering")) w->steeringFactor = v;
      }
    } else if (block.Is("fixed")) {
      block.parser.GetToken(true);
      const char* word = block.parser.Token();
      if (std::strcmp(word, "yes") != 0 && std::strcmp(word, "no") != 0) FatalError("Ismeretlen TOKEN ");
      for (cPhWheel* w : pair) {
        if (w) w->fixed = word[0] == 'y';
      }
    } else if (block.Is("spring") || block.Is("dampIN") || block.Is("dampOUT")) {
      if (!block.Name(name, sizeof name)) continue;
      for (cPhWheel* w : pair) {
        if (!w) continue;
        w->SetCurveNames(block.Is("spring") ? name : nullptr, block.Is("dampIN") ? name : nullptr,
                         block.Is("dampOUT") ? name : nullptr);
      }
    } else if (block.Is("stabilizer")) {
      // Only the name is kept here; LoadCurves loads the curve once all files have been read.
      block.Name(curveNames[stabilizer], FUNCTION_NAME_SIZE);
    } else if (block.Is("downForce")) {
      block.Name(curveNames[downForce], FUNCTION_NAME_SIZE);
    }
  }
}

// Needs the wheels and their blocks in place, since the axle entries change them. A file that
// cannot be read is logged and leaves the car with the values it had.
void cPhCar::ReadCarData(const char* file) {
  cDataBlock block(file);
  if (!block.Read()) {
    logWrite("Missing car ! <%s>", file ? file : "");
    return;
  }
  while (block.FindBlock("cardata")) {
    while (block.NextKey()) {
      float v;
      cVector vector;
      if (block.Is("mass")) {
        block.Positive(mass);
      } else if (block.Is("damage")) {
        block.Float(collisionDamageFactor);
      } else if (block.Is("TETA")) {
        float t[3];
        // All three must be positive, because their reciprocals are taken at the end.
        if (block.Positive(t[0]) && block.Positive(t[1]) && block.Positive(t[2])) inertia.Set(t[0], t[1], t[2]);
      } else if (block.Is("weightpoint")) {
        if (ReadVector(block, vector)) {
          weightPointInput = vector;
          // Takes the place of the block's weight point and shifts the wheels and locators at
          // once.
          SetWeightPoint(&vector);
        }
      } else if (block.Is("airdensity")) {
        if (block.Float(v)) rotationalDrag = v;
      } else if (block.Is("CW")) {
        if (ReadVector(block, vector)) axisDrag[0] = vector.x, axisDrag[1] = vector.y, axisDrag[2] = vector.z;
      } else if (block.Is("steerAssym")) {
        block.Name(steerAssymName, sizeof steerAssymName);
      } else if (block.Is("frontaxle")) {
        // An axle is read only when its first wheel exists.
        if (WheelCount() > 2) {
          ReadAxle(block, 2, CAR_FRONT_STABILIZER, CAR_FRONT_DOWNFORCE);
        } else {
          block.Skip();
          // Reads the unused axle to its end, so its keys are not taken for keys of the car.
          while (block.NextKey()) {
          }
        }
      } else if (block.Is("rearaxle")) {
        if (WheelCount() > 0) {
          ReadAxle(block, 0, CAR_REAR_STABILIZER, CAR_REAR_DOWNFORCE);
        } else {
          block.Skip();
          while (block.NextKey()) {
          }
        }
      }
    }
  }
  inverseInertia.Set(1 / inertia.x, 1 / inertia.y, 1 / inertia.z);
}

// Sets mass and gearbox and links the wheels. The old links go first, so a missing file leaves the
// car without any. Create reads this file before the car's own, whose mass therefore wins.
void cPhCar::ReadDrivetrain(const char* file) {
  FreeDrivetrain();
  cDataBlock block(file);
  if (!block.Read()) {
    logWrite("Missing drivetrain ! <%s>", file ? file : "");
    return;
  }
  float diffs[3][2] = {{0, 0}, {0, 0}, {0, 0}};  // rear, front, centre: lock factor and open range
  float transfer[2] = {1, 0};                    // shares of the rear and the front
  const char* const diffKeys[3] = {"rearDiff", "frontDiff", "mainDiff"};
  // The file holds its keys without a block of its own.
  while (block.NextKey()) {
    if (block.Is("mass")) {
      block.Positive(mass);
    } else if (block.Is("gearbox")) {
      char name[FUNCTION_PATH_SIZE];
      if (block.Name(name, sizeof name)) gearbox.LoadFromTxt(name);
    } else if (block.Is("transferCase")) {
      float t[2];
      if (block.Float(t[0]) && block.Float(t[1])) transfer[0] = t[0], transfer[1] = t[1];
    } else if (block.Is("ABS") || block.Is("TC")) {
      // The control gets the parser along with the key, so it can read the values that follow by
      // itself.
      if (Control()) Control()->AddOption(block.Key(), &block.parser);
    } else {
      for (int d = 0; d < 3; ++d) {
        float t[2];
        // The key is tested before the numbers are read, so an unknown key consumes no values
        // here, and a pair is stored only when both numbers are there.
        if (block.Is(diffKeys[d]) && block.Float(t[0]) && block.Float(t[1])) diffs[d][0] = t[0], diffs[d][1] = t[1];
      }
    }
  }
  // The links need wheels 0 to 3. Mass, gearbox and control options from the file have already
  // been applied by now.
  if (WheelCount() < 4) {
    logWrite("***\t%s: a car of %d wheels runs without a drivetrain", file, WheelCount());
    return;
  }
  rearLink = new sAxleLink;
  frontLink = new sAxleLink;
  centreLink = new sCentreLink;
  rearLink->Init(&wheels[0], &wheels[1], diffs[0][0]);
  rearLink->allowance = diffs[0][1];
  frontLink->Init(&wheels[2], &wheels[3], diffs[1][0]);
  frontLink->allowance = diffs[1][1];
  // The centre link joins the two axle links, so they must be set up first. The rear is its first
  // side, which is why splitA gets the rear share.
  centreLink->Init(rearLink, frontLink, diffs[2][0]);
  centreLink->allowance = diffs[2][1];
  centreLink->splitA = transfer[0];
  centreLink->splitB = transfer[1];
}

// Must follow every reader that sets curve names, as it loads whatever names are held at the time.
void cPhCar::LoadCurves() {
  for (int i = 0; i < CAR_BODY_CURVES; ++i) curves[i].Load(curveNames[i]);
  steerAssym.Load(steerAssymName);
  for (int i = 0; i < WheelCount(); ++i) {
    wheels[i].ReloadCurves();
    wheels[i].tyre.LoadCurves();
  }
  carEngine.ApplyCurveRanges();
  if (Control()) Control()->ReloadFunctions();
}

void cPhCar::UpdateMass() {
  cPhObject::UpdateMass();
  for (int i = 0; i < WheelCount(); ++i) wheels[i].UpdateMass();
}

// Clears speeds and the histories derived from them, so motion from before a placement does not
// carry on after it. The position is untouched.
void cPhCar::ResetMotion() {
  velocity = angularVelocity = cVector(0, 0, 0);
  for (int i = 0; i < WheelCount(); ++i) wheels[i].ResetMotion();
  averageSpeed = 0;
  for (cVector& p : locator5History) p.Set(0, 0, 0);
  filteredAcceleration.Set(0, 0, 0);
  if (Control()) Control()->Reset();
}

void cPhCar::PlaceWheels() {
  for (int i = 0; i < WheelCount(); ++i) wheels[i].UpdatePlacement();
}

// Forces only the position interpolator; orientation is kept. Integrate(0) lets no time pass but
// brings the derived state up to date before the wheels are placed from it.
void cPhCar::SetPosition(const cVector* p) {
  position = *p;
  for (int i = 0; i < WheelCount(); ++i) wheels[i].SetPosition(p);
  positionInterpolator.Force(position, velocity);
  Integrate(0);
  PlaceWheels();
  UpdateGraphics();
}

void cPhCar::Move(const cVector* d) {
  position += *d;
  for (int i = 0; i < WheelCount(); ++i) wheels[i].Move(d);
}

// Stands the car on the ground in two passes. The first pose, 2 above the given point, yields
// wheel positions; the ground under four of them then gives the tilt and height of the final pose.
// With fewer than four wheels, or outside a world, the first pose stays.
void cPhCar::Place(const cVector* where, const cVector* direction) {
  ResetMotion();
  position = *where + cVector(0, 2, 0);
  axis[2] = ~*direction;
  axis[1] = ~(cVector(0, 1, 0) ^ axis[2]);
  axis[0] = axis[1] % axis[2];
  // A replicated car's step takes its state from the interpolators: they hold the new place from here on.
  ForceInterpolators();
  Integrate(0);
  PlaceWheels();
  if (WheelCount() >= 4 && cPhBase::engine) {
    const int n = WheelCount();
    const cVector w0 = wheels[0].position, w1 = wheels[1].position;
    const cVector wL = wheels[n - 1].position, wM = wheels[n - 2].position;
    cVector d1 = w0 - wL, d2 = w1 - wM;
    const struct {
      cVector at;
      float* height;
      float sign;
    } casts[] = {{w0, &d1.y, 1}, {wL, &d1.y, -1}, {w1, &d2.y, 1}, {wM, &d2.y, -1}};
    // Each diagonal takes the ground's height difference under its two wheels (start is moved to the hit).
    for (const auto& c : casts) {
      cVector start = c.at + cVector(0, 2, 0);
      // Replaces a wheel's height by that of the ground below it. With both wheels at 5 and ground
      // at 4.2 and 4.7, the difference goes from 0 by -0.8 and +0.3 to -0.5, which is 4.2 - 4.7. A
      // cast without a hit leaves the wheel's own height in.
      if (cPhBase::engine->GetNearestPoint(start, cVector(0, -10, 0), 1) > 0) *c.height += c.sign * (start.y - c.at.y);
    }
    cVector up = d2 % d1;
    if (up.y < 0) up.y = -up.y;
    up = ~up;
    // Parallel diagonals span no plane and give a zero normal; the first pose is kept then.
    if (up.SqrLen() > 0) {
      axis[1] = up;
      // Takes out the part of the forward axis that lies along the new up, to keep the axes at
      // right angles. Forward (0, 0, 1) with up (0, 0.8, 0.6) leaves (0, -0.48, 0.64), which
      // normalizes to (0, -0.6, 0.8).
      axis[2] = ~(axis[2] - up * axis[2].Dotproduct(up));
      axis[0] = axis[1] % axis[2];
      cVector ground = position + cVector(0, 2, 0);
      cPhBase::engine->GetNearestPoint(ground, -axis[1], 10);
      // The centre's height over wheel 0 along the new up, plus the tyre radius and a gap of 0.5:
      // 0.4 and a radius of 0.3 give 1.2.
      const float h = (position - w0).Dotproduct(axis[1]) + wheels[0].tyre.radius + 0.5f;
      position = ground + axis[1] * h;
    }
  }
  // The pose has changed since the first pass, so the interpolators and wheels must take it over
  // again; the graphics are updated just once, from the final state.
  ForceInterpolators();
  Integrate(0);
  PlaceWheels();
  UpdateGraphics();
}

// Most entries are pointers to live members, so a reader sees current values without another call.
// They hold only while the car, its wheel array and its local points stay where they are. The id,
// point count and maximum speed are copies from the time of the call.
sCarInfo* cPhCar::SetupControl() {
  info.id = id;
  info.control = Control();
  info.pointCount = pointCount;
  info.position = &position;
  info.averageSpeed = &averageSpeed;
  const float ratio = gearbox.GetMaxRatio();
  const cPhWheel* drive = Wheel(2);
  // Engine speed over gear ratio times tyre radius: 600 / 12 * 0.3 is 15. Without a usable ratio
  // or a wheel 2 it is 0.
  info.maxSpeed = ratio > 0 && drive ? carEngine.maxOmega / ratio * drive->tyre.radius : 0;
  info.gear = &gearbox.gear;
  info.damage = &damage;
  info.localPoints = localPoints.empty() ? nullptr : localPoints.data();
  info.axisX = &axis[0];
  info.axisY = &axis[1];
  info.axisZ = &axis[2];
  info.wheelCount = &wheelCount;
  for (int i = 0; i < CAR_MAX_WHEELS; ++i) {
    cPhWheel* w = Wheel(i);
    info.contactPoint[i] = w ? &w->tyreContact : nullptr;
    info.contactNormal[i] = w ? &w->contactNormal : nullptr;
    info.load[i] = w ? &w->load : nullptr;
    info.patch[i] = w ? &w->patch : nullptr;
    info.loadedRadius[i] = w ? &w->tyre.effectiveRadius : nullptr;
    info.wheelPosition[i] = w ? &w->position : nullptr;
    info.effectiveRadius[i] = w ? &w->tyre.effectiveRadius : nullptr;
    info.surfaceFlags[i] = w ? &w->surfaceFlags : nullptr;
    info.rollSpeed[i] = w ? &w->spin : nullptr;
    info.slideVelocity[i] = w ? &w->contactVelocity : nullptr;
  }
  info.locators = locatorPoint;
  info.locatorDirections = locatorDirection;
  info.steeringFeedback = &steeringFeedback;
  info.engineOmega = &carEngine.omega;
  info.engineMaxOmega = &carEngine.maxOmega;
  info.engineTorque = &carEngine.torque;
  info.engineLoad = &carEngine.load;
  info.engineTemperature = &carEngine.temperature;
  info.engineHeat = &carEngine.heat;
  info.engineFuel = &carEngine.fuel;
  return &info;
}

// The car's block comes first, then one per wheel, the order in which Create reads them back;
// change both together.
std::vector<u8> cPhCar::WriteBlocks() {
  cBlockWriter writer;
  Serialize(&writer);
  for (int i = 0; i < WheelCount(); ++i) wheels[i].Serialize(&writer);
  return writer.Bytes();
}

// Returns null without a car block. The order of the steps matters throughout, as most of them use
// what an earlier one has set up.
cPhCar* cPhCar::Create(cPhEngine& world, const sCarData& request) {
  if (!request.carBlock || request.carBlockSize <= 0) return nullptr;
  // Drops the type bits, which the constructor sets again: 0x100005 becomes 5. A gun base is given
  // the whole id instead.
  const u32 number = request.id & ~PH_TYPE_MASK;
  // A gun base stays one whatever gun it mounts: a turret body in the gun's model is for the cars that carry it.
  const bool gunBase = request.id & PH_TYPE_GUNBASE;
  cPhTurretCar* turretCar = request.turretBlock && !gunBase ? new cPhTurretCar(number) : nullptr;
  cPhCar* car = turretCar ? turretCar : gunBase ? new cPhGunBase(request.id) : new cPhCar(number);
  // Must come before the block is read, because the wheels made there copy the car's engine.
  world.AddObject(car, true);
  car->Control()->Set(&car->gearbox, &car->carEngine, car);  // the control takes the world now the car is in it
  cMemoryReader reader(request.carBlock, request.carBlockSize);
  car->Serialize(&reader);
  if (turretCar) turretCar->LoadTurret(request.turretBlock, request.turretBlockSize);
  car->graphicsTarget = request.bodyMatrix;

  cFileParser tokens;
  tokens.Init(CAR_TOKEN_SIZE);
  // One byte longer than the field, so a text that fills it completely still ends in a zero.
  char text[sizeof request.text + 1] = {};
  std::memcpy(text, request.text, sizeof request.text);
  tokens.ParseString(text);
  if (gunBase) {
    // A gun base's text names option files only; it has no car file, wheels or drivetrain.
    while (tokens.GetToken(true)) car->Control()->LoadOptionFromText(tokens.Token());
    car->Place(&request.position, &request.direction);
    car->Control()->SetBulletFunctions(request.fired, request.freed);
    car->gameId = request.gameId;
    car->SetupControl();
    return car;
  }
  char carFile[FUNCTION_PATH_SIZE] = {};
  for (int n = 0; tokens.GetToken(true); ++n) {
    // The position of a token decides its meaning: car file, engine, drivetrain, then any number
    // of option files. The car file's name is only remembered, because it has to be read after the
    // wheel blocks.
    if (n == 0) CopyTextField(carFile, tokens.Token());
    if (n == 1) car->carEngine.LoadFromText(tokens.Token());
    if (n == 2) car->ReadDrivetrain(tokens.Token());
    if (n > 2 && car->Control()) car->Control()->LoadOptionFromText(tokens.Token());
  }
  // The reader stands just behind the car's block, where the wheel blocks begin. They must be in
  // before the weight point shifts the attachments and the car file adjusts them.
  for (int i = 0; i < car->WheelCount(); ++i) car->wheels[i].Serialize(&reader);
  const cVector weight = car->weightPointInput;
  car->SetWeightPoint(&weight);
  car->ReadCarData(carFile);
  car->LoadCurves();

  for (int i = 0; i < car->WheelCount(); ++i) {
    cPhWheel& w = car->wheels[i];
    if (request.wheelMatrices) w.graphicsTarget = request.wheelMatrices[i];
    if (request.wheelSecondMatrices) w.localMatrix = request.wheelSecondMatrices[i];
    // Adding the weight point turns the attachment from the centre of mass back into model space;
    // the two locator points below are converted the same way.
    if (request.wheelPositions && request.wheelPositions[i]) {
      *request.wheelPositions[i] = w.attach + w.hubOffset + car->weightPoint;
    }
  }
  car->axleMatrices = request.axleMatrices;
  car->steeringMatrix = request.steeringMatrix;
  car->tiltMatrix = request.tiltMatrix;
  if (request.pointA) *request.pointA = car->locatorPoint[6] + car->weightPoint;
  if (request.pointB) *request.pointB = car->locatorPoint[5] + car->weightPoint;

  // Both the drivetrain and the car file may have changed the mass, so this waits for them. Place
  // comes after it because it needs the final wheels and tyre radius.
  car->UpdateMass();
  car->ResetMotion();
  car->UpdateBox();
  car->UpdateRadius();
  car->SetCollisionFlags(CAR_COLLISION_FLAGS);
  car->Place(&request.position, &request.direction);
  if (car->Control()) car->Control()->SetBulletFunctions(request.fired, request.freed);
  car->gameId = request.gameId;
  // Comes last, so that the copied values, such as the maximum speed, are taken from the finished
  // car.
  car->SetupControl();
  return car;
}
