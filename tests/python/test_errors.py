"""Every failure raises its exception, with its cause in the text."""

from __future__ import annotations

import concurrent.futures
import copy
import pickle
import socket
import time

import pytest

import merako


def free_port() -> int:
    # A port nobody listens on: bound, never listened to, then let go.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def test_exceptions_form_one_family() -> None:
    for cls in (merako.NotFound, merako.NotResponding, merako.Refused, merako.VerifyFailed):
        assert issubclass(cls, merako.Error) and issubclass(merako.Error, Exception)
    # A device that does not acknowledge is a kind of refusal.
    assert issubclass(merako.Nack, merako.Refused)


@pytest.mark.parametrize(
    "adapter, exception, words",
    [
        ("tcp:127.0.0.1:{port}", merako.NotFound, ["tcp:127.0.0.1:{port}", "refused"]),
        ("serial:/dev/nope", merako.NotFound, ["serial:/dev/nope", "no such file"]),
        ("none", merako.NotFound, ["none"]),
        ("bogus", ValueError, ["bogus"]),
    ],
)
def test_open_names_its_cause(adapter: str, exception: type, words: list) -> None:
    port = free_port()
    with pytest.raises(exception) as caught:
        merako.open(adapter.format(port=port))
    for word in words:
        assert word.format(port=port) in str(caught.value)


def test_refused_keeps_the_answer(dev: merako.Device) -> None:
    with pytest.raises(merako.Refused) as caught:
        dev.send("pll setfreq 5")
    assert caught.value.answer.startswith("ERR,frequency out of range")
    assert "ERR,frequency out of range" in str(caught.value)
    # The operations refuse the same way, and the adapter is left as it was.
    with pytest.raises(merako.Refused, match="nack"):
        dev.i2c_read(0x33, 0)
    with pytest.raises(merako.Refused) as caught:
        dev.pll_set(5_000_000)
    assert "frequency out of range" in caught.value.answer
    assert dev.pll_get() == 100_000_000
    # A refusal is not the end of the connection.
    assert dev.send("hello").startswith("OK")


# A value beyond its field: ValueError, and nothing goes to the adapter. Each case's check shows
# the adapter unchanged.
BEYOND = [
    ("mdio value", lambda d: d.mdio_write(1, 4, 70000), "70000"),
    ("mdio value past 32 bits", lambda d: d.mdio_write(1, 4, 2**32 + 5), "4294967301"),
    ("mdio negative value", lambda d: d.mdio_write(1, 4, -1), "-1"),
    ("mdio phy", lambda d: d.mdio_write(32, 4, 1), "32"),
    ("mdio register", lambda d: d.mdio_write(1, 32, 1), "32"),
    ("pll hertz", lambda d: d.pll_set(2**31), "2147483648"),
    ("i2c count", lambda d: d.i2c_read(0x50, 0, count=256), "256"),
    ("i2c bytes past 5 with the register", lambda d: d.i2c_write(0x50, 0, b"12345"), ""),
    ("i2c register past its size", lambda d: d.i2c_write(0x50, 0x100, b"1", reg_size=1), ""),
    ("i2c reg size", lambda d: d.i2c_write(0x50, 0, b"1", reg_size=5), "5"),
    ("i2c bus", lambda d: d.i2c_write(0x50, 0, b"1", bus=3), "3"),
    ("i2c speed", lambda d: d.i2c_speed("2m"), "2m"),
    ("memory past the end", lambda d: d.mem_write(b"12", offset=32 * 1024 * 1024 - 1), ""),
    ("memory offset past 32 bits", lambda d: d.mem_write(b"1", offset=2**32), "4294967296"),
    ("memory read past the end", lambda d: d.mem_read(2, offset=32 * 1024 * 1024 - 1), ""),
    ("voltage", lambda d: d.voltage("5"), "5"),
    ("pin function", lambda d: d.pins_set({0: "gpio0_out0", 1: "nope"}), "nope"),
    ("pin", lambda d: d.pins_set({16: 0}), "16"),
    ("flash size", lambda d: d.flash_start(32 * 1024 * 1024 + 1), "33554433"),
    ("command with a zero", lambda d: d.send("status\0pll setfreq 10000000"), "zero"),
    ("command past 8 bits", lambda d: d.send("pll setfreq \u20ac"), "8 bits"),
]


@pytest.mark.parametrize("call, words", [case[1:] for case in BEYOND], ids=[case[0] for case in BEYOND])
def test_beyond_its_field_sends_nothing(dev: merako.Device, call, words: str) -> None:
    dev.mem_write(b"\xaa\xbb")
    before = dev.send("status")
    with pytest.raises(ValueError) as caught:
        call(dev)
    assert not isinstance(caught.value, merako.Error)
    assert words in str(caught.value)
    assert str(caught.value)  # a cause, never an empty text
    # Nothing moved: the state, the first register written, the memory.
    assert dev.send("status") == before
    assert dev.mdio_read(1, 4) == 0x01E1
    assert dev.mem_read(2) == b"\xaa\xbb"
    assert dev.mem_read(1, offset=32 * 1024 * 1024 - 1) == b"\x00"


