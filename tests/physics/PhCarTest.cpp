// The car body: its binary block (outside input, refused when damaged), its text files, and its creation through
// the physics world from a car request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/MemoryReader.h"
#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/FatalReport.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
// A 2 x 1 x 4 box on four wheels; the block stores locator 5 as (1, 2, 3).
std::vector<u8> CarBlock(int wheels = 4, float weightY = 0) {
  cPhCar car;
  test::SetBoxShape(car, cVector(1, 0.5f, 2));
  car.weightPointInput.Set(0, weightY, 0);
  // Written here with x = -1 but stored as +1, because the block keeps locators mirrored in x.
  // Reading mirrors them back, so a car made from the block has (-1, 2, 3) again.
  car.locatorPoint[5].Set(-1, 2, 3);
  car.locatorPoint[6].Set(0, 1, 2);
  car.CreateWheels(wheels);
  for (int i = 0; i < wheels; ++i) {
    cPhWheel* w = car.Wheel(i);
    // Odd wheels sit at x = 0.8 and even ones at -0.8. Wheels 0 and 1 are the rear pair at z =
    // -1.3, wheels 2 and 3 the front pair. The axle and drivetrain tests depend on this numbering.
    w->attach.Set(i & 1 ? 0.8f : -0.8f, 0, i < 2 ? -1.3f : 1.3f);
    w->side = i & 1;
    w->hubOffset.Set(0, 0, 0);
    w->steeringFactor = i >= 2 ? 0.5f : 0;
  }
  return car.WriteBlocks();
}

// Offsets in a car block of the box above.
constexpr size_t kLocatorOffset = 4 + 2 + 8 * 12 + 2 + 12 * 8 + 12;
// 212 bytes come before the locators and two runs of 16 vectors of 12 bytes follow, so the count
// starts at 212 + 384 = 596. A change of the block's layout or of the box's point or face numbers
// must be carried into both offsets.
constexpr size_t kCountOffset = kLocatorOffset + 2 * 16 * 12;

// The result is dropped on purpose: a damaged block has to end the process inside Serialize, and a
// normal return fails the death test that calls this.
void ReadCarBlock(const std::vector<u8>& block) {
  cPhCar car;
  cMemoryReader reader(block.data(), int(block.size()));
  car.Serialize(&reader);
}

// The block holds the count as a four-byte float, which is why fractions and NaN are possible
// inputs. The copy goes byte by byte since the offset is into a plain byte array.
void SetCount(std::vector<u8>& block, float count) { std::memcpy(&block[kCountOffset], &count, 4); }

// Gives each test the curve and wheel files that its car files refer to by relative name. Car()
// then builds a car in the order the data needs: body block, wheel blocks, text file.
class CarFiles : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCurve("kormany_szog.fv", 0, 1, {1, 1});
    for (const char* name : {"kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv", "fek_sebesseg.fv",
                             "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv", "Car/spring.fv"}) {
      test::WriteCurve(name, 0, 1, {0, 1});
    }
    test::WriteFile("c.wheel", "wheeldata { radius 0.35 width 0.25 teta 1.2 sideForce 1 1 1 }");
  }
  // A car read from a block of `wheels` wheels and the given car file.
  std::unique_ptr<cPhCar> Car(int wheels, const std::string& carFile) {
    auto car = std::make_unique<cPhCar>(3);
    const auto block = CarBlock(wheels);
    cMemoryReader reader(block.data(), int(block.size()));
    EXPECT_TRUE(car->Serialize(&reader));
    // The wheel blocks follow the car's in the same stream, so the one reader carries on where the
    // body stopped. This comes before the car file, whose axle settings change wheels that must
    // already hold their block values.
    for (int i = 0; i < car->WheelCount(); ++i) car->Wheel(i)->Serialize(&reader);
    // Each call overwrites c.car, so a second car in the same test reads its own text.
    test::WriteFile("c.car", carFile);
    car->ReadCarData("c.car");
    return car;
  }
};
}  // namespace

