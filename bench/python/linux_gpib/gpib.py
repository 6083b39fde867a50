"""The Python bindings of the Linux GPIB library (modules gpib and Gpib), over ctypes, for
the benchmark's PyVISA leg: pyvisa-py talks GPIB only through them, and Debian packages
neither them nor gpib-ctypes. Only what pyvisa-py calls is here. The library is the one
named libgpib.so.0 on the loader's path (the benchmark links it to the simulated bus)."""

import ctypes

_lib = ctypes.CDLL("libgpib.so.0")
_ERR = 0x8000

for _name, _args in {
    "ibdev": [ctypes.c_int] * 6, "ibask": [ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int)],
    "ibrd": [ctypes.c_int, ctypes.c_void_p, ctypes.c_long], "ibwrt": [ctypes.c_int, ctypes.c_char_p, ctypes.c_long],
    "ibonl": [ctypes.c_int, ctypes.c_int], "ibclr": [ctypes.c_int], "ibtmo": [ctypes.c_int, ctypes.c_int],
    "ibtrg": [ctypes.c_int], "ibrsp": [ctypes.c_int, ctypes.c_char_p], "ibsic": [ctypes.c_int],
    "ibsre": [ctypes.c_int, ctypes.c_int], "ibcmd": [ctypes.c_int, ctypes.c_char_p, ctypes.c_long],
    "iblines": [ctypes.c_int, ctypes.POINTER(ctypes.c_short)], "ibln": [ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                                        ctypes.POINTER(ctypes.c_short)],
}.items():
    getattr(_lib, _name).argtypes = _args
    getattr(_lib, _name).restype = ctypes.c_int
_lib.ThreadIbsta.restype = ctypes.c_int
_lib.ThreadIberr.restype = ctypes.c_int
_lib.ThreadIbcntl.restype = ctypes.c_long


class GpibError(Exception):
    pass


def _check(status, what):
    if status & _ERR:
        raise GpibError("%s() error: iberr %d" % (what, _lib.ThreadIberr()))
    return status


def ibsta():
    return _lib.ThreadIbsta()


def ibcnt():
    return _lib.ThreadIbcntl()


def dev(board, pad, sad=0, tmo=13, sendeoi=1, eos=0):
    ud = _lib.ibdev(board, pad, sad, tmo, sendeoi, eos)
    if ud < 0:
        raise GpibError("dev() failed: iberr %d" % _lib.ThreadIberr())
    return ud


def ask(handle, option):
    value = ctypes.c_int()
    _check(_lib.ibask(handle, option, ctypes.byref(value)), "ask")
    return value.value


def read(handle, length=512):
    buffer = ctypes.create_string_buffer(length)
    _check(_lib.ibrd(handle, buffer, length), "read")
    return buffer.raw[:_lib.ThreadIbcntl()]


def write(handle, data):
    if isinstance(data, str):
        data = data.encode()
    _check(_lib.ibwrt(handle, data, len(data)), "write")


def close(handle):
    _check(_lib.ibonl(handle, 0), "close")


def clear(handle):
    _check(_lib.ibclr(handle), "clear")


def timeout(handle, value):
    _check(_lib.ibtmo(handle, value), "timeout")


def trigger(handle):
    _check(_lib.ibtrg(handle), "trigger")


def serial_poll(handle):
    result = ctypes.create_string_buffer(1)
    _check(_lib.ibrsp(handle, result), "serial_poll")
    return result.raw[0]


def interface_clear(handle):
    _check(_lib.ibsic(handle), "interface_clear")


def remote_enable(handle, value):
    _check(_lib.ibsre(handle, value), "remote_enable")


def command(handle, data):
    _check(_lib.ibcmd(handle, data, len(data)), "command")


def lines(handle):
    value = ctypes.c_short()
    _check(_lib.iblines(handle, ctypes.byref(value)), "lines")
    return value.value


def listener(board, pad, sad=0):
    found = ctypes.c_short()
    _check(_lib.ibln(board, pad, sad, ctypes.byref(found)), "listener")
    return bool(found.value)


def version():
    return "4.3.6"
