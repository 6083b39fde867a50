// Dispatch tables: late binding of an automation interface by member name and DISPID.
//
// A table lists the members of one interface; the parameter mapping comes from each
// member function's signature:
//
//   inline constexpr auto kAmplitudeTable = com::dispatch_table<IAmplitude>(
//       com::method<&IAmplitude::VPP>("VPP", 1, com::optional_from(1)),
//       com::property<&IAmplitude::get_Timeout, &IAmplitude::put_Timeout>("Timeout", 2),
//       com::method<&IAmplitude::Connect>("Connect", 3));
//
//   class Amplitude : public com::DispatchObject<kAmplitudeTable> { ...the members... };
//
// Parameters: by-value or const-reference std::int16_t, std::int32_t, std::uint8_t, double,
// float, VariantBool, bool, std::string, Date, Variant, std::optional<T> of those, and
// objects as Ptr<I> or I* are inputs. Any other pointer is an output: the last one of a
// method or property get is the [out,retval] that becomes the result of Invoke; the others
// are [out] or [in,out] and are written back into the caller's argument (through it when
// the argument is Variant::by_ref), even when the member fails, as a direct call would
// have left them. A property put takes its value as the last argument.
//
// Optional parameters: std::optional<T> (absent when missing or left out), a trailing run
// of Variant parameters (they receive Variant::missing()), and every parameter from
// optional_from(n) on (a scalar one keeps its default value). A Variant* in/out parameter
// that the caller leaves out points at a Variant holding missing, whose new value is
// dropped, so a member never sees a null pointer.
//
// Parameter names: params("Channel, ErrorMsg") names the parameters that take an argument,
// in order, for clients that pass arguments by name or show a member's signature. Every
// DispatchObject hands its table out through GetTypeInfo (IDispatchMembers), so a client
// can list the members of an object it knows nothing else about.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>
#include <type_traits>
#include <utility>

#include "com/ascii.h"
#include "com/dispatch_call.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace com {

// One way of invoking one member: a method, or one accessor of a property.
struct DispatchEntry {
  std::string_view name;
  DispId id = DISPID_UNKNOWN;
  std::uint16_t kind = 0;      // exactly one of the DISPATCH_* flags
  std::uint16_t min_args = 0;  // arguments a caller must pass
  std::uint16_t max_args = 0;  // parameters that take an argument (all but the retval)
  HRESULT (*invoke)(IDispatch* self, DispatchCall& call) = nullptr;
  std::uint32_t out_args = 0;  // bit k: the argument in slot k is written back ([out] or [in,out])
  bool retval = false;         // the member hands back a value
  // The names of the parameters that take arguments, comma-separated; a property's put and
  // putref name only the index parameters before the value. Empty when the table gives none.
  std::string_view params;
};

// The parameter names of an entry, blanks around each trimmed; empty when the table gives none.
std::vector<std::string_view> param_names(const DispatchEntry& entry);

// The description of an object's members: the rows of the table its IDispatch answers from.
// The rows live as long as the process, since component libraries are never unloaded.
struct IDispatchMembers : IUnknown {
  static constexpr Guid iid = Guid::literal("{6B1D3F52-0C7E-4A59-8E21-3D94A7B5C610}");
  using base = IUnknown;
  virtual HRESULT GetMembers(std::span<const DispatchEntry>* rows) = 0;
};
// A new IDispatchMembers over table, as GetTypeInfo hands it out.
HRESULT dispatch_members(std::span<const DispatchEntry> table, void** info);

// The identifier of a member by name, without regard to case; DISP_E_UNKNOWNNAME otherwise.
HRESULT dispatch_id_of(std::span<const DispatchEntry> table, std::string_view name, DispId* id);
// Invoke over a table; self is the IDispatch of the interface the table describes.
HRESULT dispatch_invoke(std::span<const DispatchEntry> table, IDispatch* self, DispId id,
                        std::uint16_t flags, Variant* args, std::uint32_t arg_count, Variant* result);

// Parameters from this position on (0-based, counting arguments) may be left out.
struct OptionalFrom {
  int first = -1;
};
constexpr OptionalFrom optional_from(int first) { return OptionalFrom{first}; }

// The names of the parameters that take an argument, comma-separated, in order.
struct ParamNames {
  std::string_view names;
};
constexpr ParamNames params(std::string_view names) { return ParamNames{names}; }

