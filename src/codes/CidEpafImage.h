#pragma once
// The conversion-table image: the two conversion tables and the partition
// object numbers as one sequence of CML tags. It is the whole content of a
// .KorvanCid file and of the table transfers to and from the device.
//   100  "Cid2Epaf v2.0" (version, always)
//   1    CID-to-EPAF tables (always; 01 00 when empty)
//   2    EPAF-to-CID table (when it has slots)
//   4    object numbers (when one is not 0)
// A reader takes the tags in any order and skips unknown ones.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"

inline constexpr const char* cidEpafVersionText = "Cid2Epaf v2.0";
// The device takes images of at most this many bytes.
constexpr int64_t cidEpafMaxDeviceImageSize = 10240;

// No image the format can hold is larger: the version, and each of the three
// parts at the longest length a tag may have. Larger files are refused unread.
constexpr int64_t cidEpafMaxImageSize = (2 + 13) + 3 * (3 + 32767);

// Fixed names in the program folder.
inline constexpr const char* defaultTablesFileName = "KorvanGsm3Config.KorvanCid";
inline constexpr const char* tempTablesFileName = "ConfigCidEpafTempFile.KorvanCid";

// Result codes of CidEpaf_DecodeCidToEpaf.
constexpr uint8_t cidEpafDecodeOk = 0;
constexpr uint8_t cidEpafDecodeNoVersion = 8;
constexpr uint8_t cidEpafDecodeFailed = 10;

// The image of the three lists; empty when a list that holds data cannot be
// encoded (an empty list always can).
TByteArray CidEpaf_EncodeImage(const TCidEpafTypesList* cidEpafTypesList, const TPartObjNumberList* partObjNumberList,
                               const TEpafCidList* epafCidList);

// Writes the image to FileName through a temporary file and a rename. False,
// with the file left as it was, when a list is missing or holds data that
// cannot be encoded, or the file cannot be written.
bool SaveCidEpafToCmlFile(const std::string& fileName, const TCidEpafTypesList* cidEpafTypesList,
                          const TPartObjNumberList* partObjNumberList, const TEpafCidList* epafCidList);

// Empties the three lists, then fills them from the file's image. False for a
// missing or empty file, one larger than cidEpafMaxImageSize, an image without the version tag or with another
// version text; a truncated image keeps what was complete before the cut.
bool LoadCidEpafFromCmlFile(const std::string& fileName, TCidEpafTypesList* cidEpafTypesList,
                            TPartObjNumberList* partObjNumberList, TEpafCidList* epafCidList);

// Decodes an image into the three lists (emptied first): 0 success, 8 no
// version tag (the tables are emptied again, object numbers stay), 10
// unexpected failure. EPAF-to-CID records past the highest EPAF number are
// ignored (and logged).
uint8_t CidEpaf_DecodeCidToEpaf(std::span<const uint8_t> data, TCidEpafTypesList* cidEpafTypesList,
                                TEpafCidList* epafCidList, TPartObjNumberList* partObjNumberList);

// True when Data is a whole number of complete elements: nothing was cut off
// its end (a decoder keeps what was complete before a cut without noticing).
bool CidEpaf_ImageIsComplete(std::span<const uint8_t> data);

// Writing the tables for the device: the image goes to FileName (the
// temporary transfer file) and must fit the device.
enum class TCidEpafDeviceFile {
  Ok,          // written, at most 10240 bytes
  NotCreated,  // the file could not be written (or the tables not encoded)
  TooLarge,    // larger than the device takes, or too large for the format (then not written)
};
TCidEpafDeviceFile CidEpaf_SaveDeviceFile(const std::string& fileName, const TCidEpafTypesList* cidEpafTypesList,
                                          const TPartObjNumberList* partObjNumberList,
                                          const TEpafCidList* epafCidList, int64_t* fileSize = nullptr);
// The configurator's error message for a refused device file (UTF-8); empty for Ok.
std::string CidEpaf_DeviceFileMessage(TCidEpafDeviceFile check);

// Loading a table file on its own into the live tables (the configurator's
// "Загрузить" CID <-> EPAF after its question and file dialog): the file is
// read into temporary lists; each table that holds conversions replaces its
// live table, the object numbers read are dropped. Returns the error messages
// to show, in order (none when both tables were taken); the flags, when given,
// say which live table was replaced (its editor then empties its boxes).
std::vector<std::string> CidEpaf_LoadTablesFile(const std::string& fileName, TCidEpafTypesList* liveCidEpafTypesList,
                                                TEpafCidList* liveEpafCidList, bool* cidEpafReplaced = nullptr,
                                                bool* epafCidReplaced = nullptr);

// The companion table file of a configuration file: its name with the
// extension replaced by ".KorvanCid".
std::string CidEpaf_CompanionFileName(const std::string& cnfFileName);
