// What the game rules need of the HUD. The HUD lives above the game rules and implements this interface; the
// game rules reach it only through the one attached with cBase::AttachHud, and only while one is attached.
#pragma once
#include "kernel/Vector.h"

struct sCastRecord;
class cGameImage;

// A minimap icon. The game rules move it and change its team; the HUD draws it and sets the click mark.
struct sMinimapObject {
  int kind;
  cVector position;
  int team;
  int shown;
  int clickMark;
  cVector direction;
  int own;
  // The in-world markers of a dropped pickup and of a mission objective; the HUD owns and frees them.
  cGameImage* pickupMarker;
  cGameImage* objectiveMarker;
};

// Why a soldier beside a vehicle was not seated.
enum eVehicleRefusal { VEHICLE_REFUSED_CLASS, VEHICLE_REFUSED_SIDE, VEHICLE_REFUSED_BLOCKED, VEHICLE_REFUSED_FULL,
                       VEHICLE_REFUSED_LYING };

class cGameHud {
 public:
  // Makes an icon (null when refused, e.g. a second own icon).
  virtual sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) = 0;
  // Removes and frees an icon; null is ignored.
  virtual void RemoveMinimapObject(sMinimapObject* object) = 0;
  // One line of the message list; colour tags inside the text switch the colour.
  virtual void PrintMessage(const char* text) = 0;

  virtual void AddTextLine(const char* list, const char* text) {}
  virtual void CreateObjectiveMarker(sMinimapObject* object) {}
  virtual void ReleaseObjectiveMarker(sMinimapObject* object) {}
  virtual void SetObjectiveMarkerPosition(sMinimapObject* object, const cVector& position) {}
  virtual void SetObjectiveMarkerScale(sMinimapObject* object, const cVector& scale) {}
  virtual void ShowObjectiveMarker(sMinimapObject* object, bool on) {}
  virtual void CreatePickupMarker(sMinimapObject* object) {}
  virtual void ReleasePickupMarker(sMinimapObject* object) {}
  virtual void SetPickupMarkerPosition(sMinimapObject* object, const cVector& position) {}
  virtual void ShowPickupMarker(sMinimapObject* object, bool on) {}
  virtual void OpenChatToAll() {}
  virtual void OpenChatToTeam() {}
  virtual void SelectCast(const char* castName) {}
  virtual void SetCallHKAvailable(bool on) {}
  virtual void SetDataLoadProgress(float fraction) {}
  virtual void SetInHealthStation(bool on) {}
  virtual void SetInAmmoStation(bool on) {}
  virtual void SetMode(int mode) {}
  // The mode last set: 0 playing, 1 team and equipment choice, 4 scoreboard, ...
  virtual int GetMode() { return 0; }
  // Binds the minimap record of the objective at `index` of the HUD's objective table.
  virtual void SetObjectiveIcon(int index, sMinimapObject* object, int number) {}
  virtual void ShowAnnouncement(int message, int side) {}
  virtual void ShowCantUseVehicle(int flag, int durationMs) {}
  // Why the next ShowCantUseVehicle refuses: one of VEHICLE_REFUSED_*.
  virtual void SetCantUseVehicleReason(int reason) {}
  virtual void ShowEquipmentScreen(int reset) {}
  // Chooses the spawn base of `base`'s record for the next respawn wave, as a click on it and Apply do.
  virtual void ChooseSpawnBase(sMinimapObject* base) {}
  virtual void ShowPackIndicator(bool on) {}
  virtual void ShowInBase(bool on) {}
  virtual void ShowTeamCommand(sMinimapObject* sender, const char* name, int zero, int menu, int item,
                               const char* castName) {}
  virtual void ShowWinner(int reason, int team) {}
  virtual void StartNextMapTimer(int delayMs) {}
  // A joined player's end screen: the server changes the map in this many seconds (0: it did not say).
  virtual void ShowMapChangeIn(int seconds) {}
  virtual void StopObjectiveBlinks() {}
  virtual void ToggleMissionInfo() {}
  virtual void UpdateFactionCastText() {}
  virtual void UpdateScoreBoard(int page) {}
  virtual int GetScoreBoardPage() { return 0; }
  virtual void LockCurrentFaction() {}
  // The round flags that a new login raises.
  virtual void RaiseMissionBriefing() {}
  virtual void RaiseMatchReset() {}

 protected:
  ~cGameHud() = default;  // the HUD's owner frees it
};
