/*
 * Builds and reads the conversion-table image and moves it between files and the in-memory lists.
 * Encoding puts the version tag first and then the three lists' own encodings. Saving writes that
 * image atomically, and the device check saves it and measures the resulting file. Loading empties
 * the three lists, bounds the file size, reads the bytes and decodes them with a nested tag walk,
 * keeping the tables only when the version tag was found. CidEpaf_LoadTablesFile reads into
 * temporary lists, so a live table changes only when its table from the file is non-empty.
 */
#include "codes/CidEpafImage.h"

#include <filesystem>

#include "codes/CodesMessages.h"
#include "common/FileUtils.h"
#include "config/CMLDecode.h"
#include "config/CMLEncode.h"

namespace {

bool HasObjNumbers(const TPartObjNumberList& list) {
  // Index 0 is never looked at; only indexes 1 to Count()-1 decide whether an object number is
  // set.
  for (int a = 1; a < list.Count(); ++a)
    if (list.GetObjNumber(a) != 0) return true;
  return false;
}

// Walks the complete elements at the front of Data; the first incomplete one
// ends the walk.
template <class F>
void ForEachTag(TByteSpan data, F&& visit) {
  uint8_t tag = 0;
  int len = 0;
  TByteSpan value;
  while (GetTag(data, tag, len, value) == cmlOk) visit(tag, value);
}

void DecodeCidEpafTables(TByteSpan data, TCidEpafTypesList& set) {
  ForEachTag(data, [&](uint8_t type, TByteSpan types) {
    // A type with no list in the set is skipped together with everything nested under it.
    if (!set.GetList(type)) return;
    ForEachTag(types, [&](uint8_t groupe, TByteSpan groups) {
      ForEachTag(groups, [&](uint8_t number, TByteSpan records) {
        // Each three-byte record is stored under its type, group and number. A tail of one or two
        // bytes is ignored, so 7 bytes give two records.
        for (size_t i = 0; i + 3 <= records.size(); i += 3) set.Add(type, groupe, number, records.data() + i);
      });
    });
  });
}

}  // namespace

TByteArray CidEpaf_EncodeImage(const TCidEpafTypesList* cidEpafTypesList, const TPartObjNumberList* partObjNumberList,
                               const TEpafCidList* epafCidList) {
  return GuardedCall("CidEpaf_EncodeImage", TByteArray(), [&]() -> TByteArray {
    if (!cidEpafTypesList || !partObjNumberList || !epafCidList) return {};
    const TByteArray tables = cidEpafTypesList->EncodeLists();
    const TByteArray slots = epafCidList->EncodeList();
    const TByteArray objects = partObjNumberList->EncodeList();
    // A table that holds data but encodes to nothing is too large for the
    // format; writing the image without it would lose it silently.
    if (tables.empty()) return {};
    if (slots.empty() && epafCidList->Count() > 0) return {};
    if (objects.empty() && HasObjNumbers(*partObjNumberList)) return {};
    TByteArray image;
    // 13 is the length of the version text. The version tag leads the image, followed by tables,
    // slots and object numbers in that order.
    if (GetStringTag(100, cidEpafVersionText, 13, image) != cmlOk) return {};
    for (const TByteArray* part : {&tables, &slots, &objects}) image.insert(image.end(), part->begin(), part->end());
    return image;
  });
}

bool SaveCidEpafToCmlFile(const std::string& fileName, const TCidEpafTypesList* cidEpafTypesList,
                          const TPartObjNumberList* partObjNumberList, const TEpafCidList* epafCidList) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SaveCidEpafToCmlFile", false, [&] {
    const TByteArray image = CidEpaf_EncodeImage(cidEpafTypesList, partObjNumberList, epafCidList);
    // Nothing is written when encoding was refused, so the existing file stays as it was.
    if (image.empty()) return false;
    std::string error;
    if (!SaveFileAtomic(fileName, image, &error)) throw EFileError(fileName + ": " + error);
    return true;
  });
}

