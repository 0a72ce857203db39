#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/<name>/.

Each seed is laid out as its target reads its input (see the readers in the
targets' sources), so that fuzzing starts from chassis, records and trace
sequences that reach deep. Run it again after changing how a target reads its
input; the seeds are committed.
"""

import pathlib
import shutil
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def u8(value):
    return struct.pack("<B", value & 0xFF)


def u16(value):
    return struct.pack("<H", value & 0xFFFF)


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def u64(value):
    return struct.pack("<Q", value & 0xFFFFFFFFFFFFFFFF)


def short_text(text):
    """A run whose length fits one byte (maximum below 256)."""
    data = text.encode("latin-1") if isinstance(text, str) else text
    return u8(len(data)) + data


def long_text(text):
    """A run whose length takes two bytes (maximum 256 or more)."""
    data = text.encode("latin-1") if isinstance(text, str) else text
    return u16(len(data)) + data


def driver_text(text, units=255):
    """A 510-byte UTF-16LE driver text, NUL-ended when shorter."""
    data = text.encode("utf-16-le")[: 2 * units]
    return data + b"\0" * (2 * units - len(data))


def write(name, seeds):
    folder = CORPUS / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for seed_name, data in seeds.items():
        (folder / seed_name).write_bytes(data)


# ---- hardwareId: the property bytes as they are

def hardware_id_seeds():
    return {
        "full-list": b"PCI\\VEN_ABCD&DEV_1234&SUBSYS_56789ABC&REV_02\0PCI\\VEN_ABCD&DEV_1234\0\0",
        "lower-case-digits": b"xyPCI\\VEN_abcd&DEV_00ff&REV_1f\0\0",
        "unterminated": b"PCI\\VEN_8086&SUBSYS_00010002&DEV_1234",
        "short-fields": b"PCI\\VEN_AB\0",
        "prefix-and-space": b"PCI\\VEN_ 0x1&DEV_0X2F&SUBSYS_ \t12&REV_\0",
        "not-pci": b"ROOT\\QVSIM\0QVSIM\\ANY\0\0",
        "empty-list": b"\0",
    }


# ---- moduleRecord: identity (24), two driver texts (510 each), switches

WORKED_IDENTITY = bytes([0x12, 0x0D, 0x02, 0x21, 0x00, 0x00, 0x07, 0x03,
                         0x34, 0x12, 0xAB, 0x00, 0x00, 0x0F, 0xFF, 0xFF,
                         0x4C, 0x3B, 0x2A, 0x01, 0x00, 0x00, 0x00, 0x00])


def module_record_seeds():
    full = "Z" * 255  # no NUL unit at all
    wide = "AB\u0100CD"  # stops at the unit above 0xFF
    return {
        "worked-example": WORKED_IDENTITY + driver_text("ACME") + driver_text("X-1") + u8(0),
        "longest": b"\xFF" * 24 + driver_text(full) + driver_text(wide) + u8(0),
        "error-before-build": WORKED_IDENTITY + driver_text("a") + driver_text("") + u8(1),
    }


# ---- statusRecord: two 164-byte records, then operations

def record(struct_size, code, component=b"", file_name=b"", line=0, stack=()):
    data = bytearray(164)
    data[0:4] = u32(struct_size)
    data[4:8] = u32(code)
    data[8:8 + len(component)] = component[:10]
    data[18:18 + len(file_name)] = file_name[:101]
    data[120:124] = u32(line)
    for i, entry in enumerate(stack[:10]):
        data[124 + 4 * i:128 + 4 * i] = u32(entry)
    return bytes(data)


def status_op(operation, target, other, payload=b""):
    return u8(operation) + u8(target) + u8(other) + payload


def status_set(target, code, component, file_name, line):
    return status_op(0, target, 0, u32(code) + short_text(component) + long_text(file_name) + u32(line))


def status_report(target, size, null=False):
    return status_op(5, target, 0, u16(size) + u8(1 if null else 0))


def status_record_seeds():
    full = record(164, 0)
    short = record(8, -52005)
    unterminated = record(164, -52003, b"ABCDEFGHIJ", b"f" * 101, 7,
                          [0xDEADBEEF] * 10)
    return {
        "set-report-assign": full + short
        + status_set(0, -52000, "qvdorvaxu", "quarks/sample.cpp", 508)
        + status_report(0, 1023) + status_op(1, 1, 0) + status_op(4, 1, 0)
        + status_report(1, 1023) + status_op(1, 0, 1),
        "warning-then-error": full + record(200, 0)
        + status_set(1, 52011, "a-component-name", "x" * 150, 3)
        + status_set(1, -52006, "qvdorvaxu", "y.cpp", 4) + status_op(1, 0, 1)
        + status_report(0, 60) + status_op(2, 0, 0) + status_op(3, 1, 0),
        "unterminated-names": unterminated + record(12, 0)
        + status_report(0, 1023) + status_op(4, 0, 0) + status_op(1, 1, 0)
        + status_report(0, 0, True) + status_op(6, 0, 0),
    }


# ---- trace: operations

def trace_begin(component="qvdorvaxu", line=112, file_name="protons/driver/win32U/tDeviceProxy.h",
                tag=105, mode=0):
    return u8(0) + short_text(component) + u32(line) + long_text(file_name) + u32(tag) + u8(mode)


def trace_end():
    return u8(1)


def trace_text(text):
    return u8(2) + long_text(text)


def trace_setting(setting, on, extra=b""):
    return u8(13) + u8(setting) + u8(1 if on else 0) + extra


def trace_scope(name, code, parts=3):
    return (u8(14) + short_text("qvdorvaxu") + long_text("source/cacheRefresh.cpp")
            + long_text(name) + u32(40) + u32(105) + u32(0x1234) + u8(parts) + u32(code))


def trace_seeds():
    return {
        "lines": trace_begin() + u8(9) + u8(8) + long_text("\\\\?\\root#qvsim#0000") + u8(0)
        + trace_end() + trace_begin(mode=1) + trace_text("scope") + trace_end()
        + trace_begin(mode=2) + u8(7) + u8(1) + u64(0xABCD) + u8(1) + u8(3) + trace_end(),
        "scopes-and-dump": u8(17) + u8(1) + trace_scope("refresh", -52000)
        + trace_begin() + u8(10) + long_text(bytes(range(40))) + u32(4) + trace_end()
        + trace_scope("inner", 52011, 1) + u8(15) + u8(15) + u8(16),
        "settings-and-status": trace_setting(7, True) + trace_setting(8, True)
        + trace_setting(11, False, u16(0)) + trace_setting(10, False)
        + trace_begin() + u8(8) + u8(0) + u32(164) + u32(-52009) + short_text("qvdorvaxu")
        + short_text("quarks/tStatus.cpp") + u32(9) + trace_end(),
        "long-format": trace_begin() + u8(9) + u8(10) + long_text("a" * 700) + long_text("b" * 700)
        + trace_end() + trace_begin() + u8(11) + u8(0) + long_text("c" * 300) + u32(100)
        + u8(1) + u8(0) + u32(10) + trace_end(),
    }


# ---- refresh: a chassis, injections, modules, then the calls

MODULE_CLASS_INTERFACE = 0  # bits: module class, path in bits 2..4, enabled


def property_text(text):
    return u8(0) + short_text(text)


def property_list(first, second):
    return u8(3) + short_text(first) + short_text(second)


def property_number(value):
    return u8(0) + u32(value)


def device(interfaces, hardware_id="QVSIM\\MODULE", flags=0, bus=3, address=0x00050003):
    data = u8(flags) + property_text("Module") + property_list(hardware_id, "QVSIM\\ANY")
    data += property_number(bus) + property_number(address) + u8(len(interfaces))
    for path, enabled in interfaces:
        data += u8((path << 2) | (0 if enabled else 0x80))
    return data


def identity(number, bus=18):
    data = bytearray(24)
    data[0] = bus
    data[8] = number
    data[16] = number
    return u8(24) + bytes(data)


def answer_at_once(output):
    return u8(5) + output


def answer_later(output):
    return u8(2) + output


def name_output(text):
    return u8(0) + long_text(driver_text(text))


def module(number, mfg="ACME", device_name="X-1", pending=False):
    mfg_answer = answer_later(name_output(mfg)) if pending else answer_at_once(name_output(mfg))
    return (u8(1) + answer_at_once(identity(number)) + mfg_answer
            + answer_at_once(name_output(device_name)))


def injections(*items):
    data = u8(len(items))
    for operation, occurrence, value in items:
        data += u8(operation) + u8(occurrence - 1) + value
    return data


def known_error(index):
    return u8(1) + u8(index)  # mostly a number of the known list


def refresh_seeds():
    three = device([(0, True)]) + device([(1, True)]) + device([(2, True)])
    modules_three = module(1) + module(2, pending=True) + module(3) + u8(0) * 3
    update_cache = u8(0) + u8(0) + u8(1) + u8(1) + u8(0)  # mutex, plan, host: 164, code 0
    # mutex, plan, GetCount of a pair of the chassis: the first
    get_count = u8(0) + u8(0) + u8(0) + u8(1) + u8(0)
    return {
        "empty-chassis": u8(0) + injections() + u8(0) * 6 + u8(0) + u8(0) + u8(0),
        "three-modules": u8(3) + three + injections() + modules_three + update_cache,
        "two-pairs-second-refresh": u8(4) + three + device([(3, True)]) + injections()
        + module(1) + module(2, pending=True) + module(3) + module(9, "Other", "Y") + u8(0) * 2
        # The lookups take 28 bytes (an index per pair, a property per record
        # found); then the second refresh counts the other pair.
        + get_count + u8(0) * 28 + u8(1) + u8(1) + u8(1),
        "pci-and-pairing": u8(3)
        + device([], "PCI\\VEN_ABCD&DEV_1234&SUBSYS_56789ABC&REV_02")
        + device([(0, True), (1, True)], "PCI\\VEN_8086&DEV_0001")
        + device([(2, False)]) + injections() + modules_three + update_cache,
        # deviceIoControl fails once with error 0 (translated to success), and
        # the wait for the cache mutex before the second record is filed.
        "injected-failures": u8(3) + three + injections((6, 2, known_error(0)), (10, 4, u8(0)))
        + modules_three + get_count,
        "out-of-memory": u8(3) + three + injections() + modules_three
        + u8(0) + u8(0x80 | 5) + u8(0) + u8(1) + u8(0),
        "short-host-record-with-warning": u8(3) + three + injections() + modules_three
        + u8(0) + u8(0) + u8(1) + u8(0) + u8(2),
    }


# ---- chassis: the description files the tests and the demo use, as they are

REPOSITORY = CORPUS.parents[2]
README_EXAMPLE = r"""{ "modules": [ {
    "description": "Simulated digitizer",
    "hardwareId": "QVSIM\\DIGITIZER",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00",
    "manufacturer": "ACME",
    "device": "X-1",
    "requests": { "0x226004": "pending:20", "0x226008": "fail:0xC0000185" } },
  { "manufacturer": "Northwind", "device": "DMM-6",
    "identity": { "bus": 19, "device": 15, "function": 0, "attribute0": 2, "attribute101": 7,
                  "attribute102": 16, "idWords": ["0x4e57", 6, 256, 3], "idNumber": "0x20240117" } } ] }
"""
HOST_TOOL_IDENTITY = "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00"


def chassis_seeds():
    seeds = {
        "default": (REPOSITORY / "simulator/chassis/default.json").read_bytes(),
        "benchmark-18": (REPOSITORY / "tests/benchmarks/chassis18.json").read_bytes(),
        "latency": (REPOSITORY / "tests/benchmarks/latencyChassis.json").read_bytes(),
        "readme-example": README_EXAMPLE.encode(),
        # tests/endToEnd/hostToolTest.sh
        "host-tool-malformed": (
            '{ "modules": [ { "manufacturer": "A", "device": "B", "identity": "%s" },\n'
            '               { "manufacturer": "A", "device": "B", "identity": "12 0d 02" } ] }\n'
            % HOST_TOOL_IDENTITY).encode(),
        "host-tool-failing": (
            '{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "%s",\n'
            '                 "requests": { "0x226000": "fail:0xC0000185" } } ] }\n'
            % HOST_TOOL_IDENTITY).encode(),
        "byte-order-mark": b"\xef\xbb\xbf"
        + ('{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "%s" } ] }'
           % HOST_TOOL_IDENTITY).encode(),
        "empty": b"",
    }
    return seeds


def main():
    write("chassis", chassis_seeds())
    write("hardwareId", hardware_id_seeds())
    write("moduleRecord", module_record_seeds())
    write("statusRecord", status_record_seeds())
    write("trace", trace_seeds())
    write("refresh", refresh_seeds())


if __name__ == "__main__":
    main()