TEST(PhCarBlock, LocatorsAreMirroredInX) {
  const auto block = CarBlock();
  float stored[3];
  std::memcpy(stored, &block[kLocatorOffset + 5 * 12], sizeof stored);
  EXPECT_EQ(cVector(stored[0], stored[1], stored[2]), cVector(1, 2, 3));
  cPhCar car;
  cMemoryReader reader(block.data(), int(block.size()));
  ASSERT_TRUE(car.Serialize(&reader));
  EXPECT_EQ(car.locatorPoint[5], cVector(-1, 2, 3));
  EXPECT_EQ(car.WheelCount(), 4);
  EXPECT_EQ(car.GetPointCount(), 8);
  cPhWheel wheel;
  ASSERT_TRUE(wheel.Serialize(&reader));
  // The car's read stops exactly at the first wheel block: one of the four wheels has been read,
  // so three blocks remain.
  EXPECT_EQ(reader.Remaining(), 3 * WHEEL_BLOCK_SIZE);
}

TEST(PhCarBlockDeathTest, DamagedBlocksAreRefused) {
  // The fast style forks the child from the running test, so it has the cases already built here.
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  const auto good = CarBlock();
  std::vector<std::pair<std::string, std::vector<u8>>> cases;
  auto version = good;
  version[0] = 2;
  cases.push_back({"version 2", version});
  // The count must be a whole number within range: 2.5 is a fraction, -1 is negative, 11 is too
  // many, and NaN has to be refused too although every ordered comparison with it is false.
  for (float count : {2.5f, -1.0f, 11.0f, NAN}) {
    auto block = good;
    SetCount(block, count);
    cases.push_back({"count " + std::to_string(count), block});
  }
  // Ends two bytes into the four-byte count, so the data runs out in the middle of a value.
  cases.push_back({"short", std::vector<u8>(good.begin(), good.begin() + kCountOffset + 2)});
  auto face = good;
  face[4 + 2 + 8 * 12 + 2] = 8;  // the first face names point 8 of 8
  cases.push_back({"face index", face});
  for (const auto& [name, block] : cases) {
    // Each case runs in a child process, as the refusal ends it with code 255. The dots in the
    // pattern match the letters outside plain ASCII.
    EXPECT_EXIT(
        {
          test::ReportFatal(dir.Path());
          ReadCarBlock(block);
        },
        testing::ExitedWithCode(255), "\\[fatal .rv.nytelen aut.form.tum\\]")
        << name;
  }
  // A car can be read from a block only once. The second reader starts afresh on the good block,
  // so the failure comes from the repeated read and not from data that ran out.
  EXPECT_EXIT(
      {
        test::ReportFatal(dir.Path());
        cPhCar car;
        cMemoryReader first(good.data(), int(good.size()));
        car.Serialize(&first);
        cMemoryReader second(good.data(), int(good.size()));
        car.Serialize(&second);
      },
      testing::ExitedWithCode(255), "\\[fatal Dupla tolt.s !!!\\]");
}

