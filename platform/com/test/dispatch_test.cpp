/*
 * Tests a table-driven IDispatch: a dispatch table built from member pointers maps names and
 * DISPIDs to IProbe's methods and property accessors, and DispatchObject answers GetIDsOfNames,
 * Invoke and type information from it. Probe records its inputs in public fields. Tests invoke it
 * through the call helper, then inspect those fields, the written-back arguments and the error
 * info. The cases cover name lookup in any case, argument counting and conversion, optional and
 * in/out parameters, retval results, object arguments, property kinds, a second interface, and the
 * client helpers. Each test starts with the thread's error info cleared.
 */
#include "com/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"

namespace {

using com::HRESULT;
using com::Variant;

struct IProbe : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{5E0C1A10-7A41-4B7E-9D0B-1F6A2C3D4E01}");
  using base = com::IDispatch;
  // Per the table, channel is argument 1, errorMsg is an optional in/out argument 2, and value
  // becomes the retval.
  virtual HRESULT VPP(std::int32_t channel, Variant* errorMsg, double* value) = 0;
  virtual HRESULT get_Timeout(std::int32_t* ms) = 0;
  virtual HRESULT put_Timeout(std::int32_t ms) = 0;
  virtual HRESULT Connect(const std::string& name, const Variant& progId) = 0;
  virtual HRESULT get_Serial(std::string* serial) = 0;
  virtual HRESULT Scale(double x, std::optional<double> factor, std::int16_t* rounded, double* result) = 0;
  virtual HRESULT get_Enabled(com::VariantBool* on) = 0;
  virtual HRESULT put_Enabled(com::VariantBool on) = 0;
  // The Ptr out parameter becomes the retval, so the previously attached object comes back as the
  // call's result.
  virtual HRESULT Attach(IProbe* other, com::Ptr<IProbe>* previous) = 0;
  virtual HRESULT Fail(std::int32_t how) = 0;
  virtual HRESULT Describe(std::int16_t a, std::uint8_t b, float c, bool d, com::Date e, std::string* text) = 0;
  virtual HRESULT get_Partner(IProbe** partner) = 0;
  virtual HRESULT putref_Partner(IProbe* partner) = 0;
};

// A second interface that Probe implements; its IDispatch side answers from kProbeTable, so Ping
// has no name there.
struct IExtra : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{5E0C1A10-7A41-4B7E-9D0B-1F6A2C3D4E02}");
  using base = com::IDispatch;
  virtual HRESULT Ping(std::int32_t* pong) = 0;
};

