/* SPDX-License-Identifier: MIT */
/*
 * The simulated peripheral module driver: a PnP function driver for the
 * root-enumerated devices that qvsim-setup creates, one per module of a
 * chassis description. Each device offers an interface of the modules'
 * class and answers the identity, manufacturer and device requests from the
 * values of its "Device Parameters" key: at once, after a delay (the request
 * pends and a worker completes it), or with a given failure.
 *
 * Requests are never held up in a dispatch routine: the host's I/O is served
 * on one thread, so a delayed answer is a pending request that a work item
 * completes from a worker thread.
 *
 * A module taken out (surprise removal or removal) completes its pending
 * requests at once with STATUS_DEVICE_REMOVED, as a real driver does, and
 * fails every request that comes after with the same status.
 */
#include <ntddk.h>

#include "qvsimParameters.h"

#define QVSIM_POOL_TAG 0x6d697371 /* 'qsim' */

static const GUID kModuleInterfaceClass = QVSIM_INTERFACE_CLASS_INIT;

typedef struct tAnswer {
    ULONG kind;
    ULONG argument;
} tAnswer;

/* The device extension: one simulated module. */
typedef struct tModule {
    DEVICE_OBJECT* self;
    DEVICE_OBJECT* pdo;
    DEVICE_OBJECT* lower;
    IO_REMOVE_LOCK removeLock;
    KEVENT removed; /* set once the module is being taken out */
    UNICODE_STRING interfaceName;
    BOOLEAN interfaceEnabled;
    UCHAR identity[QVSIM_IDENTITY_SIZE];
    UCHAR manufacturer[QVSIM_NAME_SIZE];
    ULONG manufacturerSize;
    UCHAR device[QVSIM_NAME_SIZE];
    ULONG deviceSize;
    tAnswer answers[QVSIM_REQUEST_COUNT];
} tModule;

/* A request that pends until its work item has waited out the delay. */
typedef struct tDelayedRequest {
    PIO_WORKITEM workItem;
    IRP* irp;
    ULONG milliseconds;
} tDelayedRequest;

DRIVER_INITIALIZE DriverEntry;
static DRIVER_ADD_DEVICE addDevice;
static DRIVER_UNLOAD unloadDriver;
static DRIVER_DISPATCH dispatchCreateClose;
static DRIVER_DISPATCH dispatchDeviceControl;
static DRIVER_DISPATCH dispatchPnp;
static DRIVER_DISPATCH dispatchPower;
static IO_WORKITEM_ROUTINE completeDelayedRequest;

static NTSTATUS completeRequest(IRP* irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/* Reads one binary value of at most capacity bytes; *size receives its length. */
static NTSTATUS readBinary(HANDLE key, const WCHAR* name, UCHAR* target, ULONG capacity,
                           ULONG* size) {
    /* Room for the header and the largest value, aligned for the header. */
    ULONG buffer[(sizeof(KEY_VALUE_PARTIAL_INFORMATION) + QVSIM_NAME_SIZE) / sizeof(ULONG) + 1];
    KEY_VALUE_PARTIAL_INFORMATION* information = (KEY_VALUE_PARTIAL_INFORMATION*)buffer;
    UNICODE_STRING valueName;
    ULONG resultSize = 0;
    NTSTATUS status;

    RtlInitUnicodeString(&valueName, name);
    status = ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, information,
                             sizeof buffer, &resultSize);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    if (information->Type != REG_BINARY || information->DataLength > capacity) {
        return STATUS_INVALID_PARAMETER;
    }
    RtlCopyMemory(target, information->Data, information->DataLength);
    *size = information->DataLength;
    return STATUS_SUCCESS;
}

static ULONG littleEndian32(const UCHAR* bytes) {
    return (ULONG)bytes[0] | (ULONG)bytes[1] << 8 | (ULONG)bytes[2] << 16 | (ULONG)bytes[3] << 24;
}