// The front axle sets wheels 2 and 3, the rear axle wheels 0 and 1, and a key left out keeps the
// block's value: the rear has no rideHeight, so its mounts stay at y = 0.
TEST_F(CarFiles, AxleBlocksSetTheirWheels) {
  const auto car = Car(4, R"(cardata { mass 1200 TETA 800 900 400 steerAssym ""
    frontaxle { wheels c.wheel rideHeight 0.1 steering 0.7 brake 0.6 fixed no spring Car/spring.fv stabilizer x.fv }
    rearaxle { wheels c.wheel fixed yes brakeMax 3000 friction 1.5 }
  })");
  EXPECT_FLOAT_EQ(car->mass, 1200);
  // TETA gives the inertia about each axis and the body keeps the inverse, so the middle value 900
  // becomes 1/900 for y.
  EXPECT_FLOAT_EQ(car->inverseInertia.y, 1.0f / 900);
  for (int i : {2, 3}) {
    EXPECT_FLOAT_EQ(car->Wheel(i)->attach.y, 0.1f);
    EXPECT_FLOAT_EQ(car->Wheel(i)->steeringFactor, 0.7f);
    EXPECT_FLOAT_EQ(car->Wheel(i)->brakeShare, 0.6f);
    EXPECT_EQ(car->Wheel(i)->fixed, 0);
  }
  for (int i : {0, 1}) {
    EXPECT_EQ(car->Wheel(i)->attach.y, 0);
    EXPECT_EQ(car->Wheel(i)->fixed, 1);
    EXPECT_FLOAT_EQ(car->Wheel(i)->brakeMax, 3000);
    EXPECT_FLOAT_EQ(car->Wheel(i)->friction, 1.5f);
    EXPECT_FLOAT_EQ(car->Wheel(i)->tyre.radius, 0.35f);
  }
  // Nothing wrote x.fv, yet the log is empty: reading the car file does not report a curve that is
  // named but absent.
  EXPECT_EQ(Log(), "");

  // With two wheels the front axle has no wheel to read into.
  const auto small = Car(2, "cardata { frontaxle { rideHeight 5 } rearaxle { rideHeight 0.2 } }");
  // The front axle's 5 must not land on the rear wheels, the only two there are.
  EXPECT_FLOAT_EQ(small->Wheel(0)->attach.y, 0.2f);
  EXPECT_FLOAT_EQ(small->Wheel(1)->attach.y, 0.2f);
}

