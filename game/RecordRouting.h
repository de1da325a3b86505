// Which replication records the hub takes, and where a taken record goes on this machine: the rules by which a
// record's sender must simulate the object it describes, the bounds the game puts on a record's damage fields, and
// the local copy (found, built, with its world object and control) that applies it.
#pragma once
#include "kernel/Types.h"

class cNetBuffer;
class cNetwork_Car;
class cNetwork_Human;
struct sSoldierRecord;

// The soldier of the first player slot whose soldier has this 8-bit object number, else null.
sSoldierRecord* FindSlotSoldierByObjectNumber(int number);

// Whether the sender simulates the object: a soldier of a slot it may act for, a car whose driver is such a
// soldier (a car without a driver runs on the server), and HK machines only for the server's own client.
bool RecordOwnedBy(u32 channel, int number, int sender);

// How the server takes a record: owned; stale, from a sender that simulated the object until a moment ago (its
// soldier died, it left the car, another took the seat) and whose records were already on their way, which is
// dropped without counting against the sender; or not the sender's at all, a refusal.
enum eRecordOwner { RECORD_OWNED, RECORD_STALE, RECORD_NOT_OWNED };
constexpr u32 RECORD_STALE_MS = 2000;
eRecordOwner RecordOwnerOf(u32 channel, int number, int sender);
// Forgets which objects the senders simulated (a new game).
void ResetRecordOwners();
// A slot's soldier is gone (killed or its player left): records of its object number from the slot's sender stay
// stale for a moment, even if none of them had been taken yet (a soldier killed at its spawn).
void NoteSlotSoldierGone(int slot, int objectNumber);

// A damage source the world gives out: none (0, or -1 for nobody), a player slot (slot + 1), or a vehicle, HK or mission object tag.
bool AttackerIdPlausible(s32 id);
// The damage groups of a decoded record: damage 0..RECORD_MAX_DAMAGE and a plausible attacker.
constexpr float RECORD_MAX_DAMAGE = 100000.0f;
bool RecordDamageSane(const cNetwork_Human& record);
bool RecordDamageSane(const cNetwork_Car& record);

enum eRecordApply { RECORD_APPLIED, RECORD_NOT_FOUND, RECORD_REFUSED };
// Applies the record (read position after its object number) to the local copy of the object; an object that is
// not found, not built, or lacks its body or control is left alone.
eRecordApply ApplyRecord(u32 channel, int number, cNetBuffer& buffer);
