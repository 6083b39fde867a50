// A picture placed in a document, as Shapes.AddPicture returns it.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "office/document_file.h"

namespace office {

// Read-only: a script can ask a placed picture for its name and size but cannot change them.
struct IShape : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{2C4473C4-0F6C-4EA3-BF29-54D346989C26}");
  using base = com::IDispatch;

  virtual com::HRESULT get_Name(std::string* name) = 0;  // 7
  virtual com::HRESULT get_Width(double* points) = 0;  // 8
  virtual com::HRESULT get_Height(double* points) = 0;  // 9
};

inline constexpr auto kShapeTable = com::dispatch_table<IShape>(com::property<&IShape::get_Name>("Name", 1),
                                                                com::property<&IShape::get_Width>("Width", 2),
                                                                com::property<&IShape::get_Height>("Height", 3));

// Keeps its own PictureShape, moved in when the shape is made. Later changes to the document do
// not reach it.
class Shape : public com::DispatchObject<kShapeTable> {
 public:
  explicit Shape(PictureShape shape) : shape_(std::move(shape)) {}

  com::HRESULT get_Name(std::string* name) override;
  com::HRESULT get_Width(double* points) override;
  com::HRESULT get_Height(double* points) override;

 private:
  // Sizes are held in EMU while Width and Height report points. One point is 12700 EMU, so a width
  // of 914400 EMU reads as 72 points.
  PictureShape shape_;
};

}  // namespace office