namespace detail {

// What a table row may add after its name and DISPID: optional_from and params, in any order.
struct EntryOptions {
  OptionalFrom optional;
  std::string_view params;
};
constexpr void apply_option(EntryOptions& o, OptionalFrom f) { o.optional = f; }
constexpr void apply_option(EntryOptions& o, ParamNames p) { o.params = p.names; }
template <class... O>
constexpr EntryOptions entry_options(O... options) {
  EntryOptions o;
  (apply_option(o, options), ...);
  return o;
}

template <class T>
inline constexpr bool is_std_optional = false;
template <class T>
inline constexpr bool is_std_optional<std::optional<T>> = true;

// Interface pointers are object inputs; every other pointer is an output.
template <class P>
inline constexpr bool is_out_param =
    std::is_pointer_v<P> && !std::is_base_of_v<IUnknown, std::remove_pointer_t<P>>;

// Parameter binders: Storage holds the converted argument, load fills it, pass hands it to
// the member, store writes outputs back.
template <class T>
struct In {
  using Storage = T;
  static HRESULT load(DispatchCall& c, std::uint16_t slot, T& v) { return c.in(slot, v); }
  static T& pass(T& v) { return v; }
  static void store(DispatchCall&, std::uint16_t, T&) {}
};
template <class T>
struct In<std::optional<T>> {
  using Storage = std::optional<T>;
  static HRESULT load(DispatchCall& c, std::uint16_t slot, Storage& v) {
    if (!c.present(slot)) return S_OK;
    return c.in(slot, v.emplace());
  }
  static Storage& pass(Storage& v) { return v; }
  static void store(DispatchCall&, std::uint16_t, Storage&) {}
};
template <Interface I>
struct InObject {
  using Storage = Ptr<I>;
  static HRESULT load(DispatchCall& c, std::uint16_t slot, Storage& v) {
    void* object = nullptr;
    HRESULT hr = c.in_object(slot, I::iid, &object);
    v = Ptr<I>::adopt(static_cast<I*>(object));
    return hr;
  }
  static void store(DispatchCall&, std::uint16_t, Storage&) {}
};
template <Interface I>
struct In<Ptr<I>> : InObject<I> {
  static Ptr<I>& pass(Ptr<I>& v) { return v; }
};
template <Interface I>
struct In<I*> : InObject<I> {
  static I* pass(Ptr<I>& v) { return v.get(); }
};

template <class T>
struct Out {
  using Storage = T;
  static HRESULT load(DispatchCall& c, std::uint16_t slot, T& v) { return c.in_out(slot, v); }
  static T* pass(T& v) { return &v; }
  static void store(DispatchCall& c, std::uint16_t slot, T& v) { c.out(slot, Variant(v)); }
};
template <>
struct Out<Variant> {
  using Storage = Variant;
  static HRESULT load(DispatchCall& c, std::uint16_t slot, Variant& v) { return c.in(slot, v); }
  static Variant* pass(Variant& v) { return &v; }
  static void store(DispatchCall& c, std::uint16_t slot, Variant& v) { c.out(slot, std::move(v)); }
};
template <Interface I>
struct OutObject {
  using Storage = Ptr<I>;
  static HRESULT load(DispatchCall&, std::uint16_t, Storage&) { return S_OK; }
  static void store(DispatchCall& c, std::uint16_t slot, Storage& v) {
    c.out(slot, DispatchCall::object_value(v.get()));
  }
};
template <Interface I>
struct Out<I*> : OutObject<I> {
  static I** pass(Ptr<I>& v) { return v.put(); }
};
template <Interface I>
struct Out<Ptr<I>> : OutObject<I> {
  static Ptr<I>* pass(Ptr<I>& v) { return &v; }
};

template <class P>
using Binder = std::conditional_t<is_out_param<P>, Out<std::remove_pointer_t<P>>, In<std::remove_cvref_t<P>>>;

template <class F>
struct Signature;
template <class C, class... P>
struct Signature<HRESULT (C::*)(P...)> {
  using Class = C;
  using Params = std::tuple<P...>;
  static constexpr std::size_t arity = sizeof...(P);
  static constexpr std::array<bool, sizeof...(P)> out{is_out_param<P>...};
  // Parameters a caller may leave out by their type alone.
  static constexpr std::array<bool, sizeof...(P)> optional_type{is_std_optional<std::remove_cvref_t<P>>...};
  static constexpr std::array<bool, sizeof...(P)> variant_value{
      std::is_same_v<std::remove_cvref_t<P>, Variant>...};
};

// Where each parameter's argument sits, and how many arguments the member takes.
template <std::size_t N>
struct Layout {
  std::array<std::uint16_t, N> slot{};
  std::uint16_t max_args = 0;
  int retval = -1;
};

template <class S>
constexpr Layout<S::arity> layout(bool has_retval) {
  Layout<S::arity> l;
  if (has_retval)
    for (std::size_t k = 0; k < S::arity; ++k)
      if (S::out[k]) l.retval = static_cast<int>(k);
  for (std::size_t k = 0; k < S::arity; ++k)
    l.slot[k] = static_cast<int>(k) == l.retval ? DispatchCall::kRetval : l.max_args++;
  return l;
}

// Arguments up to and including the last one that may not be left out.
template <class S>
constexpr std::uint16_t min_args(const Layout<S::arity>& l, OptionalFrom opt) {
  std::uint16_t min = 0;
  bool trailing_variants = true;
  for (std::size_t k = S::arity; k-- > 0;) {
    if (l.slot[k] == DispatchCall::kRetval) continue;
    trailing_variants = trailing_variants && S::variant_value[k];
    bool optional = S::optional_type[k] || trailing_variants || (opt.first >= 0 && l.slot[k] >= opt.first);
    if (!optional) {
      min = static_cast<std::uint16_t>(l.slot[k] + 1);
      break;
    }
  }
  return min;
}

template <auto Member, std::uint16_t Kind, bool Retval = Kind == DISPATCH_METHOD || Kind == DISPATCH_PROPERTYGET>
struct Invoker {
  using S = Signature<decltype(Member)>;
  using C = typename S::Class;
  static_assert(std::is_base_of_v<IDispatch, C>, "a dispatch member belongs to an automation interface");
  static_assert(!Retval || Kind == DISPATCH_METHOD || Kind == DISPATCH_PROPERTYGET,
                "only a method or a get returns a value");
  static constexpr bool has_retval = Retval;
  static constexpr auto kLayout = layout<S>(has_retval);
  static_assert(has_retval || kLayout.max_args == S::arity, "a property put takes no out parameter");
  static_assert(Kind != DISPATCH_PROPERTYGET || kLayout.retval >= 0, "a property get needs an out parameter");

