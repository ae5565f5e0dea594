#include "cli/CliSettingsJson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <optional>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"
#include "workflows/LocalPath.h"

namespace {

const QString msgUnknownKey = QStringLiteral("неизвестный параметр");
const QString msgNotAValue = QStringLiteral("группа или массив, а не значение");
const QString msgNumberExpected = QStringLiteral("ожидается целое число от 0 до 4294967295");
const QString msgStringExpected = QStringLiteral("ожидается строка");
const QString msgBoolExpected = QStringLiteral("\"loaded\" должно быть true или false");
const QString msgNoKey = QStringLiteral("элемент %1: ожидается объект с \"key\" и \"value\"");
const QString msgBadBlock = QStringLiteral("элемент %1: \"block\" должен быть шестнадцатеричной строкой");
const QString msgNotBlockDocument = QStringLiteral("ожидается объект {\"КЛЮЧ\": значение} или массив show --json");
const QString msgDiffersFromBlock =
    QStringLiteral("не совпадает с \"block\" того же документа (уберите \"block\", чтобы изменить значение)");
const QString msgError = QStringLiteral("%1 = %2: %3");
const QString msgNothingWritten = QStringLiteral("Файл %1 не изменён: ошибок %2.");
const QString msgSchemaFailed = QStringLiteral("Ошибка инициализации параметров");
const QString msgBlockSize =
    QStringLiteral("\"block\": %1 байт вместо 4096, это не блок конфигурации (--force записывает его всё равно)");
const QString msgBlockSizeForced = QStringLiteral("Внимание: \"block\": %1 байт вместо 4096, записывается по --force");
const QString msgBlockChecksum =
    QStringLiteral("Внимание: \"block\": контрольная сумма не совпадает, файл получает блок как есть");


// The value as show --json prints it, as text: what a document's value is
// compared with.
std::string ShownText(const TSetting& node) {
  return node.IsString() ? Cp1251ToUtf8(node.StrValue) : std::to_string(static_cast<uint32_t>(node.IntValue));
}

// Every setting below List counts as held by the file.
void MarkAllLoaded(TSettingsList& list) {
  for (const auto& node : list) {
    if (!node) continue;
    if (!node->IsContainer()) node->Loaded = true;
    MarkAllLoaded(node->Children);
  }
}

// The value's text as the checks take it, or the reason it has the wrong type.
std::optional<std::string> ValueText(const TSetting& node, const QJsonValue& value, QString& reason) {
  if (node.IsString()) {
    if (value.isString()) return value.toString().toStdString();
    reason = msgStringExpected;
    return std::nullopt;
  }
  const double number = value.toDouble(-1);
  if (!value.isDouble() || number < 0 || number > 4294967295.0 || std::floor(number) != number) {
    reason = msgNumberExpected;
    return std::nullopt;
  }
  return std::to_string(static_cast<uint64_t>(number));
}

// One value of the document.
struct TItem {
  QString Key;
  QJsonValue Value;
  bool Loaded = true;
};

struct TDocument {
  std::vector<TItem> Items;
  std::optional<TByteArray> Block;
};

// Reads the items of Document; errors (of the document's shape) are appended.
TDocument ItemsOf(const QJsonDocument& document, QStringList& errors) {
  TDocument out;
  if (document.isObject()) {
    const QJsonObject o = document.object();
    for (auto it = o.begin(); it != o.end(); ++it) out.Items.push_back({it.key(), it.value(), true});
    return out;
  }
  if (!document.isArray()) {
    errors << msgNotBlockDocument;
    return out;
  }
  const QJsonArray items = document.array();
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QJsonObject o = items[i].toObject();
    if (o.contains("block") && !o.contains("key")) {
      TByteArray bytes;
      if (!o["block"].isString() || !CliFromHex(o["block"].toString(), bytes) || out.Block)
        errors << msgBadBlock.arg(i);
      else
        out.Block = std::move(bytes);
      continue;
    }
    if (!o["key"].isString() || !o.contains("value")) {
      errors << msgNoKey.arg(i);
      continue;
    }
    const QJsonValue loaded = o.value("loaded");
    if (!loaded.isUndefined() && !loaded.isBool()) {
      errors << msgError.arg(o["key"].toString(), CliJsonCompact(o["value"]), msgBoolExpected);
      continue;
    }
    out.Items.push_back({o["key"].toString(), o["value"], loaded.toBool(true)});
  }
  return out;
}

