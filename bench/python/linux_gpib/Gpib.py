"""The object form of the Linux GPIB Python bindings (see gpib.py)."""

import gpib


class Gpib:
    def __init__(self, name=0, pad=None, sad=0, timeout=13, send_eoi=1, eos_mode=0):
        self._own = pad is not None
        # A board is addressed by its index, as the Linux library numbers board descriptors.
        self.id = gpib.dev(name, pad, sad, timeout, send_eoi, eos_mode) if self._own else name

    def __del__(self):
        if self._own:
            gpib.close(self.id)
            self._own = False

    def read(self, len=512):
        return gpib.read(self.id, len)

    def write(self, data):
        gpib.write(self.id, data)

    def ask(self, option):
        return gpib.ask(self.id, option)

    def clear(self):
        gpib.clear(self.id)

    def timeout(self, value):
        gpib.timeout(self.id, value)

    def trigger(self):
        gpib.trigger(self.id)

    def serial_poll(self):
        return gpib.serial_poll(self.id)

    def interface_clear(self):
        gpib.interface_clear(self.id)

    def remote_enable(self, value):
        gpib.remote_enable(self.id, value)

    def command(self, data):
        gpib.command(self.id, data)

    def lines(self):
        return gpib.lines(self.id)

    def ibsta(self):
        return gpib.ibsta()

    def ibcnt(self):
        return gpib.ibcnt()
