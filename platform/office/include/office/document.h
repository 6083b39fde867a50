// A document of the word-processor application, over its .docx file, and its Shapes. The
// document also holds the toolbar control's saved properties (IControlContainer).
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/control_container.h"
#include "office/document_file.h"
#include "office/shape.h"

namespace office {

class Documents;

struct IShapes : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{093DE24A-4523-4923-9E5B-F2D195032132}");
  using base = com::IDispatch;

  // The picture goes after the document's content, not linked, saved with it; left, top and
  // the anchor are taken and not used, width and height (points) set its size.
  virtual com::HRESULT AddPicture(const std::string& file, const com::Variant& link_to_file,
                                  const com::Variant& save_with_document, const com::Variant& left,
                                  const com::Variant& top, const com::Variant& width, const com::Variant& height,
                                  const com::Variant& anchor,
                                  IShape** shape) = 0;  // 7
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 8
};

struct IDocument : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{1B5AFE7C-DD8C-4F91-A620-89206070983D}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_FullName(std::string* name) = 0;  // 8
  virtual com::HRESULT get_Path(std::string* path) = 0;  // 9
  virtual com::HRESULT get_Shapes(IShapes** shapes) = 0;  // 10
  virtual com::HRESULT get_Saved(com::VariantBool* saved) = 0;  // 11
  virtual com::HRESULT Save() = 0;  // 12
  virtual com::HRESULT SaveAs(const std::string& file) = 0;  // 13
  virtual com::HRESULT Close(std::optional<com::VariantBool> save_changes) = 0;  // 14
  virtual com::HRESULT Activate() = 0;  // 15
  virtual com::HRESULT get_Application(com::IDispatch** application) = 0;  // 16
};

inline constexpr auto kShapesTable = com::dispatch_table<IShapes>(com::method<&IShapes::AddPicture>("AddPicture", 1),
                                                                  com::property<&IShapes::get_Count>("Count", 2));

inline constexpr auto kDocumentTable = com::dispatch_table<IDocument>(
    com::property<&IDocument::get_Name>("Name", com::DISPID_VALUE),
    com::property<&IDocument::get_FullName>("FullName", 1), com::property<&IDocument::get_Path>("Path", 2),
    com::property<&IDocument::get_Shapes>("Shapes", 3), com::property<&IDocument::get_Saved>("Saved", 4),
    com::method<&IDocument::Save>("Save", 5), com::method<&IDocument::SaveAs>("SaveAs", 6),
    com::method<&IDocument::Close>("Close", 7), com::method<&IDocument::Activate>("Activate", 8),
    com::property<&IDocument::get_Application>("Application", 9));

class Document : public com::DispatchObject<kDocumentTable, IControlContainer> {
 public:
  // name is what a document without a file is called ("Document1").
  Document(Documents* owner, DocumentFile file, std::string name)
      : owner_(owner), file_(std::move(file)), name_(std::move(name)) {}

  DocumentFile& file() { return file_; }
  std::string name() const;
  // The collection lets go of its documents when it goes.
  void forget_owner() { owner_ = nullptr; }

  com::HRESULT get_Name(std::string* name) override;
  com::HRESULT get_FullName(std::string* name) override;
  com::HRESULT get_Path(std::string* path) override;
  com::HRESULT get_Shapes(IShapes** shapes) override;
  com::HRESULT get_Saved(com::VariantBool* saved) override;
  com::HRESULT Save() override;
  com::HRESULT SaveAs(const std::string& file) override;
  // Without SaveChanges a document with unsaved changes stays open: nothing is lost silently.
  com::HRESULT Close(std::optional<com::VariantBool> save_changes) override;
  com::HRESULT Activate() override;
  com::HRESULT get_Application(com::IDispatch** application) override;

  com::HRESULT GetControlProperties(std::optional<com::PropertyBag>* bag) override;
  com::HRESULT SetControlProperties(const com::PropertyBag& bag) override;

 private:
  Documents* owner_;
  DocumentFile file_;
  std::string name_;
};

class DocumentShapes : public com::DispatchObject<kShapesTable> {
 public:
  explicit DocumentShapes(com::Ptr<Document> document) : document_(std::move(document)) {}

  com::HRESULT AddPicture(const std::string& file, const com::Variant& link_to_file,
                          const com::Variant& save_with_document, const com::Variant& left, const com::Variant& top,
                          const com::Variant& width, const com::Variant& height, const com::Variant& anchor,
                          IShape** shape) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  com::Ptr<Document> document_;
};

}  // namespace office
