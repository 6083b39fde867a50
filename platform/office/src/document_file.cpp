/*
 * Keeps one word-processing package in memory as a Package plus parsed XML trees of its main part,
 * that part's relationships and the content types. create writes built-in template parts and open
 * reads a file; both then run State::read_parts, which finds the main part through the package
 * relationships and parses the trees. add_picture edits the trees in place and writes the image
 * bytes straight into the package, setting flags for what changed. save_as serializes only the
 * flagged trees back into the package before the package writes the file, and clears the flags
 * only when that write succeeds.
 */
#include "office/document_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "office/package.h"
#include "part_names.h"
#include "picture_file.h"
#include "relationships.h"
#include "xml_part.h"

namespace office {
namespace {

constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kPackageRelsPart = "_rels/.rels";
constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::int64_t kEmuPerTwip = 635;

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

// Writes the four parts of a new document: content types, package relationships pointing at
// word/document.xml, a main part with one empty paragraph and its section properties, and an empty
// relationships part for it. create parses these at once and aborts if that fails, so they must
// keep the officeDocument relationship and a body.
void start_new(Package& package) {
  package.write(
      kContentTypesPart,
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(</Types>)");
  package.write(
      kPackageRelsPart,
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(</Relationships>)");
  // An A4 page with margins of one inch.
  package.write(
      "word/document.xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
      R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>)"
      R"(</w:sectPr></w:body></w:document>)");
  package.write("word/_rels/document.xml.rels", rels::kEmptyPart);
}

// The paragraph of an inline picture; w is the prefix of the document's main namespace.
std::string picture_paragraph(const std::string& w, unsigned id, const std::string& name, const std::string& media_name,
                              const std::string& rel_id, std::int64_t cx, std::int64_t cy) {
  // Both names are escaped for attribute values, the sizes are in EMU, and the same id goes into
  // docPr and cNvPr. w is pasted directly before each local name, so it must end with its colon or
  // be empty.
  std::string escaped_name;
  xml::append_escaped(escaped_name, name);
  std::string escaped_media;
  xml::append_escaped(escaped_media, media_name);
  return fmt::format(
      R"(<{w}p><{w}r><{w}drawing>)"
      R"(<wp:inline distT="0" distB="0" distL="0" distR="0" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
      R"(<wp:extent cx="{cx}" cy="{cy}"/><wp:docPr id="{id}" name="{name}"/>)"
      R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
      R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
      R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
      R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
      R"(<pic:nvPicPr><pic:cNvPr id="{id}" name="{media}"/><pic:cNvPicPr/></pic:nvPicPr>)"
      R"(<pic:blipFill><a:blip r:embed="{rel}" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)"
      R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
      R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
      R"(</pic:pic></a:graphicData></a:graphic></wp:inline></{w}drawing></{w}r></{w}p>)",
      fmt::arg("w", w), fmt::arg("cx", cx), fmt::arg("cy", cy), fmt::arg("id", id), fmt::arg("name", escaped_name),
      fmt::arg("media", escaped_media), fmt::arg("rel", rel_id));
}

}  // namespace

// The trees are parsed once by read_parts and edited in place; they reach the package again only
// when save_as serializes them.
struct DocumentFile::State {
  std::filesystem::path path;
  Package package;
  std::string document_part;
  std::string rels_part;
  std::shared_ptr<pugi::xml_document> document;
  std::shared_ptr<pugi::xml_document> rels;
  std::shared_ptr<pugi::xml_document> content_types;
  std::optional<com::PropertyBag> control;
  bool document_changed = false;  // the main part and its relationships
  bool types_changed = false;
  bool control_changed = false;
  std::size_t pictures = 0;  // added since opening

