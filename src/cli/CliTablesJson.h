#pragma once
// The conversion tables as JSON, both ways (tables show --json, tables import
// --json):
//   {"cid2epaf": [{"code":"1130","zone":"5","epaf":"AB","comment":...}, ...],
//    "epaf2cid": [{"epaf":"AB","code":"1130","zone":"5","comment":...}, ...],
//    "objects":  [{"partition":3,"object":777}, ...],
//    "image": HEX}
// in table order; zone "xx" is any zone, EPAF "--" an excluded code; comments
// are ignored on import. "image" appears only where the file's bytes are not
// what the listed entries encode to; an import writes it as it is when the
// listed entries agree with it.
#include <QString>
#include <optional>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"

struct TCliTablesLists {
  TCidEpafTypesList& CidEpaf;
  TEpafCidList& EpafCid;
  TPartObjNumberList& Objects;
};

// Prints the tables loaded from File as JSON. Exit code.
int CliShowTablesJson(const QString& file, const TCliTablesLists& tables);

// Replaces each part the JSON document Source ("-": standard input) names
// ("cid2epaf", "epaf2cid", "objects") in Tables (loaded from File, or empty for
// a new one). Every entry is checked first; all errors are printed. Returns
// nothing when the tables are to be saved (as ExactImage's bytes when it is
// set), else the exit code.
std::optional<int> CliTablesFromJson(const QString& file, const QString& source, const TCliTablesLists& tables,
                                     std::optional<TByteArray>& exactImage);
