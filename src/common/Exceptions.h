#pragma once
// The product's error types. Their names appear in the error log, so every
// class reports its own name through TypeName().
#include <stdexcept>
#include <string>

class EKorvanError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  virtual const char* TypeName() const noexcept { return "EKorvanError"; }
};

#define KORVAN_DECLARE_ERROR(Name)                                        \
  class Name : public EKorvanError {                                      \
  public:                                                                 \
    using EKorvanError::EKorvanError;                                     \
    const char* TypeName() const noexcept override { return #Name; }      \
  }

KORVAN_DECLARE_ERROR(EConvertError);   // text that is not a number, a bad date
KORVAN_DECLARE_ERROR(EListError);      // misuse of a list
KORVAN_DECLARE_ERROR(EFileError);      // a file that cannot be read or written
KORVAN_DECLARE_ERROR(EFormatError);    // data that does not follow its format
