/*
 * Keeps a reply as a shared, immutable byte buffer and hands it out as text or as a field list
 * over the same buffer. SetData installs a new buffer instead of changing the old one, so field
 * lists handed out earlier keep the reply they were made from.
 */
#include "ioutils/read_object.h"

#include <string>
#include <utility>

#include "report.h"

namespace ioutils {

ReadObject::ReadObject() : reply_(std::make_shared<const Bytes>()) {}

com::HRESULT ReadObject::get_Value(com::Variant* value) {
  if (!value) return com::E_POINTER;
  *value = com::Variant(std::string(reply_->begin(), reply_->end()));
  return com::S_OK;
}

com::HRESULT ReadObject::get_FieldList(com::Ptr<io::IFieldList>* fields) {
  if (!fields) return com::E_POINTER;
  *fields = com::make<FieldList>(reply_);
  return com::S_OK;
}

com::HRESULT ReadObject::SetData(const std::uint8_t* data, std::int32_t count) {
  if (count < 0) return report(com::E_INVALIDARG, "Negative Length is invalid.", io::IID_IReadObject);
  // A null pointer is accepted only with count 0, which leaves an empty reply.
  if (!data && count > 0) return com::E_POINTER;
  reply_ = std::make_shared<const Bytes>(data, data + count);
  return com::S_OK;
}

void ReadObject::adopt(std::shared_ptr<const Bytes> reply) {
  // A null reply is ignored, so reply_ never becomes null.
  if (reply) reply_ = std::move(reply);
}

}  // namespace ioutils
