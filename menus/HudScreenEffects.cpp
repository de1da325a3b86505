// The full-screen effects of the Foreground and Background pages: the hit flash with its noise, the second noise
// layer, the darkening, the machine side's white-out and the human side's black-out after a death; and the timed
// automatic mission information.
#include <algorithm>
#include <cmath>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"

namespace {
constexpr u32 MISSION_INFO_SHOW_MS = 5000;
// Less than a millisecond of a fade left after the frames' steps add up: the fade has ended.
constexpr float END_EPSILON = 0.0005f;

// An opacity or colour channel worked out as a real number: its integer part taken to the low 8 bits. A value
// with no integer part in range (NaN, infinities, beyond 32 bits) counts as 0.
int LowByte(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return int(static_cast<unsigned>(static_cast<long long>(v)) & 0xFFu);
}

// The hit flash tints the screen's edges only, translucent at its strongest, so that the crosshair and the middle of
// the view stay clear; the machine side's noise comes along as a light veil.
constexpr const char* FLASH_EDGES[] = {"Piros", "PirosRight", "PirosTop", "PirosBottom"};
constexpr float FLASH_EDGE_OPACITY = 0.6f;
constexpr float FLASH_NOISE_OPACITY = 0.25f;

// A curve's length is its last sample position.
float Length(const std::unique_ptr<cFunction>& curve) { return curve ? curve->xMax : 0.0f; }
float At(const std::unique_ptr<cFunction>& curve, float x) { return curve ? curve->Value(x) : 0.0f; }

// The decay of an amount over its curve's length; a curve without length ends it at once, a damaged amount too.
float Decay(float amount, float dt, float length) {
  if (!(length > 0)) return 0;
  const float left = amount - amount * dt / length;
  return left > 0 ? left : 0;
}
}  // namespace

void cHud::SetDarkening(float amount) { SetOpacity(HUD_PAGE_BACKGROUND, "Sotetites", LowByte(amount * 255)); }

void cHud::EndDeathFade() {
  if (ModeShown == 4) return;
  const int game = InfoKey(GameModeVar);
  if (game == GAME_MODE_SINGLEPLAYER)
    SetMode(3);
  else if (game == GAME_MODE_TDM && !TeamChoicePending)
    SetMode(5);
  else
    SetMode(1);
}

void cHud::UpdateScreenEffects() {
  const u32 t = cGameEngine::SimulatedTime;
  const float dt = float(t - LastEffectTime) * 0.001f;
  LastEffectTime = t;
  if (ModeShown == 0) TeamChoicePending = 0;

  if (!ChatInputActive && MissionInfoPending && ModeShown == 0 && cBase::MissionTitleCount != 0) {
    MissionInfoByKey = 1;
    ShowMissionInfo(1);
    MissionInfoPending = 0;
    MissionInfoAutoShowTime = std::max(t, 1u);  // 0 means none
  }
  if (MissionInfoAutoShowTime != 0 && t - MissionInfoAutoShowTime > MISSION_INFO_SHOW_MS) {
    MissionInfoByKey = 0;
    ShowMissionInfo(0);
    MissionInfoAutoShowTime = 0;
  }

  constexpr int FG = HUD_PAGE_FOREGROUND;
  cMenuObject* noise = Find(FG, "Noise");
  cMenuObject* white = Find(FG, "Feher");
  if (!(WhiteOut > 0)) {
    WhiteOut = 0;
    const float flash = LowByte(At(Curves[0], (1 - RedFlash) * Length(Curves[0])) * 255);
    for (const char* edge : FLASH_EDGES) SetOpacity(FG, edge, int(flash * FLASH_EDGE_OPACITY));
    if (noise) {
      noise->SetOpacity(FlashWithoutNoise ? 0 : int(flash * FLASH_NOISE_OPACITY));
      if (!FlashWithoutNoise) noise->SetVisible(true);
    }
    if (SecondNoise == 1) {
      SetOpacity(FG, "Noise2", LowByte(At(Curves[1], (1 - NoiseAmount) * Length(Curves[1])) * 255));
      SetVisible(FG, "Noise2", true);
    } else {
      SetVisible(FG, "Noise2", false);
    }
    SetOpacity(HUD_PAGE_BACKGROUND, "Sotetites", LowByte(At(Curves[2], (1 - Darkening) * Length(Curves[2])) * 255));
    RedFlash = Decay(RedFlash, dt, Length(Curves[0]));
    Darkening = Decay(Darkening, dt, Length(Curves[2]));
  } else {
    float s = WhiteOut;
    const float e = 1 - s;
    auto both = [&](auto apply) {
      if (noise) apply(noise);
      if (white) apply(white);
    };
    if (e < 0.25f) {
      // Noise over black.
      if (noise) noise->SetOpacity(int(float(LowByte(e * 1020)) * 0.125f));
      SetOpacity(FG, "Fekete", 255);
      s -= dt;
    } else if (e < 0.5f) {
      // The picture closes to a white line.
      SetOpacity(FG, "Fekete", 255);
      const float m = (e - 0.25f) * 4;
      both([&](cMenuObject* o) { o->SetHeightFactor(1 - m + 0.01f); });
      if (white) white->SetOpacity(LowByte(m * 64));
      s -= dt * 0.5f;
    } else if (e < 0.75f) {
      // The line closes to a white dot.
      const float l = (e - 0.5f) * 4;
      both([&](cMenuObject* o) {
        o->SetHeightFactor(0.01f);
        o->SetWidthFactor(1 - l + 0.01f, 1);
      });
      if (white) white->SetOpacity(LowByte((l + 1) * 128));
      SetOpacity(FG, "FeherKor", LowByte(l * 255));
      s -= dt * 0.5f;
    } else {
      both([](cMenuObject* o) { o->SetOpacity(0); });
      SetOpacity(FG, "FeherKor", LowByte(1 - float(LowByte((e - 0.75f) * 1020))));
      s -= dt * 0.5f;
    }
    WhiteOut = std::isnan(s) || s < END_EPSILON ? 0 : std::min(s, 1.0f);
    if (WhiteOut == 0) {
      both([](cMenuObject* o) {
        o->SetHeightFactor(1);
        o->SetWidthFactor(1, 1);
      });
      for (const char* name : {"Noise", "Fekete", "Feher", "FeherKor"}) SetOpacity(FG, name, 0);
      EndDeathFade();
    }
  }

  if (BlackOut != 0) {
    const float v = BlackOut;
    auto* black = dynamic_cast<cImage*>(Find(FG, "Fekete"));
    if (v >= 1.45f) {
      const u32 grey = u32(LowByte((v - 1.45f) * 850));
      if (black) black->SetColor(grey << 16 | grey << 8 | grey);
      SetOpacity(FG, "Fekete", 255);
    } else {
      if (black) black->SetColor(0);
      SetOpacity(FG, "Fekete", v >= 1 ? 255 : LowByte(v * 255));
    }
    const float left = v - dt;
    BlackOut = std::isnan(left) || left < END_EPSILON ? 0 : std::min(left, 1.75f);
    if (BlackOut == 0) {
      SetOpacity(FG, "Fekete", 0);
      EndDeathFade();
    }
  }
}
