/*
 * Gives annotation items and the annotation root the same name and enabled properties through one
 * NodeState, and lets the root also hold an optional collection of annotations. Each setter
 * follows a by-reference variant with deref, converts it, and stores the result only when the
 * conversion succeeds; otherwise it returns the conversion's HRESULT and leaves the stored value
 * as it was. Each getter refuses a null out pointer with E_POINTER before writing anything.
 */
#include "control/annotation.h"

#include <utility>

namespace control {

com::HRESULT NodeState::set_name(const com::Variant& name) {
  auto text = name.deref().to_text();
  if (!text) return text.hr();
  name_ = std::move(*text);
  return com::S_OK;
}

com::HRESULT NodeState::set_enabled(const com::Variant& enabled) {
  auto flag = enabled.deref().to_bool();
  if (!flag) return flag.hr();
  enabled_ = *flag;
  return com::S_OK;
}

namespace {

// Shared by both classes so that Annotation and AnnotationRoot read their NodeState the same way.
com::HRESULT read_name(const NodeState& state, com::Variant* name) {
  if (!name) return com::E_POINTER;
  *name = com::Variant(state.name());
  return com::S_OK;
}

com::HRESULT read_enabled(const NodeState& state, com::Variant* enabled) {
  if (!enabled) return com::E_POINTER;
  *enabled = com::Variant(state.enabled());
  return com::S_OK;
}

}  // namespace

com::HRESULT Annotation::get_name(com::Variant* name) { return read_name(state_, name); }
com::HRESULT Annotation::put_name(const com::Variant& name) { return state_.set_name(name); }
com::HRESULT Annotation::get_enabled(com::Variant* enabled) { return read_enabled(state_, enabled); }
com::HRESULT Annotation::put_enabled(const com::Variant& enabled) { return state_.set_enabled(enabled); }

com::HRESULT AnnotationRoot::get_enabled(com::Variant* enabled) { return read_enabled(state_, enabled); }
com::HRESULT AnnotationRoot::put_enabled(const com::Variant& enabled) { return state_.set_enabled(enabled); }
com::HRESULT AnnotationRoot::get_name(com::Variant* name) { return read_name(state_, name); }
com::HRESULT AnnotationRoot::put_name(const com::Variant& name) { return state_.set_name(name); }

com::HRESULT AnnotationRoot::get_annotations(com::Variant* annotations) {
  if (!annotations) return com::E_POINTER;
  *annotations = annotations_ ? com::Variant(com::Ptr<com::IDispatch>(annotations_)) : com::Variant();
  return com::S_OK;
}

// Three inputs clear the collection: an empty variant, or an object reference that is null. An
// object that does not answer for ICollection is refused with DISP_E_TYPEMISMATCH and keeps the
// old collection.
com::HRESULT AnnotationRoot::put_annotations(const com::Variant& annotations) {
  const com::Variant& v = annotations.deref();
  if (v.is_empty()) {
    annotations_.reset();
    return com::S_OK;
  }
  auto object = v.to_unknown();
  if (!object) return object.hr();
  if (!*object) {
    annotations_.reset();
    return com::S_OK;
  }
  com::Ptr<com::ICollection> collection;
  if (com::failed(com::query_interface(object->get(), collection))) return com::DISP_E_TYPEMISMATCH;
  annotations_ = std::move(collection);
  return com::S_OK;
}

}  // namespace control
