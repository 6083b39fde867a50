/*
 * The word processor's automation application object. It owns the document, system, command bar,
 * template and add-in objects and hands them out as interface pointers. It also keeps window,
 * visibility and status bar settings that are only stored and returned. WordSystem holds the
 * cursor setting. Setters with a fixed range reject other values with E_INVALIDARG and a message,
 * and getters return E_POINTER for a null out-pointer.
 */
#include "office/word_application.h"

#include <fmt/format.h>

#include "collection_item.h"
#include "com/errorinfo.h"

namespace office {

com::HRESULT WordSystem::get_Cursor(std::int32_t* cursor) {
  if (!cursor) return com::E_POINTER;
  *cursor = cursor_;
  return com::S_OK;
}

com::HRESULT WordSystem::put_Cursor(std::int32_t cursor) {
  // Only 0 to 3 are accepted, as the message lists them; when a value is rejected, cursor_ keeps
  // its old value.
  if (cursor < 0 || cursor > 3)
    return com::report_error(com::E_INVALIDARG,
                             fmt::format("{} is no cursor: 0 waiting, 1 I-beam, 2 normal, 3 arrow", cursor), "office");
  cursor_ = cursor;
  return com::S_OK;
}

// Delegates with the current user's add-ins for the word processor host.
WordApplication::WordApplication() : WordApplication(AddIns::for_user(HostKind::word_processor)) {}

// bars_ and templates_ read addins_ in their initialisers. This works only because members are
// initialised in declaration order, so addins_ must stay declared before them. The template file
// lies in the folder of the add-ins list file.
WordApplication::WordApplication(com::Ptr<AddIns> addins)
    : addins_(std::move(addins)),
      bars_(com::make<CommandBars>(addins_)),
      templates_(com::make<Templates>(addins_, addins_->list_file().parent_path() / "Normal.dotm")) {
  // Gives the documents collection a back pointer to this application; the destructor clears it,
  // so the collection is not left holding a pointer to a destroyed application.
  documents_->set_application(this);
}

WordApplication::~WordApplication() { documents_->set_application(nullptr); }

com::HRESULT WordApplication::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = "Tessen ZDX Word Processor";
  return com::S_OK;
}

com::HRESULT WordApplication::get_ActiveDocument(IDocument** document) {
  if (!document) return com::E_POINTER;
  *document = nullptr;
  // The out-pointer was nulled first, so it stays null when no document is active.
  Document* active = documents_->active();
  if (!active) return com::report_error(com::E_FAIL, "no document is open", "office");
  // The caller receives its own reference, hence the AddRef before the pointer is handed out.
  active->AddRef();
  *document = active;
  return com::S_OK;
}

com::HRESULT WordApplication::get_Documents(IDocuments** documents) { return hand_out(documents_.get(), documents); }
com::HRESULT WordApplication::get_System(ISystem** system) { return hand_out(system_.get(), system); }

com::HRESULT WordApplication::get_StatusBar(std::string* text) {
  if (!text) return com::E_POINTER;
  *text = status_;
  return com::S_OK;
}

com::HRESULT WordApplication::put_StatusBar(const std::string& text) {
  status_ = text;
  return com::S_OK;
}

com::HRESULT WordApplication::get_DisplayStatusBar(com::VariantBool* shown) {
  if (!shown) return com::E_POINTER;
  *shown = com::to_variant_bool(status_shown_);
  return com::S_OK;
}

com::HRESULT WordApplication::put_DisplayStatusBar(com::VariantBool shown) {
  status_shown_ = com::is_true(shown);
  return com::S_OK;
}

com::HRESULT WordApplication::get_CommandBars(ICommandBars** bars) { return hand_out(bars_.get(), bars); }
com::HRESULT WordApplication::get_Templates(ITemplates** templates) { return hand_out(templates_.get(), templates); }
com::HRESULT WordApplication::get_AddIns(IAddIns** addins) { return hand_out(addins_.get(), addins); }

com::HRESULT WordApplication::get_Visible(com::VariantBool* visible) {
  if (!visible) return com::E_POINTER;
  *visible = com::to_variant_bool(visible_);
  return com::S_OK;
}

com::HRESULT WordApplication::put_Visible(com::VariantBool visible) {
  visible_ = com::is_true(visible);
  return com::S_OK;
}

com::HRESULT WordApplication::get_WindowState(std::int32_t* state) {
  if (!state) return com::E_POINTER;
  *state = window_state_;
  return com::S_OK;
}

com::HRESULT WordApplication::put_WindowState(std::int32_t state) {
  // Only states 0 to 2 are accepted; an invalid value leaves window_state_ unchanged.
  if (state < 0 || state > 2)
    return com::report_error(com::E_INVALIDARG,
                             fmt::format("{} is no window state: 0 normal, 1 maximized, 2 minimized", state), "office");
  window_state_ = state;
  return com::S_OK;
}

}  // namespace office
