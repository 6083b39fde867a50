"""Tessen ZDX from Python: the automation objects of the system, late-bound by member name.

    import zdx
    s = zdx.simulated()                      # the server on the simulated bus
    s.Connect("GPIB0::7::INSTR")
    print(s.Utilities.InstrumentModel)       # a property
    vpp, message = s.Measure.Amplitude.VPP(1)  # a method: the result, then its out arguments
    for channel in s.Channels:               # a collection
        print(channel.Enabled)

Every member is reached through the object's dispatch table: properties are attributes,
methods are called, indexed properties and members with arguments are called with them
(positionally, or by keyword where the table names its parameters). Out arguments come back
in a tuple after the result. A failing call raises zdx.Error.
"""

import datetime as _datetime
import inspect as _inspect
import os as _os
import tempfile as _tempfile
from pathlib import Path as _Path

from . import _zdx

__all__ = ["create", "simulated", "server", "use_simulated_bus", "register_server", "set_array_mode", "Object", "Error", "Null",
           "Missing", "ErrorValue", "Array", "Picture"]

_METHOD, _GET, _PUT, _PUTREF = 1, 2, 4, 8
_DISP_E_PARAMNOTOPTIONAL = -2147352561
_DISP_E_BADPARAMCOUNT = -2147352562
_DISP_E_MEMBERNOTFOUND = -2147352573


class Error(Exception):
    """A failing call: the HRESULT, its name and the description lines, outermost first."""

    def __init__(self, hresult, name, lines):
        self.hresult = hresult
        self.name = name
        self.lines = list(lines)
        super().__init__(hresult, name, self.lines)

    @property
    def code(self):
        """The HRESULT as users search for it: "0x80040500"."""
        return "0x%08X" % (self.hresult & 0xFFFFFFFF)

    def __str__(self):
        head = self.code + (" (%s)" % self.name if self.name else "")
        return "\n".join([head] + self.lines)


class _Sentinel:
    __slots__ = ("_name",)

    def __init__(self, name):
        self._name = name

    def __repr__(self):
        return self._name

    def __bool__(self):
        return False


# The null value (not the same as None, the empty value), and an optional argument left out.
Null = _Sentinel("zdx.Null")
Missing = _Sentinel("zdx.Missing")


class ErrorValue:
    """A value that carries an error code."""

    __slots__ = ("code",)

    def __init__(self, code):
        self.code = code

    def __eq__(self, other):
        return isinstance(other, ErrorValue) and other.code == self.code

    def __hash__(self):
        return hash(self.code)

    def __repr__(self):
        return "zdx.ErrorValue(0x%08X)" % (self.code & 0xFFFFFFFF)


def _is_two_d(items):
    if not items or not all(isinstance(r, (list, tuple)) for r in items):
        return False
    n = len(items[0])
    return n > 0 and all(len(r) == n for r in items)


class Array(list):
    """An array as a list (rows of lists for two dimensions, the first index outermost).
    lower holds the lower bound of each dimension: item [i][j] is element (lower[0] + i,
    lower[1] + j)."""

    def __init__(self, items=(), lower=None):
        super().__init__(items)
        dims = 2 if _is_two_d(self) else 1
        self.lower = tuple(lower) if lower is not None else (0,) * dims

    def __repr__(self):
        return "zdx.Array(%s, lower=%r)" % (list.__repr__(self), self.lower)


try:
    import numpy as _numpy

    class NumericArray(_numpy.ndarray):
        """A numpy array from an automation array: lower holds the lower bounds; other maps the
        index of each cell that held no number (NaN in the array) to its value."""

        @classmethod
        def of(cls, array, lower, other):
            view = array.view(cls)
            view.lower = tuple(lower)
            view.other = other
            return view

        def __array_finalize__(self, obj):
            self.lower = getattr(obj, "lower", (0,) * self.ndim)
            self.other = getattr(obj, "other", {})

    __all__.append("NumericArray")
    _numeric = NumericArray.of
