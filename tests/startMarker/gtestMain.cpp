// SPDX-License-Identifier: MIT
// The main of the Windows GoogleTest programs: the start marker first, then
// GoogleMock and GoogleTest as gmock_main runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/startMarker/startMarker.h"

int main(int argc, char** argv) {
    qvMarkStarted();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
