// SPDX-License-Identifier: MIT
// Writing and reading registry values; where names the key in failure
// messages.
#ifndef QVSIM_INSTALLER_REGISTRYVALUES_H
#define QVSIM_INSTALLER_REGISTRYVALUES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace nSetup {

void setValue(HKEY key, const char* name, DWORD type, const void* data, std::size_t size,
              const std::string& where);
void setBinary(HKEY key, const char* name, const std::vector<std::uint8_t>& bytes,
               const std::string& where);
std::vector<std::uint8_t> readValue(HKEY key, const char* name, const std::string& where);

} // namespace nSetup

#endif
