// Shader effect files and their binding on the recording device: the reader's lists for small fixtures, the
// fatal paths, hostile files, the device-state caches, the single-pass shortcut, resets and the demo's effects.
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <utility>

#include "Graphics_Engine/ShaderManager.h"
#include "kernel/Crc32.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

class ShaderTest : public RenderTest {
 protected:
  // The display is already running when a test body begins. Tests that must change the device's
  // capabilities first, or start the display in a child process, use RenderTest directly.
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
  }
  // Writes `text` as `name` and loads it.
  int Load(const std::string& name, const std::string& text) {
    // Effects are shared by name, so a test needs a new name for each new text; a name already
    // loaded gives back the existing effect.
    test::WriteFile(name, text);
    return cShaderManager::Load(name.c_str());
  }
  static const sOneShader& Effect(int id) { return *cShaderManager::GetShader(id); }
  // "shiny.tga" with a material beside it.
  static void WriteTexture() {
    // A 4 by 4 image, opaque white throughout.
    const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    test::WriteFile("shiny.tga", std::string(tga.begin(), tga.end()));
    test::WriteFile("shiny.mat", "0.5 0.25 8\n");
  }
  // The on-change commands of a pass as "kind x y z w" with the variables' names.
  static std::vector<std::string> OnChange(const sShaderPass& pass) {
    std::vector<std::string> out;
    for (const auto& c : pass.onChange) {
      std::string line = std::to_string(c.kind);
      // Unused operands are null and are left out, so a line is only as long as the command has
      // variables.
      for (const sShaderVariable* v : {c.x, c.y, c.z, c.w})
        if (v) line += " " + v->name;
      out.push_back(line);
    }
    return out;
  }
  static std::vector<std::string> PerBind(const sShaderPass& pass) {
    std::vector<std::string> out;
    for (const auto& c : pass.perBind) {
      char line[96];
      // The kind is decimal but the operands are hexadecimal: render state 38 appears as 26.
      std::snprintf(line, sizeof line, "%u %X %X %X %X", c.kind, c.x, c.y, c.z, c.w);
      out.push_back(line);
    }
    return out;
  }
};

// One effect text with a single pass, and the lines that OnChange and PerBind must give for it.
struct sReadCase {
  const char* name;
  const char* text;
  std::vector<std::string> onChange;
  std::vector<std::string> perBind;
};

TEST_F(ShaderTest, PassesAreReadIntoTheirLists) {
  // Literals and const variables land in onChange, variables with a slot in perBind. Literals are
  // named by type and value, floats by their bits: 0.5 is 0x3F000000, or 1056964608. In perBind a
  // float slot is written as 20000 plus its number and a matrix slot as 50000 plus its number,
  // both hexadecimal, so float slot 3 gives 20003; the texture slot stands bare. The kinds seen
  // are 0 texture, 1 render state, 2 stage state, 3 texture transform and 4 transform. The
  // VertexShader line adds no command to either list.
  const sReadCase cases[] = {
      {"comma", "Pass\nSetRenderState( ZENABLE, TRUE )\nEnd\n", {"1 DWORD_7 DWORD_1"}, {}},
      {"disable", "Pass\nSetTextureStageState( 0 TEXTURETRANSFORMFLAGS DISABLE )\nEnd\n",
       {"2 DWORD_0 DWORD_24 DWORD_1"}, {}},
      {"floats", "Pass\nSetRenderState( FOGSTART 0.5 )\nSetRenderState( FOGEND 1.0 )\nSetRenderState( FOGDENSITY 0.5 )\nEnd\n",
       {"1 DWORD_36 FLOAT_1056964608", "1 DWORD_37 FLOAT_1065353216", "1 DWORD_38 FLOAT_1056964608"}, {}},
      {"slotted", "#define fade float 3 0.25\nPass\nSetRenderState( FOGDENSITY fade )\nEnd\n", {}, {"1 26 20003 0 0"}},
      {"constant", "#define still float const 0.25\nPass\nSetRenderState( FOGDENSITY still )\nEnd\n",
       {"1 DWORD_38 still"}, {}},
      {"second", "Pass\nSetTextureStageState( 1 COLORARG1 TEXTURE | COMPLEMENT )\nEnd\n",
       {"2 DWORD_1 DWORD_2 DWORD_2 DWORD_16"}, {}},
      {"slotted stage state", "#define bias float 2 0\nPass\nSetTextureStageState( 1 MIPMAPLODBIAS bias )\nEnd\n", {},
       {"2 1 13 20002 FFFFFFFF"}},
      {"texture", "#define tex texture 4 null\nPass\nSetTexture( 2 tex )\nEnd\n", {}, {"0 2 4 0 0"}},
      {"transforms", "#define w matrix 0\n#define uv matrix 1\nPass\nSetTransform( WORLD w )\nSetTextureTransform( 3 uv )\nEnd\n",
       {}, {"4 100 50000 0 0", "3 3 50001 0 0"}},
      {"vertex shader", "Pass\nVertexShader a b\nSetRenderState( LIGHTING FALSE )\nEnd\n", {"1 DWORD_137 DWORD_0"}, {}},
  };
  for (const sReadCase& c : cases) {
    // Names the case in a failure message, since the cases share the same checks.
    SCOPED_TRACE(c.name);
    const int id = Load(std::string(c.name) + ".shd", c.text);
    ASSERT_EQ(Effect(id).passCount, 1);
    EXPECT_EQ(OnChange(Effect(id).passes[0]), c.onChange);
    EXPECT_EQ(PerBind(Effect(id).passes[0]), c.perBind);
  }
  // Two uses of 0.5 share one constant.
  const auto& floats = Effect(cShaderManager::Load("floats.shd")).passes[0].onChange;
  // These are pointers, so equality means one shared object; equal names alone would not prove it.
  EXPECT_EQ(floats[0].y, floats[2].y);
}

