#pragma once
// The configuration the device commands work on: the settings tree with its
// defaults and the three conversion lists.
#include <QString>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/Settings.h"

class IMessageBoxes;

struct TCliConfiguration {
  TSettingsList Settings;
  TCidEpafTypesList CidEpaf;
  TEpafCidList EpafCid;
  TPartObjNumberList Objects;
};

// A fresh configuration: the settings tree with every default, empty tables.
// False after the message.
bool CliNewConfiguration(TCliConfiguration& configuration);

// Opens FILE and its companion for a write the way korvan-cli write does: a
// companion that is missing, cut short or without a table stops the write,
// unless DefaultTables puts the default tables in their place. False after
// the message.
bool CliOpenForWrite(const QString& file, TCliConfiguration& configuration, bool defaultTables,
                     IMessageBoxes* boxes);
