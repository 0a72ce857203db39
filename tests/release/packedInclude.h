/* SPDX-License-Identifier: MIT */
/* The public header as the packed hosts of these tests include it: with
 * QV_PACK_PRAGMA, between #pragma pack(push, 1) and #pragma pack(pop). */
#ifdef QV_PACK_PRAGMA
#pragma pack(push, 1)
#endif
#include "qvdorvaxu.h"
#ifdef QV_PACK_PRAGMA
#pragma pack(pop)
#endif
