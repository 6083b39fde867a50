"""Fixtures of the zdx package's tests: the sample component of test/sample, registered in
the registry CTest gives each test file."""

import ctypes
import os

import pytest

import zdx


@pytest.fixture(scope="session")
def sample_library():
    path = os.environ["ZDX_SAMPLE_LIBRARY"]
    zdx.register_server(path)
    return path


@pytest.fixture
def sample(sample_library):
    return zdx.create("ZdxPythonTest.Sample")


@pytest.fixture(scope="session")
def live_objects(sample_library):
    """The objects alive now of the sample library and of the runtime. Each library counts
    the objects it constructs or destroys, and a runtime class made in the sample library
    (a collection) is counted up in one and down in the other: only the sum is exact."""
    sample = ctypes.CDLL(sample_library).zdx_sample_live_objects
    sample.restype = ctypes.c_long
    runtime = ctypes.c_long.in_dll(ctypes.CDLL(os.environ["ZDX_RUNTIME_LIBRARY"]), "_ZN3com6detail14module_objectsE")
    return lambda: sample() + runtime.value


@pytest.fixture
def array_mode():
    """Sets the array mode for one test and restores it after."""
    previous = zdx.set_array_mode("auto")
    yield zdx.set_array_mode
    zdx.set_array_mode(previous)