  template <std::size_t K>
  using B = Binder<std::tuple_element_t<K, typename S::Params>>;

  static HRESULT invoke(IDispatch* self, DispatchCall& c) { return call(self, c, std::make_index_sequence<S::arity>{}); }

  template <std::size_t... K>
  static HRESULT call(IDispatch* self, DispatchCall& c, std::index_sequence<K...>) {
    std::tuple<typename B<K>::Storage...> values;
    HRESULT hr = S_OK;
    ((hr = failed(hr) ? hr : B<K>::load(c, kLayout.slot[K], std::get<K>(values))), ...);
    if (failed(hr)) return hr;
    hr = (static_cast<C*>(self)->*Member)(B<K>::pass(std::get<K>(values))...);
    c.member_returned(hr);
    (B<K>::store(c, kLayout.slot[K], std::get<K>(values)), ...);
    return hr;
  }

  static constexpr std::uint32_t out_args() {
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < S::arity; ++k)
      if (S::out[k] && kLayout.slot[k] != DispatchCall::kRetval) mask |= 1u << kLayout.slot[k];
    return mask;
  }

  static constexpr DispatchEntry entry(std::string_view name, DispId id, EntryOptions o) {
    return DispatchEntry{name,   id,         Kind, min_args<S>(kLayout, o.optional), kLayout.max_args, &invoke,
                         out_args(), has_retval && kLayout.retval >= 0, o.params};
  }
};

// Rows of one table entry, tagged with the interface their members belong to.
template <class C, std::size_t N>
struct Rows {
  std::array<DispatchEntry, N> entries;
};

template <auto Member>
using ClassOf = typename Signature<decltype(Member)>::Class;

constexpr std::size_t count_names(std::string_view names) {
  return names.empty() ? 0 : static_cast<std::size_t>(std::count(names.begin(), names.end(), ',')) + 1;
}

// A table is rejected at compile time when a name or an identifier is ambiguous, or when
// parameter names do not match the parameters.
template <std::size_t N>
consteval void check_table(const std::array<DispatchEntry, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].name.empty()) throw "dispatch table: a member without a name";
    if (rows[i].max_args > 32) throw "dispatch table: more than 32 parameters";
    const bool put = rows[i].kind == DISPATCH_PROPERTYPUT || rows[i].kind == DISPATCH_PROPERTYPUTREF;
    if (!rows[i].params.empty() && count_names(rows[i].params) + (put ? 1 : 0) != rows[i].max_args)
      throw "dispatch table: the parameter names do not match the parameters";
    for (std::size_t j = 0; j < i; ++j) {
      const auto &a = rows[i], &b = rows[j];
      if (ascii::equals_nocase(a.name, b.name) != (a.id == b.id)) throw "dispatch table: a name and its DISPID disagree";
      if (a.id == b.id && (a.kind == b.kind || a.kind == DISPATCH_METHOD || b.kind == DISPATCH_METHOD))
        throw "dispatch table: a DISPID is bound twice";
    }
  }
}

}  // namespace detail

