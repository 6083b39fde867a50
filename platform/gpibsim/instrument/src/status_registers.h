// IEEE 488.2 status reporting of the 47310: error queue, standard event status register
// and its enable, service request enable.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "scpi_error.h"

namespace gpibsim::detail {

class StatusRegisters {
 public:
  // Queues the error (or -350 in the last place when the queue is full) and sets its
  // event status bit.
  void push_error(ScpiCode code);
  // The oldest entry as ":SYST:ERR?" replies it ('-113,"Undefined header"'), removed;
  // '0,"No error"' when the queue is empty.
  std::string pop_error();
  std::size_t error_count() const { return errors_.size(); }

  void raise(std::uint8_t bits) { esr_ |= bits; }
  // "*ESR?": the register, cleared by the read.
  std::uint8_t read_and_clear_esr();
  std::uint8_t esr() const { return esr_; }

  std::uint8_t ese = 0;
  std::uint8_t sre = 0;

  // "*CLS": event status and error queue; the enables stay.
  void clear();
  // The status byte without MAV, which only the output queue knows.
  std::uint8_t status_byte(bool message_available) const;

 private:
  std::deque<ScpiCode> errors_;
  std::uint8_t esr_ = 0;
};

}  // namespace gpibsim::detail
