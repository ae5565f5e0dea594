#pragma once
// The compiled-in source of the EPAF code comments (UTF-8); EpafCodeComment
// serves them as windows-1251 texts.
constexpr int epafCodeCommentCount = 709;

struct TEpafCodeCommentSource {
  const char* Code;
  const char* Comment;
};

extern const TEpafCodeCommentSource EpafCodeCommentSource[epafCodeCommentCount];