def test_wrong_types_are_type_errors(dev: merako.Device) -> None:
    with pytest.raises(TypeError):
        dev.mdio_read(1, "4")
    with pytest.raises(TypeError):
        dev.mem_write("text is not bytes")
    with pytest.raises(TypeError):
        dev.mem_read_into(b"read-only")


def test_a_stalled_adapter_is_not_responding(start_sim) -> None:
    server = start_sim("--stall-after", "2")
    with merako.open(server.adapter) as dev:
        dev.mdio_read(1, 0)
        started = time.monotonic()
        with pytest.raises(merako.NotResponding) as caught:
            dev.mdio_read(1, 0)
        assert server.adapter in str(caught.value)
        # The link's own deadline, not a hang (generous for a loaded machine).
        assert time.monotonic() - started < 30


def test_an_adapter_killed_under_an_open_handle(start_sim) -> None:
    server = start_sim()
    dev = merako.open(server.adapter)
    dev.mem_write(b"kept")
    server.kill()
    # The link failed: the call says so and why, naming the adapter, and does not hang.
    with pytest.raises(merako.NotResponding) as caught:
        dev.mdio_read(1, 0)
    assert server.adapter in str(caught.value)
    # It keeps failing cleanly, other adapters are untouched, and the handle still closes.
    with pytest.raises(merako.Error):
        dev.mem_read(4)
    with merako.open("sim") as other:
        assert other.mdio_read(1, 0) == 0x1140
    dev.close()
    assert dev.closed


def test_no_acknowledge_is_nack(dev: merako.Device) -> None:
    # Read and write, on a slave nobody answers to: a Nack, which is still a Refused.
    for call in (lambda: dev.i2c_read(0x33, 0), lambda: dev.i2c_write(0x33, 0, b"\x01")):
        with pytest.raises(merako.Nack) as caught:
            call()
        assert isinstance(caught.value, merako.Refused)
        assert caught.value.answer.startswith("ERR,nack")
        assert "nack" in str(caught.value)
    # A refusal of another kind stays a plain Refused.
    with pytest.raises(merako.Refused) as caught:
        dev.pll_set(5_000_000)
    assert type(caught.value) is merako.Refused


def refusal_in_a_worker() -> None:
    """A process pool's task: a refusal from a device opened in the worker."""
    with merako.open("sim") as dev:
        dev.pll_set(5_000_000)


@pytest.mark.parametrize(
    "error",
    [
        merako.Error("sim: the device is closed"),
        merako.NotFound("tcp:127.0.0.1:1: connection refused"),
        merako.NotResponding("tcp:127.0.0.1:5025: time-out"),
        merako.Refused("adapter answered: ERR,frequency out of range", "ERR,frequency out of range\r\n"),
        merako.Nack("no device answered (ERR,nack)", "ERR,nack\r\n"),
        merako.VerifyFailed("the bytes read back differ (first at offset 0x12)", 0x12),
    ],
    ids=lambda e: type(e).__name__,
)
def test_errors_pickle_and_copy_as_themselves(error: merako.Error) -> None:
    for again in (pickle.loads(pickle.dumps(error)), copy.copy(error), copy.deepcopy(error)):
        assert type(again) is type(error)
        assert str(again) == str(error)
        assert again.__dict__ == error.__dict__


def test_a_refusal_crosses_a_process_pool() -> None:
    with pytest.raises(merako.Refused) as local:
        refusal_in_a_worker()
    with concurrent.futures.ProcessPoolExecutor(max_workers=1) as pool:
        with pytest.raises(merako.Refused) as remote:
            pool.submit(refusal_in_a_worker).result(timeout=60)
        # The pool survives it and runs the next task.
        assert pool.submit(merako.library_version).result(timeout=60) == merako.library_version()
    assert type(remote.value) is type(local.value)
    assert str(remote.value) == str(local.value)
    assert remote.value.answer == local.value.answer
    assert remote.value.answer.startswith("ERR,frequency out of range")


def test_verify_names_the_first_differing_offset(dev: merako.Device, monkeypatch: pytest.MonkeyPatch) -> None:
    image = bytes(range(256)) * 64
    assert dev.flash_load(image, verify=True) == len(image)
    dev.mem_write(image[:100], offset=5000, verify=True)
    # The adapter hands back other bytes than it was given: one byte at 0x1234 differs.
    real_read = dev.mem_read

    def bent_read(count: int, offset: int = 0) -> bytes:
        data = bytearray(real_read(count, offset))
        if offset <= 0x1234 < offset + count:
            data[0x1234 - offset] ^= 0xFF
        return bytes(data)

    monkeypatch.setattr(dev, "mem_read", bent_read)
    for call in (
        lambda: dev.flash_load(image, verify=True),
        lambda: dev.mem_write(image[:300], 0x1200, verify=True),
    ):
        with pytest.raises(merako.VerifyFailed) as caught:
            call()
        assert caught.value.offset == 0x1234
        assert "0x1234" in str(caught.value)
    # Without verify nothing is read back, and nothing is said.
    assert dev.flash_load(image) == len(image)