bool LoadCidEpafFromCmlFile(const std::string& fileName, TCidEpafTypesList* cidEpafTypesList,
                            TPartObjNumberList* partObjNumberList, TEpafCidList* epafCidList) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.LoadCidEpafFromCmlFile", false, [&] {
    if (!cidEpafTypesList || !partObjNumberList || !epafCidList) return false;
    // The lists are emptied before any check, so every early false below leaves them empty.
    cidEpafTypesList->Clear();
    epafCidList->Clear();
    partObjNumberList->Init();
    std::error_code ec;
    // A missing path or a directory gives false. If the size cannot be read, the size check is
    // skipped and ReadFileBytes reports the problem instead.
    if (!std::filesystem::is_regular_file(fileName, ec)) return false;
    // No image the format can hold is this large: such a file is not a table
    // file, and decoding it would only fill memory.
    if (const auto size = std::filesystem::file_size(fileName, ec); !ec && size > cidEpafMaxImageSize)
      throw EFileError(fileName + ": " + std::to_string(size) + " bytes, larger than any table image");
    TByteArray data;
    std::string error;
    if (!ReadFileBytes(fileName, data, &error)) throw EFileError(fileName + ": " + error);
    // An empty file gives false with the lists still empty.
    if (data.empty()) return false;
    // Only cidEpafDecodeOk counts as success; the no-version and failed codes both give false.
    return CidEpaf_DecodeCidToEpaf(data, cidEpafTypesList, epafCidList, partObjNumberList) == cidEpafDecodeOk;
  });
}

uint8_t CidEpaf_DecodeCidToEpaf(std::span<const uint8_t> data, TCidEpafTypesList* cidEpafTypesList,
                                TEpafCidList* epafCidList, TPartObjNumberList* partObjNumberList) {
  // The result stays cidEpafDecodeFailed when a pointer is null or the body stops with an
  // exception.
  uint8_t result = cidEpafDecodeFailed;
  GuardedCall("CidEpaf_DecodeCidToEpaf", [&] {
    if (!cidEpafTypesList || !epafCidList || !partObjNumberList) return;
    cidEpafTypesList->Clear();
    epafCidList->Clear();
    partObjNumberList->Init();
    bool versionSeen = false;
    {
      // The update scope covers only the tag walk, so it has ended before the tables may be
      // cleared again below.
      TCidEpafUpdateScope update(*cidEpafTypesList);
      ForEachTag(data, [&](uint8_t tag, TByteSpan value) {
        switch (tag) {
          case 1:
            DecodeCidEpafTables(value, *cidEpafTypesList);
            break;
          case 2: {
            // One record of three bytes per EPAF number; records past the
            // highest number have no EPAF code and are dropped.
            size_t k = 0;
            // The record index k/3 is the EPAF number: bytes 6 to 8 go to EPAF number 2. Taking
            // stops after number epafCidMaxEpaf.
            for (; k + 3 <= value.size() && k / 3 <= epafCidMaxEpaf; k += 3)
              epafCidList->Add(static_cast<uint16_t>(k / 3), value.data() + k);
            // A leftover of one or two bytes is not counted as a record. If 7 bytes remain after
            // the last taken record, 2 records are reported.
            if (const size_t extra = (value.size() - k) / 3; extra > 0)
              WriteErrLog("ERangeError",
                          std::to_string(extra) + " EPAF-to-CID records beyond EPAF number " +
                              std::to_string(epafCidMaxEpaf) + " ignored",
                          "CidEpaf_DecodeCidToEpaf");
            break;
          }
          case 4:
            ForEachTag(value, [&](uint8_t part, TByteSpan number) {
              // Each nested tag pairs a partition number with its object number, and the value is
              // narrowed to 16 bits.
              partObjNumberList->SetObjNumber(part, static_cast<uint16_t>(GetUIntValue(number)));
            });
            break;
          case 100: {
            const std::string_view version(cidEpafVersionText);
            // One matching tag 100 is enough; a later tag 100 with other text does not undo it.
            // Lengths must match as well as bytes.
            versionSeen = versionSeen || std::equal(value.begin(), value.end(), version.begin(), version.end());
            break;
          }
          default:
            break;
        }
      });
    }
    if (versionSeen) {
      result = cidEpafDecodeOk;
      return;
    }
    // Without the version tag, both tables are emptied again, but any object numbers read from tag
    // 4 are kept.
    result = cidEpafDecodeNoVersion;
    cidEpafTypesList->Clear();
    epafCidList->Clear();
  });
  return result;
}

