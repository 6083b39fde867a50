// INI488IOInit: how the component hands its IInitialize object the session it works on.
#pragma once

#include "com/hresult.h"
#include "com/unknown.h"
#include "gpib/qor_ni488_ids.h"
#include "io/io_ids.h"

namespace gpib {

class QorNI488;

struct INI488IOInit : com::IUnknown {
  static constexpr com::Guid iid = gpib::IID_INI488IOInit;
  using base = com::IUnknown;

  // The component whose session this object works on; null when the component goes.
  // The component owns this object, so the reference back is not counted.
  virtual com::HRESULT SetNI488(QorNI488* component) = 0;
};

}  // namespace gpib
