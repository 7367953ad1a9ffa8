#include "base/system_facts.h"

#include <windows.h>

#include "base/wide_text.h"

namespace zelk {

std::string system_name() { return "Windows"; }

// The names Windows itself gives in PROCESSOR_ARCHITECTURE.
std::string machine_name() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: return "AMD64";
        case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
        case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
        case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
        case PROCESSOR_ARCHITECTURE_IA64: return "IA64";
        default: return "";
    }
}

std::string host_name() {
    wchar_t name[256];
    DWORD length = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length)) return "";
    return utf8_from_wide(std::wstring_view(name, length));
}

}  // namespace zelk