TEST_F(ShaderTest, ConstantsAreNamedAfterTheirValues) {
  const int id = Load("named.shd", "Pass\nPixelShader x Shaders/water.pso\nPixelShader x NULL\nEnd\n");
  // The line with NULL adds no command, which leaves the one for the file name.
  ASSERT_EQ(Effect(id).passes[0].onChange.size(), 1u);
  // The hash is printed as a signed number, so the name may contain a minus sign.
  const std::string expected = "STRING_" + std::to_string(int(NameHash("Shaders/water.pso")));
  EXPECT_EQ(Effect(id).passes[0].onChange[0].x->name, expected);
  // The bits of -2.0f are 0xC0000000, which read as a signed integer give -1073741824.
  EXPECT_EQ(cShaderVariables::AddFloat(-2.0f)->name, "FLOAT_-1073741824");
  const float v[4] = {1, 0.5f, 0, -1};
  EXPECT_EQ(cShaderVariables::AddVector(v)->name, "VECTOR_1.000000_0.500000_0.000000_-1.000000");
}

TEST_F(ShaderTest, ARedefinitionCountsForLaterCommandsOnly) {
  // Both passes use the name ref, but each command keeps the variable that was current when it was
  // read, so the second #define must not reach back into the first pass.
  const int id = Load("redefine.shd",
                      "#define ref dword const 1\nPass\nSetRenderState( ALPHAREF ref )\nEnd\n"
                      "#define ref dword const 2\nPass\nSetRenderState( ALPHAREF ref )\nEnd\n");
  ASSERT_EQ(Effect(id).passCount, 2);
  EXPECT_EQ(Effect(id).passes[0].onChange[0].y->First(), 1u);
  EXPECT_EQ(Effect(id).passes[1].onChange[0].y->First(), 2u);
  EXPECT_NE(Effect(id).passes[0].id, Effect(id).passes[1].id);
}