except ImportError:  # numpy is optional: arrays are then lists
    _numeric = None


def set_array_mode(mode):
    """How arrays come back: "auto" (numpy views of arrays of numbers when numpy is
    installed, lists otherwise), "numpy" (arrays of variants too, as float64 with the other
    cells in .other) or "list". Returns the previous mode."""
    return _zdx.set_array_mode(mode)


def _save_picture(picture, path):
    """Writes the picture's file (an enhanced metafile) to path, whole or not at all."""
    path = _os.fspath(path)
    folder = _os.path.dirname(_os.path.abspath(path))
    fd, temporary = _tempfile.mkstemp(dir=folder, prefix=".zdx-", suffix=".tmp")
    try:
        with _os.fdopen(fd, "wb") as f:
            f.write(picture.bytes())
            f.flush()
            _os.fsync(f.fileno())
        _os.chmod(temporary, 0o666 & ~_umask())
        _os.replace(temporary, path)
    except BaseException:
        _os.unlink(temporary)
        raise


def _umask():
    mask = _os.umask(0)
    _os.umask(mask)
    return mask


Picture = _zdx.PictureHandle
Picture.save = _save_picture
Picture.__repr__ = lambda p: "<zdx.Picture %d x %d HIMETRIC>" % (p.width, p.height)


class _Member:
    """The rows of one member name: its method, property get, put and putref."""

    __slots__ = ("name", "id", "method", "get", "put", "putref")

    def __init__(self, name, dispid):
        self.name, self.id = name, dispid
        self.method = self.get = self.put = self.putref = None

    def callable_row(self):
        return self.method or self.get


class _Row:
    __slots__ = ("kind", "min_args", "max_args", "out_args", "retval", "params")

    def __init__(self, kind, min_args, max_args, out_args, retval, params):
        self.kind, self.min_args, self.max_args = kind, min_args, max_args
        self.out_args, self.retval, self.params = out_args, retval, params

    def parameter_names(self):
        return self.params or ["arg%d" % (k + 1) for k in range(self.max_args)]

    def signature(self, name):
        params = [_inspect.Parameter(p, _inspect.Parameter.POSITIONAL_OR_KEYWORD,
                                     default=Missing if k >= self.min_args or self.out_args >> k & 1
                                     else _inspect.Parameter.empty)
                  for k, p in enumerate(self.parameter_names())]
        return _inspect.Signature(params)

    def describe(self, name):
        names = self.parameter_names()
        outs = [names[k] for k in range(self.max_args) if self.out_args >> k & 1]
        returns = (["result"] if self.retval else []) + outs
        text = name + str(self.signature(name))
        if returns:
            text += " -> " + ", ".join(returns)
        return text


_KIND_SLOT = {_METHOD: "method", _GET: "get", _PUT: "put", _PUTREF: "putref"}
_tables = {}


def _table(key, native):
    """The members of one dispatch table by lower-case name, and its class, made once."""
    found = _tables.get(key)
    if found is None:
        members = {}
        for name, dispid, kind, min_args, max_args, out_args, retval, params in native.members():
            m = members.setdefault(name.lower(), _Member(name, dispid))
            setattr(m, _KIND_SLOT[kind], _Row(kind, min_args, max_args, out_args, retval, params))
        lines = []
        for m in members.values():
            if m.method:
                lines.append(m.method.describe(m.name))
            elif m.get and m.get.max_args:
                lines.append(m.get.describe(m.name) + "  (property)")
            else:
                access = "read-write" if m.get and (m.put or m.putref) else "read-only" if m.get else "write-only"
                lines.append("%s  (property, %s)" % (m.name, access))
        doc = "An automation object with these members:\n\n    " + "\n    ".join(sorted(lines, key=str.lower))
        cls = type("Object", (Object,), {"__slots__": (), "__doc__": doc, "__module__": __name__})
        found = _tables[key] = (members, cls)
    return found


