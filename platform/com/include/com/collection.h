// Collection: the general automation collection. Members are variants (usually objects)
// kept in insertion order, reachable by 1-based position or by an optional text key;
// keys are compared without regard to case and are unique within one collection.
//
//   auto groups = com::make<com::Collection>();
//   HRESULT hr = groups->add(group, "Time Measures");   // E_INVALIDARG when the key exists
//   auto first = groups->item(1);                       // Result<Variant>
//   auto same = groups->item("time measures");
//
// Late-bound, it answers Add, Item (the default member), Count, Remove and _NewEnum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace com {

inline constexpr DispId DISPID_NEWENUM = -4;

// Enumeration of variants, as For Each walks a collection.
struct IEnumVARIANT : IUnknown {
  static constexpr Guid iid = Guid::literal("{00020404-0000-0000-C000-000000000046}");
  using base = IUnknown;

  // Up to count items into items[0..count); S_FALSE when fewer were left.
  virtual HRESULT Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) = 0;
  virtual HRESULT Skip(std::uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

struct ICollection : IDispatch {
  static constexpr Guid iid = Guid::literal("{A3C51E0B-2F4D-4B8E-9C61-5D7E0F1A2B40}");
  using base = IDispatch;

  virtual HRESULT Add(const Variant& item, const Variant& key) = 0;           // 7
  virtual HRESULT get_Item(const Variant& index, Variant* item) = 0;          // 8
  virtual HRESULT get_Count(std::int32_t* count) = 0;                         // 9
  virtual HRESULT Remove(const Variant& index) = 0;                           // 10
  virtual HRESULT get__NewEnum(Ptr<IUnknown>* enumerator) = 0;                // 11
};

inline constexpr auto kCollectionTable = dispatch_table<ICollection>(
    method<&ICollection::Add>("Add", 1), property<&ICollection::get_Item>("Item", DISPID_VALUE),
    property<&ICollection::get_Count>("Count", 2),
    method<&ICollection::Remove>("Remove", 3), property<&ICollection::get__NewEnum>("_NewEnum", DISPID_NEWENUM));

class Collection : public DispatchObject<kCollectionTable> {
 public:
  // The C++ side of the members; the failures are those of the automation members, with
  // their descriptions published as error information.
  [[nodiscard]] HRESULT add(Variant item, std::optional<std::string> key = std::nullopt);
  Result<Variant> item(std::int32_t position) const;
  Result<Variant> item(std::string_view key) const;
  Result<Variant> item(const char* key) const { return item(std::string_view(key)); }
  // Position or key, as the automation Item takes it: a text is a key, anything else a
  // position converted to a whole number.
  Result<Variant> item(const Variant& index) const;
  std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
  [[nodiscard]] HRESULT remove(const Variant& index);
  // The members in order, for C++ callers that walk the collection.
  std::vector<Variant> items() const;

  HRESULT Add(const Variant& item, const Variant& key) override;
  HRESULT get_Item(const Variant& index, Variant* item) override;
  HRESULT get_Count(std::int32_t* count) override;
  HRESULT Remove(const Variant& index) override;
  HRESULT get__NewEnum(Ptr<IUnknown>* enumerator) override;

 private:
  struct Member {
    Variant value;
    std::optional<std::string> key;
  };
  Result<std::size_t> find(const Variant& index) const;
  std::optional<std::size_t> key_index(std::string_view key) const;
  Result<std::size_t> find_key(std::string_view key) const;
  Result<std::size_t> find_position(std::int32_t position) const;

  std::vector<Member> items_;
};

}  // namespace com
