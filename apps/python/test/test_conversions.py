"""Values both ways between Python and automation variants, through a member that hands its
argument back (Echo) and one that tells what type arrived (TypeOf)."""

import datetime

import numpy
import pytest

import zdx

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R8, VT_DATE, VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL = 0, 1, 2, 3, 5, 7, 8, 9, 10, 11
VT_VARIANT, VT_UI1, VT_ARRAY = 12, 17, 0x2000
DISP_E_OVERFLOW = -2147352566
DISP_E_TYPEMISMATCH = -2147352571


@pytest.mark.parametrize("value, vartype, back", [
    (None, VT_EMPTY, None),
    (zdx.Null, VT_NULL, zdx.Null),
    (True, VT_BOOL, True),
    (False, VT_BOOL, False),
    (0, VT_I4, 0),
    (-2**31, VT_I4, -2**31),
    (2**31 - 1, VT_I4, 2**31 - 1),
    # Beyond 32 bits a double, when it holds the number exactly.
    (2**31, VT_R8, 2.0**31),
    (-2**53, VT_R8, -2.0**53),
    (1.5, VT_R8, 1.5),
    (float("inf"), VT_R8, float("inf")),
    ("", VT_BSTR, ""),
    ("Chan1 µs ✓", VT_BSTR, "Chan1 µs ✓"),
    # Bytes that are not UTF-8 survive as surrogates.
    ("a\udcff", VT_BSTR, "a\udcff"),
    (datetime.datetime(2002, 9, 30, 23, 5, 9), VT_DATE, datetime.datetime(2002, 9, 30, 23, 5, 9)),
    (datetime.date(2020, 2, 29), VT_DATE, datetime.datetime(2020, 2, 29)),
    # Before day 0 the time still counts forward within its day.
    (datetime.datetime(1899, 12, 29, 6, 0), VT_DATE, datetime.datetime(1899, 12, 29, 6, 0)),
    (datetime.datetime(9999, 12, 31, 23, 59, 59), VT_DATE, datetime.datetime(9999, 12, 31, 23, 59, 59)),
    (zdx.ErrorValue(-2147467259), VT_ERROR, zdx.ErrorValue(-2147467259)),
    ([], VT_ARRAY | VT_VARIANT, []),
    ([1, "a", None, [2.5]], VT_ARRAY | VT_VARIANT, [1, "a", None, [2.5]]),
    ((1, 2), VT_ARRAY | VT_VARIANT, [1, 2]),
    ([[1, 2, 3], [4, 5, 6]], VT_ARRAY | VT_VARIANT, [[1, 2, 3], [4, 5, 6]]),
    # Rows of different lengths are an array of arrays, not a table.
    ([[1, 2], [3]], VT_ARRAY | VT_VARIANT, [[1, 2], [3]]),
])
def test_values_arrive_with_their_type_and_come_back_unchanged(sample, array_mode, value, vartype, back):
    array_mode("list")
    assert sample.TypeOf(value) == vartype
    echoed = sample.Echo(value)
    assert echoed == back
    assert type(echoed) is type(back) or isinstance(echoed, zdx.Array)


@pytest.mark.parametrize("value, vartype, back", [
    (numpy.int64(-7), VT_I4, -7),
    (numpy.int64(2**40), VT_R8, 2.0**40),
    (numpy.uint8(200), VT_I4, 200),
    (numpy.float32(0.5), VT_R8, 0.5),
    (numpy.bool_(True), VT_BOOL, True),
])
def test_numpy_scalars_pass_as_the_numbers_they_are(sample, value, vartype, back):
    assert sample.TypeOf(value) == vartype
    assert sample.Echo(value) == back


def test_missing_is_an_argument_left_out(sample):
    assert sample.Echo() is zdx.Missing
    assert sample.Echo(zdx.Missing) is zdx.Missing
    assert sample.TypeOf(zdx.Missing) == VT_ERROR


@pytest.mark.parametrize("value", [2**53 + 1, 2**64 + 1, -2**63 - 1, 10**400])
def test_integers_that_no_automation_type_holds_exactly_are_refused(sample, value):
    with pytest.raises(OverflowError, match="32-bit"):
        sample.Echo(value)


@pytest.mark.parametrize("value, expected", [(-32768, -32768), (32767, 32767), ("12", 12), (2.5, 2), (3.5, 4)])
def test_a_short_parameter_converts_by_automation_rules(sample, value, expected):
    assert sample.Short(value) == expected


@pytest.mark.parametrize("value, code", [(32768, DISP_E_OVERFLOW), (-2**31, DISP_E_OVERFLOW), ("x", DISP_E_TYPEMISMATCH),
                                         ([1], DISP_E_TYPEMISMATCH)])
def test_a_value_the_parameter_cannot_take_raises_with_the_argument_named(sample, value, code):
    with pytest.raises(zdx.Error) as caught:
        sample.Short(value)
    assert caught.value.hresult == code
    assert caught.value.lines[0].startswith("Argument 1 of 'Short'")


@pytest.mark.parametrize("value, expected", [(-1, True), (0, False), (True, True), (False, False), ("True", True)])
def test_variant_bool_reads_as_bool(sample, value, expected):
    sample.Flag = value
    assert sample.Flag is expected


