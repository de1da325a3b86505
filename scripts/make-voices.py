#!/usr/bin/env python3
"""Generates the team-command and announcer voice lines once, as content: speech from espeak-ng, encoded with oggenc
(Ogg Vorbis, 22050 Hz mono) into data/Sound/Samples/Voice/, and the definitions that name them between the voice
markers of data/Sound/globalsounds.dat. The texts come from the English language file. The build only copies the
results, so it does not need either program:

    scripts/make-voices.py            (needs espeak-ng and oggenc, Debian packages espeak-ng and vorbis-tools)
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANGUAGE = os.path.join(ROOT, "data/Language/MenuDatas/English.lng")
OUT_DIR = os.path.join(ROOT, "data/Sound/Samples/Voice")
DEFINITIONS = os.path.join(ROOT, "data/Sound/globalsounds.dat")
BEGIN, END = "// Voice lines: made by scripts/make-voices.py", "// End of the voice lines"

# Team-command keys by menu x 9 + item, as the HUD prints them; team 1's are not in key order.
TEAM1_COMMANDS = [5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 5012,
                  5011, 5013, 5014, 5015, 5016, 5017, 5018, 5019, 5020, 5021, 5022, 5023,
                  5024, 5025, 5026, 5027, 5033, 5032, 5029, 5028, 5030, 5031, 5034, 5035]
TEAM0_COMMANDS = list(range(5100, 5136))
# The announcer speaks the message whose key number the HUD posts.
TEAM1_ANNOUNCEMENTS = sorted(set([6000, 6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 7017, 7018, 7019, 7020]))
TEAM0_ANNOUNCEMENTS = list(range(6100, 6109)) + list(range(7100, 7123)) + list(range(8100, 8104))
# Voices: the machines' side (team 0), the humans' (team 1) and the single-player cast (team 2, team 1's texts).
COMMAND_VOICES = {0: ("en+Robosoft", 35), 1: ("en-us+m3", 50), 2: ("en+m7", 45)}
ANNOUNCER_VOICES = {0: ("en+UniversalRobot", 30), 1: ("en-us+f3", 55)}


def texts():
    table = {}
    with open(LANGUAGE, encoding="latin-1") as f:
        for line in f:
            m = re.match(r'^(\d+)\s+"(.*)"', line)
            if m:
                table[int(m.group(1))] = m.group(2)
    return table


def speak(name, voice, text, scratch):
    wav = os.path.join(scratch, name + ".wav")
    subprocess.run(["espeak-ng", "-v", voice[0], "-p", str(voice[1]), "-s", "150", "-w", wav, text], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "0", "--resample", "22050", "-o", os.path.join(OUT_DIR, name + ".ogg"),
                    wav], check=True)


def definition(kind, name, ids, team):
    return ("{\n\ttype %s\n\tfilename Sound\\Samples\\Voice\\%s.ogg\n\tmessageid %s\n\tteam %d\n\tvolume 230\n"
            "\thw3d DISABLE\n\tposition GLOBAL\n}\n" % (kind, name, ids, team))


def main():
    table = texts()
    os.makedirs(OUT_DIR, exist_ok=True)
    blocks = []
    with tempfile.TemporaryDirectory() as scratch:
        for team, keys in ((0, TEAM0_COMMANDS), (1, TEAM1_COMMANDS), (2, TEAM1_COMMANDS)):
            for index, key in enumerate(keys):
                menu, item = divmod(index, 9)
                name = "Command%d_%d%d" % (team, menu, item)
                speak(name, COMMAND_VOICES[team], table[key], scratch)
                blocks.append(definition("FASTMESSAGE", name, "%d %d" % (menu, item), team))
        for team, keys in ((0, TEAM0_ANNOUNCEMENTS), (1, TEAM1_ANNOUNCEMENTS)):
            for key in keys:
                name = "Announcer%d_%d" % (team, key)
                speak(name, ANNOUNCER_VOICES[team], table[key], scratch)
                blocks.append(definition("GAMEMESSAGE", name, str(key), team))
    with open(DEFINITIONS, encoding="latin-1") as f:
        source = f.read()
    start, stop = source.find(BEGIN), source.find(END)
    if start < 0 or stop < start:
        sys.exit("make-voices: the voice markers are missing from " + DEFINITIONS)
    source = source[:start] + BEGIN + "\n" + "".join(blocks) + source[stop:]
    with open(DEFINITIONS, "w", encoding="latin-1", newline="\n") as f:
        f.write(source)
    print("make-voices: %d lines" % len(blocks))


if __name__ == "__main__":
    main()