TEST_F(ShaderTest, PassCountsAndFallbacks) {
  // The default effect has one pass and other.shd has two, so in most cases below the pass count
  // tells which file was used in the end.
  test::WriteFile("Test/Default.shd", "Pass\nSetRenderState( LIGHTING FALSE )\nEnd\n");
  test::WriteFile("other.shd", "Pass\nSetRenderState( ZENABLE FALSE )\nEnd\nPass\nEnd\n");
  // Without #passnum there is room for two passes, so a third has to be announced before the
  // passes.
  const int three = Load("three.shd", "#passnum 3\nPass\nEnd\nPass\nEnd\nPass\nEnd\n");
  EXPECT_EQ(Effect(three).passCount, 3);
  const int needs = Load("needs14.shd", "#require PIXELSHADER 1.4\nPass\nEnd\nPass\nEnd\n");
  EXPECT_EQ(Effect(needs).passCount, 2);  // the device has 1.4
  const int tooNew = Load("version.shd", "#version 2.5\nPass\nEnd\nPass\nEnd\n");
  EXPECT_EQ(Effect(tooNew).passCount, 1);  // Test/Default.shd
  // The named fallback is preferred to the default: two passes come from other.shd, where
  // Test/Default.shd would give one.
  const int named = Load("named.shd", "#require PIXELSHADER 3.0\n#fallback other.shd\nPass\nEnd\n");
  EXPECT_EQ(Effect(named).passCount, 2);
  const int unknown = Load("unknown.shd", "#require COLOURS 3\nPass\nEnd\n");
  EXPECT_EQ(Effect(unknown).passCount, 1);  // an unknown capability is passed over
  const int refused = Load("passnum.shd", "#passnum 40\nPass\nEnd\n");
  EXPECT_TRUE(Logged("@@@ SHADER ERROR: passnum.shd: #passnum 40 refused!"));
  // A refused #passnum leaves the usual capacity of two, and the file is still read.
  EXPECT_EQ(Effect(refused).passCapacity, 2);
}

TEST_F(RenderTest, ARequirementAboveTheDeviceFallsBack) {
  // The capability has to be lowered before StartDisplay, which is why this test does not use
  // ShaderTest.
  platform::RecordingSetup().adapters[0].caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  StartDisplay();
  test::WriteFile("Test/Default.shd", "Pass\nEnd\n");
  test::WriteFile("needs14.shd", "#require PIXELSHADER 1.4\nPass\nEnd\nPass\nEnd\n");
  // The file itself has two passes; a count of one means that the default effect took its place.
  EXPECT_EQ(cShaderManager::GetShader(cShaderManager::Load("needs14.shd"))->passCount, 1);
  EXPECT_TRUE(Logged("---\tpixel shader version: 1.100000"));
}