def test_dates_through_a_date_property(sample):
    sample.When = datetime.datetime(2026, 12, 13, 0, 50, 0, 400000)
    assert sample.When == datetime.datetime(2026, 12, 13, 0, 50, 0)
    sample.When = "2002-09-30 23:05:09"
    assert sample.When == datetime.datetime(2002, 9, 30, 23, 5, 9)
    with pytest.raises(OverflowError, match="years 100 to 9999"):
        sample.When = datetime.date(99, 1, 1)


def test_text_property(sample):
    sample.Name = "Tessen ✓"
    assert sample.Name == "Tessen ✓"
    sample.Name = 42
    assert sample.Name == "42"


@pytest.mark.parametrize("value, bounds", [
    # [element type, dimensions, lower 1, count 1, lower 2, count 2]
    ([1, 2, 3], [VT_VARIANT, 1, 0, 3, 0, 0]),
    (zdx.Array([1, 2], lower=(-5,)), [VT_VARIANT, 1, -5, 2, 0, 0]),
    (zdx.Array([[1, 2, 3], [4, 5, 6]], lower=(1, -1)), [VT_VARIANT, 2, 1, 2, -1, 3]),
    (b"\x00\xff", [VT_UI1, 1, 0, 2, 0, 0]),
    (numpy.zeros((2, 3)), [VT_R8, 2, 0, 2, 0, 3]),
    (numpy.zeros(4, dtype=numpy.int16), [VT_I2, 1, 0, 4, 0, 0]),
    (numpy.zeros(4, dtype=numpy.int32), [VT_I4, 1, 0, 4, 0, 0]),
    (numpy.zeros(4, dtype=numpy.int64), [VT_I4, 1, 0, 4, 0, 0]),
    (numpy.zeros(4, dtype=numpy.uint8), [VT_UI1, 1, 0, 4, 0, 0]),
    (numpy.zeros(4, dtype=numpy.float32), [VT_R8, 1, 0, 4, 0, 0]),
])
def test_arrays_arrive_with_their_element_type_and_bounds(sample, array_mode, value, bounds):
    array_mode("list")
    assert sample.Bounds(value) == bounds


def test_array_faults_are_refused(sample):
    with pytest.raises(OverflowError):
        sample.Echo(numpy.array([2**40], dtype=numpy.int64))
    with pytest.raises(ValueError, match="3-D|1-D and 2-D"):
        sample.Echo(numpy.zeros((2, 2, 2)))
    with pytest.raises(ValueError, match="lower bound"):
        sample.Echo(zdx.Array([1, 2], lower=(1, 1)))
    with pytest.raises(TypeError, match="set"):
        sample.Echo({1, 2})


def test_two_dimensional_array_with_lower_bounds_as_lists(sample, array_mode):
    array_mode("list")
    grid = sample.Grid()
    # Element (i, j) is 10 i + j, i from 1, j from -1: the first index outermost.
    assert grid == [[9.0, 10.0, 11.0], [19.0, 20.0, 21.0]]
    assert grid.lower == (1, -1)
    # Passed back, it keeps its bounds.
    assert sample.Bounds(grid) == [VT_VARIANT, 2, 1, 2, -1, 3]


def test_numeric_arrays_are_numpy_views_of_the_array(sample, array_mode):
    grid = sample.Grid()
    assert isinstance(grid, numpy.ndarray) and grid.dtype == numpy.float64
    assert grid.tolist() == [[9.0, 10.0, 11.0], [19.0, 20.0, 21.0]]
    assert grid.lower == (1, -1)
    # The automation array's own storage, no copy.
    assert not grid.flags.owndata
    wave = sample.Wave(1_000_000, 3)
    assert wave.shape == (1_000_000,) and wave.lower == (3,)
    assert wave[999_999] == 499_999.5 and not wave.flags.owndata
    # The view keeps the array alive after every other reference is gone.
    tail = wave[-2:]
    del wave
    assert tail.tolist() == [499_999.0, 499_999.5]
    assert sample.Wave(0).shape == (0,)
    # Passed back, a numpy view goes as a typed array with its bounds.
    assert sample.Bounds(grid).tolist() == [VT_R8, 2, 1, 2, -1, 3]


def test_tables_of_variants_in_numpy_mode(sample, array_mode):
    array_mode("list")
    assert sample.Table(3) == [["Time", "Chan1"], [1e-9, 0.01], [2e-9, None]]
    array_mode("numpy")
    table = sample.Table(3)
    assert table.dtype == numpy.float64 and table.shape == (3, 2)
    assert table[1].tolist() == [1e-9, 0.01]
    assert numpy.isnan(table[0]).all() and numpy.isnan(table[2, 1])
    # Nothing is lost: every cell that is no number is kept by its index.
    assert table.other == {(0, 0): "Time", (0, 1): "Chan1", (2, 1): None}
    # Column-major like the array itself: a column is contiguous.
    assert table[:, 1].flags.c_contiguous
    array_mode("auto")
    assert isinstance(sample.Table(2), zdx.Array)


def test_bytes_come_back_as_bytes_of_an_array(sample, array_mode):
    array_mode("list")
    assert sample.Echo(b"\x00\x7f\xff") == [0, 127, 255]
    array_mode("auto")
    assert sample.Echo(bytearray(b"ab")).tolist() == [97, 98]


def test_array_mode_is_checked():
    with pytest.raises(ValueError, match="'list', 'auto' and 'numpy'"):
        zdx.set_array_mode("tuples")
