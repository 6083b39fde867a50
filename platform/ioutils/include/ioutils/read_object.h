// ReadObject: one complete response, handed over by a component after its read.
#pragma once

#include <cstdint>
#include <memory>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/ireadobject.h"
#include "ioutils/dispatch_stub.h"
#include "ioutils/field_list.h"

namespace ioutils {

class ReadObject : public DispatchStub<com::Object<io::IReadObject>> {
 public:
  ReadObject();

  com::HRESULT get_Value(com::Variant* value) override;
  com::HRESULT get_FieldList(com::Ptr<io::IFieldList>* fields) override;
  com::HRESULT SetData(const std::uint8_t* data, std::int32_t count) override;

  // Takes over a response without copying it, for a component that read it into a buffer
  // of its own. The bytes must not change while this object or a field list holds them.
  void adopt(std::shared_ptr<const Bytes> reply);

  // The response as it arrived.
  const Bytes& bytes() const { return *reply_; }

 private:
  // Shared with the field lists handed out, which may outlive this object.
  std::shared_ptr<const Bytes> reply_;
};

}  // namespace ioutils
