// What the HUD asks of a soldier's control. Kept apart from the game rules' records, whose seat names the
// vehicle control's header also declares.
#pragma once

class cObjectControl;

// The control has a secondary weapon fired on its own (no dual fire) and rides no vehicle.
bool FiresSecondaryOnFoot(const cObjectControl* control);
