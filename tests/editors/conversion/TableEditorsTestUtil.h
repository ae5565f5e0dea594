#pragma once
// Offscreen application, tables built from text rows, and typing into boxes
// as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <initializer_list>
#include <string>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"

struct TRowText {
  const char* Cid;
  const char* Zone;
  const char* Epaf;
};

inline void StartApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tableeditors_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void Fill(TCidEpafTypesList& list, std::initializer_list<TRowText> rows) {
  for (const TRowText& r : rows) list.Add(r.Cid, r.Zone, r.Epaf);
}

inline void Fill(TEpafCidList& list, std::initializer_list<TRowText> rows) {
  for (const TRowText& r : rows) list.Add(r.Cid, r.Zone, r.Epaf);
}

// Replaces the box's text by typing: select all, erase, type.
inline void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  // QTest types Latin-1 keys itself; other letters arrive as key events with text.
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80)
      QTest::keyClick(edit, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}
