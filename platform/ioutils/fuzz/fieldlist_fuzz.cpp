// Runs arbitrary instrument replies through the block parser and every field-list mode:
// value, count and fields at and around the ends. The first input byte picks the mode
// (also modes that do not exist), the rest is the reply.
#include <cstddef>
#include <cstdint>
#include <span>

#include "com/variant.h"
#include "ioutils/block.h"
#include "ioutils/fields.h"
#include "ioutils/read_object.h"

namespace {

constexpr std::int32_t kModes[] = {1, 2, 5, 6, 7, 11, 0, 3, -1};

void probe(io::IFieldList& list, std::int32_t extra_index) {
  com::Variant value;
  (void)list.get_Value(&value);
  std::int32_t count = 0;
  if (com::failed(list.get_Count(&count))) count = 0;
  for (std::int32_t index : {-1, 0, count - 1, count, count + 1, extra_index}) {
    com::Variant field;
    (void)list.get_Field(index, &field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t mode = kModes[data[0] % std::size(kModes)];
  const std::span<const std::uint8_t> reply(data + 1, size - 1);

  (void)ioutils::parse_reply_block(reply);
  (void)ioutils::split_fields({reinterpret_cast<const char*>(reply.data()), reply.size()});

  auto read = com::make<ioutils::ReadObject>();
  if (com::failed(read->SetData(reply.data(), static_cast<std::int32_t>(reply.size())))) return 0;
  com::Ptr<io::IFieldList> list;
  if (com::failed(read->get_FieldList(&list))) return 0;
  (void)list->put_Mode(mode);
  probe(*list, static_cast<std::int32_t>(data[0]));
  // A mode change after a first look must not serve the old mode's view.
  (void)list->put_Mode(kModes[(data[0] / std::size(kModes)) % std::size(kModes)]);
  probe(*list, 1);
  return 0;
}
