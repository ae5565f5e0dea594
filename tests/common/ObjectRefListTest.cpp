/*
 * Checks the ownership rules of TObjectRefList through TCounted, which counts its own destructions
 * in a shared counter. Items go in as unique_ptr, and the test keeps only raw pointers to compare
 * identity. The freed count shows which operations free an item, which hand it back, and which
 * move it to the deleted list to be freed with the list.
 */
#include <gtest/gtest.h>

#include "TestLog.h"
#include "common/ObjectRefList.h"

namespace {

// An item that counts its own destruction.
struct TCounted {
  explicit TCounted(int v, int* freed) : Value(v), Freed(freed) {}
  ~TCounted() { ++*Freed; }
  int Value;
  int* Freed;
};

// ClassName supplies the name shown in log messages, here TCountedList.
class TCountedList : public TObjectRefList<TCounted> {
public:
  using TObjectRefList::TObjectRefList;
  const char* ClassName() const override { return "TCountedList"; }
};

}  // namespace

class ObjectRefList : public ::testing::Test {
protected:
  // Returns the raw pointer only for identity checks; the list owns the item from here on.
  TCounted* AddTo(TCountedList& list, int v) {
    auto item = std::make_unique<TCounted>(v, &freed);
    TCounted* raw = item.get();
    list.Add(std::move(item));
    return raw;
  }
  int freed = 0;
  TTestLog log;
};

TEST_F(ObjectRefList, OutOfRangeIsNotAnError) {
  TCountedList list;
  AddTo(list, 1);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(list.Count()), nullptr);
  EXPECT_EQ(list.Delete(5), nullptr);
  // Bad indexes are ignored without a log line, unlike MoveToDeleted with no deleted list.
  list.RemoveAndFree(-1);
  list.MoveToDeleted(3);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(log.Lines(), 0);
}

TEST_F(ObjectRefList, RemoveHandsOverWithoutFreeing) {
  TCountedList list;
  TCounted* a = AddTo(list, 1);
  TCounted other(9, &freed);
  // Removing an item that is not in the list returns null and leaves the list as it was.
  EXPECT_EQ(list.Remove(&other), nullptr);
  EXPECT_EQ(list.Count(), 1);
  // Remove gives ownership back to the caller, so the item is not freed.
  auto taken = list.Remove(a);
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(freed, 0);
}

TEST_F(ObjectRefList, ClearFreesEveryItemAndSkipsNull) {
  TCountedList list;
  list.Clear();
  AddTo(list, 1);
  // A null entry counts as an item but is skipped when Clear frees items, so freed reaches 2, not
  // 3.
  list.Add(nullptr);
  AddTo(list, 2);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(freed, 2);
}

TEST_F(ObjectRefList, MoveToDeletedWithoutDeletedListLogsAndKeepsList) {
  // With false no deleted list is made, so both MoveToDeleted calls fail, log and leave the item
  // in place.
  TCountedList list(false);
  TCounted* a = AddTo(list, 1);
  list.MoveToDeleted(0);
  list.MoveToDeleted(a);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(log.Lines(), 2);
  EXPECT_NE(log.Text().find("TObjectRefList(TCountedList).MoveToDeleted by index. Exception EListError. "
                             "Exception message: FDeletedItems is not assigned"),
            std::string::npos);
  EXPECT_NE(log.Text().find("TObjectRefList(TCountedList).MoveToDeleted by ref."), std::string::npos);
}

TEST_F(ObjectRefList, MovedItemsLiveUntilTheListGoes) {
  {
    // With true a deleted list exists; moved items stay alive there until the list itself is
    // destroyed.
    TCountedList list(true);
    AddTo(list, 1);
    TCounted* b = AddTo(list, 2);
    list.MoveToDeleted(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0), b);
    EXPECT_EQ(list.DeletedItems()->Count(), 1);
    EXPECT_EQ(freed, 0);
    list.MoveToDeleted(b);
    EXPECT_EQ(list.Count(), 0);
  }
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(log.Lines(), 0);
}

TEST_F(ObjectRefList, SortIsStable) {
  TCountedList list;
  TCounted* first3 = AddTo(list, 3);
  AddTo(list, 1);
  TCounted* second3 = AddTo(list, 3);
  AddTo(list, 2);
  // The comparator returns a signed difference, as a three-way compare.
  list.Sort([](const TCounted* a, const TCounted* b) { return a->Value - b->Value; });
  EXPECT_EQ(list.GetItem(0)->Value, 1);
  EXPECT_EQ(list.GetItem(1)->Value, 2);
  // Equal values keep their insertion order, so the first 3 stays ahead of the second.
  EXPECT_EQ(list.GetItem(2), first3);
  EXPECT_EQ(list.GetItem(3), second3);
}