  com::HRESULT read_parts();
  pugi::xml_node body() const { return xml::child(document->document_element(), "body"); }
  std::int64_t text_width_emu() const;
  unsigned next_drawing_id() const;
  void declare_extension(std::string_view extension, std::string_view content_type);
};

// Fills the fields in a fixed order: package relationships, main part, its relationships, content
// types, control properties. The first failure returns its HRESULT with the later fields unset;
// open then drops the State and create aborts.
com::HRESULT DocumentFile::State::read_parts() {
  auto root_rels = package.read_xml(kPackageRelsPart);
  if (!root_rels) return root_rels.hr();
  pugi::xml_node main = rels::find_internal_by_type_suffix((*root_rels)->document_element(), "/officeDocument");
  // A missing relationship and a target that package_target cannot map into the package both give
  // an empty name and the error below.
  document_part = main ? package_target(main.attribute("Target").value()) : std::string();
  if (document_part.empty())
    return fail(fmt::format("{} names no main document part: it is no word-processor document", path));
  auto doc = package.read_xml(document_part);
  if (!doc) return doc.hr();
  document = *doc;
  // add_picture and text_width_emu work on body(), so a root that is not document or has no body
  // is refused here.
  if (xml::local_name(document->document_element()) != "document" || !body())
    return fail(fmt::format("part \"{}\" of {} is no word-processor document with a body", document_part, path));
  rels_part = relationships_part_of(document_part);
  // A main part without relationships gets an empty tree; the part is then created on save,
  // because add_picture sets document_changed, which writes rels_part.
  auto r = package.contains(rels_part) ? package.read_xml(rels_part) : xml::parse(rels::kEmptyPart, rels_part);
  if (!r) return r.hr();
  rels = *r;
  auto types = package.read_xml(kContentTypesPart);
  if (!types) return types.hr();
  content_types = *types;
  auto bag = package.control_properties();
  if (!bag) return bag.hr();
  control = std::move(*bag);
  return com::S_OK;
}

// The width between the margins of the last section, which the body's last paragraph lies in.
std::int64_t DocumentFile::State::text_width_emu() const {
  // The last sectPr child of the body wins. With none, section is a null node, every lookup below
  // reads 0 and the result is 0.
  pugi::xml_node section;
  for (pugi::xml_node n : body().children())
    if (xml::local_name(n) == "sectPr") section = n;
  auto twips = [&](std::string_view element, std::string_view attribute) {
    return xml::attribute_ns(xml::child(section, element), kWordNs, attribute).as_llong(0);
  };
  // Missing attributes read as 0. A created document gives 11906 − 1440 − 1440 = 9026 twips, times
  // 635 = 5,731,510 EMU; a width of 0 or less returns 0, which add_picture takes as no limit.
  std::int64_t width = twips("pgSz", "w") - twips("pgMar", "left") - twips("pgMar", "right");
  return width > 0 ? width * kEmuPerTwip : 0;
}

// Walks every node of the main part and returns one more than the largest docPr id, so ids 3 and 7
// give 8 and a document without drawings gives 1; a missing or non-numeric id reads as 0.
unsigned DocumentFile::State::next_drawing_id() const {
  unsigned highest = 0;
  struct Walker : pugi::xml_tree_walker {
    unsigned* highest;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element && xml::local_name(node) == "docPr")
        *highest = std::max(*highest, node.attribute("id").as_uint());
      return true;
    }
  } walker;
  walker.highest = &highest;
  document->traverse(walker);
  return highest + 1;
}

// Adds a Default entry unless one exists for the extension, compared without regard to ASCII case,
// so png and PNG count as the same. The entry goes before the first Override, and types_changed is
// set only when one is added.
void DocumentFile::State::declare_extension(std::string_view extension, std::string_view content_type) {
  pugi::xml_node types = content_types->document_element();
  for (pugi::xml_node d : types.children())
    if (xml::local_name(d) == "Default" && com::ascii::equals_nocase(d.attribute("Extension").value(), extension))
      return;
  pugi::xml_node d = xml::insert_before(types, "Default", xml::child(types, "Override"));
  d.append_attribute("Extension") = std::string(extension).c_str();
  d.append_attribute("ContentType") = std::string(content_type).c_str();
  types_changed = true;
}

DocumentFile::DocumentFile(std::unique_ptr<State> state) : s_(std::move(state)) {}
DocumentFile::DocumentFile(DocumentFile&&) noexcept = default;
DocumentFile& DocumentFile::operator=(DocumentFile&&) noexcept = default;
DocumentFile::~DocumentFile() = default;

DocumentFile DocumentFile::create() {
  auto state = std::make_unique<State>();
  start_new(state->package);
  if (com::failed(state->read_parts())) std::abort();  // the template parts are ours and valid
  // Both flags are set so the first save_as serializes the trees over the template parts; the path
  // stays empty, so save fails until save_as names a file.
  state->document_changed = true;
  state->types_changed = true;
  return DocumentFile(std::move(state));
}

// Failures of Package::open or read_parts are returned as they are. The flags start false, so an
// opened document reports saved until it changes.
com::Result<DocumentFile> DocumentFile::open(const std::filesystem::path& path) {
  using R = com::Result<DocumentFile>;
  auto package = Package::open(path);
  if (!package) return R::fail(package.hr());
  auto state = std::make_unique<State>();
  state->path = path;
  state->package = std::move(*package);
  if (com::HRESULT hr = state->read_parts(); com::failed(hr)) return R::fail(hr);
  return DocumentFile(std::move(state));
}

const std::filesystem::path& DocumentFile::path() const { return s_->path; }
// A created document is unsaved from the start, because create sets two of these flags.
bool DocumentFile::saved() const { return !s_->document_changed && !s_->types_changed && !s_->control_changed; }
std::size_t DocumentFile::picture_count() const { return s_->pictures; }
const std::optional<com::PropertyBag>& DocumentFile::control_properties() const { return s_->control; }

void DocumentFile::set_control_properties(com::PropertyBag bag) {
  s_->control = std::move(bag);
  s_->control_changed = true;
}

