#pragma once
// The owning list every list class of the configuration and conversion data
// derives from. Removing an item through the list frees it; freeing the list
// frees every item. Optionally a second list keeps items taken out of the
// first ("deleted" items), still owned until the list itself goes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/CommonUtils.h"

template <class T>
class TObjectRefList {
public:
  using CompareFunc = int (*)(const T* a, const T* b);

  explicit TObjectRefList(bool withDeleted = false) {
    if (withDeleted) FDeletedItems = std::make_unique<TObjectRefList<T>>(false);
  }
  virtual ~TObjectRefList() { Clear(); }

  TObjectRefList(const TObjectRefList&) = delete;
  TObjectRefList& operator=(const TObjectRefList&) = delete;

  // Class name used in log lines: "TObjectRefList(<ClassName>).Method".
  virtual const char* ClassName() const { return "TObjectRefList"; }

  // Appends Item (the list takes ownership); returns its index.
  int Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return static_cast<int>(FItems.size()) - 1;
  }
  T* GetItem(int index) const { return InRange(index) ? FItems[index].get() : nullptr; }
  int Count() const { return static_cast<int>(FItems.size()); }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  // Takes the entry out without freeing it: the caller takes the item over.
  std::unique_ptr<T> Delete(int index) {
    if (!InRange(index)) return nullptr;
    std::unique_ptr<T> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    return item;
  }
  std::unique_ptr<T> Remove(const T* item) { return Delete(IndexOf(item)); }

  // Frees every item, first to last.
  void Clear() {
    while (Count() > 0) RemoveAndFree(0);
  }

  // Stable, so items that compare equal keep their order.
  void Sort(CompareFunc compare) {
    std::stable_sort(FItems.begin(), FItems.end(), [compare](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
      return compare(a.get(), b.get()) < 0;
    });
  }

  virtual void RemoveAndFree(int index) {
    if (!InRange(index)) return;
    std::unique_ptr<T> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    GuardedCall(LogName("RemoveAndFree"), [&] { item.reset(); });
  }

  virtual void MoveToDeleted(int index) {
    GuardedCall(LogName("MoveToDeleted by index"), [&] {
      if (!InRange(index)) return;
      MoveOut(index);
    });
  }

  virtual void MoveToDeleted(const T* item) {
    GuardedCall(LogName("MoveToDeleted by ref"), [&] {
      const int index = IndexOf(item);
      if (index < 0) return;
      MoveOut(index);
    });
  }

  // Items moved out by MoveToDeleted; null when the list was made without.
  TObjectRefList<T>* DeletedItems() const { return FDeletedItems.get(); }

  // Iteration over the listed items (references, possibly null).
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  bool InRange(int index) const { return index >= 0 && index < Count(); }
  std::string LogName(const char* method) const {
    return std::string("TObjectRefList(") + ClassName() + ")." + method;
  }

  std::vector<std::unique_ptr<T>> FItems;

private:
  void MoveOut(int index) {
    if (!FDeletedItems) throw EListError("FDeletedItems is not assigned");
    if (FItems[index]) FDeletedItems->Add(std::move(FItems[index]));
    FItems.erase(FItems.begin() + index);
  }

  std::unique_ptr<TObjectRefList<T>> FDeletedItems;
};
