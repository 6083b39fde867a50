/*
 * A form is the root of a control tree. It can be searched by control name, is loaded once, is
 * shown modally through UiServices, and unloads only if its handlers allow it.
 */
#include "forms/form.h"

#include <stdexcept>
#include <utility>

#include "forms/ui_services.h"

namespace forms {

namespace {

// Depth first, each parent before its children, in the order they were added.
void collect(const Control& c, std::vector<Control*>& out) {
  for (const auto& child : c.children()) {
    out.push_back(child.get());
    collect(*child, out);
  }
}

}  // namespace

Form::Form(std::string class_name, std::string name)
    : Control(class_name, name.empty() ? class_name : std::move(name)) {}

std::vector<Control*> Form::controls() const {
  std::vector<Control*> all;
  collect(*this, all);
  return all;
}

Control* Form::find(std::string_view name) const {
  for (auto* c : controls())
    if (c->name() == name) return c;
  return nullptr;
}

Control& Form::at(std::string_view name) const {
  if (auto* c = find(name)) return *c;
  throw std::out_of_range("form " + type_name() + " has no control " + std::string(name));
}

void Form::load() {
  if (loaded_) return;
  loaded_ = true;
  fire(on_load);
}

void Form::show_modal(UiServices& ui) {
  load();
  visible = true;
  modal_ = true;
  ui.run_modal(*this);
  // A modal run must end with the form hidden or unloaded; otherwise the services are told it was
  // left open.
  if (loaded_ && visible) ui.report_unexpected("form " + type_name() + " (\"" + caption() + "\") was left open");
  modal_ = false;
}

void Form::hide() { visible = false; }

bool Form::unload(UnloadMode mode) {
  if (!loaded_) return true;
  bool cancel = false;
  // Either handler may set cancel. on_unload runs only if on_query_unload did not cancel, and a
  // cancel leaves the form loaded and visible.
  if (on_query_unload) on_query_unload(cancel, mode);
  if (!cancel && on_unload) on_unload(cancel);
  if (cancel) return false;
  loaded_ = false;
  visible = false;
  return true;
}

}  // namespace forms