bool CidEpaf_ImageIsComplete(std::span<const uint8_t> data) {
  return GuardedCall("CidEpaf_ImageIsComplete", false, [&] {
    TByteSpan rest = data;
    uint8_t tag = 0;
    int len = 0;
    TByteSpan value;
    while (!rest.empty() && GetTag(rest, tag, len, value) == cmlOk) {
    }
    // rest is empty only when whole elements consumed every byte. An empty image counts as
    // incomplete.
    return !data.empty() && rest.empty();
  });
}

TCidEpafDeviceFile CidEpaf_SaveDeviceFile(const std::string& fileName, const TCidEpafTypesList* cidEpafTypesList,
                                          const TPartObjNumberList* partObjNumberList,
                                          const TEpafCidList* epafCidList, int64_t* fileSize) {
  // fileSize is zeroed first, so every early return reports 0.
  if (fileSize) *fileSize = 0;
  // Tables that hold data but do not encode exceed a tag's length: they are
  // too large for the device as much as an image over its limit.
  if (cidEpafTypesList && partObjNumberList && epafCidList &&
      CidEpaf_EncodeImage(cidEpafTypesList, partObjNumberList, epafCidList).empty())
    return TCidEpafDeviceFile::TooLarge;
  // With a null pointer the pre-check above is skipped, and SaveCidEpafToCmlFile's refusal then
  // yields NotCreated.
  std::error_code ec;
  if (!SaveCidEpafToCmlFile(fileName, cidEpafTypesList, partObjNumberList, epafCidList) ||
      !std::filesystem::is_regular_file(fileName, ec))
    return TCidEpafDeviceFile::NotCreated;
  const auto size = static_cast<int64_t>(std::filesystem::file_size(fileName, ec));
  if (ec) return TCidEpafDeviceFile::NotCreated;
  if (fileSize) *fileSize = size;
  // An oversized image stays written and its size is reported: 10241 bytes gives TooLarge, 10240
  // gives Ok.
  return size > cidEpafMaxDeviceImageSize ? TCidEpafDeviceFile::TooLarge : TCidEpafDeviceFile::Ok;
}

std::string CidEpaf_DeviceFileMessage(TCidEpafDeviceFile check) {
  switch (check) {
    case TCidEpafDeviceFile::NotCreated: return CodesMessage::TempFileNotCreated;
    case TCidEpafDeviceFile::TooLarge: return CodesMessage::TablesTooLarge;
    // Ok and any other value give an empty text.
    default: return {};
  }
}

std::vector<std::string> CidEpaf_LoadTablesFile(const std::string& fileName, TCidEpafTypesList* liveCidEpafTypesList,
                                                TEpafCidList* liveEpafCidList, bool* cidEpafReplaced,
                                                bool* epafCidReplaced) {
  std::vector<std::string> messages;
  // Both flags are cleared first, so they are false on every path that replaces nothing.
  if (cidEpafReplaced) *cidEpafReplaced = false;
  if (epafCidReplaced) *epafCidReplaced = false;
  GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadCidEpafActionExecute", [&] {
    // Temporary lists keep the live tables untouched when the file does not load, and the object
    // numbers read are dropped with them.
    TCidEpafTypesList tables;
    TEpafCidList slots;
    TPartObjNumberList objects;
    if (!LoadCidEpafFromCmlFile(fileName, &tables, &objects, &slots)) {
      messages.push_back(CodesMessage::WrongTablesFile(fileName));
      return;
    }
    if (tables.GetCount() == 0 && slots.Count() == 0) {
      messages.push_back(CodesMessage::EmptyTablesFile(fileName));
      return;
    }
    // Each table is judged on its own: an empty one adds its message, while the other can still
    // replace its live table.
    if (tables.GetCount() == 0)
      messages.push_back(CodesMessage::EmptyCidEpafInFile(fileName));
    else if (liveCidEpafTypesList) {
      liveCidEpafTypesList->Assign(&tables);
      if (cidEpafReplaced) *cidEpafReplaced = true;
    }
    if (slots.Count() == 0)
      messages.push_back(CodesMessage::EmptyEpafCidInFile(fileName));
    else if (liveEpafCidList) {
      liveEpafCidList->Assign(&slots);
      if (epafCidReplaced) *epafCidReplaced = true;
    }
  });
  return messages;
}

std::string CidEpaf_CompanionFileName(const std::string& cnfFileName) {
  // Only the extension is replaced: "dir/a.cnf" keeps "dir/a" and takes the new extension, and a
  // name without an extension gets it appended.
  return std::filesystem::path(cnfFileName).replace_extension(".KorvanCid").string();
}
