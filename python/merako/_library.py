"""Finds and loads libmerako, and declares the C functions the package calls."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from ctypes import POINTER, c_char_p, c_int, c_size_t, c_uint8, c_uint16, c_uint32, c_void_p

OK, REFUSED, NOT_FOUND, NOT_RESPONDING, BAD_ARGUMENT, NACK = range(6)


class SpiSettings(ctypes.Structure):
    _fields_ = [
        ("ncs_polarity", c_int),
        ("clock_polarity", c_int),
        ("clock_phase", c_int),
        ("lsb_first", c_int),
        ("kilohertz", c_uint32),
    ]


class AdapterInfo(ctypes.Structure):
    """merako_adapter_info: one entry of merako_adapters' list."""

    _fields_ = [
        ("adapter", c_char_p),
        ("kind", c_char_p),
        ("description", c_char_p),
        ("usb_vendor", c_int),
        ("usb_product", c_int),
        ("manufacturer", c_char_p),
        ("product", c_char_p),
        ("serial_number", c_char_p),
        ("driver", c_char_p),
        ("probed", c_int),
        ("probe_status", c_int),
        ("probe_result", c_char_p),
    ]


def _candidates() -> list[str]:
    """Where the library may be, most specific first."""
    here = os.path.dirname(os.path.abspath(__file__))
    found: list[str] = []
    chosen = os.environ.get("MERAKO_LIBRARY")
    if chosen:
        return [chosen]
    try:
        # Written by the build into build/python/merako: the library of the same build.
        from . import _paths  # type: ignore[attr-defined]

        found.append(_paths.LIBRARY)
    except ImportError:
        pass
    if sys.platform == "win32":
        # Beside the package (the unpacked zip), then wherever PATH finds it.
        for folder in (here, os.path.dirname(here)):
            found.append(os.path.join(folder, "merako.dll"))
        on_path = ctypes.util.find_library("merako")
        if on_path:
            found.append(on_path)
    elif sys.platform == "darwin":
        found.append("libmerako.1.dylib")
    else:
        # Installed: the dynamic loader's own search, by soname.
        found.append("libmerako.so.1")
    return found


def _load() -> ctypes.CDLL:
    failures = []
    for candidate in _candidates():
        if os.path.isabs(candidate) and not os.path.exists(candidate):
            failures.append(f"{candidate}: no such file")
            continue
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            failures.append(str(error))
    raise ImportError("merako: cannot load libmerako: " + "; ".join(failures))


def _declare(lib: ctypes.CDLL) -> None:
    handle = c_void_p
    status = c_int
    table = {
        "merako_version": (c_char_p, []),
        "merako_status_text": (c_char_p, [c_int]),
        "merako_open": (status, [c_char_p, POINTER(c_void_p)]),
        "merako_close": (None, [handle]),
        "merako_last_error": (c_char_p, []),
        "merako_error": (c_char_p, [handle]),
        "merako_answer": (c_char_p, [handle]),
        "merako_adapter": (c_char_p, [handle]),
        "merako_send": (status, [handle, c_char_p, c_void_p, c_size_t, POINTER(c_size_t)]),
        "merako_memory_size": (status, [handle, POINTER(c_uint32)]),
        "merako_mem_read": (status, [handle, c_uint32, c_void_p, c_uint32]),
        "merako_mem_write": (status, [handle, c_uint32, c_void_p, c_uint32]),
        "merako_voltage": (status, [handle, c_int]),
        "merako_pin_set": (status, [handle, c_int, c_int]),
        "merako_pin_function": (c_int, [c_int, c_char_p]),
        "merako_i2c_read": (
            status,
            [handle, c_int, c_uint32, c_uint32, c_int, c_void_p, c_uint32, POINTER(c_uint32)],
        ),
        "merako_i2c_write": (status, [handle, c_int, c_uint32, c_uint32, c_int, c_void_p, c_uint32]),
        "merako_i2c_scan": (status, [handle, c_int, POINTER(c_uint8), c_size_t, POINTER(c_size_t)]),
        "merako_i2c_speed": (status, [handle, c_int, c_int]),
        "merako_i2c_write_buffer": (status, [handle, c_int, c_uint32, c_uint32, c_int, c_uint32]),
        "merako_spi_configure": (status, [handle, POINTER(SpiSettings)]),
        "merako_spi_read": (status, [handle, c_void_p, c_uint32, POINTER(c_uint32)]),
        "merako_mdio_read": (status, [handle, c_int, c_int, POINTER(c_uint16)]),
        "merako_mdio_write": (status, [handle, c_int, c_int, c_uint32]),
        "merako_mdio_mmd_read": (status, [handle, c_int, c_int, c_uint32, POINTER(c_uint16)]),
        "merako_mdio_mmd_write": (status, [handle, c_int, c_int, c_uint32, c_uint32]),
        "merako_pll_get": (status, [handle, POINTER(c_uint32)]),
        "merako_pll_set": (status, [handle, c_uint32]),
        "merako_flash_start": (status, [handle, c_uint32]),
        "merako_flash_stop": (status, [handle]),
        "merako_adapters": (status, [c_int, POINTER(c_void_p)]),
        "merako_adapters_count": (c_size_t, [c_void_p]),
        "merako_adapters_get": (POINTER(AdapterInfo), [c_void_p, c_size_t]),
        "merako_adapters_free": (None, [c_void_p]),
        "merako_maps_load": (status, [POINTER(c_char_p), c_size_t, POINTER(c_void_p)]),
        "merako_maps_free": (None, [c_void_p]),
        "merako_free": (None, [c_void_p]),
        "merako_reg_read_json": (status, [handle, c_void_p, c_char_p, c_char_p, POINTER(c_void_p)]),
        "merako_reg_write": (status, [handle, c_void_p, c_char_p, c_char_p, c_char_p]),
        "merako_reg_dump_json": (status, [handle, c_void_p, c_char_p, c_int, POINTER(c_void_p)]),
        "merako_phy_status_json": (status, [handle, c_void_p, c_int, POINTER(c_void_p)]),
        "merako_phy_mmd_status_json": (status, [handle, c_void_p, c_int, POINTER(c_void_p)]),
    }
    for name, (restype, argtypes) in table.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes


lib = _load()
_declare(lib)
