/*
 * Ties a component's logging flag to a log handle held by a QorUtilsObject. set records the flag
 * and opens or closes the log to match it, and open_if_wanted opens a log later if the flag asks
 * for one. A handle of 0 means no log is open, and record passes bytes on only while a handle is
 * held. Only set returns the outcome of opening or closing.
 */
#include "ioutils/component_log.h"

#include <utility>

namespace ioutils {

com::HRESULT ComponentLog::set(com::VariantBool on, io::QorUtilsObject& utils, io::IIO* io,
                               const std::string& instance_name) {
  flag_ = on;
  if (com::is_true(on) && !handle_) return utils.LogOpen(io, instance_name, &handle_);
  // std::exchange zeroes handle_ before LogClose runs, so the handle is given up even if closing
  // fails.
  if (!com::is_true(on) && handle_) return utils.LogClose(std::exchange(handle_, 0));
  return com::S_OK;
}

void ComponentLog::open_if_wanted(io::QorUtilsObject& utils, io::IIO* io, const std::string& instance_name) {
  if (com::is_true(flag_) && !handle_) (void)utils.LogOpen(io, instance_name, &handle_);
}

void ComponentLog::close(io::QorUtilsObject& utils) {
  if (handle_) (void)utils.LogClose(std::exchange(handle_, 0));
}

void ComponentLog::record(io::QorUtilsObject& utils, io::LogDirection direction, std::span<const std::uint8_t> bytes) {
  if (handle_) (void)utils.LogData(handle_, direction, com::Variant(com::SafeArray::bytes(bytes)));
}

}  // namespace ioutils
