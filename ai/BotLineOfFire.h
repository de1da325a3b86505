// Whether a bot's shot may go: friendly fire is on for everyone, so a bot holds its fire while a teammate (a soldier
// or a manned vehicle of its side) stands in the shot's way or near where a blast would land.
#pragma once
#include "ai/BotWorld.h"

// Red or green: a side that fights (spectators and unset teams have no teammates and no enemies).
inline bool FightingTeam(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

constexpr float BODY_CLEARANCE = 1.0f;     // metres around a soldier's axis that a shot must keep off
constexpr float MOVE_LEAD_SECONDS = 0.15f;  // a trigger stays held until the next tick: where teammates run by then
constexpr float VEHICLE_CLEARANCE = 3.0f;  // and around a vehicle's middle
// A bullet that misses its target flies on until the level stops it: a teammate behind the target takes the misses.
// Past this the check follows it no farther. At 25 m, teammates 30 to 55 m past the target took a burst's misses.
constexpr float MISS_REACH = 60.0f;
// A weapon file's blast beyond this is taken as this: the launchers' files give their rounds hundreds of metres,
// which would keep every missile in its tube while a teammate is anywhere in sight.
constexpr float MAX_BLAST_RADIUS = 50.0f;
// A thrown weapon's bounces are followed as the game bounces it off the level; bodies it meets and the hand it
// leaves from send it up to this much farther.
constexpr float ROLL_REACH = 3.0f;
// A round's line is cast this many times across the barrel's sway, from down to up.
constexpr int ROUND_SWAYS = 7;
constexpr float RUN_AHEAD_SECONDS = 2.0f;  // teammates' running is followed this far into a round's flight
// The throwing move releases a grenade this long after the trigger: its fuse burns from there, and the thrower runs
// on with it in hand.
constexpr float THROW_MOVE_SECONDS = 0.5f;
// A called HK fires at the call's point once its gun turns within 10 m of it, and its rounds burst there: its strike
// reaches this far, and every hit is the caller's.
constexpr float HK_STRIKE_REACH = 16.0f;
// The HK takes a call once it has reached where it was flying, then flies to the point and fires there until it
// flies on: teammates running on have this long to get there.
constexpr float HK_STRIKE_SECONDS = 6.0f;

// A shot as the bot would fire it now: from `from` along the unit `direction` for `length` metres, its bullets
// spread up to `spreadTangent` off the line, and its blast (0: none) reaching `blastRadius` around `impact`. A thrown
// weapon's line is its flight up to `landing`, where its arc first meets the level; it bounces and rolls on from
// there and bursts at `impact`, where its fuse ends. A round bursts at `impact`, where its line meets the level;
// the barrel's sway moves that point, far along a line grazing the floor: it may burst anywhere along the stretches
// between `bursts`, where the line swayed from down to up meets the level (none: at `impact` only). Its blast
// reaches only what the level leaves in sight of where it bursts.
struct sShotLine {
  cVector from{0, 0, 0};
  cVector direction{0, 0, 1};
  float length = 0;
  float passes = 0;  // how far past the target a miss flies on (bullets only), the spread still widening
  // A bullet's: the view the barrel swings onto over the frames the trigger stays held after this tick's turn (the
  // game fires along the barrel, which follows the body's move); zero when the barrel is the view.
  cVector swingTo{0, 0, 0};
  float speed = 0;  // a bullet's, m/s: a teammate far down the line is met when it gets there (0: at once)
  float spreadTangent = 0;
  float blastRadius = 0;
  cVector impact{0, 0, 0};
  cVector landing{0, 0, 0};
  bool thrown = false;
  float fuse = 0;  // seconds to the burst: a thrown weapon's from its release, a round's flight to its impact
  bool mayBurstAtMuzzle = false;  // a thrown weapon, or the FK's rockets, which burst by the machine as often
  float shootable = 0;  // a round's reach for bullets: one passing this near sets it off
  cVector bursts[ROUND_SWAYS];
  int burstCount = 0;
};

// The shot the soldier's held weapon (a gunner's: the vehicle's gun), or its alternate fire, would fire toward `target`
// now: along its view (the FK machine's: along its drawn axes; a gun's on foot: from its muzzle along its barrel, as
// the game fires it, when the game has placed one), as far as the target, with the weapon's spread, a bullet's misses
// on past the target to the level (up to MISS_REACH), the view the barrel swings onto and the bullet's speed. A round's
// impact is on that line as far off as the target, or where the level blocks it before; a thrown weapon's where it
// bursts, leaving as the next throw will (the weapon's spread is the same on every machine) from where the thrower's
// running takes it by the end of the throwing move, and bouncing off the level until its fuse ends. `view` (a unit
// vector) stands for the control's view: where a throw along it would go. False when the soldier has no control or no
// such weapon.
bool ShotOf(const sBotWorld& w, const sSoldierRecord& s, const cVector& target, sShotLine& out,
            bool secondary = false, const cVector* view = nullptr);
// Whether a teammate of `self` stands within the shot's cylinder (the clearance plus the spread at its distance),
// within the blast of its impact, within a round's blast of its path (a round that bullets set off bursts wherever a
// body or a bullet meets it), or within the blast at the muzzle of a shot that may burst there: where it stands, or
// where its running takes it within MOVE_LEAD_SECONDS (and on by a bullet's flight to it), at any moment of a round's
// flight (a round is slow: a teammate may run into its line before it gets there), or at any moment from the throw to a
// thrown weapon's burst, near anywhere it may roll from where it comes down (a runner may stop anywhere on his way). Or
// whether the bot or a teammate stands within the blast of a round or grenade in flight that the shot would set off: a
// bullet passing it close by (another shooter's), a round flying by within its blast; or, for a round, where it would
// cross the line of a teammate's gun firing now. The bot itself and the vehicle it rides are no teammates here.
bool TeammateInTheWay(const sBotWorld& w, const sPlayerSlot& self, const sShotLine& shot);
// The one check of every trigger: whether the weapon (or its alternate fire) may fire at `target` now, with no
// teammate in the shot's way or blast.
bool SafeToFire(const sBotWorld& w, const sPlayerSlot& self, const cVector& target, bool secondary = false);
// Before a grenade is taken: whether a throw at `target` would pass the trigger's check, its arc taken as the
// straight line and its fall as the target. A grenade taken and then held back keeps the gun down for nothing.
bool ThrowLooksSafe(const sBotWorld& w, const sPlayerSlot& self, const cVector& target, float blastRadius, float fuse);
// Before an HK is called: whether its strike spares `self` and every teammate, where they stand and where their
// running takes them over HK_STRIKE_SECONDS. The game takes the call's point where the muzzle's line meets the level,
// and the HK's rounds are the caller's.
bool HkStrikeSpares(const sBotWorld& w, const sPlayerSlot& self);
// Where the game would take `self`'s HK call now: the point where its muzzle's line meets the level. False without
// a soldier or when the line meets nothing (the game then takes no call).
bool HkCallPoint(const sBotWorld& w, const sPlayerSlot& self, cVector& strike);
// Whether a round fired along the shot meets nothing in its first `reach` metres: no face of the level from the eye
// to the muzzle (a muzzle pushed through a wall) or on along the line, and no body but the shooter's own, where it
// is or where its motion takes it within `seconds`. A round stopped there bursts by the shooter.
bool ClearLaunch(const sBotWorld& w, const sSoldierRecord& s, const sShotLine& shot, float reach, float seconds);
// Whether `self` (unless `withSelf` is false) or a living teammate stands within `radius` of `at`.
bool MateNear(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, float radius, bool withSelf = true);
// Whether nothing of the level stands between the eye and the point.
bool ClearSight(cPhEngine* physics, const cVector& eye, const cVector& at);
