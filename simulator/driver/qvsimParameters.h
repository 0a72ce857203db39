/* SPDX-License-Identifier: MIT */
/*
 * What the installer and the simulated module driver agree on: the service
 * name, the interface class the modules offer, the control codes they answer
 * and the values of a module's "Device Parameters" key. Plain C, for the
 * kernel driver and for user mode alike.
 */
#ifndef QVSIM_PARAMETERS_H
#define QVSIM_PARAMETERS_H

/* A narrow text literal macro as a wide one. */
#define QVSIM_WIDE_(text) L##text
#define QVSIM_WIDE(text) QVSIM_WIDE_(text)

/* The driver's service, and the file it is installed as. */
#define QVSIM_SERVICE_NAME "qvsim"
#define QVSIM_DRIVER_FILE "qvsim.sys"

/* Device instances are ROOT\QVSIM\0000, ROOT\QVSIM\0001, ... in file order. */
#define QVSIM_DEVICE_PREFIX "ROOT\\QVSIM\\"

/* {5C043AAF-55D6-E9C5-9D3C-8E4788BC23AE}, the interface class of the modules. */
#define QVSIM_INTERFACE_CLASS_INIT                                                                 \
    {                                                                                              \
        0x5C043AAF, 0x55D6, 0xE9C5, {                                                              \
            0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE                                         \
        }                                                                                          \
    }

/* The three requests a module answers, in the order of the answers below. */
#define QVSIM_IOCTL_IDENTITY 0x226000u
#define QVSIM_IOCTL_MANUFACTURER 0x226004u
#define QVSIM_IOCTL_DEVICE 0x226008u
#define QVSIM_REQUEST_COUNT 3

#define QVSIM_IDENTITY_SIZE 24
#define QVSIM_NAME_UNITS 255
#define QVSIM_NAME_SIZE (2 * QVSIM_NAME_UNITS)

/* How a module answers one request. */
enum {
    QVSIM_ANSWER_IMMEDIATE = 0, /* completes at once */
    QVSIM_ANSWER_PENDING = 1,   /* pends, completes after argument milliseconds */
    QVSIM_ANSWER_FAIL = 2       /* fails at once with the NTSTATUS argument */
};

/*
 * Values of the "Device Parameters" key, all REG_BINARY:
 *   Identity      the 24-byte identity record
 *   Manufacturer  the manufacturer text, UTF-16LE units without NUL (0 to 255)
 *   Device        the device text, likewise
 *   Requests      QVSIM_REQUEST_COUNT answers, each two little-endian 32-bit
 *                 numbers: the answer kind, then its argument
 */
#define QVSIM_VALUE_IDENTITY "Identity"
#define QVSIM_VALUE_MANUFACTURER "Manufacturer"
#define QVSIM_VALUE_DEVICE "Device"
#define QVSIM_VALUE_REQUESTS "Requests"
#define QVSIM_REQUESTS_SIZE (QVSIM_REQUEST_COUNT * 8)

/*
 * Beside them, REG_DWORD, the module's bus location as Windows reports it
 * for a PCI device, taken from the identity record: BusNumber (the bus) and
 * Address (device << 16 | function). The driver does not read them; they
 * are for test fixtures that stand in for the bus number and address
 * properties, which Wine's SetupAPI does not answer.
 */
#define QVSIM_VALUE_BUS_NUMBER "BusNumber"
#define QVSIM_VALUE_ADDRESS "Address"

#endif
