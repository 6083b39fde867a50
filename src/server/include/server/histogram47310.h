// CHistogram47310: the histogram readings of the Measure object; every member is the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

// Each override hands its arguments unchanged to Forward from the TreeObject47310 base. Forward is
// instantiated for the same interface member and given a context text naming this class and
// member. The table argument, kHistogram47310Table, binds these members for late-bound callers.
class CHistogram47310 : public TreeObject47310<kHistogram47310Table, IHistogram47310> {
 public:
  CHistogram47310();

  // bEnable is returned through the pointer as a VariantBool. As in every reading below, ErrorMsg
  // is the parameter that the table marks optional.
  com::HRESULT HistogramOn(std::string* ErrorMsg, com::VariantBool* bEnable) override {
    return Forward<&IHistogram47310::HistogramOn>("CHistogram47310::HistogramOn", ErrorMsg, bEnable);
  }
  // Each statistic returns one double through Value. Keep the context text in step with the member
  // name, so that each call is labelled with the reading it belongs to.
  com::HRESULT Mean(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::Mean>("CHistogram47310::Mean", ErrorMsg, Value);
  }
  com::HRESULT Median(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::Median>("CHistogram47310::Median", ErrorMsg, Value);
  }
  com::HRESULT Hits(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::Hits>("CHistogram47310::Hits", ErrorMsg, Value);
  }
  com::HRESULT StandardDev(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::StandardDev>("CHistogram47310::StandardDev", ErrorMsg, Value);
  }
  com::HRESULT OneSD(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::OneSD>("CHistogram47310::OneSD", ErrorMsg, Value);
  }
  com::HRESULT TwoSD(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::TwoSD>("CHistogram47310::TwoSD", ErrorMsg, Value);
  }
  com::HRESULT ThreeSD(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::ThreeSD>("CHistogram47310::ThreeSD", ErrorMsg, Value);
  }
  com::HRESULT Peak(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::Peak>("CHistogram47310::Peak", ErrorMsg, Value);
  }
  com::HRESULT PP(std::string* ErrorMsg, double* Value) override {
    return Forward<&IHistogram47310::PP>("CHistogram47310::PP", ErrorMsg, Value);
  }
  // Axis and WindowSource take no ErrorMsg, only the string result, which matches their table
  // entries that list no params.
  com::HRESULT Axis(std::string* Value) override {
    return Forward<&IHistogram47310::Axis>("CHistogram47310::Axis", Value);
  }
  com::HRESULT WindowSource(std::string* Value) override {
    return Forward<&IHistogram47310::WindowSource>("CHistogram47310::WindowSource", Value);
  }
};

}  // namespace server
