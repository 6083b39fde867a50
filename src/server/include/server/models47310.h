// CModels47310: the models and options tables of the 47310 family.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/qormodelsbase.h"

namespace server {

class CModels47310 : public CQorModelsBase {
 public:
  // source: the ProgID of the class on whose behalf the table reports.
  explicit CModels47310(std::string source = {});

  std::int16_t NumberOfModels() override;
  // The instrument's options reply is taken as one keyword while the profile is 0; a reply
  // that lists several codes therefore changes nothing.
  void SetOptions(std::string_view text) override;
  const ModelRecord* LookupModelRecord(std::int16_t index) override;
  const OptionRecord* LookupOptionRecord(std::int16_t index) override;
};

}  // namespace server
