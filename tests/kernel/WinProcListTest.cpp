/*
 * Checks the order in which a message walks a chain of window procedures. First and Second each
 * log a digit in the shared Calls string and pass messages on by naming themselves, so the string
 * spells the route taken. SetUp rebuilds the chain and clears Calls for each test.
 */
#include "kernel/WinProcList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Calls;

LRESULT First(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Calls += "1";
  // Message 7 ends here, so the 70 expected by the test must travel back through Second unchanged.
  return m == 7 ? 70 : cWinProcList::WinProc(First, w, m, wp, lp);
}
LRESULT Second(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Calls += "2";
  return cWinProcList::WinProc(Second, w, m, wp, lp);
}
LRESULT Stranger(HWND, UINT, WPARAM, LPARAM) { return 0; }

class WinProcListTest : public testing::Test {
 protected:
  void SetUp() override {
    Calls.clear();
    cWinProcList::Init();
    cWinProcList::AddProcedure(First);
    cWinProcList::AddProcedure(Second);  // added last, asked first
  }
  void TearDown() override { cWinProcList::Done(); }
};

TEST_F(WinProcListTest, MessagesWalkTheChainFromTheProcedureAddedLast) {
  EXPECT_EQ(cWinProcList::WinProc(nullptr, nullptr, 7, 0, 0), 70);
  EXPECT_EQ(Calls, "21");
  Calls.clear();
  cWinProcList::WinProc(Second, nullptr, 7, 0, 0);  // from the middle: the next one
  EXPECT_EQ(Calls, "1");
  Calls.clear();
  cWinProcList::WinProc(Stranger, nullptr, 7, 0, 0);  // unknown: the head
  EXPECT_EQ(Calls, "21");
  Calls.clear();
  cWinProcList::WinProc(nullptr, nullptr, WM_USER, 0, 0);  // nobody keeps it: the default ends the chain
  EXPECT_EQ(Calls, "21");
}

TEST_F(WinProcListTest, DoneEmptiesTheChain) {
  // TearDown calls Done again afterwards, so Done must also work on an already empty chain.
  cWinProcList::Done();
  EXPECT_EQ(cWinProcList::FirstProc, nullptr);
  cWinProcList::WinProc(nullptr, nullptr, WM_USER, 0, 0);
  EXPECT_EQ(Calls, "");
}

}  // namespace
