// SPDX-License-Identifier: MIT
// How the module drivers and a reset reach the gates; not for tests.
#ifndef QVDORVAXU_TESTS_SIMULATEDGATES_H
#define QVDORVAXU_TESTS_SIMULATEDGATES_H

namespace nSimulation {
namespace nMachine {

// Blocks the calling thread until the gate is open (or the machine reset).
void holdAtGate(unsigned gate);

// Closes every gate and lets go of what was held at one.
void resetGates();

} // namespace nMachine
} // namespace nSimulation

#endif
