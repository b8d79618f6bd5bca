#pragma once

#include "Corvex/GenICam/GCString.h"
#include "Corvex/GenICam/GCStringVector.h"

namespace Corvex::GenICam
{

// ---- Environment ----

bool DoesEnvironmentVariableExist(const gcstring& VariableName);
// The variable's value, or "" when it is not set.
gcstring GetValueOfEnvironmentVariable(const gcstring& VariableName);
// False, with VariableContent untouched, when the variable is not set.
bool GetValueOfEnvironmentVariable(const gcstring& VariableName, gcstring& VariableContent);
// Replaces every "$(NAME)" by the value of NAME ("" when unset), then, if
// asked, every blank by "%20". Replaced text is not scanned again.
void ReplaceEnvironmentVariables(gcstring& Buffer, bool ReplaceBlankBy20 = false);

// ---- Text ----

// Percent-encoding: A-Z a-z 0-9 - . _ ~ are kept, every other byte becomes %XX.
gcstring UrlEncode(const gcstring& Input);
// Decodes %XX in either case; a '%' not followed by two hex digits is kept.
gcstring UrlDecode(const gcstring& Input);
// Appends to tokens the non-empty pieces of str between delimiter characters.
void Tokenize(const gcstring& str, gcstring_vector& tokens, const gcstring& delimiters = " ");

// ---- Files ----

// Appends, sorted, the names (not paths) of the entries of a folder that
// match the last component of FileTemplate, which may hold * and ? wildcards
// (e.g. "/opt/xml/*.xml"). Regular files are listed, or only folders when
// DirectoriesOnly is set. A missing folder yields no entries.
void GetFiles(const gcstring& FileTemplate, gcstring_vector& ListOfFiles, const bool DirectoriesOnly = false);

// ---- Process-wide folder settings ----
// Defaults come from CORVEX_GENICAM_CACHE (else $XDG_CACHE_HOME/corvex/genicam
// or $HOME/.cache/corvex/genicam), CORVEX_GENICAM_LOG_CONFIG and
// CORVEX_GENICAM_CLPROTOCOL, read on first use.

void SetGenICamCacheFolder(const gcstring& CacheFolder);
gcstring GetGenICamCacheFolder();
void SetGenICamLogConfig(const gcstring& LogConfigFile);
gcstring GetGenICamLogConfig();
void SetGenICamCLProtocolFolder(const gcstring& CLProtocolFolder);
gcstring GetGenICamCLProtocolFolder();

// ---- Modules and errors ----

// Full path of the shared library or executable that contains pFunction.
gcstring GetModulePathFromFunction(void* pFunction);

// Throws Corvex::Exception with GENICAM_ERR_BAD_ALLOCATION.
[[noreturn]] void ThrowBadAlloc();

}  // namespace Corvex::GenICam