static NTSTATUS readParameters(tModule* module) {
    UCHAR requests[QVSIM_REQUESTS_SIZE];
    ULONG size = 0;
    HANDLE key = NULL;
    ULONG i;
    NTSTATUS status = IoOpenDeviceRegistryKey(module->pdo, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    status = readBinary(key, QVSIM_WIDE(QVSIM_VALUE_IDENTITY), module->identity,
                        sizeof module->identity, &size);
    if (NT_SUCCESS(status) && size != QVSIM_IDENTITY_SIZE) {
        status = STATUS_INVALID_PARAMETER;
    }
    if (NT_SUCCESS(status)) {
        status = readBinary(key, QVSIM_WIDE(QVSIM_VALUE_MANUFACTURER), module->manufacturer,
                            sizeof module->manufacturer, &module->manufacturerSize);
    }
    if (NT_SUCCESS(status)) {
        status = readBinary(key, QVSIM_WIDE(QVSIM_VALUE_DEVICE), module->device,
                            sizeof module->device, &module->deviceSize);
    }
    if (NT_SUCCESS(status)) {
        status =
            readBinary(key, QVSIM_WIDE(QVSIM_VALUE_REQUESTS), requests, sizeof requests, &size);
    }
    if (NT_SUCCESS(status) && size != sizeof requests) {
        status = STATUS_INVALID_PARAMETER;
    }
    for (i = 0; NT_SUCCESS(status) && i < QVSIM_REQUEST_COUNT; ++i) {
        module->answers[i].kind = littleEndian32(requests + 8 * i);
        module->answers[i].argument = littleEndian32(requests + 8 * i + 4);
        if (module->answers[i].kind > QVSIM_ANSWER_FAIL) {
            status = STATUS_INVALID_PARAMETER;
        }
    }
    ZwClose(key);
    return status;
}

static NTSTATUS addDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* pdo) {
    DEVICE_OBJECT* fdo = NULL;
    tModule* module;
    NTSTATUS status = IoCreateDevice(driver, sizeof(tModule), NULL, FILE_DEVICE_UNKNOWN,
                                     FILE_DEVICE_SECURE_OPEN, FALSE, &fdo);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    module = (tModule*)fdo->DeviceExtension;
    RtlZeroMemory(module, sizeof *module);
    module->self = fdo;
    module->pdo = pdo;
    IoInitializeRemoveLock(&module->removeLock, QVSIM_POOL_TAG, 0, 0);
    KeInitializeEvent(&module->removed, NotificationEvent, FALSE);

    status = readParameters(module);
    if (NT_SUCCESS(status)) {
        status =
            IoRegisterDeviceInterface(pdo, &kModuleInterfaceClass, NULL, &module->interfaceName);
    }
    if (NT_SUCCESS(status)) {
        module->lower = IoAttachDeviceToDeviceStack(fdo, pdo);
        if (module->lower == NULL) {
            status = STATUS_NO_SUCH_DEVICE;
        }
    }
    if (!NT_SUCCESS(status)) {
        RtlFreeUnicodeString(&module->interfaceName);
        IoDeleteDevice(fdo);
        return status;
    }
    fdo->Flags &= ~(ULONG)DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

/* The module is being taken out: pending requests end, new ones fail. */
static void takeOut(tModule* module) {
    KeSetEvent(&module->removed, IO_NO_INCREMENT, FALSE);
    if (module->interfaceEnabled) {
        IoSetDeviceInterfaceState(&module->interfaceName, FALSE);
        module->interfaceEnabled = FALSE;
    }
}

static IO_COMPLETION_ROUTINE signalCompletion;

static NTSTATUS signalCompletion(DEVICE_OBJECT* device, IRP* irp, void* context) {
    (void)device;
    (void)irp;
    KeSetEvent((KEVENT*)context, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

/* Sends the request down the stack and waits until the lower drivers are done with it. */
static NTSTATUS forwardAndWait(tModule* module, IRP* irp) {
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, signalCompletion, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(module->lower, irp) == STATUS_PENDING) {
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, NULL);
    }
    return irp->IoStatus.Status;
}

static NTSTATUS passDown(tModule* module, IRP* irp) {
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(module->lower, irp);
}

static NTSTATUS dispatchPnp(DEVICE_OBJECT* device, IRP* irp) {
    tModule* module = (tModule*)device->DeviceExtension;
    const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status = IoAcquireRemoveLock(&module->removeLock, irp);
    if (!NT_SUCCESS(status)) {
        return completeRequest(irp, status, 0);
    }

    switch (stack->MinorFunction) {
    case IRP_MN_START_DEVICE:
        /* The bus driver starts the device first; then the interface opens. */
        status = forwardAndWait(module, irp);
        if (NT_SUCCESS(status)) {
            status = IoSetDeviceInterfaceState(&module->interfaceName, TRUE);
            module->interfaceEnabled = NT_SUCCESS(status);
        }
        completeRequest(irp, status, 0);
        break;

    case IRP_MN_REMOVE_DEVICE:
        takeOut(module);
        /* Waits for delayed requests still in flight: their work items end them at once. */
        IoReleaseRemoveLockAndWait(&module->removeLock, irp);
        irp->IoStatus.Status = STATUS_SUCCESS;
        status = passDown(module, irp);
        IoDetachDevice(module->lower);
        RtlFreeUnicodeString(&module->interfaceName);
        IoDeleteDevice(device);
        return status;

    case IRP_MN_SURPRISE_REMOVAL:
        takeOut(module);
        irp->IoStatus.Status = STATUS_SUCCESS;
        status = passDown(module, irp);
        break;

    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_STOP_DEVICE:
        irp->IoStatus.Status = STATUS_SUCCESS;
        status = passDown(module, irp);
        break;

    default:
        status = passDown(module, irp);
        break;
    }
    IoReleaseRemoveLock(&module->removeLock, irp);
    return status;
}

static NTSTATUS dispatchPower(DEVICE_OBJECT* device, IRP* irp) {
    tModule* module = (tModule*)device->DeviceExtension;
    PoStartNextPowerIrp(irp);
    IoSkipCurrentIrpStackLocation(irp);
    return PoCallDriver(module->lower, irp);
}

static NTSTATUS dispatchCreateClose(DEVICE_OBJECT* device, IRP* irp) {
    (void)device;
    return completeRequest(irp, STATUS_SUCCESS, 0);
}

/* The request's index in the answers, or QVSIM_REQUEST_COUNT for an unknown one. */
static ULONG requestIndex(ULONG code) {
    switch (code) {
    case QVSIM_IOCTL_IDENTITY:
        return 0;
    case QVSIM_IOCTL_MANUFACTURER:
        return 1;
    case QVSIM_IOCTL_DEVICE:
        return 2;
    default:
        return QVSIM_REQUEST_COUNT;
    }
}

/* Fills the output of a known request; returns the bytes written. */
static ULONG_PTR answerRequest(const tModule* module, ULONG index, UCHAR* output) {
    if (index == 0) {
        RtlCopyMemory(output, module->identity, QVSIM_IDENTITY_SIZE);
        return QVSIM_IDENTITY_SIZE;
    }
    /* A name fills all 510 bytes: the text, then NUL units. */
    RtlZeroMemory(output, QVSIM_NAME_SIZE);
    if (index == 1) {
        RtlCopyMemory(output, module->manufacturer, module->manufacturerSize);
    } else {
        RtlCopyMemory(output, module->device, module->deviceSize);
    }
    return QVSIM_NAME_SIZE;
}

static void completeDelayedRequest(DEVICE_OBJECT* device, void* context) {
    tModule* module = (tModule*)device->DeviceExtension;
    tDelayedRequest* delayed = (tDelayedRequest*)context;
    IRP* irp = delayed->irp;
    const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    ULONG index = requestIndex(stack->Parameters.DeviceIoControl.IoControlCode);
    LARGE_INTEGER interval;

    /* A worker thread may wait: for the delay, or until the module is taken
     * out. Relative times are negative, in 100 ns units. */
    interval.QuadPart = -10000LL * (LONGLONG)delayed->milliseconds;
    if (KeWaitForSingleObject(&module->removed, Executive, KernelMode, FALSE, &interval) ==
        STATUS_SUCCESS) {
        completeRequest(irp, STATUS_DEVICE_REMOVED, 0);
    } else {
        completeRequest(irp, STATUS_SUCCESS,
                        answerRequest(module, index, (UCHAR*)irp->AssociatedIrp.SystemBuffer));
    }
    IoReleaseRemoveLock(&module->removeLock, irp);
    IoFreeWorkItem(delayed->workItem);
    ExFreePoolWithTag(delayed, QVSIM_POOL_TAG);
}

static NTSTATUS dispatchDeviceControl(DEVICE_OBJECT* device, IRP* irp) {
    tModule* module = (tModule*)device->DeviceExtension;
    const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    ULONG index = requestIndex(stack->Parameters.DeviceIoControl.IoControlCode);
    ULONG outputSize = stack->Parameters.DeviceIoControl.OutputBufferLength;
    const tAnswer* answer;
    tDelayedRequest* delayed;
    NTSTATUS status = IoAcquireRemoveLock(&module->removeLock, irp);
    if (!NT_SUCCESS(status)) {
        return completeRequest(irp, STATUS_DEVICE_REMOVED, 0);
    }

    if (KeReadStateEvent(&module->removed) != 0) {
        status = completeRequest(irp, STATUS_DEVICE_REMOVED, 0);
    } else if (index == QVSIM_REQUEST_COUNT) {
        status = completeRequest(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    } else if ((answer = &module->answers[index])->kind == QVSIM_ANSWER_FAIL) {
        status = completeRequest(irp, (NTSTATUS)answer->argument, 0);
    } else if (outputSize < (index == 0 ? QVSIM_IDENTITY_SIZE : QVSIM_NAME_SIZE) ||
               irp->AssociatedIrp.SystemBuffer == NULL) {
        status = completeRequest(irp, STATUS_BUFFER_TOO_SMALL, 0);
    } else if (answer->kind == QVSIM_ANSWER_IMMEDIATE) {
        status =
            completeRequest(irp, STATUS_SUCCESS,
                            answerRequest(module, index, (UCHAR*)irp->AssociatedIrp.SystemBuffer));
    } else {
        delayed =
            (tDelayedRequest*)ExAllocatePoolWithTag(NonPagedPool, sizeof *delayed, QVSIM_POOL_TAG);
        if (delayed != NULL && (delayed->workItem = IoAllocateWorkItem(device)) == NULL) {
            ExFreePoolWithTag(delayed, QVSIM_POOL_TAG);
            delayed = NULL;
        }
        if (delayed == NULL) {
            status = completeRequest(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
        } else {
            /* The remove lock stays taken until the work item completes the request. */
            delayed->irp = irp;
            delayed->milliseconds = answer->argument;
            IoMarkIrpPending(irp);
            IoQueueWorkItem(delayed->workItem, completeDelayedRequest, DelayedWorkQueue, delayed);
            return STATUS_PENDING;
        }
    }
    IoReleaseRemoveLock(&module->removeLock, irp);
    return status;
}

static void unloadDriver(DRIVER_OBJECT* driver) {
    /* Every device has been removed before the driver is unloaded. */
    (void)driver;
}

NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath) {
    (void)registryPath;
    driver->DriverExtension->AddDevice = addDevice;
    driver->DriverUnload = unloadDriver;
    driver->MajorFunction[IRP_MJ_CREATE] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = dispatchDeviceControl;
    driver->MajorFunction[IRP_MJ_PNP] = dispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = dispatchPower;
    return STATUS_SUCCESS;
}