TEST_F(ShaderTest, HostileFilesEndTheirChains) {
  std::filesystem::create_directories("Test");
  struct sCase {
    const char* name;
    const char* text;
    const char* logged;
  };
  // Written ahead because no case loads it directly: loop_a.shd asks for version 9 and falls back
  // to it, and it falls back to loop_a.shd in turn.
  test::WriteFile("loop_b.shd", "#version 9\n#fallback loop_a.shd\n");
  // Each chain must end with a logged error instead of running on. The default effect falls back
  // to its own name with a backslash, so the check for files already tried has to see both
  // spellings as one. Float slots run from 0 to 15, which makes 16 the first bad one.
  const sCase cases[] = {
      {"self.shd", "#include self.shd\nPass\nEnd\n", "@@@ SHADER ERROR: self.shd includes itself!"},
      {"loop_a.shd", "#version 9\n#fallback loop_b.shd\n",
       "@@@ SHADER ERROR: loop_a.shd falls back to loop_a.shd, which was tried already: no passes."},
      {"Test/Default.shd", "#require PIXELSHADER 9.0\nPass\nEnd\n",
       "@@@ SHADER ERROR: Test/Default.shd falls back to Test\\Default.shd, which was tried already: no passes."},
      {"slot.shd", "#define big float 16 1.0\nPass\nEnd\n", "@@@ SHADER ERROR: #define big slot 16 out of range in slot.shd!"},
      {"passinclude.shd", "Pass\n#include passinclude.shd\nEnd\n", "@@@ SHADER ERROR: passinclude.shd includes itself!"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = Load(c.name, c.text);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    // Loading still returns a usable id; the effect behind it has one pass or none.
    EXPECT_LE(Effect(id).passCount, 1);
  }
  // Far longer than the name field: the stored name must be cut to leave room for its terminator,
  // and as no such file exists there are no passes.
  const std::string longName(5000, 'a');
  const int id = cShaderManager::Load(longName.c_str());
  EXPECT_EQ(Effect(id).passCount, 0);
  EXPECT_EQ(std::strlen(Effect(id).name), size_t(SHADER_NAME_SIZE - 1));
  // Includes nest at most eight deep.
  for (int i = 0; i < 12; ++i)
    test::WriteFile("deep" + std::to_string(i) + ".shd", "#include deep" + std::to_string(i + 1) + ".shd\n");
  // The chain is longer than the limit, so it is the limit and not a missing file that ends it:
  // deep0 to deep7 make eight levels and deep8 is refused.
  cShaderManager::Load("deep0.shd");
  EXPECT_TRUE(Logged("@@@ SHADER ERROR: deep8.shd nested too deep!"));
}

// Each case ends the program with its box.
TEST_F(RenderTest, BrokenEffectsStopTheProgram) {
  // The child process is forked straight from this point instead of running the test program anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct sCase {
    const char* text;
    const char* box;
  };
  // Three hundred commands, each with a different value, are more than one pass can hold.
  std::string longPass = "Pass\n";
  for (int i = 0; i < 300; ++i) longPass += "SetRenderState( ALPHAREF " + std::to_string(i) + " )\n";
  // The box texts are matched letter by letter, odd spelling included. Three passes without
  // #passnum exceed the room for two. In "TRUE)" the bracket is not set apart by a blank, so it
  // becomes part of the word and the parameter is unknown. Stage 8, texture transform 9 and pixel
  // shader constant 8 are past the end of their ranges. The last entry points into longPass, which
  // must not change while the array is in use.
  const sCase cases[] = {
      {"Pass\nEnd\nPass\nEnd\nPass\nEnd\n", "shader error: too much pass!"},
      {"Pass\nSetTextureStageState( 0 MAGFILTER LINEAR | POINT )\nEnd\n", "shader error: unwknown thing!"},
      {"Pass\nSetRenderState( ZENABLE TRUE)\nEnd\n", "shader error: unwknown renderstate parameter!"},
      {"Pass\nSetRenderState( NOSUCHSTATE 1 )\nEnd\n", "shader error: unwknown renderstate!"},
      {"Pass\nSetRenderState( ALPHAREF nothing )\nEnd\n", "shader error: unwknown variable!"},
      {"Pass\nSetTexture( 0 nothing )\nEnd\n", "shader error: unwknown variable!"},
      {"Pass\nSetTextureStageState( 8 COLOROP MODULATE )\nEnd\n", "shader error: index out of range!"},
      {"#define m matrix 0\nPass\nSetTextureTransform( 9 m )\nEnd\n", "shader error: index out of range!"},
      {"Pass\nSetPixelShaderConstans( 8 1.0 )\nEnd\n", "shader error: index out of range!"},
      {longPass.c_str(), "shader error: too much command!"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.box);
    // The whole run happens in a child process, so each case starts its own display and a fatal
    // box ends only the child. The box text goes to stderr, where it is compared. If Load returns,
    // the exit with 0 fails the test, which wants 255.
    EXPECT_EXIT(
        {
          BoxToStderr();
          StartDisplay();
          test::WriteFile("broken.shd", c.text);
          cShaderManager::Load("broken.shd");
          std::exit(0);
        },
        testing::ExitedWithCode(255), std::string("box: ") + c.box);
  }
}

