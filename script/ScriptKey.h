// The key and sign of enciphered scripts. The key comes from the environment
// (VELTRINE_SCRIPT_KEY) with the shipped key as default; it is never logged.
#pragma once

#include <string>

// The sign that marks an enciphered chunk.
inline constexpr char kScriptSign[] = "XXTEA";

// The script key bytes: VELTRINE_SCRIPT_KEY when set and not empty, else the
// shipped default.
std::string scriptKey();
