#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/setmora/strlib/Tokenizer.h"
#include "tests/common/TestCommon.h"

namespace {

// Every token until the first false, plus the token text left after it.
std::vector<std::string> Tokens(tTokenizer& t, bool crossLines, int most = 50) {
  std::vector<std::string> out;
  while (most-- > 0 && t.GetToken(crossLines)) out.push_back(t.GetTokenText());
  return out;
}

class Tokenizer : public testing::Test {
 protected:
  void SetUp() override { t.Init(1024); }
  void TearDown() override { t.Done(); }
  tTokenizer t;
};

using V = std::vector<std::string>;

TEST_F(Tokenizer, SplitsTextsAcrossLines) {
  const struct {
    std::string text;
    V expected;
  } cases[] = {
      {"key \"two words\" {a b} // note\n", {"key", "two words", "{", "a", "b", "}"}},
      {"a;b,c", {"a", "b", "c"}},
      {"@at sign {x}@ \"\" w", {"at sign {x}", "", "w"}},
      {"\"x\ny // z\" q", {"x\ny // z", "q"}},
      {"a /*c\nd*/b c//d e/*f", {"a", "b", "c//d", "e/*f"}},  // "//" after word characters starts no comment
      {"w\"q\" x{y}z", {"w", "q", "x", "{", "y", "}", "z"}},
      {"ab\xE9" "cd \"\xE9t\xE9\"", {"ab", "cd", "\xE9t\xE9"}},  // the byte above 127 separates and is lost
      {"\"open", {}},
      {"a \"open", {"a"}},
      {" \t,;\n// only\n/* comments */ ", {}},
      {"a /* open", {"a"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    t.SetText(c.text.c_str());
    EXPECT_EQ(Tokens(t, true), c.expected) << c.text;
  }
}

TEST_F(Tokenizer, StopsAtLineEndsAndSemicolonsWhenNotCrossingLines) {
  t.SetText("a;b,c");
  EXPECT_EQ(Tokens(t, false), V{"a"});
  EXPECT_EQ(std::string(t.GetTokenText()), "a");  // a false return leaves the last token
  t.SetText("a b\nc");
  EXPECT_EQ(Tokens(t, false), (V{"a", "b"}));
  EXPECT_EQ(Tokens(t, true), V{"c"});
  t.SetText("a // x\nb");
  EXPECT_EQ(Tokens(t, false), V{"a"});
  EXPECT_EQ(Tokens(t, false), V{"b"});  // the comment was passed over by the false call
  t.Rewind();
  EXPECT_EQ(Tokens(t, true), (V{"a", "b"}));
}

TEST_F(Tokenizer, CutsLongTokensAtCapacityAndGoesOnAfterThem) {
  tTokenizer small;
  small.Init(8);
  EXPECT_STREQ(small.GetTokenText(), "");  // cleared at Init
  small.SetText("abcdefghijkl next \"0123456789\"");
  EXPECT_EQ(Tokens(small, true), (V{"abcdefg", "next", "0123456"}));
  small.Done();
  EXPECT_FALSE(small.GetToken(true));
  EXPECT_EQ(small.GetTokenText(), nullptr);
}

TEST_F(Tokenizer, MemoryAndFiles) {
  const char bytes[] = {'x', ' ', 'y', 'z'};
  t.SetMemory(bytes, 3);  // no zero byte: the text ends at the size
  EXPECT_EQ(Tokens(t, true), (V{"x", "y"}));
  t.SetMemory(bytes, 0);
  EXPECT_FALSE(t.GetToken(true));

  test::cTempDir dir;
  test::WriteFile(dir.File("crlf.txt"), "a b\r\nc \"d\r\ne\"\r\n");
  test::WriteFile(dir.File("lf.txt"), "a b\nc \"d\ne\"\n");
  ASSERT_TRUE(t.LoadFile(dir.File("crlf.txt").c_str()));
  const V crlf = Tokens(t, true);
  ASSERT_TRUE(t.LoadFile(dir.File("lf.txt").c_str()));
  EXPECT_EQ(crlf, Tokens(t, true));
  EXPECT_EQ(crlf, (V{"a", "b", "c", "d\ne"}));
  ASSERT_TRUE(t.LoadFile(dir.File("crlf.txt").c_str()));
  EXPECT_EQ(Tokens(t, false), (V{"a", "b"}));  // the pair is one line end

  EXPECT_FALSE(t.LoadFile(dir.File("missing.txt").c_str()));
  EXPECT_FALSE(t.GetToken(true));  // the earlier text is gone too
  test::WriteFile(dir.File("empty.txt"), "");
  EXPECT_TRUE(t.LoadFile(dir.File("empty.txt").c_str()));
  EXPECT_FALSE(t.GetToken(true));
}

}  // namespace