TEST_F(RenderTest, The251stEffectIsOneTooMany) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // None of these files exists, yet each new name takes a place: 250 fit and the next one stops
  // the program.
  EXPECT_EXIT(
      {
        BoxToStderr();
        StartDisplay();
        for (int i = 0; i < 251; ++i) cShaderManager::Load(("none" + std::to_string(i) + ".shd").c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(255), "box: Not enought the allocated shader memory!");
}

TEST_F(ShaderTest, EffectsAreSharedByNameInAnyCase) {
  const int id = Load("Menu.shd", "Pass\nEnd\n");
  // The second load finds the entry despite the other casing and raises its use count instead of
  // reading the file again.
  EXPECT_EQ(cShaderManager::Load("MENU.SHD"), id);
  EXPECT_EQ(Effect(id).useCount, 2);
}

TEST_F(ShaderTest, CachesSendOnlyWhatChanged) {
  WriteTexture();
  sTexture* texture = render->LoadTexture("shiny.tga", 0);
  ASSERT_NE(texture, nullptr);
  const int a = Load("a.shd",
                     "#define tex texture 0 null\nPass\nSetRenderState( ALPHABLENDENABLE TRUE )\n"
                     "SetTextureStageState( 0 COLOROP MODULATE )\nSetTexture( 0 tex )\nEnd\n");
  const int b = Load("b.shd", "Pass\nSetRenderState( ALPHABLENDENABLE TRUE )\nSetRenderState( ZENABLE FALSE )\nEnd\n");
  // Makes the caches forget what the device holds, so the first bind has to send each state the
  // pass names. The texture is then put into slot 0, where the pass looks for it, and the startup
  // calls are cleared from the record.
  cShaderManager::SetDirty();
  cShaderManager::BindTexture(0, texture);
  rec->calls.clear();
  // StartShader returns the number of passes.
  ASSERT_EQ(render->StartShader(a), 1);
  render->BindPass(0);
  char setTexture[64];
  std::snprintf(setTexture, sizeof setTexture, "SetTexture 0 %p", static_cast<void*>(texture->texture));
  // Render state 27 is ALPHABLENDENABLE. In the stage state line below, 1 is COLOROP and 4 is
  // MODULATE.
  EXPECT_EQ(Calls("SetRenderState"), std::vector<std::string>{"SetRenderState 27 1"});
  EXPECT_EQ(Calls("SetTextureStageState"), std::vector<std::string>{"SetTextureStageState 0 1 4"});
  // The texture's material goes first.
  std::vector<std::string> order;
  // Both names are cut to 11 characters. The blank after SetTexture counts as one of them and
  // keeps SetTextureStageState out of the list.
  for (const auto& line : rec->calls)
    if (line.rfind("SetMaterial", 0) == 0 || line.rfind("SetTexture ", 0) == 0) order.push_back(line.substr(0, 11));
  EXPECT_EQ(order, (std::vector<std::string>{"SetMaterial", "SetTexture "}));
  EXPECT_EQ(Calls("SetTexture "), std::vector<std::string>{setTexture});

  rec->calls.clear();
  render->StartShader(b);
  render->BindPass(0);
  // Effect b also switches blending on, but the device has that already, so only ZENABLE, state 7,
  // is sent.
  EXPECT_EQ(Calls("SetRenderState"), std::vector<std::string>{"SetRenderState 7 0"});
  rec->calls.clear();
  render->StartShader(a);
  render->BindPass(0);
  // Effect b left a's states as they were, so going back to a costs nothing. Asked for without the
  // blank, SetTexture covers the stage states too.
  EXPECT_TRUE(Calls("SetRenderState").empty());
  EXPECT_TRUE(Calls("SetTexture").empty());

  // The single-pass shortcut: started again with nothing bound, nothing is sent; any bind in between breaks it.
  const std::pair<const char*, std::function<void()>> binds[] = {
      {"float", [&] { render->BindFloat(0, 1.0f); }},
      {"texture", [&] { cShaderManager::BindTexture(0, texture); }},
  };
  // In each round the first start repeats the effect with nothing bound since, so NotBind is 1.
  // The bind then clears the shortcut, even when it puts in the same texture again, and the next
  // start gives 0.
  for (const auto& [name, bind] : binds) {
    render->StartShader(a);
    EXPECT_EQ(cShaderManager::NotBind, 1) << name;
    bind();
    render->StartShader(a);
    EXPECT_EQ(cShaderManager::NotBind, 0) << name;
  }

  rec->calls.clear();
  render->SetLastFVF();  // makes the caches dirty
  render->StartShader(a);
  render->BindPass(0);
  // With dirty caches nothing is taken as known: the pixel shader is set although the effect names
  // none, and the unchanged states are sent once more.
  EXPECT_EQ(Calls("SetPixelShader").size(), 1u);
  EXPECT_EQ(Calls("SetRenderState").size(), 1u);
  EXPECT_EQ(Calls("SetTextureStageState").size(), 1u);
  EXPECT_EQ(Calls("SetTexture ").size(), 1u);
  render->ReleaseTexture(texture);
}

// An effect that samples the moving noise writes its due picture at its first pass of the frame, and once only,
// though the stage already holds the texture; a frame without the effect writes nothing.
TEST_F(ShaderTest, AnEffectsMovingTextureIsWrittenWhenItsPassIsBound) {
  sTexture* noise = render->LoadTexture("noise", TEXTURE_PROCEDURAL);
  ASSERT_NE(noise, nullptr);
  const int effect = Load("noise.shd", "#define tex texture 0 null\nPass\nSetTexture( 0 tex )\nEnd\n");
  // In the second frame the effect is drawn but no picture is due; the third draws nothing. The
  // expected counts hold for the whole frame, so two draws with one write show that the second
  // bind adds none.
  const struct {
    bool drawn;
    size_t writes;
  } frames[] = {{true, 1}, {true, 0}, {false, 0}, {true, 1}, {true, 1}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    rec->calls.clear();
    ASSERT_EQ(render->BeginFrame(0, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    // The drawn flag is part of the loop condition, so a frame without the effect still begins and
    // ends but binds nothing.
    for (int draw = 0; frames[i].drawn && draw < 2; ++draw) {
      cShaderManager::BindTexture(0, noise);
      ASSERT_EQ(render->StartShader(effect), 1);
      render->BindPass(0);
    }
    render->EndFrame();
    EXPECT_EQ(Calls("UpdateTexture").size(), frames[i].writes) << "frame " << i;
  }
  render->ReleaseTexture(noise);
}

TEST_F(ShaderTest, OnChangeCommandsRunOncePerSwitchOfPass) {
  // The matrix is const, so both SetTransform commands are on-change commands and run when their
  // pass becomes the current one.
  const int id = Load("two.shd",
                      "#define m matrix const [ ( 1 0 0 0 ) ( 0 1 0 0 ) ( 0 0 1 0 ) ( 0 0 0 1 ) ]\n"
                      "Pass\nSetTransform( VIEW m )\nEnd\nPass\nSetTransform( WORLD m )\nEnd\n");
  rec->calls.clear();
  ASSERT_EQ(render->StartShader(id), 2);
  render->BindPass(0);
  render->BindPass(1);
  render->BindPass(0);
  render->BindPass(0);
  // Passes 0, 1 and 0 are three switches; the fourth bind repeats the current pass and sends
  // nothing. EndShader must not add to the count either.
  EXPECT_EQ(Calls("SetTransform").size(), 3u);
  render->EndShader();
  EXPECT_EQ(Calls("SetTransform").size(), 3u);
}

TEST_F(ShaderTest, SlotsOutsideTheirRangeAreIgnored) {
  // 16 is just past the last float slot. The call with -1 only has to return; the other two are
  // also checked by their log lines.
  render->BindFloat(16, 1.0f);
  render->BindDword(-1, 1);
  render->BindTexture(99, nullptr);
  EXPECT_TRUE(Logged("@@@ SHADER ERROR: float slot 16 out of range!"));
  EXPECT_TRUE(Logged("@@@ SHADER ERROR: texture slot 99 out of range!"));
}

TEST_F(ShaderTest, InvalidateAndRestoreKeepTheIds) {
  const int id = Load("kept.shd", "#passnum 3\nPass\nEnd\nPass\nEnd\nPass\nEnd\n");
  const int other = Load("other.shd", "Pass\nEnd\n");
  render->GetDevice();  // the reset runs through the renderer
  cShaderManager::Invalidate();
  // Invalidate empties the effect but keeps its entry, so ids held elsewhere stay valid until
  // Restore fills in the passes again.
  EXPECT_EQ(Effect(id).passCount, 0);
  cShaderManager::Restore();
  // All three passes return, so the capacity given by #passnum is honoured again as well.
  EXPECT_EQ(Effect(id).passCount, 3);
  EXPECT_EQ(Effect(other).passCount, 1);
  // The name still leads to the old entry; a new one would leave holders of the first id with a
  // different effect.
  EXPECT_EQ(cShaderManager::Load("kept.shd"), id);
}

}  // namespace

namespace {

// Every effect file of the content loads: a broken one would stop the program when an element first names it.
TEST_F(RenderTest, TheContentsEffectsAllLoad) {
  GTEST_FLAG_SET(death_test_style, "fast");
  std::vector<std::filesystem::path> effects;
  // Searches all folders below the content directory for files ending in .shd.
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(RAVX_SOURCE_DIR) + "/data/Game"))
    if (e.is_regular_file() && e.path().extension() == ".shd") effects.push_back(e.path());
  // Without a lower bound the test would pass with nothing checked if the search came back empty.
  ASSERT_GE(effects.size(), 7u);
  for (const std::filesystem::path& path : effects) {
    SCOPED_TRACE(path.string());
    // Each file gets its own child process, so a fatal box in one does not keep the rest from
    // being tried, and the shared name content.shd never meets an effect loaded earlier. The child
    // must end with 0; the empty pattern accepts whatever it prints.
    EXPECT_EXIT(
        {
          BoxToStderr();
          StartDisplay();
          test::WriteFile("content.shd", test::ReadFile(path.string()));
          std::exit(cShaderManager::Load("content.shd") >= 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
