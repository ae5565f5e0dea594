// The CID-to-EPAF list editor on a table of 10 000 conversions: time to show
// the editor (copy, grid texts, first paint) and time per keystroke of a
// three-character search (filter and repaint). Goals on the reference
// machine: 300 ms to show, 50 ms per keystroke.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_tables_editor [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "codes/CidEpaf.h"
#include "editors/conversion/CidEpafListEdit.h"

namespace {

// 10 000 distinct conversions spread over the three qualifiers: codes without
// the letter A, zones 1..0x3FF (no A digit) or any zone, EPAF codes in turn.
void FillTable(TCidEpafTypesList& table, int count) {
  TCidEpafUpdateScope update(table);
  const char digits[] = "0123456789BCDEF";
  int added = 0;
  for (int zone = 1; added < count; ++zone) {
    const std::string zoneText = CidEpaf_ZoneNumberToStr(static_cast<int16_t>(zone));
    if (zoneText.find('A') != std::string::npos) continue;
    for (const char q : {'1', '3', '6'})
      for (int xyz = 0; xyz < 15 * 15 * 15 && added < count; xyz += 7) {
        const std::string code = {q, digits[xyz / 225], digits[xyz / 15 % 15], digits[xyz % 15]};
        table.Add(code, zone % 5 == 0 ? "xx" : zoneText, CidEpaf_EpafCodeToStr(static_cast<uint16_t>(added % 776)));
        ++added;
      }
  }
}

void Settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  TCidEpafTypesList live;
  FillTable(live, 10000);
  std::printf("table: %d conversions\n", live.GetCount());

  std::vector<double> show, keys, erase;
  std::vector<double> perKey[3];
  int shownRows = 0;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto* editor = new TCidEpafListEditForm;
    editor->SetCid2EpafList(&live);
    editor->SetActive(true);
    editor->show();
    Settle();
    show.push_back(timer.nsecsElapsed() / 1e6);

    const char search[] = "113";
    for (int k = 0; k < 3; ++k) {
      timer.restart();
      QTest::keyClick(editor->SearchEdit(), search[k]);
      Settle();
      keys.push_back(timer.nsecsElapsed() / 1e6);
      perKey[k].push_back(keys.back());
    }
    shownRows = editor->Grid()->RowCount();
    for (int i = 0; i < 3; ++i) {
      timer.restart();
      QTest::keyClick(editor->SearchEdit(), Qt::Key_Backspace);
      Settle();
      erase.push_back(timer.nsecsElapsed() / 1e6);
    }
    delete editor;
  }
  std::printf("show editor:        median %7.1f ms  max %7.1f ms  (goal 300 ms)\n", Median(show),
              *std::max_element(show.begin(), show.end()));
  std::printf("search keystroke:   median %7.1f ms  max %7.1f ms  (goal 50 ms; \"113\" leaves %d rows)\n",
              Median(keys), *std::max_element(keys.begin(), keys.end()), shownRows);
  for (int k = 0; k < 3; ++k)
    std::printf("  key %d:            median %7.1f ms  max %7.1f ms\n", k + 1, Median(perKey[k]),
                *std::max_element(perKey[k].begin(), perKey[k].end()));
  std::printf("erasing keystroke:  median %7.1f ms  max %7.1f ms\n", Median(erase),
              *std::max_element(erase.begin(), erase.end()));
  return 0;
}
