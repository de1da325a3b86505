// The scoreboard at a match's end, written to the log on every machine with a client part, so that what the
// machines ended with can be compared: the team scores, then each used player slot.
#pragma once

// At a game-over message: `newEnd` when the match had not ended before on this machine (a repeat of the message
// writes nothing new). After the end, a score that still arrives (it may come after the message) writes the board
// again; an unchanged board is never written twice.
void LogFinalScores(bool newEnd);
