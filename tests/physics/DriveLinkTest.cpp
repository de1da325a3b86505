// The drivetrain links: how an axle shares its drive torque by the wheel loads and locks past its allowance, and
// how the centre link splits between the axles.
#include <gtest/gtest.h>

#include "physics/DriveLink.h"
#include "physics/PhWheel.h"

TEST(DriveLink, AxleLinkSharesByLoadAndLocksPastTheAllowance) {
  constexpr float dt = 0.01f;
  const struct {
    const char* name;
    float spinA, spinB, loadA, loadB, lock, allowance;
    float torqueA, torqueB;
  } cases[] = {
      {"equal speeds, equal loads", 10, 10, 1000, 1000, 1, 0.5f, 50, 50},
      {"wheel B lifted takes it all", 10, 10, 1000, 0, 1, 0.5f, 0, 100},
      {"wheel A lifted takes it all", 10, 10, 0, 1000, 1, 0.5f, 100, 0},
      {"both lifted split evenly", 10, 10, 0, 0, 1, 0.5f, 50, 50},
      // difference 0.6 past the allowance 0.5: (0.6 + 0.5) * teta 2 / dt * 0.5 = 110
      {"just past the allowance locks", 10.6f, 10, 1000, 1000, 1, 0.5f, 50 - 110, 50 + 110},
      {"within the allowance is open", 10.4f, 10, 1000, 1000, 1, 0.5f, 50, 50},
      {"the other way round", 10, 10.6f, 1000, 1000, 1, 0.5f, 50 + 110, 50 - 110},
      {"lock factor 0 is open", 20, 10, 1000, 1000, 0, 0.5f, 50, 50},
  };
  for (const auto& c : cases) {
    cPhWheel a, b;
    a.tyre.teta = b.tyre.teta = 2;
    a.spin = c.spinA, b.spin = c.spinB;
    a.load = c.loadA, b.load = c.loadB;
    sAxleLink link;
    link.Init(&a, &b, c.lock);
    link.allowance = c.allowance;
    link.Update(dt);
    link.AddTorque(100);
    link.Distribute(dt);
    EXPECT_NEAR(a.driveTorque, c.torqueA, 1e-2f) << c.name;
    EXPECT_NEAR(b.driveTorque, c.torqueB, 1e-2f) << c.name;
    EXPECT_FLOAT_EQ(link.inertia, 4) << c.name;
    EXPECT_FLOAT_EQ(link.speed, (c.spinA + c.spinB) / 2) << c.name;
  }
}

TEST(DriveLink, CentreLinkSplitsAndFeedsBackSpeed) {
  cPhWheel w[4];
  for (auto& wheel : w) wheel.tyre.teta = 1, wheel.load = 1000;
  w[0].spin = w[1].spin = 10;
  w[2].spin = w[3].spin = 20;
  sAxleLink front, rear;
  front.Init(&w[0], &w[1], 1);
  rear.Init(&w[2], &w[3], 1);
  sCentreLink centre;
  centre.Init(&front, &rear, 0);
  centre.splitA = 0;  // no transfer case: everything to the rear
  centre.splitB = 1;
  front.Update(0.01f);
  rear.Update(0.01f);
  centre.Update(0.01f);
  centre.AddTorque(100);
  front.Distribute(0.01f);
  rear.Distribute(0.01f);
  EXPECT_FLOAT_EQ(w[0].driveTorque + w[1].driveTorque, 0);
  EXPECT_FLOAT_EQ(w[2].driveTorque + w[3].driveTorque, 100);
  EXPECT_FLOAT_EQ(centre.speed, 20);
  EXPECT_FLOAT_EQ(centre.inertia, 4);

  // A locked centre pulls the faster rear back towards the front.
  centre.Init(&front, &rear, 1);
  front.Update(0.01f);
  rear.Update(0.01f);
  centre.Update(0.01f);
  EXPECT_LT(rear.driveTorque, 0);
  EXPECT_FLOAT_EQ(front.driveTorque, -rear.driveTorque);
  EXPECT_FLOAT_EQ(centre.speed, 15);
}
