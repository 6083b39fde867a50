"""End to end: the real GPIB component and the server on the simulated bus and its 47310."""

import inspect
import json
import pydoc

import numpy
import pytest

import zdx

E_INVALIDARG = -2147024809
IO_E_TIMEOUT = -2147220223
GPIB_PROGID = "QorIONI488.GPIB"


def bus_config(tmp_path, **device):
    settings = {"pad": 7, "model": "47310B", "serial": "US40010101", "firmware": "A.04.00", "channels": [1, 2]}
    settings.update(device)
    path = tmp_path / "bus.json"
    path.write_text(json.dumps({"boards": [{"board": 0, "pad": 0, "devices": [settings]}]}))
    return path


@pytest.fixture
def gpib(tmp_path):
    zdx.use_simulated_bus(bus_config(tmp_path, faults=[{"match": ":MEAS:VPP?", "kind": "timeout"}]))
    io = zdx.create(GPIB_PROGID)
    io.Timeout = 300
    io.Connect("GPIB0::7::INSTR")
    yield io
    io.Initializer.Close()


def test_gpib_component_queries_the_instrument(gpib):
    assert gpib.QueryValue("*IDN?").split(",")[1:3] == ["47310B", "US40010101"]
    assert gpib.ConnectionName == "GPIB0::7::INSTR"
    # A search needs a component without a session: a result and an out argument.
    names, count = zdx.create(GPIB_PROGID).FindResources("GPIB0")
    assert (list(names), count) == (["GPIB0::7::INSTR"], 1)


def test_gpib_failure_carries_the_component_description(gpib):
    with pytest.raises(zdx.Error) as caught:
        gpib.QueryValue(":MEAS:VPP? CHAN1")
    assert caught.value.hresult == IO_E_TIMEOUT and caught.value.name == "IO_E_TIMEOUT"
    assert any("300" in line or "time" in line.lower() for line in caught.value.lines)


def test_a_bad_bus_configuration_is_an_error_with_its_reason(tmp_path):
    with pytest.raises(zdx.Error) as caught:
        zdx.use_simulated_bus(bus_config(tmp_path, pad=31))
    assert caught.value.hresult == E_INVALIDARG
    assert "pad" in " ".join(caught.value.lines)


@pytest.fixture
def server(tmp_path):
    try:
        s = zdx.simulated(bus_config(tmp_path))
    except zdx.Error as e:
        if "not a registered ProgID" in " ".join(e.lines):
            pytest.skip("this build has no server library")
        raise
    s.Connect("GPIB0::7::INSTR")
    yield s
    s.Close()


def test_server_identifies_and_measures(server):
    assert server.Utilities.InstrumentModel == "47310B"
    vpp, message = server.Measure.Amplitude.VPP(1)
    assert isinstance(vpp, float) and vpp > 0
    assert message == "0, Result correct. No problem found."
    channels = list(server.Channels)
    assert len(channels) == len(server.Channels) > 0
    assert [channel.Enabled for channel in channels][:2] == [True, True]
    assert server.Channels.Item(1) == channels[0]


def test_server_waveform_into_numpy_and_screen_to_png(server, array_mode, tmp_path):
    array_mode("numpy")
    server.Digitize()
    time, data, start, width = server.GetWaveformData(1, 0)
    assert time.other[(0, 0)] == "Time" and data.other[(0, 0)] == "Chan1"
    assert time.shape == data.shape == (server.GetAcquisitionPoints() + 1, 1)
    assert numpy.isfinite(data[1:, 0]).all() and (numpy.diff(time[1:, 0]) > 0).all()
    # The same numbers as typed arrays: numpy views of the server's own storage.
    times, values, typed_start, typed_width = server.GetWaveformArrays(1, 0)
    assert (typed_start, typed_width) == (start, width)
    assert times.dtype == values.dtype == numpy.float64 and times.shape == values.shape == (time.shape[0] - 1,)
    assert not times.base.flags.owndata and not values.base.flags.owndata  # no copy under the view
    assert numpy.array_equal(times, time[1:, 0]) and numpy.array_equal(values, data[1:, 0])
    target = tmp_path / "screen.png"
    server.SaveScreenImage(str(target), 100)
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_server_members_name_their_parameters(server):
    amplitude = server.Measure.Amplitude
    vpp, message = amplitude.VPP(channel=1)  # by keyword, as the table names it, in any case
    assert vpp > 0 and message.startswith("0,")
    assert list(inspect.signature(amplitude.AvgPower).parameters) == ["Channel", "Units", "ErrorMsg"]
    assert "VPP(Channel, ErrorMsg=zdx.Missing) -> result, ErrorMsg" in pydoc.render_doc(amplitude)
    help_text = pydoc.render_doc(server.GetWaveformData)
    assert "GetWaveformData(Channel, IsResponse, Time=zdx.Missing, Data=zdx.Missing" in help_text
    times, values, start, width = server.GetWaveformArrays(IsResponse=0, Channel=1)
    assert len(times) == len(values) == server.GetAcquisitionPoints()
    assert server.Timebase.TimebaseScale(Units="TIME")[0] > 0
    with pytest.raises(TypeError, match="no parameter 'Chanel'"):
        amplitude.VPP(Chanel=1)
