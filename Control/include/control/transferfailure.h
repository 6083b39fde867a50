// How a transfer ends at a failing call: the server's or the spreadsheet's code travels up
// as TransferFailure and leaves DoDataTransfer as its HRESULT, with the error information
// as the failing call published it. What was written before stays.
#pragma once

#include <utility>

#include "com/hresult.h"
#include "com/result.h"

namespace control {

struct TransferFailure {
  com::HRESULT hr;
};

inline void check(com::HRESULT hr) {
  if (com::failed(hr)) throw TransferFailure{hr};
}

template <class T>
T check(com::Result<T> result) {
  if (!result) throw TransferFailure{result.hr()};
  return std::move(result).value();
}

}  // namespace control
