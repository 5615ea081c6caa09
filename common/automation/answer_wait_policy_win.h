// The wait for each call into the CAD application as an administrator sets
// it: the policy value AnswerWaitSeconds (REG_DWORD) under
// Software\Policies\zelvik-pranmor, in HKEY_LOCAL_MACHINE, or in
// HKEY_CURRENT_USER where the machine sets none. A Solid Edge that saves to
// a vault or updates a large drawing can be busy for longer than a minute.
#pragma once

#include <cstdint>

namespace titleblock {

inline constexpr const wchar_t* kPolicyKey = L"Software\\Policies\\zelvik-pranmor";
inline constexpr const wchar_t* kAnswerWaitValue = L"AnswerWaitSeconds";

// In milliseconds (AnswerWaitMsFor); read once per process, at its first call.
std::uint32_t AnswerWaitMs();

}  // namespace titleblock
