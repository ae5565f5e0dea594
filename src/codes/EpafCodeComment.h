#pragma once
// The constant table of EPAF code comments: a Russian description (category,
// then object) for each EPAF code that has one, and for the excluded code "--".
#include <string>
#include <string_view>
#include <vector>

#include "codes/EpafCodeCommentTable.h"

// One record; both texts are windows-1251 bytes.
struct TEpafCodeComment {
  std::string Code;
  std::string Comment;
};

// The 709 records in EPAF number order, the excluded code last.
const std::vector<TEpafCodeComment>& EpafCodeComments();

// The comment of the first record whose code equals Code byte for byte; empty
// when there is none ("ab" and " AB" find nothing).
std::string EpafCodeComment_GetComment(std::string_view code);
