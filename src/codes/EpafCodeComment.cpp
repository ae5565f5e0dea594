/*
 * Serves the compiled-in EPAF comments as windows-1251 texts, converting the whole table once on
 * the first call to EpafCodeComments. EpafCodeComment_GetComment then searches that table in order
 * for an exact code.
 */
#include "codes/EpafCodeComment.h"

#include "common/Cp1251.h"

const std::vector<TEpafCodeComment>& EpafCodeComments() {
  static const std::vector<TEpafCodeComment> comments = [] {
    std::vector<TEpafCodeComment> result;
    result.reserve(epafCodeCommentCount);
    for (const auto& source : EpafCodeCommentSource)
      result.push_back({Utf8ToCp1251(source.Code), Utf8ToCp1251(source.Comment)});
    return result;
  }();
  return comments;
}

std::string EpafCodeComment_GetComment(std::string_view code) {
  for (const auto& record : EpafCodeComments())
    if (record.Code == code) return record.Comment;
  return {};
}