// DISPIDs run from 1 to 10. optional_from(1) makes VPP's arguments from the second one on
// optional, giving "1 to 2". params supplies the names that param_names returns with their blanks
// trimmed. Partner is listed twice under DISPID 10, as a get and as a putref, so a plain put of it
// is not found.
inline constexpr auto kProbeTable = com::dispatch_table<IProbe>(
    com::method<&IProbe::VPP>("VPP", 1, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::property<&IProbe::get_Timeout, &IProbe::put_Timeout>("Timeout", 2),
    com::method<&IProbe::Connect>("Connect", 3),
    com::property<&IProbe::get_Serial>("Serial", 4),
    com::method<&IProbe::Scale>("Scale", 5, com::params(" X ,Factor,Rounded")),
    com::property<&IProbe::get_Enabled, &IProbe::put_Enabled>("Enabled", 6),
    com::method<&IProbe::Attach>("Attach", 7),
    com::method<&IProbe::Fail>("Fail", 8),
    com::method<&IProbe::Describe>("Describe", 9),
    com::property<&IProbe::get_Partner>("Partner", 10),
    com::property_putref<&IProbe::putref_Partner>("Partner", 10));

// The code Fail reports; tests expect Invoke to pass it through unchanged.
constexpr HRESULT kDeviceError = com::IO_E_FAILED;

class Probe : public com::DispatchObject<kProbeTable, IExtra> {
 public:
  HRESULT VPP(std::int32_t channel, Variant* errorMsg, double* value) override {
    // The incoming value is kept before it is overwritten, so tests can see a missing argument
    // arrive as missing.
    last_message = *errorMsg;
    *errorMsg = Variant("channel " + std::to_string(channel));
    *value = channel * 1.5;
    return com::S_OK;
  }
  HRESULT get_Timeout(std::int32_t* ms) override {
    *ms = timeout;
    return com::S_OK;
  }
  HRESULT put_Timeout(std::int32_t ms) override {
    timeout = ms;
    return com::S_OK;
  }
  HRESULT Connect(const std::string& name, const Variant& progId) override {
    connected = name;
    last_message = progId;
    return com::S_OK;
  }
  HRESULT get_Serial(std::string* serial) override {
    *serial = "SN-1";
    return com::S_OK;
  }
  HRESULT Scale(double x, std::optional<double> factor, std::int16_t* rounded, double* result) override {
    *result = x * factor.value_or(10.0);
    *rounded = static_cast<std::int16_t>(*rounded + std::lround(*result));
    return com::S_OK;
  }
  HRESULT get_Enabled(com::VariantBool* on) override {
    *on = enabled;
    return com::S_OK;
  }
  HRESULT put_Enabled(com::VariantBool on) override {
    enabled = on;
    return com::S_OK;
  }
  HRESULT Attach(IProbe* other, com::Ptr<IProbe>* previous) override {
    *previous = attached;
    // A null other clears the attachment; the old one has already been handed to previous.
    attached = com::Ptr<IProbe>(other);
    return com::S_OK;
  }
  HRESULT Fail(std::int32_t how) override {
    // A thrown exception tests how Invoke turns exceptions into E_FAIL; any other value reports
    // kDeviceError with a description and source.
    if (how == 0) throw std::runtime_error("wire broke");
    return com::report_error(kDeviceError, "Device not responding.", "Probe");
  }
  HRESULT Describe(std::int16_t a, std::uint8_t b, float c, bool d, com::Date e, std::string* text) override {
    *text = std::to_string(a) + "|" + std::to_string(b) + "|" + std::to_string(c) + "|" + (d ? "T" : "F") + "|" +
            std::to_string(e.value);
    return com::S_OK;
  }
  HRESULT get_Partner(IProbe** partner) override {
    *partner = com::Ptr<IProbe>(attached).detach();
    return com::S_OK;
  }
  HRESULT putref_Partner(IProbe* partner) override {
    attached = com::Ptr<IProbe>(partner);
    return com::S_OK;
  }
  HRESULT Ping(std::int32_t* pong) override {
    *pong = 7;
    return com::S_OK;
  }

  // These defaults, 1000 and VARIANT_TRUE, are what the tests expect to read back before any put.
  std::int32_t timeout = 1000;
  com::VariantBool enabled = com::VARIANT_TRUE;
  std::string connected;
  Variant last_message;
  com::Ptr<IProbe> attached;
};

// Invoke by DISPID with the arguments in natural order.
HRESULT call(com::IDispatch* d, com::DispId id, std::uint16_t flags, std::vector<Variant>& args, Variant* result) {
  // The arguments go in exactly as the vector holds them; the count is narrowed to 32 bits for
  // Invoke.
  return d->Invoke(id, flags, args.data(), static_cast<std::uint32_t>(args.size()), result);
}

class dispatch_test : public ::testing::Test {
 protected:
  // Error info persists on the thread between tests, so it is cleared before each one.
  void SetUp() override { com::clear_error_info(); }
  com::Ptr<Probe> probe = com::make<Probe>();
  // The cast picks the IProbe side, which is the one that a query for IDispatch returns.
  com::IDispatch* disp = static_cast<IProbe*>(probe.get());
};

TEST_F(dispatch_test, finds_members_by_name_in_any_case) {
  for (auto name : {"VPP", "vpp", "Vpp", "vPp"}) {
    com::DispId id = 0;
    // Every spelling finds DISPID 1 because names match without regard to case.
    EXPECT_EQ(disp->GetIDsOfNames(name, &id), com::S_OK) << name;
    EXPECT_EQ(id, 1) << name;
  }
  com::DispId id = 0;
  EXPECT_EQ(disp->GetIDsOfNames("timeout", &id), com::S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(disp->GetIDsOfNames("VPPX", &id), com::DISP_E_UNKNOWNNAME);
  // A failed lookup also writes DISPID_UNKNOWN into the output.
  EXPECT_EQ(id, com::DISPID_UNKNOWN);
  EXPECT_EQ(disp->GetIDsOfNames("", &id), com::DISP_E_UNKNOWNNAME);
}

TEST_F(dispatch_test, method_returns_retval_and_leaves_optional_in_out_missing) {
  // Braces select the initializer-list constructor, so this is one argument holding 2, not two
  // empty Variants.
  std::vector<Variant> args{2};
  Variant result;
  ASSERT_EQ(call(disp, 1, com::DISPATCH_METHOD, args, &result), com::S_OK);
  // 2 × 1.5 = 3.0 arrives as the retval, and the omitted second argument reached the member as
  // missing.
  EXPECT_EQ(result, Variant(3.0));
  EXPECT_TRUE(probe->last_message.is_missing());
  // Passed explicitly as missing: the same, and the argument receives the text.
  args = {2, Variant::missing()};
  ASSERT_EQ(call(disp, 1, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_TRUE(probe->last_message.is_missing());
  // The vector slot itself receives the written-back text, because the missing value was passed in
  // place rather than by reference.
  EXPECT_EQ(args[1], Variant("channel 2"));
}

TEST_F(dispatch_test, in_out_argument_is_read_and_written_back_through_reference) {
  Variant message("before");
  // The text "4" converts to channel 4, and message is passed through a reference.
  std::vector<Variant> args{Variant("4"), Variant::by_ref(&message)};
  Variant result;
  ASSERT_EQ(call(disp, 1, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_EQ(probe->last_message, Variant("before"));
  EXPECT_EQ(message, Variant("channel 4"));
  // The slot stays a reference; the write went to message, not into the vector.
  EXPECT_TRUE(args[1].is_ref());
  EXPECT_EQ(result, Variant(6.0));
}

TEST_F(dispatch_test, typed_out_parameter_starts_from_argument_and_is_written_back) {
  std::int16_t start = 5;
  Variant rounded(start);
  // Factor is passed as missing, so the default of 10 applies; rounded starts at 5 and is passed
  // by reference.
  std::vector<Variant> args{1.24, Variant::missing(), Variant::by_ref(&rounded)};
  Variant result;
  ASSERT_EQ(call(disp, 5, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_EQ(result, Variant(12.4));
  // The written-back value keeps the I2 type of the referenced variant.
  EXPECT_EQ(rounded.type(), com::VarType::I2);
  EXPECT_EQ(*rounded.to_i2(), 17);
  // A value that cannot be an integer is refused before the member runs.
  rounded = Variant("many");
  args = {1.0, 2.0, Variant::by_ref(&rounded)};
  // The in/out value cannot convert, so the call fails and the referenced variant is left
  // untouched.
  EXPECT_EQ(call(disp, 5, com::DISPATCH_METHOD, args, &result), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(rounded, Variant("many"));
}

TEST_F(dispatch_test, property_get_and_put) {
  std::vector<Variant> none;
  Variant result;
  ASSERT_EQ(call(disp, 2, com::DISPATCH_PROPERTYGET, none, &result), com::S_OK);
  EXPECT_EQ(result, Variant(std::int32_t{1000}));
  // The text "2500" converts to the int32 that put_Timeout takes.
  std::vector<Variant> value{Variant("2500")};
  ASSERT_EQ(call(disp, 2, com::DISPATCH_PROPERTYPUT, value, nullptr), com::S_OK);
  EXPECT_EQ(probe->timeout, 2500);
  // Scripts ask for a property as method-or-get.
  ASSERT_EQ(call(disp, 2, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, none, &result), com::S_OK);
  EXPECT_EQ(result, Variant(std::int32_t{2500}));
}

TEST_F(dispatch_test, put_on_read_only_property_and_wrong_kinds_are_not_found) {
  struct Case {
    com::DispId id;
    std::uint16_t flags;
  } cases[] = {
      {4, com::DISPATCH_PROPERTYPUT},      // read-only
      {2, com::DISPATCH_PROPERTYPUTREF},   // no put by reference
      {1, com::DISPATCH_PROPERTYPUT},      // a method
      {2, com::DISPATCH_METHOD},           // a property is not a method
      {99, com::DISPATCH_METHOD},          // no such member
  };
  for (const auto& c : cases) {
    std::vector<Variant> args{Variant("x")};
    // Each combination is answered with DISP_E_MEMBERNOTFOUND, whatever the argument.
    EXPECT_EQ(call(disp, c.id, c.flags, args, nullptr), com::DISP_E_MEMBERNOTFOUND) << c.id << "/" << c.flags;
  }
  // None of the puts reached put_Timeout.
  EXPECT_EQ(probe->timeout, 1000);
}

TEST_F(dispatch_test, argument_faults_give_their_codes_and_name_the_argument) {
  struct Case {
    com::DispId id;
    std::uint16_t flags;
    std::vector<Variant> args;
    HRESULT expected;
    const char* described;
  } cases[] = {
      {1, com::DISPATCH_METHOD, {}, com::DISP_E_BADPARAMCOUNT, "'VPP' takes 1 to 2"},
      {1, com::DISPATCH_METHOD, {1, Variant(), 3}, com::DISP_E_BADPARAMCOUNT, "not 3"},
      {2, com::DISPATCH_PROPERTYPUT, {}, com::DISP_E_BADPARAMCOUNT, "'Timeout' takes 1"},
      {3, com::DISPATCH_METHOD, {}, com::DISP_E_BADPARAMCOUNT, "'Connect' takes 1 to 2"},
      {1, com::DISPATCH_METHOD, {Variant("four")}, com::DISP_E_TYPEMISMATCH, "Argument 1 of 'VPP' has the wrong type"},
      {1, com::DISPATCH_METHOD, {Variant(1e10)}, com::DISP_E_OVERFLOW, "Argument 1 of 'VPP' is out of range"},
      {1, com::DISPATCH_METHOD, {Variant::missing()}, com::DISP_E_PARAMNOTOPTIONAL, "Argument 1 of 'VPP' may not"},
      {9, com::DISPATCH_METHOD, {1, 2, 3.0, true, Variant("x")}, com::DISP_E_TYPEMISMATCH, "Argument 5"},
      {9, com::DISPATCH_METHOD, {1, 256, 3.0, true, 0.0}, com::DISP_E_OVERFLOW, "Argument 2"},
      {7, com::DISPATCH_METHOD, {Variant("not an object")}, com::DISP_E_TYPEMISMATCH, "Argument 1 of 'Attach'"},
  };
  // Argument numbers count from 1 in natural order. For example, 1e10 overflows the int32 channel,
  // and 256 overflows Describe's uint8 b. Each failure must leave a description containing the
  // case's fragment.
  for (auto& c : cases) {
    com::clear_error_info();
    Variant result;
    EXPECT_EQ(call(disp, c.id, c.flags, c.args, &result), c.expected) << c.described;
    auto info = com::take_error_info();
    ASSERT_TRUE(info) << c.described;
    EXPECT_NE(info->description.find(c.described), std::string::npos) << info->description;
    // A failed call writes no result.
    EXPECT_TRUE(result.is_empty());
  }
}

TEST_F(dispatch_test, trailing_variant_is_optional_and_text_converts) {
  // Only the name is given; the trailing Variant progId is optional and arrives as missing.
  std::vector<Variant> args{Variant("GPIB0::7")};
  ASSERT_EQ(call(disp, 3, com::DISPATCH_METHOD, args, nullptr), com::S_OK);
  EXPECT_EQ(probe->connected, "GPIB0::7");
  EXPECT_TRUE(probe->last_message.is_missing());
  // The integer 42 converts to the text "42", and Null is passed on as null, not as missing.
  args = {std::int32_t{42}, Variant::null()};
  ASSERT_EQ(call(disp, 3, com::DISPATCH_METHOD, args, nullptr), com::S_OK);
  EXPECT_EQ(probe->connected, "42");
  EXPECT_TRUE(probe->last_message.is_null());
}

TEST_F(dispatch_test, scalar_inputs_convert_by_automation_rules) {
  // "  -3 " parses despite the blanks, 2.5 goes to the uint8 as 2, "0.25" becomes the float 0.25,
  // VARIANT_TRUE becomes true, and the Date is passed as is.
  std::vector<Variant> args{Variant("  -3 "), 2.5, Variant("0.25"), com::VARIANT_TRUE, com::Date{2.5}};
  Variant result;
  ASSERT_EQ(call(disp, 9, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_EQ(result, Variant("-3|2|0.250000|T|2.500000"));  // 2.5 rounds half to even
}

TEST_F(dispatch_test, variant_bool_comes_back_as_bool_minus_one) {
  std::vector<Variant> none;
  Variant result;
  ASSERT_EQ(call(disp, 6, com::DISPATCH_PROPERTYGET, none, &result), com::S_OK);
  EXPECT_EQ(result.type(), com::VarType::Bool);
  // VARIANT_TRUE comes back typed as Bool and reads as -1 when converted to a 32-bit integer.
  EXPECT_EQ(*result.to_i4(), -1);
  // An int16 of 0 converts to VARIANT_FALSE.
  std::vector<Variant> off{std::int16_t{0}};
  ASSERT_EQ(call(disp, 6, com::DISPATCH_PROPERTYPUT, off, nullptr), com::S_OK);
  EXPECT_EQ(probe->enabled, com::VARIANT_FALSE);
}

TEST_F(dispatch_test, object_argument_and_object_result) {
  auto other = com::make<Probe>();
  com::Ptr<com::IDispatch> other_disp(static_cast<IProbe*>(other.get()));
  std::vector<Variant> args{Variant(other_disp)};
  Variant result;
  ASSERT_EQ(call(disp, 7, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_EQ(probe->attached.get(), static_cast<IProbe*>(other.get()));
  EXPECT_EQ(result.type(), com::VarType::Dispatch);
  // The result is typed Dispatch but holds a null pointer.
  EXPECT_FALSE(*result.to_dispatch());  // nothing was attached before
  // Nothing is a valid object; the previous one comes back as Dispatch.
  args = {Variant(com::Ptr<com::IDispatch>())};
  ASSERT_EQ(call(disp, 7, com::DISPATCH_METHOD, args, &result), com::S_OK);
  EXPECT_FALSE(probe->attached);
  EXPECT_EQ(result.to_dispatch()->get(), other_disp.get());
}

TEST_F(dispatch_test, object_property_is_set_by_reference_only) {
  auto other = com::make<Probe>();
  com::Ptr<com::IDispatch> other_disp(static_cast<IProbe*>(other.get()));
  std::vector<Variant> args{Variant(other_disp)};
  // The object is set through putref, then read back by a lower-case name through the get of the
  // same DISPID.
  ASSERT_EQ(call(disp, 10, com::DISPATCH_PROPERTYPUTREF, args, nullptr), com::S_OK);
  EXPECT_EQ(probe->attached.get(), static_cast<IProbe*>(other.get()));
  auto partner = com::get_property(disp, "partner");
  ASSERT_TRUE(partner);
  EXPECT_EQ(partner->to_dispatch()->get(), other_disp.get());
  // A plain put of the same member is not offered.
  EXPECT_EQ(call(disp, 10, com::DISPATCH_PROPERTYPUT, args, nullptr), com::DISP_E_MEMBERNOTFOUND);
}

TEST_F(dispatch_test, member_failure_passes_through_with_its_error_info) {
  std::vector<Variant> args{1};
  Variant result(5);
  // The member's own failure code passes through Invoke, together with the error info it reported.
  EXPECT_EQ(call(disp, 8, com::DISPATCH_METHOD, args, &result), kDeviceError);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "Device not responding.");
  EXPECT_EQ(info->source, "Probe");
  // A member that throws becomes a failure code, not an unwinding caller.
  args = {0};
  EXPECT_EQ(call(disp, 8, com::DISPATCH_METHOD, args, &result), com::E_FAIL);
  // The exception's message ends up in the error info description.
  EXPECT_NE(com::take_error_info()->description.find("wire broke"), std::string::npos);
}

TEST_F(dispatch_test, second_dual_interface_answers_through_the_default_table) {
  // A query for IDispatch gives the IProbe side, the same pointer as disp.
  com::Ptr<com::IDispatch> via_query = probe.query<com::IDispatch>();
  EXPECT_EQ(via_query.get(), disp);
  com::IDispatch* extra = static_cast<IExtra*>(probe.get());
  com::DispId id = 0;
  // The IExtra side resolves names from the default table, which has Timeout but no Ping.
  EXPECT_EQ(extra->GetIDsOfNames("Timeout", &id), com::S_OK);
  EXPECT_EQ(extra->GetIDsOfNames("Ping", &id), com::DISP_E_UNKNOWNNAME);
}

TEST_F(dispatch_test, members_are_described_through_type_information) {
  // Seeded with 9 to show that the call overwrites it.
  std::uint32_t count = 9;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), com::S_OK);
  EXPECT_EQ(count, 1u);
  void* info = &count;
  // The count is 1, so index 1 is past the end; the output pointer, seeded non-null, is set to
  // null.
  EXPECT_EQ(disp->GetTypeInfo(1, 0, &info), com::DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);
  // The second interface describes the default table too, as it answers from it.
  auto rows = com::members_of(static_cast<IExtra*>(probe.get()));
  ASSERT_TRUE(rows);
  // There is one row per table entry, including both Partner rows.
  ASSERT_EQ(rows->size(), kProbeTable.entries.size());
  const auto& vpp = (*rows)[0];
  EXPECT_EQ(vpp.name, "VPP");
  // out_args has bit i set for each in/out argument i, counted from 0: ErrorMsg is argument 1,
  // giving 0b10. The retval is flagged separately and not counted.
  EXPECT_EQ(vpp.out_args, 0b10u);
  EXPECT_TRUE(vpp.retval);
  EXPECT_EQ(com::param_names(vpp), (std::vector<std::string_view>{"Channel", "ErrorMsg"}));
  // Scale: an optional input, an in/out and the retval; names trimmed of blanks.
  const auto& scale = *std::find_if(rows->begin(), rows->end(), [](auto& e) { return e.name == "Scale"; });
  // Rounded is argument 2, giving 0b100, while the result is the retval.
  EXPECT_EQ(scale.out_args, 0b100u);
  EXPECT_EQ(com::param_names(scale), (std::vector<std::string_view>{"X", "Factor", "Rounded"}));
  // A put and a method without a retval; no names given.
  const auto& put = *std::find_if(rows->begin(), rows->end(), [](auto& e) { return e.kind == com::DISPATCH_PROPERTYPUT; });
  EXPECT_FALSE(put.retval);
  EXPECT_TRUE(com::param_names(put).empty());
  const auto& connect = *std::find_if(rows->begin(), rows->end(), [](auto& e) { return e.name == "Connect"; });
  EXPECT_EQ(connect.out_args, 0u);
  EXPECT_FALSE(connect.retval);
  // The description outlives the object it came from: the table is static.
  auto orphan = com::make<Probe>();
  auto kept = com::members_of(static_cast<IProbe*>(orphan.get()));
  // The rows are still readable after the object that produced them has been released.
  orphan.reset();
  EXPECT_EQ((*kept)[1].name, "Timeout");
  // A null object gives E_POINTER instead of rows.
  EXPECT_EQ(com::members_of(nullptr).hr(), com::E_POINTER);
}

TEST_F(dispatch_test, client_calls_by_name) {
  // A lower-case name works here too, and the retval 2 × 1.5 = 3.0 is the result.
  auto vpp = com::call_method(disp, "vpp", {2});
  ASSERT_TRUE(vpp);
  EXPECT_EQ(*vpp, Variant(3.0));
  Variant message;
  ASSERT_TRUE(com::call_method(disp, "VPP", {3, Variant::by_ref(&message)}));
  EXPECT_EQ(message, Variant("channel 3"));
  EXPECT_EQ(com::put_property(disp, "Timeout", 750), com::S_OK);
  EXPECT_EQ(*com::get_property(disp, "TIMEOUT"), Variant(std::int32_t{750}));
  // Serial has only a get, so a put through the client is not found.
  EXPECT_EQ(com::put_property(disp, "Serial", "x"), com::DISP_E_MEMBERNOTFOUND);
  auto unknown = com::invoke(disp, "Frobnicate", com::DISPATCH_METHOD);
  EXPECT_EQ(unknown.hr(), com::DISP_E_UNKNOWNNAME);
  // The unknown name fails at lookup, and the error info names it.
  EXPECT_NE(com::take_error_info()->description.find("Frobnicate"), std::string::npos);
  // A null object is refused with E_POINTER before any lookup.
  EXPECT_EQ(com::call_method(nullptr, "VPP").hr(), com::E_POINTER);
}

}  // namespace
