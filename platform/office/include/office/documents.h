// The open documents of the word-processor application: new ones (Add) and .docx files
// (Open), the active one first in line for ActiveDocument.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "office/document.h"

namespace office {

struct IDocuments : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{2131294D-7D08-4866-8B0F-81A2BDCFCB9F}");
  using base = com::IDispatch;

  // Template, NewTemplate, DocumentType and Visible are taken and not used.
  virtual com::HRESULT Add(const com::Variant& template_name, const com::Variant& new_template,
                           const com::Variant& document_type, const com::Variant& visible, IDocument** added) = 0;  // 7
  virtual com::HRESULT Open(const std::string& file, IDocument** opened) = 0;  // 8
  virtual com::HRESULT get_Item(const com::Variant& index, IDocument** item) = 0;  // 9
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;  // 10
};

inline constexpr auto kDocumentsTable = com::dispatch_table<IDocuments>(
    com::method<&IDocuments::Add>("Add", 1), com::method<&IDocuments::Open>("Open", 2),
    com::property<&IDocuments::get_Item>("Item", com::DISPID_VALUE), com::property<&IDocuments::get_Count>("Count", 3));

class Documents : public com::DispatchObject<kDocumentsTable> {
 public:
  ~Documents() override;

  // The new or opened document becomes the active one; a file already open is found again.
  com::Ptr<Document> add();
  com::Result<com::Ptr<Document>> open(const std::filesystem::path& file);
  // Null when no document is open.
  Document* active() const { return active_; }
  void activate(Document* document) { active_ = document; }
  void remove(Document* document);
  const std::vector<com::Ptr<Document>>& items() const { return items_; }

  // The application the documents belong to; null once it has gone.
  com::IDispatch* application() const { return application_; }
  void set_application(com::IDispatch* application) { application_ = application; }

  com::HRESULT Add(const com::Variant& template_name, const com::Variant& new_template,
                   const com::Variant& document_type, const com::Variant& visible, IDocument** added) override;
  com::HRESULT Open(const std::string& file, IDocument** opened) override;
  // A 1-based position or a name.
  com::HRESULT get_Item(const com::Variant& index, IDocument** item) override;
  com::HRESULT get_Count(std::int32_t* count) override;

 private:
  std::vector<com::Ptr<Document>> items_;
  Document* active_ = nullptr;
  com::IDispatch* application_ = nullptr;
  unsigned new_documents_ = 0;
};

}  // namespace office
