/*
 * Builds the user-visible texts that name a table file and routes every message box through one
 * installable callback. Codes_SetMessageBox stores the callback in a function-local static that
 * Show reads on each call. A box installed at any point is therefore used by all later calls of
 * CidEpaf_ShowMessage and EpafCid_ShowMessage.
 */
#include "codes/CodesMessages.h"

namespace {

TCodesMessageBox& MessageBox() {
  // A function-local static is created on first use, so installing a box works regardless of the
  // order of static initialisation.
  static TCodesMessageBox messageBox;
  return messageBox;
}

int Show(const char* caption, const std::string& text, int style) {
  const TCodesMessageBox& box = MessageBox();
  return box ? box(caption, text, style) : 0;
}

}  // namespace

namespace CodesMessage {

std::string WrongTablesFile(const std::string& name) {
  return "Неправильный файл преобразования CID <-> EPAF (" + name + ") пустой. Преобразование не загружено.";
}
std::string EmptyTablesFile(const std::string& name) {
  return "Файл преобразования CID <-> EPAF (" + name + ") пустой. Преобразование не загружено.";
}
std::string EmptyCidEpafInFile(const std::string& name) {
  return "Таблица преобразования CID <-> EPAF (" + name + ") пустая. Преобразование не загружено.";
}
std::string EmptyEpafCidInFile(const std::string& name) {
  return "Таблица преобразования EPAF <-> CID (" + name + ") пустая. Преобразование не загружено.";
}
std::string EmptyCidEpafInCompanion(const std::string& name) {
  return "Таблица преобразования CID -> EPAF (" + name + ") пустая. Преобразование не загружено.";
}
std::string EmptyEpafCidInCompanion(const std::string& name) {
  return "Таблица преобразования EPAF -> CID (" + name + ") пустая. Преобразование не загружено.";
}
std::string MissingTablesFile(const std::string& name) {
  return "Отсутствует файл преобразования CID <-> EPAF (" + name + "). Преобразование не загружено.";
}

std::string TablesWriteError(const std::string& name) {
  return "Ошибка записи файла преобразования CID <-> EPAF (" + name + ").";
}

std::string CsvWithoutConversion(const std::string& name, size_t lines) {
  std::string text = "В файле импорта (" + name + ") нет ни одного преобразования";
  // With zero lines only the no-conversion sentence is given. Otherwise the count of skipped
  // non-empty lines and the separator hint are added before the final period.
  if (lines > 0) text += ": все " + std::to_string(lines) + " непустых строк пропущены (поля разделяются ';')";
  return text + ".";
}

std::string CsvNotRead(const std::string& name) { return "Файл импорта (" + name + ") не прочитан."; }

}  // namespace CodesMessage

// The callback is moved in and replaces any earlier one; an empty function turns the boxes off
// again.
void Codes_SetMessageBox(TCodesMessageBox messageBox) { MessageBox() = std::move(messageBox); }

// The two entry points differ only in the caption they pass.
int CidEpaf_ShowMessage(const std::string& text, int style) { return Show(CodesMessage::CidEpafCaption, text, style); }
int EpafCid_ShowMessage(const std::string& text, int style) { return Show(CodesMessage::EpafCidCaption, text, style); }
