// SPDX-License-Identifier: MIT
// Runs qvsim-setup (the path in the environment variable QVSIM_SETUP) to
// install a small chassis for one test and to unplug and plug its modules.
#ifndef QVDORVAXU_TESTS_ENDTOEND_SIMULATEDCHASSIS_H
#define QVDORVAXU_TESTS_ENDTOEND_SIMULATEDCHASSIS_H

#include <string>

namespace nSimulatedChassis {

// One module of a chassis description, as its JSON object.
std::string module(const std::string& manufacturer, const std::string& device,
                   const std::string& identity, const std::string& requests = "");

// Identity bytes in hexadecimal with the given bus and idNumber (other fields fixed).
std::string identity(unsigned bus, unsigned idNumber);

// The installer's exit code for its command line ("install FILE" and so on).
int run(const std::string& arguments);

// Writes the modules (JSON objects joined by commas) as a description and installs it.
int install(const std::string& modules);

// Installs a whole chassis description.
int installDescription(const std::string& text);

} // namespace nSimulatedChassis

#endif