// A setting the document changes, checked and ready to be stored.
struct TChange {
  TSetting* Node;
  std::optional<TSettingValue> Value;  // nothing: the setting stays as it is
  bool Loaded;
};

}  // namespace

std::string CliSettingsBlockNote(const QString& file, const TSettingsList& tree) {
  TByteArray bytes;
  if (!ReadFileBytes(LocalPath(file), bytes)) return std::string();
  bool expressible = true;
  ForEachValueNodeKey(tree, [&](const TSetting& node, const std::string& key) {
    if (!node.Loaded) return;
    TSettingValue value;
    std::string message;
    // A string the UTF-8 text cannot carry, or a value a new file would refuse.
    expressible = expressible && CheckSettingValue(node, ShownText(node), key, value, message) &&
                  (!node.IsString() || value.Text == node.StrValue);
  });
  TByteArray image;
  tree.EncodeList(image, true);
  if (expressible && SettingsBlockOfImage(image) == bytes) return std::string();
  return ",\n{\"block\":\"" + CliHex(bytes).toStdString() + "\"}";
}

int CliSetFromJson(const QString& file, TSettingsList& tree, const QString& source, bool force) {
  QJsonDocument document;
  if (!CliReadJson(source, document)) return cliUsage;
  QStringList errors;
  const TDocument doc = ItemsOf(document, errors);
  // A block is written as it stands: one that cannot be a configuration block
  // only when forced.
  if (doc.Block && doc.Block->size() != settingsBlockSize && !force) errors << msgBlockSize.arg(doc.Block->size());

  // With a block, the document is a whole file: it is checked against the block.
  TSettingsList blockTree;
  TSettingsList* target = &tree;
  if (doc.Block) {
    if (!BuildDefaultSettings(blockTree)) {
      CliError(msgSchemaFailed);
      return cliFailed;
    }
    DecodeSettingsBlock(*doc.Block, &blockTree);
    target = &blockTree;
  } else {
    // What set writes: every setting, also those the file left out.
    MarkAllLoaded(tree);
  }

  std::vector<TChange> changes;
  for (const TItem& item : doc.Items) {
    const QString shown = CliJsonCompact(item.Value);
    auto fail = [&](const QString& reason) { errors << msgError.arg(item.Key, shown, reason); };
    TSetting* node = FindSettingByKey(*target, item.Key.toStdString());
    if (!node) {
      fail(msgUnknownKey);
      continue;
    }
    if (node->IsContainer()) {
      fail(msgNotAValue);
      continue;
    }
    QString reason;
    const std::optional<std::string> text = ValueText(*node, item.Value, reason);
    if (!text) {
      fail(reason);
      continue;
    }
    const bool unchanged = *text == ShownText(*node);
    if (doc.Block) {
      if (!unchanged || node->Loaded != item.Loaded) fail(msgDiffersFromBlock);
      continue;
    }
    // A value the file already holds is taken as it is, also outside the limits.
    if (unchanged || !item.Loaded) {
      changes.push_back({node, std::nullopt, item.Loaded});
      continue;
    }
    TSettingValue value;
    std::string message;
    if (!CheckSettingValue(*node, *text, item.Key.toStdString(), value, message)) {
      fail(Utf8(message));
      continue;
    }
    changes.push_back({node, value, true});
  }
  if (!errors.isEmpty()) {
    for (const QString& e : errors) CliError(e);
    CliError(msgNothingWritten.arg(QFileInfo(file).absoluteFilePath()).arg(errors.size()));
    return cliFailed;
  }

  TByteArray block;
  if (doc.Block) {
    block = *doc.Block;
    // A file reproduced exactly, also a forced or damaged one, with a word.
    if (block.size() != settingsBlockSize)
      CliError(msgBlockSizeForced.arg(block.size()));
    else if (!IsSettingsBlock(block))
      CliError(msgBlockChecksum);
  } else {
    for (const TChange& c : changes) {
      if (c.Value) StoreSettingValue(*c.Node, *c.Value);
      c.Node->Loaded = c.Loaded;
    }
    TByteArray image;
    tree.EncodeList(image, true);
    block = SettingsBlockOfImage(image);
  }
  if (block.empty() || !SaveFileAtomic(LocalPath(file), block)) {
    CliError(Utf8(MsgConfigFileWriteError(LocalPath(QFileInfo(file).absoluteFilePath()))));
    return cliFailed;
  }
  return cliOk;
}
