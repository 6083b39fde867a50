// CChannel47310: one analog channel of the Channels collection. Each member is the core's
// channel operation with this object's channel number in front; those operations raise
// their failure, which comes back as E_FAIL with this object's line above the core's.
#pragma once

#include <cstdint>
#include <string>

#include "server/dispatch47310.h"
#include "server/install47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

class CChannel47310 : public TreeObject47310<kChannel47310Table, IChannelCore47310, IChannelIndex47310> {
 public:
  CChannel47310();

  com::HRESULT SetChannelIndex(std::int32_t channel) override {
    channel_ = channel;
    return com::S_OK;
  }
  std::int32_t ChannelIndex() const noexcept { return channel_; }

  com::HRESULT get_Enabled(com::VariantBool* Value) override {
    return RaisingForward<&IChannelCore47310::get_ChannelEnable>("CChannel47310::get_Enabled", channel_, Value);
  }
  com::HRESULT put_Enabled(com::VariantBool Value) override {
    return RaisingForward<&IChannelCore47310::put_Enabled>("CChannel47310::put_Enabled", channel_, Value);
  }
  com::HRESULT ChannelScale(std::string* ErrorMsg, double* Value) override {
    return RaisingForward<&IChannelCore47310::ChannelScale>("CChannel47310::ChannelScale", channel_, ErrorMsg, Value);
  }
  com::HRESULT ChannelOffset(std::string* ErrorMsg, double* Value) override {
    return RaisingForward<&IChannelCore47310::ChannelOffset>("CChannel47310::ChannelOffset", channel_, ErrorMsg, Value);
  }

 private:
  std::int32_t channel_ = 0;
};

}  // namespace server
