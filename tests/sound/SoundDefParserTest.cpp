// The sound definition reader: define header, definition keys and their defaults, the volumes and reverb blocks,
// the ".fv" sound curve and the ".bin" layouts, with the hostile files a data folder may hold.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/DiskFile.h"
#include "sound/SoundCurve.h"
#include "sound/SoundDefParser.h"
#include "tests/sound/SoundManagerFixture.h"

namespace {

// Feeds small texts and binary images to cSoundDefParser and cSoundCurve and checks the fields,
// counts and log lines that result. Most definition tests go through Read, which writes the text
// to a file, opens it and calls SoundLoader until it returns false; One wraps a single body in
// braces and expects one definition back. The parser and the volumes are members, so a test can
// ask for defines and counts after Read returns. The volumes, reverb, curve and binary tests write
// their own files and call the matching loader directly.
class SoundDefParserTest : public test::cSoundManagerTest {
 protected:
  // Opens `text` as "Sound/test.dat" and reads its definitions.
  std::vector<sSoundDef> Read(const std::string& text, const char* prefix = "Sound22/") {
    test::WriteFile("Sound/test.dat", text);
    std::vector<sSoundDef> defs;
    if (!parser.Open("Sound/test.dat")) return defs;
    sSoundDef def;
    while (parser.SoundLoader(&def, prefix, &volumes)) defs.push_back(def);
    // After the loop def holds whatever the final, refused call had read. Keeping it lets a test
    // look at a definition that was never reported.
    last = def;
    return defs;
  }
  sSoundDef One(const std::string& body) {
    const std::vector<sSoundDef> defs = Read("{ " + body + " }");
    EXPECT_EQ(defs.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list has to be handled here before defs[0] is
    // touched.
    return defs.empty() ? sSoundDef{} : defs[0];
  }
  cSoundDefParser parser;
  // The closing pair is the default distance, 5 and 50, which a definition without a usable
  // distance key takes over.
  sSoundVolumes volumes{1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, {5.0f, 50.0f}};
  sSoundDef last{};
};

// Builds a curve image: the sample count, a second word, x min, x max, y min and y max, 4 bytes
// each, then the samples as floats. The count is passed apart from the values so that a test can
// make the two disagree.
std::string Fv(s32 count, float xMin, float xMax, float yMin, float yMax, const std::vector<float>& values,
               s32 second = 7) {
  std::string out;
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  put(&count, 4);
  put(&second, 4);
  for (float f : {xMin, xMax, yMin, yMax}) put(&f, 4);
  for (float f : values) put(&f, 4);
  return out;
}

TEST_F(SoundDefParserTest, DefineHeaderGivesHexValuesAndColltypeLooksThemUp) {
  // The text before the first brace is the define header; the stray word in it must not disturb
  // the definitions that follow.
  const std::vector<sSoundDef> defs = Read(
      "#define WALL 0x1A\n#define ODD 0xZ\n#define lower 0x2\nstray\n"
      "{ colltype wall } { colltype odd } { colltype LOWER } { colltype missing }");
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(parser.FindDefine("WALL"), 26);
  EXPECT_EQ(parser.FindDefine("ODD"), 16);
  EXPECT_EQ(defs[0].colltype, 26);
  EXPECT_STREQ(defs[0].colltypeName, "wall");
  EXPECT_EQ(defs[1].colltype, 16);
  EXPECT_EQ(defs[2].colltype, -1);  // the name as written is lower case, the token upper-cased
  EXPECT_EQ(defs[3].colltype, -1);
  EXPECT_TRUE(Logged("***\tUnknown string!"));
  // A colltype that finds no define leaves -1 in its field, but the definition itself still
  // counts.
  EXPECT_EQ(parser.GetCount(), 4);
}

TEST_F(SoundDefParserTest, HexRuleSkipsTwoCharactersAndCountsOtherDigitsAsSixteen) {
  // After the two skipped characters each digit is added to 16 times the value so far. "0x1g"
  // gives 1 * 16 + 16 = 32, and "ab10" gives 1 * 16 + 0 = 16 because its "ab" is skipped unread.
  // "x" is shorter than the skip and must end at 0.
  const struct {
    const char* text;
    s32 value;
  } cases[] = {{"0x1A", 26}, {"0xZ", 16}, {"0x", 0}, {"x", 0}, {"0xff", 255}, {"0x1g", 16 + 16}, {"ab10", 16}};
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

TEST_F(SoundDefParserTest, TypeNamesAreUpperCasedAndUnknownOnesLogged) {
  // END and an unknown name both give 255, so the id cannot tell them apart; the log line does.
  const struct {
    const char* token;
    u8 id;
  } cases[] = {{"fire", 6},     {"FIRE", 6},  {"Menuclick", 51}, {"callhk_ok", 44},
               {"AMBIENT", 57}, {"END", 255}, {"bogus", 255}};
  for (const auto& c : cases) EXPECT_EQ(One(std::string("type ") + c.token).type, c.id) << c.token;
  EXPECT_TRUE(Logged("***\tSoundLoader: Type not found bogus!"));
  // The loop depends on the row with id 255 that closes the table; without it the scan would run
  // past the end.
  int rows = 0;
  while (SoundTypeTable[rows].id != 255) ++rows;
  EXPECT_EQ(rows, 62);
  EXPECT_EQ(FindCurveSource("RPM"), 1);
  EXPECT_EQ(FindCurveSource("rpm"), 255);  // curve sources are case-sensitive
}

TEST_F(SoundDefParserTest, DefinitionKeysAndDefaults) {
  // No distance, hw3d or volume is named: the distance then comes from the volumes passed to
  // SoundLoader, hw3d starts at 1, and the rate folder prefix is put before the file name.
  const sSoundDef bare = One("type DEATH filename Sound/Samples/a.wav");
  EXPECT_FLOAT_EQ(bare.distance[0], 5.0f);
  EXPECT_FLOAT_EQ(bare.distance[1], 50.0f);
  EXPECT_EQ(bare.hw3d, 1);
  EXPECT_STREQ(bare.filename, "Sound22/Sound/Samples/a.wav");

  const sSoundDef full =
      One("type FIRE volume 200 loop ON attachtohuman ON hw3d DISABLE distance 2 30 position 1 2 3 health 4 5 "
          "rndtime 6 7 wheezetime 8 bulletnumber 9 team 1 musictype FAST defaultfreq 22050 vol_fv RPM freq_fv nope "
          "fvfile_vol Sound/Curves/v.fv reverbname Hall environment Cave collsubtype Brannoc");
  EXPECT_EQ(full.volume, 200);
  EXPECT_EQ(full.loop, 1);
  EXPECT_EQ(full.attachtohuman, 1);
  EXPECT_EQ(full.hw3d, 0);
  EXPECT_FLOAT_EQ(full.distance[0], 2.0f);
  EXPECT_FLOAT_EQ(full.distance[1], 30.0f);
  EXPECT_FLOAT_EQ(full.position[2], 3.0f);
  EXPECT_EQ(full.health[1], 5);
  EXPECT_EQ(full.rndtime[0], 6);
  EXPECT_EQ(full.wheezetime, 8);
  EXPECT_EQ(full.bulletnumber, 9);
  EXPECT_EQ(full.team, 1);
  EXPECT_EQ(full.musictype, 2);
  EXPECT_EQ(full.defaultfreq, 22050);
  EXPECT_EQ(full.vol_fv, 1);
  // An unknown curve source gives 255, the same value FindCurveSource returns when it finds no
  // match.
  EXPECT_EQ(full.freq_fv, 255);
  EXPECT_STREQ(full.fvfile_vol, "Sound22/Sound/Curves/v.fv");
  EXPECT_STREQ(full.reverbname, "Hall");
  EXPECT_STREQ(full.environment, "Cave");
  // The reader stores the cast's name and leaves the number at -1; the number has to be filled in
  // later by code that knows the casts.
  EXPECT_EQ(full.collsubtype, -1);
  EXPECT_STREQ(full.collsubtypeName, "Brannoc");

  const sSoundDef global = One("position GLOBAL musictype WALTZ");
  // GLOBAL stands in place of the three coordinates: it sets the flag and the position stays at
  // zero.
  EXPECT_EQ(global.global, 1);
  EXPECT_EQ(global.position[0], 0.0f);
  EXPECT_TRUE(Logged("***\tUnknown musictype: WALTZ"));
}

TEST_F(SoundDefParserTest, MessageIdTakesTwoNumbersOnlyForFastMessages) {
  const sSoundDef fast = One("type FASTMESSAGE messageid 3 4");
  EXPECT_EQ(fast.messageid[0], 3);
  EXPECT_EQ(fast.messageid[1], 4);
  const sSoundDef game = One("type GAMEMESSAGE messageid 3 4");
  EXPECT_EQ(game.messageid[0], 3);
  // Just the 3 is taken for this type. The 4 is then left over, read as a key of its own and
  // logged as unknown.
  EXPECT_EQ(game.messageid[1], 0);
  EXPECT_NE(Log().find("***\t Unknown string in Sound/test.dat! "), std::string::npos);
  EXPECT_NE(Log().find(". line: 4!\n"), std::string::npos);
}

TEST_F(SoundDefParserTest, LastDefinitionWithoutClosingBraceIsNotCounted) {
  // The file ends inside the second block, so SoundLoader returns false although it has already
  // filled in the type. The caller's definition is therefore changed even by a call that fails.
  const std::vector<sSoundDef> defs = Read("{ type DEATH } { type DAMAGE filename x.wav");
  EXPECT_EQ(defs.size(), 1u);
  EXPECT_EQ(parser.GetCount(), 1);
  EXPECT_EQ(last.type, 37);  // read, but not reported
}

TEST_F(SoundDefParserTest, CountFilesCountsFileAndRandomFileKeys) {
  test::WriteFile("Sound/test.dat", "{ filename a } { randomfiles 2 randomfilename b randomfilename c } { type X }");
  ASSERT_TRUE(parser.Open("Sound/test.dat"));
  // One filename and two randomfilename keys make 3. The randomfiles number is not a file, and the
  // block with just a type adds nothing.
  EXPECT_EQ(parser.CountFiles(), 3);
  parser.Close();
  EXPECT_FALSE(parser.Open("Sound/missing.dat"));
}

TEST_F(SoundDefParserTest, VolumesBlockDefaultsAndValues) {
  // Starts at zero, so the three factors of 1 checked below must have been set by LoadVolumes and
  // not left over from here.
  sSoundVolumes v{};
  test::WriteFile("Sound/volumes.dat", "{ sound ON master 90 sfx 80 listenedcars 3 defaultdistance 2 40 junk }");
  ASSERT_TRUE(parser.Open("Sound/volumes.dat"));
  EXPECT_TRUE(parser.LoadVolumes(&v));
  EXPECT_EQ(v.sound, 1);
  EXPECT_EQ(v.master, 90);
  EXPECT_EQ(v.sfx, 80);
  EXPECT_EQ(v.listenedcars, 3);
  EXPECT_FLOAT_EQ(v.rollofffactor, 1.0f);
  EXPECT_FLOAT_EQ(v.dopplerfactor, 1.0f);
  EXPECT_FLOAT_EQ(v.distancefactor, 1.0f);
  EXPECT_FLOAT_EQ(v.defaultdistance[0], 2.0f);
  EXPECT_FLOAT_EQ(v.defaultdistance[1], 40.0f);
  EXPECT_NE(Log().find("Unknown string in Sound/volumes.dat! "), std::string::npos);
}

TEST_F(SoundDefParserTest, ReverbBlocksKeepTheFieldsTheyDoNotName) {
  test::WriteFile("Sound/channelreverbs.dat", "{ Direct -100 OcclusionLFRatio 0.5 Name Thin } { Bogus 1 }");
  ASSERT_TRUE(parser.OpenReverbFile("Sound/channelreverbs.dat"));
  sChannelReverb channel{};
  // Room and RolloffFactor are not named in the block. They get values that are not zero, so a
  // loader that cleared the structure first would be caught.
  channel.props.Room = 77;
  channel.props.RolloffFactor = 2.5f;
  EXPECT_TRUE(parser.LoadChannelReverb(&channel));
  EXPECT_EQ(channel.props.Direct, -100);
  EXPECT_FLOAT_EQ(channel.props.OcclusionLFRatio, 0.5f);
  EXPECT_STREQ(channel.Name, "Thin");
  EXPECT_EQ(channel.props.Room, 77);
  EXPECT_FLOAT_EQ(channel.props.RolloffFactor, 2.5f);
  // A block with nothing but an unknown key is still a block, so this call succeeds; the next one
  // fails because no block is left.
  EXPECT_TRUE(parser.LoadChannelReverb(&channel));
  EXPECT_TRUE(Logged("---\tUnknown command: Bogus"));
  EXPECT_FALSE(parser.LoadChannelReverb(&channel));
  parser.CloseReverbFile();

  // The global presets go through their own open, load and close calls, apart from the channel
  // reverbs above.
  test::WriteFile("Sound/globalreverbs.dat", "{ Environment 3 ReverbPan 1 2 3 DecayTime 1.5 Name Big Preset Hall }");
  ASSERT_TRUE(parser.OpenReverbFile2("Sound/globalreverbs.dat"));
  sReverbPreset preset{};
  preset.props.Room = -5;
  EXPECT_TRUE(parser.LoadGlobalReverb(&preset));
  EXPECT_EQ(preset.props.Environment, 3u);
  EXPECT_FLOAT_EQ(preset.props.ReverbPan[2], 3.0f);
  EXPECT_FLOAT_EQ(preset.props.DecayTime, 1.5f);
  EXPECT_STREQ(preset.Preset, "Hall");
  EXPECT_EQ(preset.props.Room, -5);
  parser.CloseReverbFile2();
}

TEST_F(SoundDefParserTest, CurveIsLinearBetweenSamplesAndFlatOutsideItsRange) {
  // Five samples over 0 to 100 lie 25 apart, and a sample s stands for 10 + s * 10.
  test::WriteFile("Sound/c.fv", Fv(5, 0, 100, 10, 20, {0.01f, 0.2f, 0.3f, 0.4f, 0.5f}));
  cSoundCurve curve;
  ASSERT_TRUE(curve.Load("Sound/c.fv"));
  // x = 50 falls on the third sample, 0.3, which gives 10 + 0.3 * 10 = 13.
  EXPECT_FLOAT_EQ(curve.Value(50), 13.0f);
  EXPECT_FLOAT_EQ(curve.Value(-1), 10.1f);  // the first sample as written, even below 0.05
  EXPECT_FLOAT_EQ(curve.Value(1000), 15.0f);
  // 12.5 is halfway between the first two samples: 0.01 + 0.19 * 0.5 = 0.105, which gives 11.05.
  EXPECT_FLOAT_EQ(curve.Value(12.5f), 10.0f + (0.01f + 0.19f * 0.5f) * 10.0f);
  EXPECT_EQ(curve.GetSecondWord(), 7);
  EXPECT_FLOAT_EQ(curve.GetXMax(), 100.0f);
  EXPECT_FLOAT_EQ(curve.GetYMin(), 10.0f);
  curve.Free();
  EXPECT_EQ(curve.Value(50), 0.0f);
}

TEST_F(SoundDefParserTest, DamagedOrMissingCurvesStayUnloaded) {
  const std::string nan = Fv(2, 0, 1, 0, 1, {0.5f, std::nanf("")});
  // Each image breaks one rule: the count must be positive and match the data present, the x range
  // must not be empty, since sample positions are worked out from it, and header and samples must
  // be finite.
  const struct {
    const char* what;
    std::string image;
  } cases[] = {{"count past the file", Fv(50, 0, 100, 0, 1, {0.5f, 0.5f})},
               {"zero x range", Fv(2, 5, 5, 0, 1, {0.5f, 0.5f})},
               {"no samples", Fv(0, 0, 1, 0, 1, {})},
               {"negative count", Fv(-4, 0, 1, 0, 1, {0.5f})},
               {"infinite header", Fv(2, 0, INFINITY, 0, 1, {0.5f, 0.5f})},
               {"NaN sample", nan},
               {"cut header", Fv(2, 0, 1, 0, 1, {}).substr(0, 10)}};
  for (const auto& c : cases) {
    test::WriteFile("Sound/bad.fv", c.image);
    cSoundCurve curve;
    EXPECT_FALSE(curve.Load("Sound/bad.fv")) << c.what;
    EXPECT_FALSE(curve.IsLoaded()) << c.what;
    // A refused curve must behave like one that was never loaded and give 0, even for an x inside
    // the range its header states.
    EXPECT_EQ(curve.Value(0.5f), 0.0f) << c.what;
  }
  EXPECT_TRUE(Logged("***\tSound/bad.fv fv file damaged!"));
  cSoundCurve missing;
  EXPECT_FALSE(missing.Load("Sound/none.fv"));
  EXPECT_TRUE(Logged("***\tSound/none.fv fv file not found!"));
  EXPECT_FALSE(missing.Load(""));
}

TEST_F(SoundDefParserTest, HostileDefinitionsAreBoundedAndLogged) {
  std::string header;
  // Writes D0 to D39, with the last digit of the number as the value. 31 fit, so D30 is the last
  // one kept and D31 the first one dropped.
  for (int i = 0; i < 40; ++i) header += "#define D" + std::to_string(i) + " 0x" + std::to_string(i % 10) + "\n";
  const std::string longToken(3000, 'k');
  // The checks below use the position of each block, so a new block belongs at the end or the
  // indexes have to move.
  const std::vector<sSoundDef> defs = Read(header +
                                           "{ randomfiles 40 randomfilename a } "
                                           "{ randomfiles -3 randomfilename a } "
                                           "{ randomfiles 1 randomfilename a randomfilename b randomfilename c } "
                                           "{ randomfiles 3 randomfilename a } "
                                           "{ filename " +
                                           longToken + " environment " + longToken +
                                           " } "
                                           "{ distance 1000000000000000000000000000000000000000000 7 volume 100000 } "
                                           "{ position 1 100000000000000000000000000000000000000000000 3 volume -9 } "
                                           "{ colltype D35 } { colltype D30 }");
  ASSERT_EQ(defs.size(), 9u);
  EXPECT_EQ(parser.GetDefineCount(), 31);
  EXPECT_NE(Log().find("***\tToo many defines in Sound/test.dat, D31 dropped!"), std::string::npos);
  EXPECT_EQ(defs[7].colltype, -1);
  // D30 was kept and its value is 0, which is a real result and differs from the -1 of the dropped
  // D35.
  EXPECT_EQ(defs[8].colltype, 0);
  // Counts follow the names read.
  EXPECT_EQ(defs[0].randomfiles, 1);
  // A negative count leaves no room for names, so the one that follows is not stored.
  EXPECT_EQ(defs[1].randomfiles, 0);
  EXPECT_EQ(defs[2].randomfiles, 1);
  EXPECT_STREQ(defs[2].randomfilename[0], "Sound22/a");
  // Three names were announced and one given. The count comes down to 1, so code that picks a
  // random file cannot reach an empty name.
  EXPECT_EQ(defs[3].randomfiles, 1);
  EXPECT_NE(Log().find("***\tRandomfiles 40 out of 0..16"), std::string::npos);
  EXPECT_NE(Log().find("***\tRandomfilename beyond randomfiles 1"), std::string::npos);
  // Texts are cut with their closing zero.
  EXPECT_EQ(std::strlen(defs[4].filename), 127u);
  // The prefix is part of the 127 characters, so it survives and the tail of the name is what gets
  // cut.
  EXPECT_EQ(std::strncmp(defs[4].filename, "Sound22/kkk", 11), 0);
  EXPECT_EQ(std::strlen(defs[4].environment), 127u);
  EXPECT_NE(Log().find("***\tSound text too long"), std::string::npos);
  // A non-finite distance or position leaves the default; volumes are clamped.
  EXPECT_FLOAT_EQ(defs[5].distance[0], 5.0f);
  // The second number, 7, is valid, but the pair is taken or refused as a whole, so a file cannot
  // mix its own value with a default.
  EXPECT_FLOAT_EQ(defs[5].distance[1], 50.0f);
  EXPECT_EQ(defs[5].volume, 255);
  EXPECT_EQ(defs[6].position[0], 0.0f);
  EXPECT_EQ(defs[6].volume, 0);
  EXPECT_NE(Log().find("***\tSound value out of range"), std::string::npos);
}

TEST_F(SoundDefParserTest, NonFiniteVolumesValuesKeepTheirDefaults) {
  sSoundVolumes v{};
  test::WriteFile(
      "Sound/volumes.dat",
      "{ sound ON rollofffactor 1000000000000000000000000000000000000000000 cardistance "
      "1000000000000000000000000000000000000000000 defaultdistance 3 1000000000000000000000000000000000000000000 }");
  ASSERT_TRUE(parser.Open("Sound/volumes.dat"));
  parser.LoadVolumes(&v);
  EXPECT_FLOAT_EQ(v.rollofffactor, 1.0f);
  EXPECT_EQ(v.cardistance, 0.0f);
  // The 3 is finite but is refused together with its partner. Nothing sets a default for this
  // pair, so it keeps the zero from v.
  EXPECT_EQ(v.defaultdistance[0], 0.0f);
  EXPECT_EQ(v.defaultdistance[1], 0.0f);
}

TEST_F(SoundDefParserTest, BinRecordsRoundTripFieldByFieldAndStopAtACutRecord) {
  sSoundDef def =
      One("type FASTMESSAGE messageid 3 4 filename f.wav volume 9 distance 1 2 randomfiles 1 "
          "randomfilename r.wav reverbname Hall position GLOBAL");
  ASSERT_TRUE(AppendSoundDefBin(&def, "Sound/test.bin"));
  // Appending adds a record behind the first one. The changed volume tells the two apart, and the
  // byte checks below look at the first, which has 9.
  def.volume = 10;
  ASSERT_TRUE(AppendSoundDefBin(&def, "Sound/test.bin"));
  std::string image = test::ReadFile("Sound/test.bin");
  ASSERT_EQ(image.size(), 2u * SOUND_DEF_BIN_SIZE);
  // These checks pin the layout on disk by byte offset. Reordering the fields of sSoundDef must
  // not move them, or existing .bin files would be misread.
  EXPECT_EQ(image[0], char(58));
  EXPECT_EQ(image.compare(526, 14, "Sound22/f.wav\0", 14), 0);
  EXPECT_EQ(image[656], char(9));
  EXPECT_EQ(image[1052], char(1));
  EXPECT_EQ(image[1064], char(4));
  EXPECT_EQ(image.substr(860, 64), std::string(64, '\0'));  // the name slots carry nothing

  // Keeps the first record whole and 500 bytes of the second.
  test::WriteFile("Sound/test.bin", image.substr(0, SOUND_DEF_BIN_SIZE + 500));
  cSoundDefParser bin;
  bin.SetBinMode(true);
  // In binary mode the .dat name is turned into the matching .bin name, so callers pass the same
  // path in both modes.
  ASSERT_TRUE(bin.Open("Sound/test.dat"));
  sSoundDef read;
  // The stored file name already carries its prefix, so an empty one is passed, and no volumes are
  // needed because the record holds its own distance.
  ASSERT_TRUE(bin.SoundLoader(&read, "", nullptr));
  EXPECT_EQ(read.type, 58);
  EXPECT_EQ(read.messageid[1], 4);
  EXPECT_STREQ(read.filename, "Sound22/f.wav");
  EXPECT_STREQ(read.reverbname, "Hall");
  EXPECT_FLOAT_EQ(read.distance[1], 2.0f);
  // One random file was set before writing, but its name is not stored, so the count has to come
  // back as 0.
  EXPECT_EQ(read.randomfiles, 0);
  EXPECT_FALSE(bin.SoundLoader(&read, "", nullptr));  // cut inside the second record
  EXPECT_EQ(bin.GetCount(), 1);
  bin.Close();

  cSoundDefParser missing;
  missing.SetBinMode(true);
  // Binary mode reports a missing file later than text mode does: Open still returns true and the
  // first SoundLoader call returns false. Callers cannot rely on Open alone.
  EXPECT_TRUE(missing.Open("Sound/none.dat"));
  EXPECT_FALSE(missing.SoundLoader(&read, "", nullptr));
}

TEST_F(SoundDefParserTest, VolumesBinRoundTrips) {
  // The values differ from field to field apart from none being zero, so a field written or read
  // in the wrong place shows up as a wrong number.
  sSoundVolumes v{1, 90, 80, 70, 60, 50, 40, 1.5f, 2.5f, 3.5f, 4, 5.5f, {6, 7}};
  ASSERT_TRUE(WriteVolumesBin(&v));
  EXPECT_EQ(test::ReadFile("Sound/volumes.bin").size(), size_t(SOUND_VOLUMES_BIN_SIZE));
  cSoundDefParser bin;
  bin.SetBinMode(true);
  ASSERT_TRUE(bin.Open("Sound/volumes.dat"));
  sSoundVolumes read{};
  ASSERT_TRUE(bin.LoadVolumes(&read));
  EXPECT_EQ(read.menu, 40);
  EXPECT_FLOAT_EQ(read.distancefactor, 3.5f);
  EXPECT_FLOAT_EQ(read.defaultdistance[1], 7.0f);
}

TEST_F(SoundDefParserTest, LongPathsAreCutIntoTheirFields) {
  // The path is 210 characters long, more than the field holds. Open still returns true, because
  // binary mode does not treat a missing file as a failure.
  const std::string longPath = "Sound/" + std::string(200, 'p') + ".dat";
  cSoundDefParser bin;
  bin.SetBinMode(true);
  EXPECT_TRUE(bin.Open(longPath.c_str()));
  EXPECT_EQ(std::strlen(bin.FileName()), size_t(SOUND_PATH_BIN_SIZE - 1));
  EXPECT_NE(Log().find("***\tSound text too long"), std::string::npos);
}

}  // namespace
