// The muzzle light's setup dialog opens only on a device that can draw the light.
#include "effects/FamilySetups.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/effects/SetupDialogFixture.h"

class MuzzleFireLightSetupTest : public SetupDialogTest {
 protected:
  void StartRenderer() override {
    platform::RecordingSetup().adapters[0].caps.PixelShaderVersion = D3DPS_VERSION(1, 0);
    StartDisplay();
  }
};

TEST_F(MuzzleFireLightSetupTest, AnIncapableDeviceOpensNothing) {
  cVariables::CreateAVar("Effects.MuzzleFireLightSetup", 1);
  ASSERT_FALSE(cMuzzleFireLight::CapableDevice());
  cMuzzleFireLight light;
  light.Init(64);
  EXPECT_EQ(OpenDialogs(), 0);
  light.Done();
  EXPECT_EQ(OpenDialogs(), 0);
}