def _wrap(native):
    key = native.table_key()
    if key is None:
        return Object(native, None)
    members, cls = _table(key, native)
    return cls(native, members)


class BoundMethod:
    """A member of an object with arguments: a method, or a property get with an index."""

    __slots__ = ("_object", "_member", "_row", "_flags")

    def __init__(self, obj, member, row, flags):
        self._object, self._member, self._row, self._flags = obj, member, row, flags

    def __call__(self, *args, **kwargs):
        row = self._row
        values = list(args)
        if kwargs:
            if row is None or not row.params:
                raise TypeError("'%s' does not name its parameters: pass its arguments by position." % self.__name__)
            lowered = [p.lower() for p in row.params]
            for key, value in kwargs.items():
                try:
                    k = lowered.index(key.lower())
                except ValueError:
                    raise TypeError("'%s' has no parameter '%s'." % (self.__name__, key)) from None
                if k < len(values) and values[k] is not Missing:
                    raise TypeError("'%s' got two values for '%s'." % (self.__name__, row.params[k]))
                values.extend([Missing] * (k + 1 - len(values)))
                values[k] = value
        out_args = row.out_args if row else 0
        retval = row.retval if row else True
        if out_args:
            last_out = out_args.bit_length()
            values.extend([Missing] * (last_out - len(values)))
        return self._object._native.invoke(self._member.id, self._flags, values, out_args, retval)

    def __getitem__(self, key):
        return self(*key) if isinstance(key, tuple) else self(key)

    def __setitem__(self, key, value):
        """obj.Limit[2] = 7.5 assigns an indexed property."""
        m = self._member
        if self._row is not None and m.put is None and m.putref is None:
            raise AttributeError("'%s' is read-only." % m.name)
        args = list(key) if isinstance(key, tuple) else [key]
        kind = _PUTREF if m.putref and (isinstance(value, Object) or not m.put) else _PUT
        self._object._native.invoke(m.id, kind, args + [value], 0, False)

    def __get__(self, obj, objtype=None):  # lets help() and inspect treat it as a routine
        return self

    @property
    def __name__(self):
        return self._member.name

    @property
    def __doc__(self):
        if self._row is None:
            return "%s: a member of an object that does not describe its members." % self._member.name
        kind = "method" if self._flags & _METHOD else "property get"
        return "%s  (%s, DISPID %d)" % (self._row.describe(self._member.name), kind, self._member.id)

    @property
    def __signature__(self):
        if self._row is None:
            return _inspect.Signature([_inspect.Parameter("args", _inspect.Parameter.VAR_POSITIONAL)])
        return self._row.signature(self._member.name)

    def __repr__(self):
        return "<zdx member %s>" % (self._row.describe(self._member.name) if self._row else self._member.name)


