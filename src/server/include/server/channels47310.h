// CChannels47310: the Channels collection of the tree. It owns four channel objects, numbered
// 1 to 4 and made once with it, and installs its own core in each; they keep the resources
// and help file they were made with. Item hands out any of the four whatever is connected;
// Count and the enumeration follow the connected model's channels.
#pragma once

#include <array>
#include <cstdint>

#include "server/channel47310.h"
#include "server/dispatch47310.h"
#include "server/interfaces47310.h"
#include "server/treeobject47310.h"

namespace server {

class CChannels47310 : public TreeObject47310<kChannels47310Table, IChannelCore47310> {
 public:
  static constexpr std::int32_t kChannels = 4;

  CChannels47310();

  com::HRESULT Item(std::int32_t index, com::Ptr<IChannel47310>* channel) override;
  com::HRESULT get_Count(std::int32_t* count) override {
    return RaisingForward<&IChannelCore47310::get_NumberOfChannels>("CChannels47310::get_Count", count);
  }
  com::HRESULT get__NewEnum(com::Ptr<com::IUnknown>* enumerator) override;

 private:
  void InstallChildren(com::IUnknown* core, ResultVar& hr) override;

  std::array<com::Ptr<CChannel47310>, kChannels> channels_;
};

}  // namespace server
