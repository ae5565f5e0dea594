#pragma once
// Settings keys as typed on the command line (set, get): the node a key names,
// and for a key that names none, the keys the user most likely meant.
#include <QString>
#include <QStringList>

class TSettingsList;
class TSetting;

// The keys of Tree closest to Key by spelling (at most three, closest first);
// empty when none is near.
QStringList CliNearestKeys(const TSettingsList& tree, const QString& key);
// The value node Key names; null after printing why not (an unknown key with
// the nearest keys, or a group that holds no value of its own).
TSetting* CliFindValueKey(const TSettingsList& tree, const QString& key);
