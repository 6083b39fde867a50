// The templates of the word processor: the user's Normal template, then the template of
// every installed add-in (a view of the add-in list, as CommandBars is).
#pragma once

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/addins.h"
#include "office/template.h"

namespace office {

struct ITemplates : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{4A95B50D-FF54-47F7-B399-C5B98EF2434A}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Item(const com::Variant& index, ITemplate** item) = 0;  // 7
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 8
};

inline constexpr auto kTemplatesTable = com::dispatch_table<ITemplates>(
    com::property<&ITemplates::get_Item>("Item", com::DISPID_VALUE), com::property<&ITemplates::get_Count>("Count", 1));

class Templates : public com::DispatchObject<kTemplatesTable> {
 public:
  Templates(com::Ptr<AddIns> addins, std::filesystem::path normal)
      : addins_(std::move(addins)), normal_(com::make<Template>(std::move(normal))) {}

  std::vector<com::Ptr<Template>> items() const;

  // A 1-based position or a name (compared without regard to case).
  com::HRESULT get_Item(const com::Variant& index, ITemplate** item) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  com::Ptr<AddIns> addins_;
  com::Ptr<Template> normal_;
};

}  // namespace office
