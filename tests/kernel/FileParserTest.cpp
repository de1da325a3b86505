#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "tests/common/TestCommon.h"

namespace {
// Reads tokens across lines until a call fails.
std::vector<std::string> Tokens(const std::string& text, int capacity = 2048) {
  cFileParser p;
  p.Init(capacity);
  p.ParseBuffer(text.data(), static_cast<int>(text.size()));
  std::vector<std::string> out;
  while (p.GetToken(true)) out.push_back(p.Token());
  return out;
}

using V = std::vector<std::string>;
}  // namespace

TEST(FileParser, TokenRulesTable) {
  const struct {
    std::string text;
    V tokens;
  } cases[] = {
      {"a,b;c", {"a", "b", "c"}},
      {"{x}", {"{", "x", "}"}},
      {"key { a b }", {"key", "{", "a", "b", "}"}},
      {"@a b, \"c\"@ next", {"a b, \"c\"", "next"}},  // the at sign keeps blanks, commas and double quotes
      {"@@ x", {"", "x"}},
      {"\"one two\" three", {"one two", "three"}},
      {"\"\"", {""}},
      {"ab\"c d\"e", {"ab", "c d", "e"}},  // a double quote ends a plain token and starts a quoted one
      {std::string("a\xE9") + "b", {"a", "b"}},  // bytes 0x80-0xFF are blanks
      {"a // comment , b\nc", {"a", "c"}},
      {"a /* x\n y */ b", {"a", "b"}},
      {"a/b@c", {"a/b@c"}},  // slashes and at signs inside a plain token are ordinary
      {"a//b", {"a//b"}},    // so a comment must be set off by a blank
      {"a\tb\r\nc\x01" "d", {"a", "b", "c", "d"}},
      {"", {}},
      {"   \n\n ", {}},
      {"// only a comment", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(FileParser, LinesAreCountedOutsideQuotesOnly) {
  cFileParser p;
  p.Init(2048);
  p.ParseString("a\n/* 1\n2 */ b // c\n\"x\ny\" d");
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_EQ(p.ActLine(), 0);
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "b");
  EXPECT_EQ(p.ActLine(), 2);
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "x\ny");
  EXPECT_EQ(p.ActLine(), 3);
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_EQ(p.ActLine(), 3);  // the newline inside the quote is not counted
  EXPECT_FALSE(p.GetToken(true));
}

TEST(FileParser, WithoutCrossingLinesAReaderStopsAtNewlinesSemicolonsAndComments) {
  cFileParser p;
  p.Init(2048);
  p.ParseString("a b; c\nd // x\ne");
  ASSERT_TRUE(p.GetToken(false));
  ASSERT_TRUE(p.GetToken(false));
  EXPECT_STREQ(p.Token(), "b");
  EXPECT_FALSE(p.GetToken(false));  // the semicolon stops the line, again and again
  EXPECT_FALSE(p.GetToken(false));
  EXPECT_STREQ(p.Token(), "b");  // a failed read keeps the token
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "c");
  EXPECT_FALSE(p.GetToken(false));
  EXPECT_EQ(p.ActLine(), 0);  // the newline is counted once, when it is passed
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "d");
  EXPECT_EQ(p.ActLine(), 1);
  EXPECT_FALSE(p.GetToken(false));  // the comment ends the line
  ASSERT_TRUE(p.GetToken(false));
  EXPECT_STREQ(p.Token(), "e");
}

TEST(FileParser, UnclosedCommentAndQuoteFailAtTheEnd) {
  test::cTempDir dir;
  logOpen();
  cFileParser p;
  p.Init(2048);
  p.ParseString("a /* never closed\n");
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_FALSE(p.GetToken(true));
  EXPECT_FALSE(p.GetToken(true));
  EXPECT_EQ(test::ReadFile("debug.log"), "***\tUnexpected end of file found in comment!\n");

  p.ParseString("\"partial text");
  EXPECT_FALSE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "partial text");
  EXPECT_FALSE(p.GetToken(true));
}

