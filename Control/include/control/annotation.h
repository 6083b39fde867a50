// Annotation and AnnotationRoot: the nodes of the item trees that say what a data transfer
// writes beside the waveform. A root node (a group, or an item with options) holds its
// children in a keyed collection; a leaf is an item or an option. Both take any value
// that converts: a put that does not convert fails and leaves the node as it was.
#pragma once

#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace control {

struct IAnnotation : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{6F2A9C31-4B7D-4E15-8A03-2C9D1E5B7A61}");
  using base = com::IDispatch;

  virtual com::HRESULT get_name(com::Variant* name) = 0;             // 7
  virtual com::HRESULT put_name(const com::Variant& name) = 0;       // 8
  virtual com::HRESULT get_enabled(com::Variant* enabled) = 0;       // 9
  virtual com::HRESULT put_enabled(const com::Variant& enabled) = 0;  // 10
};

struct IAnnotationRoot : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{6F2A9C31-4B7D-4E15-8A03-2C9D1E5B7A62}");
  using base = com::IDispatch;

  virtual com::HRESULT get_enabled(com::Variant* enabled) = 0;              // 7
  virtual com::HRESULT put_enabled(const com::Variant& enabled) = 0;        // 8
  virtual com::HRESULT get_name(com::Variant* name) = 0;                    // 9
  virtual com::HRESULT put_name(const com::Variant& name) = 0;              // 10
  virtual com::HRESULT get_annotations(com::Variant* annotations) = 0;      // 11
  virtual com::HRESULT put_annotations(const com::Variant& annotations) = 0;  // 12
};

inline constexpr auto kAnnotationTable = com::dispatch_table<IAnnotation>(
    com::property<&IAnnotation::get_name, &IAnnotation::put_name>("name", 1),
    com::property<&IAnnotation::get_enabled, &IAnnotation::put_enabled>("enabled", 2));

inline constexpr auto kAnnotationRootTable = com::dispatch_table<IAnnotationRoot>(
    com::property<&IAnnotationRoot::get_enabled, &IAnnotationRoot::put_enabled>("enabled", 1),
    com::property<&IAnnotationRoot::get_name, &IAnnotationRoot::put_name>("name", 2),
    com::property<&IAnnotationRoot::get_annotations, &IAnnotationRoot::put_annotations>("annotations", 3));

// The name and flag every node has, with the conversions of their puts.
class NodeState {
 public:
  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  [[nodiscard]] com::HRESULT set_name(const com::Variant& name);
  [[nodiscard]] com::HRESULT set_enabled(const com::Variant& enabled);

 private:
  std::string name_;
  bool enabled_ = true;
};

class Annotation : public com::DispatchObject<kAnnotationTable> {
 public:
  const NodeState& state() const { return state_; }

  com::HRESULT get_name(com::Variant* name) override;
  com::HRESULT put_name(const com::Variant& name) override;
  com::HRESULT get_enabled(com::Variant* enabled) override;
  com::HRESULT put_enabled(const com::Variant& enabled) override;

 private:
  NodeState state_;
};

class AnnotationRoot : public com::DispatchObject<kAnnotationRootTable> {
 public:
  const NodeState& state() const { return state_; }
  // The children; empty once the owner has let go of them.
  const com::Ptr<com::ICollection>& annotations() const { return annotations_; }

  com::HRESULT get_enabled(com::Variant* enabled) override;
  com::HRESULT put_enabled(const com::Variant& enabled) override;
  com::HRESULT get_name(com::Variant* name) override;
  com::HRESULT put_name(const com::Variant& name) override;
  com::HRESULT get_annotations(com::Variant* annotations) override;
  // A collection, or Nothing (an empty variant or no object) to let go of the children.
  com::HRESULT put_annotations(const com::Variant& annotations) override;

 private:
  NodeState state_;
  com::Ptr<com::ICollection> annotations_ = com::Ptr<com::ICollection>(com::make<com::Collection>());
};

}  // namespace control