// A table of an interface's members, made by dispatch_table.
template <Interface I, std::size_t N>
struct DispatchTable {
  using interface_type = I;
  std::array<DispatchEntry, N> entries;
  constexpr std::span<const DispatchEntry> rows() const { return entries; }
};

// Each takes the options optional_from(n) and params("...") after the DISPID. The
// parameter names of a property name its index parameters; a put takes its value after them.
template <auto Method, class... Options>
constexpr auto method(std::string_view name, DispId id, Options... options) {
  return detail::Rows<detail::ClassOf<Method>, 1>{
      {detail::Invoker<Method, DISPATCH_METHOD>::entry(name, id, detail::entry_options(options...))}};
}

// A method without [out,retval]: every out parameter is an [out] argument, and the call
// returns nothing (as GetWaveformData hands back both arrays through its arguments).
template <auto Method, class... Options>
constexpr auto method_without_retval(std::string_view name, DispId id, Options... options) {
  return detail::Rows<detail::ClassOf<Method>, 1>{
      {detail::Invoker<Method, DISPATCH_METHOD, false>::entry(name, id, detail::entry_options(options...))}};
}

// A property with its get and, unless it is read-only, its put.
template <auto Get, auto Put = nullptr, class... Options>
constexpr auto property(std::string_view name, DispId id, Options... options) {
  auto o = detail::entry_options(options...);
  auto get = detail::Invoker<Get, DISPATCH_PROPERTYGET>::entry(name, id, o);
  if constexpr (std::is_null_pointer_v<decltype(Put)>) {
    return detail::Rows<detail::ClassOf<Get>, 1>{{get}};
  } else {
    return detail::Rows<detail::ClassOf<Get>, 2>{
        {get, detail::Invoker<Put, DISPATCH_PROPERTYPUT>::entry(name, id, o)}};
  }
}

// A write-only property.
template <auto Put, class... Options>
constexpr auto property_put(std::string_view name, DispId id, Options... options) {
  return detail::Rows<detail::ClassOf<Put>, 1>{{detail::Invoker<Put, DISPATCH_PROPERTYPUT>::entry(
      name, id, detail::entry_options(options...))}};
}

// Assignment of an object by reference (Set x.Name = obj); lives beside the property's
// get and put under the same name and DISPID.
template <auto PutRef, class... Options>
constexpr auto property_putref(std::string_view name, DispId id, Options... options) {
  return detail::Rows<detail::ClassOf<PutRef>, 1>{{detail::Invoker<PutRef, DISPATCH_PROPERTYPUTREF>::entry(
      name, id, detail::entry_options(options...))}};
}

template <Interface I, class... C, std::size_t... N>
consteval auto dispatch_table(detail::Rows<C, N>... rows) {
  static_assert((std::is_base_of_v<C, I> && ...), "every member must belong to the table's interface");
  DispatchTable<I, (N + ... + 0)> table{};
  std::size_t next = 0;
  ((std::copy(rows.entries.begin(), rows.entries.end(), table.entries.begin() + next), next += N), ...);
  detail::check_table(table.entries);
  return table;
}

// Base of an object whose interfaces are automation interfaces: QueryInterface and
// reference counting from Object, the IDispatch slots from the table. An object with
// several dual interfaces answers IDispatch through the first one, whose table this is.
template <const auto& Table, Interface... Others>
class DispatchObject : public Object<typename std::remove_cvref_t<decltype(Table)>::interface_type, Others...> {
  using Default = typename std::remove_cvref_t<decltype(Table)>::interface_type;

 public:
  // The one type information is the table itself, as IDispatchMembers.
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t, void** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return dispatch_members(Table.rows(), info);
  }
  HRESULT GetIDsOfNames(std::string_view name, DispId* id) override {
    return dispatch_id_of(Table.rows(), name, id);
  }
  HRESULT Invoke(DispId id, std::uint16_t flags, Variant* args, std::uint32_t arg_count, Variant* result) override {
    IDispatch* self = static_cast<Default*>(this);
    return dispatch_invoke(Table.rows(), self, id, flags, args, arg_count, result);
  }
};

}  // namespace com