TEST(FileParser, LongTokensAreCutToCapacityMinusTwoAndReportedOnce) {
  test::cTempDir dir;
  logOpen();
  EXPECT_EQ(Tokens("abcdefgh next", 6), (V{"abcd", "next"}));
  EXPECT_EQ(Tokens("@abcdefgh@ next", 6), (V{"abcd", "next"}));
  EXPECT_EQ(test::ReadFile("debug.log"),
            "***\tToken tool large (0. line) : abcd\n***\tToken tool large (0. line) : abcd\n");
  EXPECT_EQ(Tokens(std::string(5000, 'z'), 2048)[0].size(), 2046u);
}

TEST(FileParser, NumberReadersKeepTheirQuirks) {
  const struct {
    const char* token;
    s32 asInt;
    float asFloat;
  } cases[] = {
      {"-+12", -12, -12.0f}, {"12abc", 12, 12.0f}, {".5", 0, 0.5f},         {"1e3", 1, 1.0f},
      {"+7", 7, 7.0f},       {"-0.25", 0, -0.25f}, {"abc", 0, 0.0f},        {"@@", 0, 0.0f},
      {"3.14159", 3, 3.14159f}, {"99999999999", static_cast<s32>(99999999999LL & 0xFFFFFFFF), 1e11f},
  };
  for (const auto& c : cases) {
    cFileParser p;
    p.Init(64);
    p.ParseString(c.token);
    p.GetToken(true);
    EXPECT_EQ(p.GetTokenAsInt(), c.asInt) << c.token;
    EXPECT_FLOAT_EQ(p.GetTokenAsFloat(), c.asFloat) << c.token;
  }
}

TEST(FileParser, LoadersFillTheArrayAndStopAtItsEnd) {
  test::cTempDir dir;
  logOpen();
  cFileParser p;
  p.Init(2048);
  p.ParseString("{ 1.5 2 -3 4 } after");
  float f[3] = {};
  FloatLoader(p, f, 3);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[2], -3.0f);
  EXPECT_EQ(test::ReadFile("debug.log"), "***\tFloatLoader: buffer overrun!\n");
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "}");  // the rest of the list is left unread

  p.ParseString("{ 300 65537 } { 1 2 } x { 5 }");
  u8 b[2] = {};
  ByteLoader(p, b, 2);
  EXPECT_EQ(b[0], 300 & 0xFF);
  u16 w[2] = {};
  WordLoader(p, w, 2);
  EXPECT_EQ(w[1], 2);
  s32 d[1] = {9};
  DwordLoader(p, d, 1);  // "x" is no list: nothing read
  EXPECT_EQ(d[0], 9);
}

TEST(FileParser, CopiesShareTheTextAndFreeItOnce) {
  cFileParser a;
  a.Init(64);
  a.ParseString("one two three");
  ASSERT_TRUE(a.GetToken(true));
  cFileParser saved = a;  // a place to come back to
  ASSERT_TRUE(a.GetToken(true));
  EXPECT_STREQ(a.Token(), "two");
  a = saved;
  ASSERT_TRUE(a.GetToken(true));
  EXPECT_STREQ(a.Token(), "two");
  saved.Done();  // the other copy still reads
  ASSERT_TRUE(a.GetToken(true));
  EXPECT_STREQ(a.Token(), "three");
}

TEST(FileParser, RestartGoesBackToTheStart) {
  cFileParser p;
  p.Init(64);
  p.ParseString("a\nb");
  p.GetToken(true);
  p.GetToken(true);
  p.Restart();
  EXPECT_EQ(p.ActLine(), 0);
  ASSERT_TRUE(p.GetToken(true));
  EXPECT_STREQ(p.Token(), "a");
  cFileParser none;
  EXPECT_FALSE(none.GetToken(true));
}
