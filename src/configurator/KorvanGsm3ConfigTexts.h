#pragma once
// The configurator window's own texts, in one place for the files of the
// window, and the conversion they all make.
#include <QString>

namespace ConfigWindow {

// The window's own texts.
inline constexpr const char* txtCaption = "Конфигуратор Korvan GSM III v";
inline constexpr const char* txtSchemaError = "Ошибка инициализации параметров";
inline constexpr const char* txtConnectDevice = "Пожалуйста, подключите Korvan GSM III к компьютеру!";
inline constexpr const char* txtConnected = "Подключен";
inline constexpr const char* txtDisconnected = "Отключен";
inline constexpr const char* txtVersion = " SW:";
inline constexpr const char* txtConfigFilter = "Файл конфигурации Korvan GSM III (*.KorvanCnf)";
inline constexpr const char* txtOpenConfigTitle = "Загрузить настройки из файла конфигурации";
inline constexpr const char* txtSaveConfigTitle = "Сохранить настройки в файл конфигурации";
inline constexpr const char* txtOpenAnyway = "Загрузить конфигурацию из этого файла?";
inline constexpr const char* txtTablesFilter = "Файл преобразования CID <-> EPAF (*.KorvanCid)";
inline constexpr const char* txtTablesTitle = "Загрузить преобразования CID -> EPAF";
inline constexpr const char* txtImportTitle = "Загрузить настройки из файла импорта";
inline constexpr const char* txtExportTitle = "Сохранить настройки в файл экспорта";
inline constexpr const char* txtImportCidEpafFilter = "Файл импорта преобразования CID -> EPAF (*.csv)";
inline constexpr const char* txtImportEpafCidFilter = "Файл импорта преобразования EPAF -> CID (*.csv)";
inline constexpr const char* txtExportCidEpafFilter = "Файл экспорта преобразования CID -> EPAF (*.csv)";
inline constexpr const char* txtExportEpafCidFilter = "Файл экспорта преобразования EPAF -> CID (*.csv)";

// A text of the window as the toolkit shows it.
inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace ConfigWindow
