/*
 * Reports a shape's name and its size in points, converted from the EMU it stores; each getter
 * returns E_POINTER for a null out-pointer.
 */
#include "office/shape.h"

#include "picture_file.h"

namespace office {

com::HRESULT Shape::get_Name(std::string* name) {
  if (!name) return com::E_POINTER;
  *name = shape_.name;
  return com::S_OK;
}

com::HRESULT Shape::get_Width(double* points) {
  // 12700 EMU make a point, so 914400 EMU give 72 points.
  if (!points) return com::E_POINTER;
  *points = static_cast<double>(shape_.width_emu) / kEmuPerPoint;
  return com::S_OK;
}

com::HRESULT Shape::get_Height(double* points) {
  if (!points) return com::E_POINTER;
  *points = static_cast<double>(shape_.height_emu) / kEmuPerPoint;
  return com::S_OK;
}

}  // namespace office
