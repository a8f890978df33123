#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace mirzu::assets {

// The content-security-policy header for the document `documentKey`: the configured policy with
// "connect-src" carrying `connectSources` (space-separated; the shell's own, added after the
// configured ones) and "script-src" carrying "'self'", then the shared hash sources, then the
// document's own.
//
// Directives keep the order of their first appearance in the configured policy (a repeated
// directive takes the sources of its last occurrence); a directive the policy lacks comes last.
std::string buildPolicyHeader(const AssetService& service, std::string_view policy,
                              std::string_view documentKey, std::string_view connectSources = {});

}  // namespace mirzu::assets
