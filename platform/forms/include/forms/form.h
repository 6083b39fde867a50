// A form: a control whose type name is its class name, with the life of a dialog: load,
// show (modal until it hides or unloads), query-unload and unload.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control.h"

namespace forms {

class UiServices;

// Why a form is asked to unload, as the query-unload event tells it.
enum class UnloadMode { ControlMenu = 0, Code = 1 };

class Form : public Control {
 public:
  explicit Form(std::string class_name, std::string name = {});

  // Every control of the form at any depth (controls inside frames included), in the
  // order they were added.
  std::vector<Control*> controls() const;
  // A control by name; null when there is none.
  Control* find(std::string_view name) const;
  Control& at(std::string_view name) const;  // throws std::out_of_range

  bool loaded() const { return loaded_; }
  // Fires load the first time.
  void load();
  // Loads the form, shows it and hands it to the UI services, which return when the form
  // has been hidden or unloaded; a form still shown afterwards is reported to them.
  void show_modal(UiServices& ui);
  bool shown_modal() const { return modal_; }
  void hide();
  // Asks query-unload and unload; true when the form is gone, false when an event
  // handler cancelled.
  bool unload(UnloadMode mode = UnloadMode::Code);

  std::function<void()> on_load;
  std::function<void(bool& cancel, UnloadMode mode)> on_query_unload;
  std::function<void(bool& cancel)> on_unload;

 private:
  bool loaded_ = false;
  bool modal_ = false;
};

}  // namespace forms
