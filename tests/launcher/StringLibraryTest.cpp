/*
 * Checks the string, status, string-array and iterator classes through their public calls; the
 * difference between having no text (GetText gives null) and having a zero-length text runs
 * through most of it. Text and Pieces turn these objects into std::string values that can be
 * compared, and Written does the same for file output by sending it through a temporary file. The
 * tests share no objects, so their order does not matter. Inside a test the steps build on one
 * another, above all where holders of one list are added, removed and cut off.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/setmora/strlib/StringArray.h"
#include "launcher/setmora/strlib/StringIterator.h"

namespace {

// A null text becomes "<empty>", since a std::string must not be built from a null pointer; a
// zero-length text stays "", so the two remain distinct in a comparison.
std::string Text(const tString& s) { return s.GetText() ? s.GetText() : "<empty>"; }

// Walks by GetCount and GetAt, so a count larger than the chain of holders shows up as GetAt's
// error text among the pieces.
std::vector<std::string> Pieces(tStringArray& array) {
  std::vector<std::string> out;
  for (int i = 0; i < array.GetCount(); ++i) out.push_back(Text(array.GetAt(i)));
  return out;
}

// What a write puts into a file, read back through a temporary file.
template <typename Write>
std::string Written(Write write) {
  FILE* file = std::tmpfile();
  write(file);
  // The file starts empty, so the position after the write is the number of bytes written. Taking
  // the size from there keeps zero bytes inside the output.
  std::string bytes(size_t(std::ftell(file)), '\0');
  // A stream open for both writing and reading needs a repositioning call between the two.
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

TEST(StringLibrary, AssignmentKeepsTheTextForNullAndEmptySources) {
  tString s("abc");
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(Text(s), "abc");
  s = tString();
  EXPECT_EQ(Text(s), "abc");
  s = "";
  EXPECT_EQ(Text(s), "");  // a zero-length text is a text
  EXPECT_NE(s.GetText(), nullptr);
  s.Empty();
  EXPECT_EQ(s.GetText(), nullptr);
  s = 'x';
  EXPECT_EQ(Text(s), "x");
  // Written as a subtraction because 2147483648 does not fit an int, so a plain -2147483648 would
  // have a wider type.
  s = -2147483647 - 1;
  EXPECT_EQ(Text(s), "-2147483648");
  // Assigning a string to itself must not release the text before it is copied.
  s = s;
  EXPECT_EQ(Text(s), "-2147483648");
}

TEST(StringLibrary, ComparisonsNeedATextOnBothSides) {
  const tString empty1, empty2, abc("abc"), ABC("ABC"), abd("abd");
  // Without a text on one side both == and != are false, so != must not be replaced by a negated
  // ==.
  EXPECT_FALSE(empty1 == empty2);
  EXPECT_FALSE(empty1 != empty2);
  EXPECT_FALSE(empty1 != abc);
  EXPECT_FALSE(abc == empty1);
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE(abc != abd);
  EXPECT_FALSE(abc == ABC);
  EXPECT_TRUE(abc.EqualsNoCase(ABC));
  EXPECT_FALSE(abc.EqualsNoCase("ab"));
  EXPECT_FALSE(empty1.EqualsNoCase(empty2));
}

TEST(StringLibrary, GetCharGivesZeroOutsideTheText) {
  const tString abc("abc"), empty;
  const struct {
    // A reference, so the strings have to be declared before the table and outlive it.
    const tString& s;
    int at;
    char expected;
  } cases[] = {{abc, 0, 'a'}, {abc, 2, 'c'}, {abc, 3, 0}, {abc, 100, 0}, {abc, -1, 0}, {empty, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.s.GetChar(c.at), c.expected) << c.at;
}

TEST(StringLibrary, PathsAndExtensions) {
  const struct {
    const char* in;
    const char* stripped;
    const char* stem;
  } cases[] = {
      {"a\\b/c.txt", "c.txt", "a\\b/c"}, {"c.txt", "c.txt", "c"},     {"\\c.txt", "\\c.txt", "\\c"},
      {"dir\\", "dir\\", "<empty>"},      {"a.b.c", "a.b.c", "a.b"},  {"abc", "abc", "<empty>"},
      {".abc", ".abc", "<empty>"},
  };
  for (const auto& c : cases) {
    // The stem is taken first because StripPath changes s itself. The "old" in out shows that a
    // name without a stem clears the target: "abc" and ".abc" both leave it without a text.
    tString s(c.in), out("old");
    EXPECT_FALSE(s.RemoveExtension(out).IsError());
    EXPECT_EQ(Text(out), c.stem) << c.in;
    EXPECT_FALSE(s.StripPath().IsError());
    EXPECT_EQ(Text(s), c.stripped) << c.in;
  }
  tString empty;
  const tStatus status = empty.StripPath();
  EXPECT_TRUE(status == tStatus::EMPTY);
  EXPECT_EQ(Text(status.GetText()), "The string is empty");
  tString slashes("a/b/c");
  slashes.ToBackslashes();
  EXPECT_EQ(Text(slashes), "a\\b\\c");
}

TEST(StringLibrary, StartsWithNoCase) {
  const struct {
    const char* s;
    const char* prefix;
    bool expected;
  } cases[] = {{"ABCdef", "abc", true}, {"ab", "abc", false}, {"abc", "ABC", true},
               {"abc", "", false},      {"abc", nullptr, false}, {nullptr, "a", false}, {"xbc", "ab", false}};
  for (const auto& c : cases) EXPECT_EQ(tString(c.s).StartsWithNoCase(tString(c.prefix)), c.expected) << c.s;
}

TEST(StringLibrary, TrimLeftAndCase) {
  tString out("old");
  tString(" \t x y").TrimLeft(out);
  EXPECT_EQ(Text(out), "x y");
  tString(" \t ").TrimLeft(out);
  EXPECT_EQ(Text(out), "");
  tString().TrimLeft(out);
  EXPECT_EQ(out.GetText(), nullptr);
  tString mixed("MiXed 1");
  mixed.ToLower();
  EXPECT_EQ(Text(mixed), "mixed 1");
  mixed.ToUpper();
  EXPECT_EQ(Text(mixed), "MIXED 1");
}

TEST(StringLibrary, Split) {
  tStringArray out;
  EXPECT_FALSE(tString(" a,,b\tc\n").Split(out).IsError());
  EXPECT_EQ(Pieces(out), (std::vector<std::string>{"a", "b", "c"}));
  // The same array is reused: three pieces, not six, show that Split drops the earlier contents.
  tString("x-y--z").Split(out, tString("-"));
  EXPECT_EQ(Pieces(out), (std::vector<std::string>{"x", "y", "z"}));
  tString("x y").Split(out, tString(""));
  EXPECT_EQ(Pieces(out), (std::vector<std::string>{"x y"}));
  tString().Split(out);
  EXPECT_EQ(out.GetCount(), 0);
  tString(" , ").Split(out);
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(StringLibrary, Concatenation) {
  const tString base("n=");
  EXPECT_EQ(Text(base + 42), "n=42");
  EXPECT_EQ(Text(base + -7L), "n=-7");
  EXPECT_EQ(Text(base + 'x'), "n=x");
  EXPECT_EQ(Text(base + 1.5f), "n=1.500000");
  EXPECT_EQ(Text(base + "abc" + tString("d")), "n=abcd");
  EXPECT_EQ(Text(base + static_cast<const char*>(nullptr)), "n=");
  EXPECT_EQ(Text(tString() + "x"), "x");
  EXPECT_EQ(Text(tString() + ""), "<empty>");
  tString s;
  s += "";
  EXPECT_EQ(s.GetText(), nullptr);
  s += 'a';
  s += 12;
  s += -3L;
  s += 0.25f;
  s += tString("!");
  EXPECT_EQ(Text(s), "a12-30.250000!");
  // The longest texts a number can give fit their buffers.
  EXPECT_EQ(Text(tString() + (-2147483647 - 1)), "-2147483648");
  // One sign, 39 digits before the point, the point and 6 decimals: 1 + 39 + 1 + 6 = 47.
  EXPECT_EQ((tString() + -3.4e38f).GetLength(), 47);
}

TEST(StringLibrary, StatusRecords) {
  tStatus status;
  EXPECT_EQ(Text(status.GetText()), "Status OK.");
  EXPECT_FALSE(status.IsError());
  EXPECT_TRUE(status.Set("broken", 2, 7));
  tStatus copy(status);
  EXPECT_EQ(Text(copy.GetText()), "broken");
  EXPECT_EQ(copy.GetValue(), 7);
  EXPECT_TRUE(copy == status);
  // Assigning a bare code drops the text "broken" as well, so the record does not describe an
  // earlier failure.
  copy = 1;
  EXPECT_EQ(copy.GetText().GetText(), nullptr);
  EXPECT_TRUE(copy == 1);
  EXPECT_TRUE(copy != status);
  EXPECT_TRUE(copy.IsError());
  copy = status;
  EXPECT_TRUE(copy == status && copy.GetValue() == 7);
  copy.Reset();
  EXPECT_TRUE(copy == 0);
  EXPECT_TRUE(copy.Check());
}

TEST(StringLibrary, ArrayIndexing) {
  tStringArray array;
  EXPECT_EQ(Text(array[0]), "KALDE ERROR: tStringArray::operator [] - The current string-array is empty.");
  EXPECT_EQ(Text(array[-1]), Text(array.error));
  array.Add("one");
  array.Add(tString("two"));
  array.Add("three");
  const struct {
    int index;
    const char* expected;
  } cases[] = {{0, "one"},
               {2, "three"},
               {-1, "one"},
               {3, "KALDE ERROR: tStringArray::operator [] - The index value is too big."}};
  for (const auto& c : cases) EXPECT_EQ(Text(array[c.index]), c.expected) << c.index;
  EXPECT_EQ(Text(array.GetAt(5)), "KALDE ERROR: tStringArray::operator [] - Linked list inconsistency error.");
  EXPECT_EQ(array.Find(tString("TWO"), true), -1);
  EXPECT_EQ(array.Find(tString("TWO"), false), 1);
  EXPECT_EQ(array.Find(tString("three"), true), 2);
}

TEST(StringLibrary, ArrayAddRemoveAndFreeHolders) {
  tStringArray array;
  EXPECT_FALSE(array.Add(static_cast<const char*>(nullptr)).IsError());
  EXPECT_EQ(array.GetCount(), 1);  // a free holder
  array.Add("a");                  // fills that same holder
  EXPECT_EQ(array.GetCount(), 1);
  array.Add("");
  array.Add("b");
  EXPECT_EQ(Pieces(array), (std::vector<std::string>{"a", "", "b"}));
  array.Remove("b");
  // Removing the last holder has to move last back to the one before, or the next Add would link
  // onto a freed holder.
  EXPECT_EQ(Text(array.last->text), "");
  array.Add("c");
  EXPECT_EQ(Pieces(array), (std::vector<std::string>{"a", "", "c"}));
  array.Remove("a");
  array.Remove("missing");
  array.Remove("");
  array.Remove("c");
  EXPECT_EQ(array.first, nullptr);
  EXPECT_EQ(array.last, nullptr);
  array.Add("again");
  EXPECT_EQ(Pieces(array), (std::vector<std::string>{"again"}));
}

TEST(StringLibrary, ArrayWritesTextAndBinaryLines) {
  tStringArray array;
  EXPECT_TRUE(array.WriteToFile(nullptr, false) == tStatus::EMPTY);
  array.Add("ab");
  array.Add("c");
  // Each text goes out with its zero byte and then a newline and two more zero bytes: 3 + 3 for
  // "ab" and 2 + 3 for "c" make 11. The length is given because a plain literal would end at the
  // first zero.
  EXPECT_EQ(Written([&](FILE* f) { array.WriteToFile(f, true); }), std::string("ab\0\n\0\0c\0\n\0\0", 11));
  EXPECT_EQ(Written([&](FILE* f) { array.WriteToFile(f, false); }), "ab\nc\n");
  EXPECT_EQ(Written([&](FILE* f) { EXPECT_TRUE(tString().WriteToFile(f, true) == tStatus::EMPTY); }), "");
}

TEST(StringLibrary, IteratorWalksAndRemoves) {
  tStringArray array;
  for (const char* s : {"a", "b", "c", "d"}) array.Add(s);
  tStringIterator it;
  it.Attach(array.first);
  EXPECT_EQ(it.GetCount(), 4);
  std::string walked;
  for (; !it.IsAtEnd(); it.Next()) walked += it.GetCurrent()->text.GetText();
  EXPECT_EQ(walked, "abcd");
  it.Rewind();
  EXPECT_EQ(it.GetCurrent(), array.first);
  EXPECT_FALSE(it.Remove(array.first, true));  // the first holder has no holder before it
  tStringHolder* b = array.first->next;
  it.Next();
  EXPECT_TRUE(it.Remove(b, true));
  EXPECT_EQ(it.GetCurrent(), array.first);  // moved off the freed holder
  EXPECT_EQ(Pieces(array), (std::vector<std::string>{"a", "c", "d"}));
  // Without relinking the rest is cut off: the caller owns it from then on.
  tStringHolder* c = array.first->next;
  tStringHolder* d = c->next;
  EXPECT_TRUE(it.Remove(c, false));
  // The iterator was attached to a holder and knows nothing of the array, so the caller has to put
  // last right after a cut.
  array.last = array.first;
  EXPECT_EQ(Pieces(array), (std::vector<std::string>{"a"}));
  delete d;
}

}  // namespace
