"""Objects through their dispatch tables: members by name, arguments, out arguments,
failures, collections, member listings, pictures, and references."""

import gc
import os
import pydoc

import pytest

import zdx

E_FAIL = -2147467259
E_NOTIMPL = -2147467263
IO_E_TIMEOUT = -2147220223
DISP_E_BADPARAMCOUNT = -2147352562
DISP_E_BADINDEX = -2147352565
CO_E_CLASSSTRING = -2147221005


def test_properties_are_attributes_and_names_ignore_case(sample):
    sample.Name = "a"
    assert sample.name == "a" and sample.NAME == "a"
    with pytest.raises(AttributeError, match="no member 'Frobnicate'"):
        sample.Frobnicate
    with pytest.raises(AttributeError, match="read-only"):
        sample.Number = 3
    with pytest.raises(AttributeError, match="belongs to the wrapper"):
        sample._native = None


def test_indexed_property_is_called_or_indexed(sample):
    assert sample.Limit(2) == 2.0
    sample.Limit[3] = 7.5
    assert sample.Limit[3] == 7.5
    with pytest.raises(zdx.Error) as caught:
        sample.Limit(5)
    assert caught.value.hresult == DISP_E_BADINDEX and caught.value.lines == ["There is no limit 5."]


@pytest.mark.parametrize("call, expected", [
    (lambda s: s.Scale(2), 20.0),
    (lambda s: s.Scale(2, 3), 6.0),
    (lambda s: s.Scale(2, zdx.Missing, 1), 21.0),
    (lambda s: s.Scale(2, offset=1), 21.0),
    (lambda s: s.Scale(x=2, FACTOR=3, Offset=1), 7.0),
    (lambda s: s.Scale(2, Factor=None), 0.0),
])
def test_optional_arguments_left_out_or_given_by_keyword(sample, call, expected):
    assert call(sample) == expected


def test_keyword_faults_are_type_errors(sample):
    with pytest.raises(TypeError, match="no parameter 'scale'"):
        sample.Scale(2, scale=1)
    with pytest.raises(TypeError, match="two values for 'X'"):
        sample.Scale(2, x=1)
    with pytest.raises(zdx.Error) as caught:
        sample.Scale(1, 2, 3, 4)
    assert caught.value.hresult == DISP_E_BADPARAMCOUNT
    assert caught.value.lines == ["'Scale' takes 1 to 3 argument(s), not 4."]


def test_out_arguments_come_back_after_the_result(sample):
    assert sample.Measure(2) == (0.5, "")
    assert sample.Measure(3) == (0.75, "Clipped.")
    assert sample.Measure(Channel=3, ErrorMsg="ignored") == (0.75, "Clipped.")
    # Without a result, only the out arguments.
    assert sample.Split("GPIB0 7 INSTR") == ("GPIB0", "7 INSTR")
    assert sample.Split(Text="one") == ("one", "")


@pytest.mark.parametrize("how, code, name, lines", [
    (1, IO_E_TIMEOUT, "IO_E_TIMEOUT", ["CSample::Fail method failed.", "The instrument did not answer within 10000 ms."]),
    (2, E_NOTIMPL, "E_NOTIMPL", ["0x80004001 (E_NOTIMPL)"]),
    (0, E_FAIL, "E_FAIL", ["'Fail' failed: wire broke"]),
])
def test_failures_raise_error_with_code_name_and_lines(sample, how, code, name, lines):
    with pytest.raises(zdx.Error) as caught:
        sample.Fail(how)
    e = caught.value
    assert (e.hresult, e.name, e.lines) == (code, name, lines)
    assert e.code == "0x%08X" % (code & 0xFFFFFFFF)
    assert str(e).splitlines()[1:] == lines


def test_a_class_that_is_not_registered_is_an_error():
    with pytest.raises(zdx.Error) as caught:
        zdx.create("ZdxPythonTest.NoSuchClass")
    assert caught.value.hresult == CO_E_CLASSSTRING
    assert caught.value.lines[0] == "Cannot create 'ZdxPythonTest.NoSuchClass'."


def test_collections_count_index_and_enumerate(sample):
    items = sample.Items
    assert len(items) == 3
    assert [child.Number for child in items] == [1, 2, 3]
    assert items.Item(2).Number == 2
    assert items("item3").Number == 3
    assert items[1].Number == 1
    # The same member twice is the same object.
    assert items.Item(1) == items.Item(1) and items.Item(1) != items.Item(2)
    assert hash(items.Item(1)) == hash(items.Item(1))
    items.Remove(1)
    assert [child.Number for child in items] == [2, 3]
    items.Add(sample.Child(9))
    assert [child.Number for child in items] == [2, 3, 9]
    with pytest.raises(TypeError, match="no Count"):
        len(sample)


def test_objects_pass_back_as_arguments(sample):
    child = sample.Child(4)
    assert sample.Echo(child) == child
    assert sample.Echo(child).Number == 4


def test_members_are_listed_for_dir_and_help(sample):
    names = dir(sample)
    for member in ("Echo", "Measure", "Limit", "Items", "Flag"):
        assert member in names
    page = pydoc.render_doc(sample, renderer=pydoc.plaintext)
    assert "Measure(Channel, ErrorMsg=zdx.Missing) -> result, ErrorMsg" in page
    assert "Flag  (property, read-write)" in page
    assert "Limit(Index) -> result  (property)" in page
    method = pydoc.render_doc(sample.Scale, renderer=pydoc.plaintext)
    assert "Scale(X, Factor=zdx.Missing, Offset=zdx.Missing) -> result  (method, DISPID 10)" in method
    # An undescribed table still takes positional arguments.
    collection = pydoc.render_doc(sample.Items.Item, renderer=pydoc.plaintext)
    assert "Item(arg1=zdx.Missing)" in collection


def test_picture_saves_its_file(sample, tmp_path):
    picture = sample.Screen()
    assert (picture.width, picture.height, picture.type) == (2540, 1270, 4)
    target = tmp_path / "screen.emf"
    picture.save(target)
    assert target.read_bytes() == picture.bytes()
    assert target.read_bytes()[40:44] == b" EMF"
    assert os.listdir(tmp_path) == ["screen.emf"]
    with pytest.raises(FileNotFoundError):
        picture.save(tmp_path / "no-such-folder" / "screen.emf")
    assert os.listdir(tmp_path) == ["screen.emf"]


def test_no_object_or_reference_is_left_after_many_calls(sample_library, live_objects, array_mode):
    array_mode("list")
    gc.collect()
    objects, handles = live_objects(), zdx._zdx.live_handles()
    s = zdx.create("ZdxPythonTest.Sample")
    calls = 0
    while calls < 100_000:
        s.Measure(1)                               # a result and an out argument
        s.Items.Item(2).Number                     # a collection and a child
        for child in s.Child(1).Items:             # an enumeration
            pass
        try:
            s.Fail(1)                              # a failure
        except zdx.Error:
            pass
        s.Echo([s, "x", [1.5]])                    # an object inside an array
        calls += 12
    del s, child
    gc.collect()
    assert live_objects() == objects
    assert zdx._zdx.live_handles() == handles
