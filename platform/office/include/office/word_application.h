// The word-processor application: its documents, the status bar and cursor the toolbar
// drives, and what its add-ins bring (AddIns, CommandBars, Templates). It answers only to
// its own application interface, so that a data connection tells it from the spreadsheet.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "office/addins.h"
#include "office/command_bars.h"
#include "office/documents.h"
#include "office/templates.h"

namespace office {

// The mouse pointer of the word processor: 0 waiting, 1 the I-beam, 2 normal.
struct ISystem : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{3423BFEA-2F00-4F2D-B188-392345539CC0}");
  using base = com::IDispatch;

  // The value uses the numbering given above: 0 waiting, 1 the I-beam, 2 normal.
  virtual com::HRESULT get_Cursor(std::int32_t* cursor) = 0;  // 7
  virtual com::HRESULT put_Cursor(std::int32_t cursor) = 0;  // 8
};

// Cursor is the only entry, under dispatch id 1, with both getter and setter, so late-bound
// callers can read and set the pointer.
inline constexpr auto kSystemTable = com::dispatch_table<ISystem>(
    com::property<&ISystem::get_Cursor, &ISystem::put_Cursor>("Cursor", 1));

// The System object of the word processor. It holds only the mouse pointer, which the application
// hands out through get_System.
class WordSystem : public com::DispatchObject<kSystemTable> {
 public:
  // Lets C++ code read the pointer without an HRESULT round trip. It gives the same value
  // get_Cursor reports.
  std::int32_t cursor() const { return cursor_; }
  com::HRESULT get_Cursor(std::int32_t* cursor) override;
  com::HRESULT put_Cursor(std::int32_t cursor) override;

 private:
  // Starts at 2, normal in ISystem's numbering, so a fresh application shows the normal pointer.
  std::int32_t cursor_ = 2;
};

// Being a separate interface with its own iid is what lets a data connection tell this application
// from the spreadsheet's.
struct IWordApplication : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{4AD865BF-943D-4D17-82D2-FA539806337B}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_ActiveDocument(IDocument** document) = 0;  // 8
  virtual com::HRESULT get_Documents(IDocuments** documents) = 0;  // 9
  virtual com::HRESULT get_System(ISystem** system) = 0;  // 10
  virtual com::HRESULT get_StatusBar(std::string* text) = 0;  // 11
  virtual com::HRESULT put_StatusBar(const std::string& text) = 0;  // 12
  virtual com::HRESULT get_DisplayStatusBar(com::VariantBool* shown) = 0;  // 13
  virtual com::HRESULT put_DisplayStatusBar(com::VariantBool shown) = 0;  // 14
  virtual com::HRESULT get_CommandBars(ICommandBars** bars) = 0;  // 15
  virtual com::HRESULT get_Templates(ITemplates** templates) = 0;  // 16
  virtual com::HRESULT get_AddIns(IAddIns** addins) = 0;  // 17
  virtual com::HRESULT get_Visible(com::VariantBool* visible) = 0;  // 18
  virtual com::HRESULT put_Visible(com::VariantBool visible) = 0;  // 19
  virtual com::HRESULT get_WindowState(std::int32_t* state) = 0;  // 20
  virtual com::HRESULT put_WindowState(std::int32_t state) = 0;  // 21
};

// Name carries DISPID_VALUE, so it is the default property: a late-bound read of the application
// object itself gives its name. Name, ActiveDocument, Documents, System, CommandBars, Templates
// and AddIns list only a getter, so a late-bound put of them has no setter to reach. Only
// StatusBar, DisplayStatusBar, Visible and WindowState can be written.
inline constexpr auto kWordApplicationTable = com::dispatch_table<IWordApplication>(
    com::property<&IWordApplication::get_Name>("Name", com::DISPID_VALUE),
    com::property<&IWordApplication::get_ActiveDocument>("ActiveDocument", 1),
    com::property<&IWordApplication::get_Documents>("Documents", 2),
    com::property<&IWordApplication::get_System>("System", 3),
    com::property<&IWordApplication::get_StatusBar, &IWordApplication::put_StatusBar>("StatusBar", 4),
    com::property<&IWordApplication::get_DisplayStatusBar, &IWordApplication::put_DisplayStatusBar>("DisplayStatusBar",
                                                                                                    5),
    com::property<&IWordApplication::get_CommandBars>("CommandBars", 6),
    com::property<&IWordApplication::get_Templates>("Templates", 7),
    com::property<&IWordApplication::get_AddIns>("AddIns", 8),
    com::property<&IWordApplication::get_Visible, &IWordApplication::put_Visible>("Visible", 9),
    com::property<&IWordApplication::get_WindowState, &IWordApplication::put_WindowState>("WindowState", 10));

// Each collection and System object is kept as a member pointer. get_Documents, get_System and the
// other getters hand out those objects, not new ones.
class WordApplication : public com::DispatchObject<kWordApplicationTable> {
 public:
  // With the user's add-ins of the word processor.
  WordApplication();
  // The add-in list given here is the one that CommandBars and Templates are views of.
  explicit WordApplication(com::Ptr<AddIns> addins);
  ~WordApplication() override;

  // These return references to the member pointers, valid only while this application lives.
  const com::Ptr<Documents>& documents() const { return documents_; }
  const com::Ptr<AddIns>& addins() const { return addins_; }
  const com::Ptr<CommandBars>& command_bars() const { return bars_; }
  const com::Ptr<Templates>& templates() const { return templates_; }
  const com::Ptr<WordSystem>& system() const { return system_; }
  // Refers to the member that put_StatusBar replaces, so a held reference sees each new text.
  const std::string& status_bar() const { return status_; }

  com::HRESULT get_Name(std::string* name) override;
  // Fails when no document is open.
  com::HRESULT get_ActiveDocument(IDocument** document) override;
  com::HRESULT get_Documents(IDocuments** documents) override;
  com::HRESULT get_System(ISystem** system) override;
  com::HRESULT get_StatusBar(std::string* text) override;
  com::HRESULT put_StatusBar(const std::string& text) override;
  com::HRESULT get_DisplayStatusBar(com::VariantBool* shown) override;
  com::HRESULT put_DisplayStatusBar(com::VariantBool shown) override;
  com::HRESULT get_CommandBars(ICommandBars** bars) override;
  com::HRESULT get_Templates(ITemplates** templates) override;
  com::HRESULT get_AddIns(IAddIns** addins) override;
  com::HRESULT get_Visible(com::VariantBool* visible) override;
  com::HRESULT put_Visible(com::VariantBool visible) override;
  com::HRESULT get_WindowState(std::int32_t* state) override;
  // 0 normal, 1 maximized, 2 minimized.
  com::HRESULT put_WindowState(std::int32_t state) override;

 private:
  // Members are initialised in declaration order. Declaring addins_ before bars_ and templates_
  // lets a constructor build both views from the add-in list it has already stored. Declaring it
  // after them would hand them an empty pointer.
  com::Ptr<AddIns> addins_;
  com::Ptr<CommandBars> bars_;
  com::Ptr<Templates> templates_;
  // documents_ and system_ have default initialisers, so both constructors create them without
  // naming them.
  com::Ptr<Documents> documents_ = com::make<Documents>();
  com::Ptr<WordSystem> system_ = com::make<WordSystem>();
  std::string status_;
  // The status bar starts shown.
  bool status_shown_ = true;
  // The application starts hidden until put_Visible shows it.
  bool visible_ = false;
  // Starts at 0, normal in put_WindowState's numbering.
  std::int32_t window_state_ = 0;
};

}  // namespace office