// Validates the sizes, reads the picture, sizes it and builds its paragraph before changing
// anything, so each failure returns with the tree, the package and the flags as they were.
com::Result<PictureShape> DocumentFile::add_picture(const std::filesystem::path& file,
                                                    std::optional<double> width_points,
                                                    std::optional<double> height_points) {
  using R = com::Result<PictureShape>;
  // Each given side must be finite, above 0 and at most 22 × 72 × 100 = 158400 points; NaN fails
  // the comparison and is refused.
  for (std::optional<double> side : {width_points, height_points})
    if (side && !(std::isfinite(*side) && *side > 0 && *side <= 22 * 72 * 100))
      return R::fail(
          com::report_error(com::E_INVALIDARG, fmt::format("{} points is no size for a picture", *side), "office"));
  auto picture = read_picture_file(file);
  if (!picture) return R::fail(picture.hr());
  // A given side is converted from points and rounded; a side left out keeps the picture's own
  // size, so giving only the width does not scale the height.
  std::int64_t cx = width_points ? std::llround(*width_points * kEmuPerPoint) : picture->width_emu;
  std::int64_t cy = height_points ? std::llround(*height_points * kEmuPerPoint) : picture->height_emu;
  // Only when both sides are left out and the column width is known is a wider picture shrunk:
  // 10,000,000 × 5,000,000 EMU in a column of 5,731,510 becomes 5,731,510 × 2,865,755. Multiplying
  // before dividing keeps the integer division precise.
  if (std::int64_t column = s_->text_width_emu(); !width_points && !height_points && column > 0 && cx > column) {
    cy = cy * column / cx;  // as wide as the text column, in proportion
    cx = column;
  }

  // Media names are relative to the main part's folder. The loop tries image1, image2 and on with
  // the picture's extension until the package has no such part, so an existing
  // word/media/image1.png gives image2.
  std::string folder = folder_of(s_->document_part);
  std::string media;
  for (unsigned n = 1; media.empty() || s_->package.contains(folder + media); ++n)
    media = fmt::format("media/image{}.{}", n, picture->extension);
  // The relationship id is one not yet used in the main part's relationships; the drawing id also
  // names the shape, as in Picture 8.
  std::string rel_id = rels::unused_id(s_->rels->document_element());
  unsigned id = s_->next_drawing_id();
  PictureShape shape{fmt::format("Picture {}", id), cx, cy};
  // substr(6) drops the "media/" prefix, so the picture's own name reads like image2.png.
  std::string paragraph = picture_paragraph(xml::prefix(s_->body()), id, shape.name, media.substr(6), rel_id, cx, cy);

  // The new paragraph goes after the content and before the last section's properties,
  // which must stay the body's last child.
  pugi::xml_node body = s_->body();
  pugi::xml_node section;
  for (pugi::xml_node n : body.children())
    if (xml::local_name(n) == "sectPr") section = n;
  // The paragraph text is parsed into a separate document and its root copied into the body; text
  // that does not parse fails here with nothing changed.
  pugi::xml_document fragment;
  if (!fragment.load_buffer(paragraph.data(), paragraph.size(), pugi::parse_default, pugi::encoding_utf8))
    return R::fail(fail("the picture's paragraph could not be built"));
  pugi::xml_node placed = section ? body.insert_copy_before(fragment.first_child(), section)
                                  : body.append_copy(fragment.first_child());
  if (!placed) return R::fail(fail("the picture's paragraph could not be placed"));

  // These changes come only after the paragraph is placed. The target is relative to the main
  // part's folder, which is why media carries no folder prefix.
  rels::append(s_->rels->document_element(), rel_id, kImageType, media);
  s_->declare_extension(picture->extension, picture->content_type);
  s_->package.write(folder + media, std::move(picture->bytes));
  s_->document_changed = true;
  ++s_->pictures;
  return shape;
}

com::HRESULT DocumentFile::save() {
  if (s_->path.empty()) return fail("the document has no file yet: it is saved with SaveAs and a file name");
  return save_as(s_->path);
}

// Writes the serialized trees into the package as written parts, then has the package write the
// whole file. Only on success do the path and flags change, so after a failure the flags stay set
// and a later save writes the same parts again.
com::HRESULT DocumentFile::save_as(const std::filesystem::path& path) {
  if (path.empty()) return com::report_error(com::E_INVALIDARG, "a document is saved under a file name", "office");
  if (s_->document_changed) {
    s_->package.write(s_->document_part, xml::serialize(*s_->document));
    // Written together with the main part because add_picture changes both under one flag.
    s_->package.write(s_->rels_part, xml::serialize(*s_->rels));
  }
  if (s_->types_changed) s_->package.write(kContentTypesPart, xml::serialize(*s_->content_types));
  if (s_->control_changed && s_->control) s_->package.set_control_properties(*s_->control);
  if (com::HRESULT hr = s_->package.save(path); com::failed(hr)) return hr;
  s_->path = path;
  s_->document_changed = s_->types_changed = s_->control_changed = false;
  // What was written now lies in the file: hold it there rather than in memory.
  if (auto saved = Package::open(path)) s_->package = std::move(*saved);
  return com::S_OK;
}

}  // namespace office
