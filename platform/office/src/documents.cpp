/*
 * Keeps the open documents in order of adding, tracks the active one and serves the COM-style Add,
 * Open, Item and Count calls. add and open append a Document holding a pointer back to this
 * collection and make it active; remove and the destructor tell documents to forget that pointer,
 * since callers may still hold them. Opening a file that is already open returns that document
 * instead of a second one.
 */
#include "office/documents.h"

#include <algorithm>

#include <fmt/format.h>

#include "collection_item.h"
#include "com/ascii.h"
#include "com/errorinfo.h"

namespace office {

Documents::~Documents() {
  for (auto& document : items_) document->forget_owner();
}

com::Ptr<Document> Documents::add() {
  // The counter is raised before formatting, so the first new document is Document1; it never goes
  // down, so removing Document2 does not free its name.
  auto document = com::make<Document>(this, DocumentFile::create(), fmt::format("Document{}", ++new_documents_));
  items_.push_back(document);
  active_ = document.get();
  return document;
}

com::Result<com::Ptr<Document>> Documents::open(const std::filesystem::path& file) {
  std::error_code ec;
  // Documents without a path are skipped. equivalent returns false with ec set when either file
  // cannot be examined, which falls through to a normal open and its error.
  for (const auto& document : items_)
    if (!document->file().path().empty() && std::filesystem::equivalent(document->file().path(), file, ec)) {
      active_ = document.get();
      return document;
    }
  auto opened = DocumentFile::open(file);
  if (!opened) return com::Result<com::Ptr<Document>>::fail(opened.hr());
  auto document = com::make<Document>(this, std::move(*opened), std::string());
  items_.push_back(document);
  active_ = document.get();
  return document;
}

// A pointer not in the list is ignored. When the active document is removed, the last remaining
// one becomes active, or none.
void Documents::remove(Document* document) {
  auto it = std::ranges::find_if(items_, [&](const com::Ptr<Document>& d) { return d.get() == document; });
  if (it == items_.end()) return;
  document->forget_owner();
  com::Ptr<Document> keep = *it;  // alive until the list no longer names it
  items_.erase(it);
  if (active_ == document) active_ = items_.empty() ? nullptr : items_.back().get();
}

com::HRESULT Documents::Add(const com::Variant&, const com::Variant&, const com::Variant&, const com::Variant&,
                            IDocument** added) {
  // The four arguments are ignored; the caller receives a reference of its own.
  if (!added) return com::E_POINTER;
  *added = add().detach();
  return com::S_OK;
}

com::HRESULT Documents::Open(const std::string& file, IDocument** opened) {
  if (!opened) return com::E_POINTER;
  *opened = nullptr;
  // *opened was cleared first, so a failed open leaves null there.
  auto document = open(file);
  if (!document) return document.hr();
  *opened = document->detach();
  return com::S_OK;
}

com::HRESULT Documents::get_Item(const com::Variant& index, IDocument** item) {
  // item_at resolves index against the list; the lambda gives it each document's name.
  return item_at(item, items_, index, "open document", [](const Document& d) { return d.name(); });
}

com::HRESULT Documents::get_Count(std::int32_t* count) {
  if (!count) return com::E_POINTER;
  *count = static_cast<std::int32_t>(items_.size());
  return com::S_OK;
}

}  // namespace office
