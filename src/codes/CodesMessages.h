#pragma once
// Every user-visible text of the conversion tables in one place (UTF-8; the
// windows-1251 texts the tables and files carry are built from these), and
// the message-box facility the conversion units speak through.
#include <functional>
#include <string>

namespace CodesMessage {
// Captions of the two conversion units' message boxes.
inline constexpr const char* CidEpafCaption = "Преобразование кодов ContactID в коды EPAF";
inline constexpr const char* EpafCidCaption = "Преобразование кодов EPAF в коды ContactID";
// Caption of the configurator's own message boxes.
inline constexpr const char* ConfigCaption = "Конфигуратор Korvan GSM III";

inline constexpr const char* AnyZoneLabel = "Зона/Пользователь ('xx' для любой)";
inline constexpr const char* ExcludedEpafLabel = "Код EPAF ('--' для исключения)";

inline constexpr const char* ReplaceLoadedQuestion = "Есть загруженное преобразование. Загрузить новое?";
inline constexpr const char* TempFileNotCreated =
    "Не могу создать временный файл преобразования. Конфигурация не записана.";
inline constexpr const char* TablesTooLarge =
    "Размер таблицы CID -> EPAF слишком большой. Преобразование не записано. Удалите неиспользуемые связки.";

// Texts naming a table file.
std::string WrongTablesFile(const std::string& name);      // does not load
std::string EmptyTablesFile(const std::string& name);      // both tables empty
std::string MissingTablesFile(const std::string& name);    // companion file missing
// One table of a file loaded on its own ("Загрузить" CID <-> EPAF) is empty.
std::string EmptyCidEpafInFile(const std::string& name);
std::string EmptyEpafCidInFile(const std::string& name);
// One table of a configuration's companion file is empty.
std::string EmptyCidEpafInCompanion(const std::string& name);
std::string EmptyEpafCidInCompanion(const std::string& name);
std::string TablesWriteError(const std::string& name);     // companion file not written
// A CSV import that gives not a single conversion: the file, and how many of
// its non-empty lines were skipped (none: the file holds no text).
std::string CsvWithoutConversion(const std::string& name, size_t lines);
// A CSV import file that could not be read to its end.
std::string CsvNotRead(const std::string& name);
inline constexpr const char* TableNotLoaded = "Преобразование не загружено.";
// The default tables file of the program folder is missing or does not load.
inline constexpr const char* MissingDefaultTables =
    "Отсутствует файл преобразования CID -> EPAF (KorvanGsm3Config.KorvanCid).";
inline constexpr const char* DefaultTablesLoadError =
    "Ошибка загрузки преобразования CID -> EPAF из файла (KorvanGsm3Config.KorvanCid).";

// The CSV files' headers.
inline constexpr const char* CidEpafCsvTitle = "Преобразование ContactID - EPAF";
inline constexpr const char* CidEpafCsvColumns = "Коды ContactID (QXYZ);Зона/Пользователь;Код EPAF;Описание EPAF";
inline constexpr const char* EpafCidCsvTitle = "Преобразование EPAF - ContactID";
inline constexpr const char* EpafCidCsvColumns = "Код EPAF;Коды ContactID (QXYZ);Зона/Пользователь;Описание EPAF";
}  // namespace CodesMessage

// Message-box styles the conversion units use, and the answers.
constexpr int mbIconError = 16;
constexpr int mbIconInformation = 64;
constexpr int mbQuestionYesNo = 36;
constexpr int idYes = 6;
constexpr int idNo = 7;

// Shows a modal message (caption, text, style) and returns the pressed button.
// The program installs its message box; without one nothing is shown and the
// answer is 0, which no caller takes for Yes.
using TCodesMessageBox = std::function<int(const std::string& caption, const std::string& text, int style)>;
void Codes_SetMessageBox(TCodesMessageBox messageBox);

int CidEpaf_ShowMessage(const std::string& text, int style);
int EpafCid_ShowMessage(const std::string& text, int style);