class Object:
    """An automation object: its members are attributes (see dir() and help())."""

    __slots__ = ("_native", "_members")

    def __init__(self, native, members=None):
        object.__setattr__(self, "_native", native)
        object.__setattr__(self, "_members", members)

    def _member(self, name):
        members = self._members
        if members is None:
            return _Member(name, self._native.id_of(name))
        m = members.get(name.lower())
        if m is None:
            raise AttributeError("The object has no member '%s'." % name)
        return m

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        m = self._member(name)
        if self._members is None:
            return self._undescribed_get(m)
        if m.method:
            return BoundMethod(self, m, m.method, _METHOD)
        if m.get is None:
            raise AttributeError("'%s' can only be assigned." % m.name)
        if m.get.max_args:  # an indexed property: called with its index
            return BoundMethod(self, m, m.get, _GET)
        return self._native.invoke(m.id, _GET, [], m.get.out_args, m.get.retval)

    def _undescribed_get(self, m):
        try:
            return self._native.invoke(m.id, _GET | _METHOD, [])
        except Error as e:
            if e.hresult in (_DISP_E_BADPARAMCOUNT, _DISP_E_PARAMNOTOPTIONAL):
                return BoundMethod(self, m, None, _GET | _METHOD)
            raise

    def __setattr__(self, name, value):
        if name in Object.__slots__:
            raise AttributeError("'%s' belongs to the wrapper." % name)
        m = self._member(name)
        if self._members is None:
            kind = _PUTREF if isinstance(value, Object) else _PUT
        else:
            kind = _PUTREF if m.putref and (isinstance(value, Object) or not m.put) else _PUT
            if (m.put if kind == _PUT else m.putref) is None:
                raise AttributeError("'%s' is read-only." % m.name)
        self._native.invoke(m.id, kind, [value], 0, False)

    def _value_member(self):
        m = self._members.get(_value_name(self._members)) if self._members else None
        return m if m is not None else _Member("(default)", 0)

    def __call__(self, *args, **kwargs):
        m = self._value_member()
        row = m.callable_row() if self._members else None
        return BoundMethod(self, m, row, _GET | _METHOD)(*args, **kwargs)

    def __getitem__(self, key):
        return self(*key) if isinstance(key, tuple) else self(key)

    def __setitem__(self, key, value):
        args = list(key) if isinstance(key, tuple) else [key]
        self._native.invoke(0, _PUT, args + [value], 0, False)

    def __len__(self):
        try:
            return self.Count
        except AttributeError:
            raise TypeError("The object has no Count: it is no collection.") from None

    def __iter__(self):
        return iter(self._native.enumerate())

    def __dir__(self):
        names = [m.name for m in self._members.values()] if self._members else []
        return sorted(set(names) | set(object.__dir__(self)))

    def __eq__(self, other):
        return isinstance(other, Object) and other._native.identity() == self._native.identity()

    def __hash__(self):
        return hash(self._native.identity())

    def __repr__(self):
        if not self._members:
            return "<zdx.Object>"
        names = sorted((m.name for m in self._members.values()), key=str.lower)
        shown = ", ".join(names[:8]) + (", ..." if len(names) > 8 else "")
        return "<zdx.Object: %s>" % shown


def _value_name(members):
    for key, m in members.items():
        if m.id == 0:
            return key
    return None


_zdx._setup(null=Null, missing=Missing, error_value=ErrorValue, array=Array, numeric=_numeric, wrap=_wrap,
            error=Error)

# The build this package belongs to: <build>/python/zdx/__init__.py.
_installation = _Path(__file__).resolve().parent.parent.parent
_prepared = False


def _prepare(sim=False, config=None):
    global _prepared
    _zdx.prepare(str(_installation), sim, None if config is None else _os.fspath(config))
    _prepared = True


def create(name):
    """Creates an object of a registered class by ProgID ("QorOrmelinZDXServer.QorOrmelinZDXServer")
    or braced CLSID. The registry and the component libraries are found as the zdx command
    line finds them."""
    if not _prepared:
        _prepare()
    return _wrap(_zdx.create(name))


def server():
    """A new server object for the instruments on the real GPIB bus."""
    return create(_zdx.SERVER_PROGID)


def use_simulated_bus(config=None):
    """Points the GPIB component of this process at the simulated bus built beside the
    package, configured by the file config, else $QOR_GPIBSIM_CONFIG, else the built-in bus
    with a 47310 at GPIB0::7::INSTR. A bad configuration raises zdx.Error with its reason.
    Takes effect for components created after it."""
    _prepare(True, config)


def simulated(config=None):
    """A new server object on the simulated bus (see use_simulated_bus)."""
    use_simulated_bus(config)
    return _wrap(_zdx.create(_zdx.SERVER_PROGID))


def register_server(path):
    """Registers a component library (its DllRegisterServer) in the class registry."""
    _zdx.register_server(_os.fspath(path))