// The weight point becomes the body's origin, so everything fixed to the model shifts the other
// way: with 0.5 in y, a wheel mount goes from 0 to -0.5 and locator 5 from 2 to 1.5.
TEST_F(CarFiles, WeightPointKeepsWheelsAndLocatorsInPlace) {
  const auto car = Car(4, "cardata { weightpoint 0 0.5 0 }");
  EXPECT_EQ(car->weightPoint, cVector(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(car->Wheel(0)->attach.y, -0.5f);
  EXPECT_EQ(car->locatorPoint[5], cVector(-1, 1.5f, 3));
}

// A refused value is logged with its own text and reading goes on, so the bad TETA after the bad
// mass is reported too. Zero is refused as well as negatives, since these values are inverted.
TEST_F(CarFiles, BadValuesAndMissingFilesAreLogged) {
  const auto car = Car(4, "cardata { mass -5 TETA 1 0 1 }");
  EXPECT_FLOAT_EQ(car->mass, 1);
  EXPECT_NE(Log().find("c.car: value not positive \"-5\" for mass"), std::string::npos);
  EXPECT_NE(Log().find("c.car: value not positive \"0\" for TETA"), std::string::npos);
  car->ReadCarData("none.car");
  EXPECT_NE(Log().find("Missing car ! <none.car>"), std::string::npos);
}

TEST_F(CarFiles, DrivetrainMakesTheLinks) {
  test::WriteFile("g.gearbox", "gearboxdata { fokozatok 2 3 1.5 vegattetel 4 }");
  // Each differential line gives the lock factor and then the allowance: the rear link gets 0.5
  // and 2, the front link 0.25 and 1.
  test::WriteFile("d.drivetrain", "gearbox g.gearbox rearDiff 0.5 2 frontDiff 0.25 1 mainDiff 1 3 ABS 1 2 0 0");
  auto car = Car(4, "");
  car->ReadDrivetrain("d.drivetrain");
  ASSERT_TRUE(car->HasDrivetrain());
  EXPECT_FLOAT_EQ(car->rearLink->lockFactor, 0.5f);
  EXPECT_FLOAT_EQ(car->frontLink->allowance, 1);
  EXPECT_EQ(car->rearLink->wheelA, car->Wheel(0));
  EXPECT_EQ(car->frontLink->wheelB, car->Wheel(3));
  EXPECT_FLOAT_EQ(car->centreLink->splitA, 1);  // no transfer case: all to the rear
  EXPECT_FLOAT_EQ(car->centreLink->splitB, 0);
  EXPECT_EQ(car->gearbox.count, 2);
  ASSERT_NE(car->Control()->abs, nullptr);

  // Reading again replaces the earlier settings: the second transferCase number is the front's
  // share, taken by splitB.
  test::WriteFile("d.drivetrain", "transferCase 0.4 0.6");
  car->ReadDrivetrain("d.drivetrain");
  EXPECT_FLOAT_EQ(car->centreLink->splitB, 0.6f);

  // A missing file is logged and also takes away the drivetrain the car already had.
  car->ReadDrivetrain("none.drivetrain");
  EXPECT_FALSE(car->HasDrivetrain());
  EXPECT_NE(Log().find("Missing drivetrain ! <none.drivetrain>"), std::string::npos);

  // The links join wheels 0 to 3, so a car with three wheels gets no drivetrain even from a good
  // file.
  auto three = Car(3, "");
  three->ReadDrivetrain("d.drivetrain");
  EXPECT_FALSE(three->HasDrivetrain());
  EXPECT_FLOAT_EQ(three->GetSpeedLength(), 0);
  cPhCar none;
  EXPECT_FLOAT_EQ(none.GetSpeedLength(), 0);  // no wheels at all
}

TEST_F(CarFiles, WorldCreatesAndPlacesACarAndDeletesItByNumber) {
  cPhEngine world;
  std::vector<u8> level;
  test::AddLevel(world,
                 test::WorldMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                                 {{{0, 2, 1}, HULL_FLAG_ALL}, {{0, 3, 2}, HULL_FLAG_ALL}}),
                 level);
  test::WriteFile("c.car",
                  "cardata { mass 1000 frontaxle { wheels c.wheel spring Car/spring.fv } rearaxle { wheels c.wheel "
                  "spring Car/spring.fv } }");
  test::WriteFile("e.engine", "enginedata { maxRPM 6000 teta 0.3 }");
  test::WriteFile("g.gearbox", "gearboxdata { fokozatok 2 3 1 vegattetel 2 }");
  test::WriteFile("d.drivetrain", "gearbox g.gearbox");
  // A weight point off the origin makes the positions handed back below a real check: they must
  // come out in model coordinates, with the 0.25 added again.
  const auto block = CarBlock(4, 0.25f);
  cMatrix wheelMatrices[4], secondMatrices[4];
  cMatrix* wheelPointers[4] = {&wheelMatrices[0], &wheelMatrices[1], &wheelMatrices[2], &wheelMatrices[3]};
  cMatrix* secondPointers[4] = {&secondMatrices[0], &secondMatrices[1], &secondMatrices[2], &secondMatrices[3]};
  cVector rest[4];
  // The null entry checks that a caller may leave out a wheel's rest position.
  cVector* restPointers[4] = {&rest[0], nullptr, &rest[2], &rest[3]};
  cVector pointA, pointB;
  sCarData request{};
  request.id = PH_TYPE_CAR | PH_ID_NETMAIN | 7;
  request.gameId = 0x10000007;
  request.position.Set(5, 0, 5);
  request.direction.Set(0, 0, 1);
  request.carBlock = block.data();
  request.carBlockSize = int(block.size());
  request.wheelMatrices = wheelPointers;
  request.wheelSecondMatrices = secondPointers;
  request.wheelPositions = restPointers;
  request.pointA = &pointA;
  request.pointB = &pointB;
  // One string names the car, engine and drivetrain files, separated by spaces. The gearbox file
  // is reached through the drivetrain file.
  std::strcpy(request.text, "c.car e.engine d.drivetrain");

  auto* info = static_cast<sCarInfo*>(world.CreateCar(&request));
  ASSERT_NE(info, nullptr);
  auto* car = static_cast<cPhCar*>(world.FindObject(request.id));
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(info->id, request.id);
  EXPECT_EQ(info->control, car->Control());
  // The info holds pointers into the live car, not copies, so they are good only as long as the
  // car exists.
  EXPECT_EQ(info->position, &car->position);
  EXPECT_EQ(info->load[3], &car->Wheel(3)->load);
  EXPECT_EQ(info->load[4], nullptr);
  EXPECT_EQ(info->engineFuel, &car->carEngine.fuel);
  // 6000 rpm is 628.32 rad/s; divided by top gear 1 times final ratio 2 and multiplied by the
  // wheel radius 0.35, that gives about 110.
  EXPECT_NEAR(info->maxSpeed, 628.32f / 2 * 0.35f, 0.01f);
  EXPECT_EQ(car->gameId, 0x10000007u);
  EXPECT_TRUE(car->HasDrivetrain());
  // Model coordinates: the mount point plus the weight point, without the car's position.
  EXPECT_EQ(rest[0], cVector(-0.8f, 0, -1.3f));
  // pointB receives locator 5 and pointA locator 6, both with the weight point added back.
  EXPECT_EQ(pointB, cVector(-1, 2, 3));
  EXPECT_EQ(pointA, cVector(0, 1, 2));
  EXPECT_EQ(car->Wheel(2)->graphicsTarget, &wheelMatrices[2]);
  // Laid on the ground: upright, above the floor by its strut, wheel and margin, near the asked place.
  EXPECT_NEAR(car->axis[1].y, 1, 1e-4f);
  EXPECT_NEAR(car->position.x, 5, 1e-4f);
  EXPECT_GT(car->position.y, 0.5f);
  EXPECT_LT(car->position.y, 3);

  // The driver's seat drops the master bit; the delete request still finds the car.
  cObjectControl remoteDriver;
  car->Control()->SetPassanger(&remoteDriver, CAR_DRIVER);
  EXPECT_EQ(car->id & PH_ID_NETMAIN, 0u);
  car->Control()->RemovePassanger(&remoteDriver, false);
  // The id is built without the master bit, so the lookup has to match on the rest of the id.
  world.DeleteObject((request.id & ~PH_ID_NETMAIN) | PH_TYPE_CAR);
  EXPECT_EQ(world.FindObject(request.id), nullptr);
}

// The demo car's text files read without a refused value, and name only curves the build ships (placeholders
// of the same names here).
TEST_F(CarFiles, TheDemoCarFilesReadCleanly) {
  std::filesystem::copy(std::string(RAVX_DATA_FOLDER) + "/Game/Vehicles", "Vehicles",
                        std::filesystem::copy_options::recursive);
  for (const char* name :
       {"torque", "torqueRev", "spring", "dampIN", "dampOUT", "stabFront", "stabRear", "downForceFront",
        "downForceRear", "steerAssym", "frictionX", "force", "damping", "frictionRoll", "slip"}) {
    test::WriteCurve(std::string("Car/") + name + ".fv", 0, 1, {0, 1});
  }
  logOpen();
  auto car = Car(4, "");
  // The loaders are given backslashes, so they must accept them even where folders are separated
  // by a forward slash.
  const char* config = "Vehicles\\Car\\Config\\";
  EXPECT_TRUE(car->carEngine.LoadFromText((std::string(config) + "V12.engine").c_str()));
  car->ReadDrivetrain((std::string(config) + "wolfRacing.drivetrain").c_str());
  car->Control()->LoadOptionFromText((std::string(config) + "normal.tyre").c_str());
  car->ReadCarData((std::string(config) + "wolf4.car").c_str());
  // Comes last because the files read above supply the curve names that are loaded here.
  car->LoadCurves();
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(car->HasDrivetrain());
  EXPECT_EQ(car->gearbox.count, 5);
  EXPECT_FLOAT_EQ(car->Wheel(3)->tyre.radius, 0.34f);
  EXPECT_FLOAT_EQ(car->Wheel(2)->steeringFactor, 0.6f);
  // Two points are what the placeholder slip curve holds, so the curve was really loaded from its
  // file.
  EXPECT_EQ(car->Wheel(0)->tyre.curves[TYRE_SLIP].count, 2);
  EXPECT_NEAR(car->carEngine.GetMaxRPM(), 6500, 0.1f);
  ASSERT_NE(car->Control()->tc, nullptr);
}
